/*
 * Builds an animated picture whose layers sit in one clipping node, cut to the background's shape
 * by a stencil sprite. A single figure goes through initFigure(), intoAni() and, after a timed
 * wait, openAni(), which starts the halo and the figure's scaling loop. The couple's loops start
 * at once in initCouple(), so open_ stays false for that kind. endAni() closes either kind by
 * fading this node and detaching it.
 */
#include "game/slot/BigCardAni.h"

#include "engine/actions/CompositeActions.h"
#include "engine/actions/EaseActions.h"
#include "engine/actions/InstantActions.h"
#include "engine/actions/IntervalActions.h"
#include "engine/core/Log.h"
#include "engine/scene/AnimateFrames.h"
#include "engine/scene/Animation.h"
#include "engine/scene/ClippingNode.h"
#include "engine/scene/Sprite.h"
#include "game/framework/SlotFunction.h"

namespace {
constexpr const char* kFrame = "big_card_bg.png";
constexpr const char* kRipple = "ripple_effect";
constexpr const char* kHalo = "haloeffect";

engine::Sprite* frameSprite(const char* name) { return engine::Sprite::createWithSpriteFrameName(name); }

// A frame animation on a fresh sprite; null when the animation or its first frame is missing.
engine::Sprite* animated(const char* animation, const char* firstFrame, bool loop, float& length) {
    engine::Animation* a = engine::AnimationCache::instance().getAnimation(animation);
    if (!a) {
        engine::log("BigCardAni: no animation %s", animation);
        return nullptr;
    }
    engine::Sprite* s = frameSprite(firstFrame);
    if (!s) return nullptr;
    // Written only on success, so a fallback the caller has preset survives a missing animation or
    // frame.
    length = a->getDuration();
    engine::ActionInterval* play = engine::AnimateFrames::create(a);
    if (loop) s->runAction(engine::Loop::create(play));
    else s->runAction(engine::Sequence::create({play, engine::Detach::create()}));
    return s;
}
} // namespace

BigCardAni* BigCardAni::create(BigCardType type) { return engine::createAutoreleased<BigCardAni>(type); }

bool BigCardAni::init(BigCardType type) {
    if (!engine::Node::init()) return false;
    setCascadeOpacityEnabled(true);
    kind_ = type;
    return type == BigCardCouple ? initCouple() : initFigure();
}

bool BigCardAni::initFigure() {
    const bool female = kind_ == BigCardFemale;
    const char* backName = female ? "card_female.png" : "male_bg.png";
    engine::Sprite* back = frameSprite(backName);
    if (!back) return false;
    back->setAnchorPoint({0, 0});
    back->setPosition(0, 0);
    const engine::Size size = back->getContentSize();
    setContentSize(size);
    // A second sprite of the same picture, because the first is drawn as content. Its centre
    // anchor makes the clip open evenly to both sides when its width is scaled.
    stencil_ = frameSprite(backName);
    stencil_->setAnchorPoint({0.5f, 0.5f});
    stencil_->setPosition(size.width / 2, size.height / 2);
    clip_ = engine::ClippingNode::create(stencil_);
    clip_->setAlphaThreshold(0.1f);
    clip_->setContentSize(size);
    clip_->addChild(back);
    addChild(clip_, 1);
    figure_ = frameSprite(female ? "female.png" : "card_male.png");
    if (figure_) {
        // Hung from the top middle, so when openAni() scales it to 1.3 it grows sideways and
        // downwards while its top edge stays put.
        figure_->setAnchorPoint({0.5f, 1});
        figure_->setPosition(size.width / 2, size.height);
        clip_->addChild(figure_, 1);
    }
    // Z 3 keeps the frame above the figure and the ripple, which share z 1. The picture works
    // without it.
    if (engine::Sprite* over = frameSprite(kFrame)) {
        over->setAnchorPoint({0, 0});
        over->setPosition(0, 0);
        clip_->addChild(over, 3);
    }
    intoAni();
    return true;
}

