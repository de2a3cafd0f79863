#pragma once
#include <string>

#include "engine/core/Ref.h"
#include "engine/scene/Layer.h"
#include "engine/scene/Node.h"
#include "game/framework/net/wsDelegate.h"
#include "game/lobby/LeftRankMachine.h"

namespace engine {
class HttpResponse;
class Sprite;
class Timeline;
class Touch;
class Widget;
} // namespace engine
class Slot;

// The reward table of a tournament room's six best places, slid out of the sidebar.
class Act_Left_Panel : public engine::Layer {
public:
    static constexpr const char* kLayout = "LeftAct/LeftAct_Panel.csb";
    static Act_Left_Panel* create();
    bool init() override;
    // Asks the reward table of the current level.
    void link();
    engine::Node* getRoot() const { return root_; }

protected:
    ~Act_Left_Panel() override;
    void onExit() override;

private:
    void onReply(engine::HttpResponse* response);
    engine::Node* root_ = nullptr;
};

// The tournament sidebar at the table's left edge: the countdown, the climbing
// jackpot, the top three and the player's own place. It polls every 12 s and
// asks the result over the room socket once the tournament is over.
class leftRank : public engine::Node, public wsDelegate {
public:
    static constexpr const char* kLayout = "LeftAct/leftAct_Sidebar.csb";
    static constexpr const char* kResult = "TTReward";
    static constexpr int kSlideTag = 100;
    static constexpr int kPanelZ = 2;
    static constexpr float kPanelSlide = 0.2f;
    static constexpr float kPanelAway = -720.0f;
    static constexpr int kSlideFrames = 51;

    static leftRank* create(Slot* slot);
    bool init(Slot* slot);

    void link();
    void timeUpdate(float dt);
    void runlabel(float dt);
    void MSG_SETVISIT(engine::Ref* object);
    void MSG_SHOW(engine::Ref* object);
    void MSG_ONBACK(engine::Ref* object);
    void leftPanelVisiti(bool open, float delay);
    void openAndexit(engine::Ref* sender);
    void showdetail(engine::Ref* sender);
    void panelVisit(bool open);
    bool onTouchBagen(engine::Touch* touch);
    void onWSMessage(const std::string& type, rapidjson::Document& document) override;

    const LeftRankMachine& machine() const { return machine_; }
    Act_Left_Panel* getPanel() const { return panel_; }
    bool isOpen() const { return open_; }
    engine::Node* getRoot() const { return root_; }
    engine::Timeline* getTimeline() const { return timeline_.get(); }

    leftRank() = default;

protected:
    ~leftRank() override;
    void onEnter() override;
    void onExit() override;

private:
    using engine::Node::init;
    void onPoll(engine::HttpResponse* response);
    void showRow(const LeftRankMachine::PollRow& row);
    void setMyRank(const std::string& rank);
    void askResult();
    void joinRegistries();
    void leaveRegistries();
    bool touchArea(const engine::Vec2& world) const;

    LeftRankMachine machine_;
    Slot* slot_ = nullptr;  // the owner: the table outlives its sidebar
    engine::Node* root_ = nullptr;
    engine::RefPtr<engine::Timeline> timeline_;
    engine::Sprite* arrow_ = nullptr;
    engine::Widget* openButton_ = nullptr;
    Act_Left_Panel* panel_ = nullptr;  // a child; null from the moment its close starts
    bool open_ = false;
    bool shownOnce_ = false;
    bool registered_ = false;
};
