#pragma once
#include <functional>

#include "engine/core/Ref.h"

namespace engine {

class Node;
class Touch;

// Key codes the game reads.
enum class KeyCode : int { None = 0, Back = 6, Menu = 15 };

class EventListener : public Ref {
public:
    enum class Kind { Touch, Keyboard };
    Kind getKind() const { return kind_; }
    void setEnabled(bool on) { enabled_ = on; }
    bool isEnabled() const { return enabled_; }
    Node* getNode() const { return node_; }
    int getFixedPriority() const { return fixedPriority_; }

protected:
    explicit EventListener(Kind k) : kind_(k) {}

private:
    friend class EventDispatcher;
    Kind kind_;
    bool enabled_ = true;
    bool paused_ = false;
    bool removed_ = false;
    Node* node_ = nullptr;       // scene-graph priority when set
    int fixedPriority_ = 0;      // used when node_ is null
    unsigned order_ = 0;
};

// One touch at a time: began decides whether the listener claims the touch;
// a claiming listener that swallows hides the touch from the listeners behind it.
class TouchListener : public EventListener {
public:
    static TouchListener* create();
    TouchListener() : EventListener(Kind::Touch) {}
    void setSwallowTouches(bool on) { swallow_ = on; }
    bool isSwallowTouches() const { return swallow_; }

    std::function<bool(Touch*)> onTouchBegan;
    std::function<void(Touch*)> onTouchMoved;
    std::function<void(Touch*)> onTouchEnded;
    std::function<void(Touch*)> onTouchCancelled;

private:
    bool swallow_ = false;
};

class KeyboardListener : public EventListener {
public:
    static KeyboardListener* create();
    KeyboardListener() : EventListener(Kind::Keyboard) {}
    std::function<void(KeyCode)> onKeyPressed;
    std::function<void(KeyCode)> onKeyReleased;
};

} // namespace engine