void BigCardAni::intoAni() {
    const engine::Size size = getContentSize();
    float ripple = kRippleFallback;
    if (engine::Sprite* wave = animated(kRipple, "effect_ripple_0.png", false, ripple)) {
        wave->setPosition(size.width / 2, size.height / 2);
        clip_->addChild(wave, 1);
    }
    // Zero width hides the clipped content until the scale below opens it.
    stencil_->setScale(0, 1);
    stencil_->runAction(engine::Sequence::create(
        {engine::Delay::create(0.05f * ripple), engine::Ease::in(engine::Scale::to(kOpenTime, 1, 1), 2)}));
    // The waits follow the ripple's length. With the 2 s fallback the stencil waits 0.1 s and
    // opens in 0.3 s, then openAni() runs 1.4 s later, at 1.8 s.
    engine::Action* open = engine::Sequence::create({engine::Delay::create(0.05f * ripple + kOpenTime + 0.7f * ripple),
                                                     engine::Call::create([this] { openAni(); })});
    open->setTag(kOpenTag);
    runAction(open);
}

void BigCardAni::openAni() {
    open_ = true;
    const engine::Size size = getContentSize();
    float length = 0;
    if (engine::Sprite* halo = animated(kHalo, "haloeffect_0.png", true, length)) {
        halo->setPosition(size.width / 2, size.height / 2);
        SlotFunction::ScaleBySize(halo, size);
        // No z is given, so the halo stays behind the figure at z 1.
        clip_->addChild(halo);
    }
    if (!figure_) return;
    // One round lasts 8 s: 1.5 s growing, 1 s held, 1.5 s shrinking and 4 s at rest.
    figure_->runAction(engine::Loop::create(engine::Sequence::create(
        {engine::Scale::to(1.5f, 1.3f), engine::Delay::create(1.0f), engine::Scale::to(1.5f, 1.0f),
         engine::Delay::create(4.0f)})));
}

bool BigCardAni::initCouple() {
    couple_ = frameSprite("card_1000.png");
    if (!couple_) return false;
    const engine::Size size = couple_->getContentSize();
    setContentSize(size);
    couple_->setPosition(size.width / 2, size.height / 2);
    stencil_ = frameSprite("card_1000.png");
    stencil_->setAnchorPoint({0, 0});
    stencil_->setPosition(0, 0);
    clip_ = engine::ClippingNode::create(stencil_);
    clip_->setAlphaThreshold(0.1f);
    clip_->setContentSize(size);
    clip_->addChild(couple_);
    addChild(clip_, 1);
    if (engine::Sprite* over = frameSprite(kFrame)) {
        over->setAnchorPoint({0, 0});
        over->setPosition(0, 0);
        clip_->addChild(over, 2);
    }
    // The male slides in from the right edge, the female from the left, each to the opposite corner.
    struct Slide {
        const char* name;
        engine::Vec2 anchor, from, to;
    };
    // The anchors put each figure just outside the clip at its start: the male's left edge lies on
    // the right border, the female's right edge on the left border.
    const Slide slides[] = {{"card_1000_male.png", {0, 0}, {size.width, 0}, {0, 0}},
                            {"card_1000_female.png", {1, 0}, {0, 0}, {size.width, 0}}};
    for (const Slide& s : slides) {
        engine::Sprite* figure = frameSprite(s.name);
        if (!figure) continue;
        figure->setAnchorPoint(s.anchor);
        figure->setPosition(s.from);
        clip_->addChild(figure, 1);
        // Each round first puts the figure back at its start, otherwise the second move would have
        // no distance to cover. A round takes 4 s.
        figure->runAction(engine::Loop::create(engine::Sequence::create(
            {engine::Place::at(s.from), engine::Move::to(1.0f, s.to), engine::Delay::create(3.0f)})));
    }
    couple_->runAction(engine::Loop::create(
        engine::Sequence::create({engine::Scale::to(2.0f, 1.5f), engine::Scale::to(2.0f, 1.0f)})));
    return true;
}

void BigCardAni::endAni() {
    // A second call would stack another fade and detach on the node.
    if (ending_) return;
    ending_ = true;
    if (figure_ && kind_ != BigCardCouple) figure_->stopAllActions();
    SlotFunction::setAllOpacityEnabled(this, true);
    runAction(engine::Sequence::create({engine::Fade::to(kEndFade, 0), engine::Detach::create()}));
}
