#pragma once
#include <functional>
#include <string>

#include "engine/scene/Node.h"
#include "engine/widgets/Timeline.h"
#include "engine/widgets/Widget.h"
#include "game/framework/net/wsDelegate.h"


// The badge beside the own seat that shows the prop the player has on. It
// follows the room socket's prop pushes and three notifications, pulses while
// no prop or a repeated one is shown, and runs its click callback when tapped.
class PropIcon : public engine::Node, public wsDelegate {
public:
    static constexpr const char* kLayout = "GProps/GPropIcon.csb";
    static constexpr const char* kPush = "effects_PropState";
    static constexpr int kNone = -1;
    static constexpr float kIconWidth = 80.0f;
    static constexpr int kEffectFirst = 1, kEffectLast = 36;

    static PropIcon* create();
    bool init() override;

    void setClickCallBack(std::function<void(engine::Ref*)> callback) { click_ = std::move(callback); }
    int getCurrentPropType() const { return type_; }
    int getCurrentOther() const { return other_; }
    void setIcon(int type);
    void showEffect(bool on);
    bool isEffectRunning() const { return effect_; }

    void onWSMessage(const std::string& type, rapidjson::Document& document) override;
    void onEnter() override;
    void onExit() override;

    // The size a prop icon shows: its own box or, for the size-less layout
    // roots, the widest and tallest child's, in the icon's parent space.
    static engine::Size iconSize(engine::Node* icon);

    engine::Node* getIconHolder() const { return holder_; }
    engine::Node* getEmptyPicture() const { return empty_; }
    engine::Node* getBadge() const { return badge_; }
    engine::Timeline* getTimeline() const { return timeline_.get(); }

protected:
    ~PropIcon() override;

private:
    void BtnTouchCallBack(engine::Ref* sender, engine::Widget::TouchEventType type);
    void MSG_SetIcon(engine::Ref* object);
    void MSG_AddIcon(engine::Ref* object);
    void MSG_SetVisit(engine::Ref* object);
    void joinRegistries();
    void leaveRegistries();

    engine::Node* badge_ = nullptr;
    // Held: leaving the stage stops it, and it runs again on the next entry.
    engine::RefPtr<engine::Timeline> timeline_;
    engine::Node* holder_ = nullptr;
    engine::Node* empty_ = nullptr;
    int type_ = kNone;
    bool effect_ = false;
    int other_ = 1;
    std::function<void(engine::Ref*)> click_;
    bool registered_ = false;
};
