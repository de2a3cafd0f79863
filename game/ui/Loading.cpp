/*
 * Covers the stage with an overlay that swallows touches while its visuals may still be hidden.
 * init builds the children, hidden unless the delay is 0, and schedules show to reveal them by
 * tag. The touch listener lives from onEnter to onExit and does not depend on that delay.
 */
#include "game/ui/Loading.h"

#include "engine/actions/Actions.h"
#include "engine/core/Director.h"
#include "engine/input/EventDispatcher.h"
#include "engine/scene/Sprite.h"

namespace {
constexpr int kTagOther = 2;  // shown with the others when a subclass adds it
const engine::Vec2 kIconHome(100, 880);
} // namespace

Loading* Loading::create(bool dim, float delay) { return engine::createAutoreleased<Loading>(dim, delay); }

bool Loading::init(bool dim, float delay) {
    if (!Layer::init()) return false;
    const bool visible = delay == 0;
    engine::Size win = engine::Director::getInstance()->getWinSize();

    if (dim) {
        auto* shade = engine::LayerColor::create(engine::Color4B(0, 0, 0, 128), win.width, win.height + 200);
        shade->setAnchorPoint({0, 0});
        shade->setPosition(0, 0);
        shade->setVisible(visible);
        addChild(shade, 0, kTagDim);
    }

    if (auto* icon = engine::Sprite::create("Load_icon.png")) {
        icon->setPosition(kIconHome);
        icon->setScale(0.4f);
        icon->setVisible(visible);
        addChild(icon, 0, kTagIcon);
        icon->runAction(engine::Loop::create(engine::Rotate::by(0.8f, 360)));
        // The hops add up to 550 to the right and 200 down in 2.5 seconds, from (100, 880) to
        // (650, 680). Place then puts the icon back at its start; without it each round would
        // begin where the last one ended.
        icon->runAction(engine::Loop::create(engine::Sequence::create({
            engine::Jump::by(0.5f, {100, -200}, 20, 1),
            engine::Jump::by(0.5f, {150, 0}, 120, 1),
            engine::Jump::by(0.45f, {120, 0}, 90, 1),
            engine::Jump::by(0.4f, {90, 0}, 60, 1),
            engine::Jump::by(0.35f, {60, 0}, 30, 1),
            engine::Jump::by(0.3f, {30, 0}, 0, 1),
            engine::Place::at(kIconHome),
        })));
    }

    if (delay != 0) scheduleOnce([this](float dt) { show(dt); }, delay, "Loading::show");
    return true;
}

void Loading::show(float) {
    // Each child is looked up by tag at this moment, so the dimming, the icon or a subclass's
    // extra node may be absent.
    for (int tag : {kTagIcon, kTagOther, kTagDim})
        if (engine::Node* child = getChildByTag(tag)) child->setVisible(true);
}

// Returning true claims the touch, and with swallowing on, listeners behind the overlay don't get
// it.
bool Loading::onTouchBegan(engine::Touch*) { return true; }

void Loading::Back(engine::Ref*) {
    // The overlay goes with its parent and may be destroyed by this call, so nothing here may use
    // members afterwards.
    if (engine::Node* parent = getParent()) parent->removeFromParentAndCleanup(true);
}

void Loading::onEnter() {
    auto* listener = engine::TouchListener::create();
    listener->setSwallowTouches(true);
    listener->onTouchBegan = [this](engine::Touch* t) { return onTouchBegan(t); };
    engine::Director::getInstance()->getEventDispatcher()->addListenerWithSceneGraphPriority(listener, this);
    Layer::onEnter();
}

void Loading::onExit() {
    // Pairs with onEnter, which adds a new listener each time; without this, coming back on stage
    // would leave two.
    engine::Director::getInstance()->getEventDispatcher()->removeListenersForNode(this);
    Layer::onExit();
}
