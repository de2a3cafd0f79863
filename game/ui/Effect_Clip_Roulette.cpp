/*
 * Builds a looping roulette icon as a clipping node: a stencil picture limits what is drawn, and a
 * scaled inner node carries the wheel and its pointer. All the setup happens in init, which fails
 * if the stencil or the wheel can't be created; the wheel's endless action then needs no further
 * calls.
 */
#include "game/ui/Effect_Clip_Roulette.h"

#include "engine/actions/CompositeActions.h"
#include "engine/actions/EaseActions.h"
#include "engine/actions/IntervalActions.h"
#include "engine/scene/Sprite.h"

Effect_Clip_Roulette* Effect_Clip_Roulette::create() { return engine::createAutoreleased<Effect_Clip_Roulette>(); }

bool Effect_Clip_Roulette::init() {
    if (!ClippingNode::init()) return false;
    engine::Sprite* stencil = engine::Sprite::create("effect/rotarytable_clip.png");
    wheel_ = engine::Sprite::create("quorvel/RollLayer/Roll_bg.png");
    if (!stencil || !wheel_) return false;
    setStencil(stencil);
    setAlphaThreshold(kAlphaThreshold);

    auto* inner = engine::Node::create();
    inner->setScale(kInnerScale);
    addChild(inner);
    inner->addChild(wheel_);
    // The hub is a child of the wheel, so it turns with it and is placed in the wheel's own
    // coordinates.
    if (engine::Sprite* hub = engine::Sprite::create("quorvel/RollLayer/Roll_color.png")) {
        const engine::Size s = wheel_->getContentSize();
        hub->setPosition(s.width / 2, s.height / 2);
        wheel_->addChild(hub);
    }
    // A sibling of the wheel, so it keeps its angle while the wheel turns. It may be missing, and
    // getPointer then returns null.
    pointer_ = engine::Sprite::create("quorvel/RollLayer/Roll_select.png");
    if (pointer_) {
        pointer_->setAnchorPoint({0.506383f, 0.22916667f});
        pointer_->setRotation(kPointerAngle);
        inner->addChild(pointer_);
    }
    wheel_->runAction(engine::Loop::create(engine::Sequence::create(
        {engine::Ease::inOut(engine::Rotate::by(kTurnTime, kTurn), 2), engine::Delay::create(kRestTime)})));
    return true;
}
