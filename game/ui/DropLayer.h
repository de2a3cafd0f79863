#pragma once
#include <functional>

#include "engine/core/Geometry.h"
#include "engine/scene/Layer.h"

namespace engine {
class ClippingNode;
class Touch;
class Widget;
}

// A panel that drops down from the top of the screen inside a clip and jumps
// back up before its close callback runs.
class DropLayer : public engine::Layer {
public:
    static constexpr float kMoveTime = 0.3f;
    static constexpr float kTouchTick = 0.05f;
    static constexpr float kTouchTop = 333.0f;  // touches from this height up are not the panel's
    static const engine::Vec2 kRaised;          // where the content waits above, (0, 915)

    using CloseCallback = std::function<void()>;

    static DropLayer* create();
    bool init() override;
    void onEnter() override;
    void onExit() override;
    ~DropLayer() override;

    void setCloseCallback(CloseCallback callback) { closeCallback_ = std::move(callback); }
    void close();

    engine::Widget* getContent() const { return content_; }
    engine::ClippingNode* getClip() const { return clip_; }
    bool isTouching() const { return touching_; }
    // How long the touch in progress (or the last one) lasted, in 0.05 s steps.
    float getTouchTime() const { return touchTime_; }

private:
    bool onTouchBegan(engine::Touch* touch);
    void onTouchOver();

    engine::ClippingNode* clip_ = nullptr;
    engine::Widget* content_ = nullptr;
    CloseCallback closeCallback_;
    bool closing_ = false;
    bool touching_ = false;
    float touchTime_ = 0;
};
