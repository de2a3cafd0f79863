#pragma once
#include <functional>

#include "engine/core/Geometry.h"
#include "engine/scene/Layer.h"
#include "engine/scene/Sprite.h"
#include "game/ui/Loading.h"

namespace engine {
class Touch;
}

// Popup animations: even numbers (and 9, 10) enter, odd ones (and 8, 11) leave.
enum actionType : int {
    ActionFadeIn = 0,         // wait 0.4 s, show, fade in over 0.4 s
    ActionFadeOut = 1,
    ActionMoveInLeft = 2,     // slides in from the left
    ActionMoveOutRight = 3,
    ActionScaleIn = 4,        // grows about the screen centre
    ActionScaleOut = 5,
    ActionMoveInTop = 6,      // drops in from above
    ActionMoveOutTop = 7,
    ActionMoveOutBottom = 8,
    ActionMoveInBottom = 9,   // rises from below; tagged so a close can cut it short
    ActionNoneIn = 10,        // no animation: ActionCallBack runs at once
    ActionNoneOut = 11,       // removed at once
};

// Base of every popup. Until the subclass calls _LoadScene it carries a dimmed
// busy overlay; _LoadScene builds the content once (_Load) and plays the enter
// animation. The popup claims every touch its own widgets leave, closes once
// with its leave animation and can keep a dimmed picture pinned to the screen
// while it slides.
class ZQShowLayer : public engine::Layer {
public:
    // Tag of the running enter (type 9) or leave animation.
    static constexpr int kActionTag = 5;

    using CloseCallback = std::function<void(engine::Ref*)>;

    static ZQShowLayer* create();
    bool init() override;
    // The colour is not used.
    virtual bool initWithColor(const engine::Color4B& color);

    void setIntoActionByType(actionType type) { intoType_ = type; }
    void setOutActionByType(actionType type) { outType_ = type; }
    actionType getIntoActionType() const { return intoType_; }
    actionType getOutActionType() const { return outType_; }

    // Builds the content and plays the enter animation; later calls do nothing.
    void _LoadScene();
    // Plays the leave animation once; later calls do nothing.
    void onClose(engine::Ref* sender);
    // One animation of either table, without _LoadScene's start state. An
    // unknown type plays nothing.
    void runActionbyType(actionType type);
    void removethis();

    void showBack(bool show);
    void ShowBackGround();
    void HideBackGround();
    engine::Sprite* getBackGround() const { return background_.get(); }

    // Runs from the destructor, once, when the popup is gone. The argument is the
    // popup's address for identity only (a host compares it, e.g. to continue a
    // queue): by then the subclass part is destroyed, so never call into it or
    // retain it.
    void setCloseCallback(CloseCallback callback) { closeCallback_ = std::move(callback); }
    // Hands the close callback over (a popup that takes this one's place); this one then runs none.
    CloseCallback takeCloseCallback() {
        CloseCallback callback = std::move(closeCallback_);
        closeCallback_ = nullptr;
        return callback;
    }

    bool isLoaded() const { return loaded_; }
    bool isOpen() const { return open_; }
    // The overlay shown until _LoadScene, null after.
    Loading* getLoading() const { return loading_.get(); }

    // Both forms keep the background fixed on the screen.
    void setPosition(const engine::Vec2& position) override;
    void setPosition(float x, float y) override;

    void onEnter() override;
    void onExit() override;

protected:
    ~ZQShowLayer() override;

    virtual void _Load() {}
    virtual bool onShowTouchBegan(engine::Touch*) { return true; }
    virtual void onShowTouchMove(engine::Touch*) {}
    virtual void onShowTouchEnd(engine::Touch*) {}
    virtual void onShowTouchCancel(engine::Touch*) {}
    // The enter animation has ended.
    virtual void ActionCallBack() {}

private:
    void pinBackGround();

    CloseCallback closeCallback_;
    engine::RefPtr<engine::Sprite> background_;
    bool backWanted_ = false;
    bool loaded_ = false;
    actionType intoType_ = ActionNoneIn;
    actionType outType_ = ActionNoneOut;
    engine::RefPtr<Loading> loading_;
    bool open_ = true;
};
