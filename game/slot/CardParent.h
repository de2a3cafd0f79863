#pragma once
#include <functional>

#include "engine/scene/Node.h"

// Base of the symbol nodes a reel cell shows. The base has no win animation.
class CardParent : public engine::Node {
public:
    bool init() override {
        if (!engine::Node::init()) return false;
        setCascadeOpacityEnabled(true);
        return true;
    }
    // Starts the win animation and runs `done` when it ends.
    virtual void bagenAni(const std::function<void()>& done) { (void)done; }
    // Starts the win animation once; its length in seconds.
    virtual float bagenAni() { return 0; }
    // Back to the resting look.
    virtual void endAni() {}
    virtual void showLevel(int level) { (void)level; }
};
