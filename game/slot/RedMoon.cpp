/*
 * Builds the moon and the red glow, then lets RedMoonArc drive both. Each frame RedMoonmove passes
 * the elapsed time to the arc and applies the position, opacity and howl signal it returns.
 */
#include "game/slot/RedMoon.h"

#include "engine/core/Director.h"
#include "engine/scene/Layer.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/SpriteFrameCache.h"
#include "game/framework/ZQSound.h"

RedMoon* RedMoon::create() { return engine::createAutoreleased<RedMoon>(); }

bool RedMoon::init() {
    if (!Node::init()) return false;
    // A missing picture still counts as success, so the caller gets a usable empty node.
    if (!engine::SpriteFrameCache::instance().getSpriteFrameByName(kMoonFrame)) return true;
    moon_ = engine::Sprite::createWithSpriteFrameName(kMoonFrame);
    if (!moon_) return true;
    addChild(moon_);
    const engine::Size win = engine::Director::getInstance()->getWinSize();
    redLayer_ = engine::LayerColor::create({255, 0, 0, 255}, win.width, win.height / 2);
    redLayer_->setOpacity(0);
    redLayer_->setPosition(0, win.height / 2);
    addChild(redLayer_, 1);
    moon_->setPosition(RedMoonArc::position(arc_.angle()));
    // Scheduled only once moon_ and redLayer_ exist, which is why RedMoonmove uses them unchecked.
    schedule([this](float dt) { RedMoonmove(dt); }, 0, kMoveKey);
    return true;
}

void RedMoon::RedMoonmove(float dt) {
    const RedMoonArc::Frame f = arc_.step(dt);
    moon_->setPosition(f.moon);
    if (f.howl) howl();
    redLayer_->setOpacity(static_cast<uint8_t>(f.opacity));
}

void RedMoon::howl() {
    ZQSound::getInstance()->playrEffic(effic_RedMoon1);
    // Each sound schedules the next, so the third plays two gaps after the first.
    scheduleOnce(
        [this](float) {
            ZQSound::getInstance()->playrEffic(effic_RedMoon2);
            scheduleOnce([](float) { ZQSound::getInstance()->playrEffic(effic_RedMoon3); }, RedMoonArc::kHowlGap,
                         kHowlKey);
        },
        RedMoonArc::kHowlGap, kHowlKey);
}
