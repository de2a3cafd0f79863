#pragma once
#include <string>

#include "engine/core/Geometry.h"
#include "engine/core/Ref.h"
#include "engine/scene/Node.h"
#include "game/framework/net/wsDelegate.h"

namespace engine {
class Timeline;
class Widget;
} // namespace engine
class Slot;

// The points activity's collapsible panel at the table: the player's points,
// the time left and the VIP and normal reward tables. It asks its data once
// over the room socket ("CheckFbActivity"); the spins keep points and clock
// current through "N_FBACCOINS" and "N_FBACTTIME".
class Level_vip_act : public engine::Node, public wsDelegate {
public:
    static constexpr const char* kLayout = "Level_Vip_act/level_act_layer.csb";
    static constexpr const char* kHelpLayout = "Level_Vip_act/level_act_help.csb";
    static constexpr const char* kCardLayout = "Level_Vip_act/amazoncard.csb";
    static constexpr const char* kCardName = "amazoncard";
    static constexpr int kPulseTag = 1;   // on the points text
    static constexpr int kIdleTag = 2;    // the wait for the end of an open or a close
    static constexpr int kIdleFrames = 31;
    static constexpr int kHelpKind = 2;   // Slot::addDialog

    static Level_vip_act* create(Slot* slot);
    bool init(Slot* slot);

    void MSG_SETTIME(engine::Ref* object);
    void MSG_SETCOINS(engine::Ref* object);
    void MSG_ShowGetAni(engine::Ref* object);
    void UpdateTime(float dt);
    void showTime(int seconds);
    void showCurrentCoins(int points);
    void ToVip(engine::Ref* sender);
    void ToNormal(engine::Ref* sender);
    void openPanel(engine::Ref* sender);
    void closePanel(engine::Ref* sender);
    void showHelp(engine::Ref* sender);
    void setBtnType(engine::Widget* tab, bool selected);
    void onWSMessage(const std::string& type, rapidjson::Document& document) override;

    bool isIdle() const { return idle_; }
    int getSecondsLeft() const { return secondsLeft_; }
    engine::Node* getRoot() const { return root_; }
    engine::Timeline* getTimeline() const { return timeline_.get(); }

    Level_vip_act() = default;

protected:
    ~Level_vip_act() override;
    void onEnter() override;
    void onExit() override;

private:
    using engine::Node::init;
    void joinRegistries();
    void leaveRegistries();
    // Plays a range of the timeline; with `wait`, idle again 31 frame times later, then `done`.
    void animate(int from, int to, bool wait, void (Level_vip_act::*done)());
    void selectVip();
    void addCard(engine::Node* beside, const std::string& text);

    engine::Node* root_ = nullptr;
    engine::RefPtr<engine::Timeline> timeline_;
    engine::Node* vipRows_ = nullptr;
    engine::Node* normalRows_ = nullptr;
    engine::Widget* vipTab_ = nullptr;
    engine::Widget* normalTab_ = nullptr;
    engine::Node* coins_ = nullptr;
    engine::Node* clock_ = nullptr;
    engine::Color3B selected_{255, 189, 27};
    engine::Color3B unselected_ = engine::Color3B::white();
    bool idle_ = true;
    int secondsLeft_ = 0;
    Slot* slot_ = nullptr;  // the owner: the table outlives its panel
    bool registered_ = false;
};
