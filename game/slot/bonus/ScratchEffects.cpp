/*
 * Plays the winning show as one timed chain and then waits for a touch. Two labels with the code
 * fly to a common point, a burst plays there, and the end of the burst starts the jackpot count.
 * done_ is the gate between show and exit: it turns true when the count reports its end, and until
 * then touches are swallowed without effect. The first touch released after that calls removethis
 * on the parent card.
 */
#include "game/slot/bonus/ScratchEffects.h"

#include <algorithm>
#include <climits>
#include <cstdio>

#include "engine/actions/CompositeActions.h"
#include "engine/actions/InstantActions.h"
#include "engine/actions/IntervalActions.h"
#include "engine/core/Director.h"
#include "engine/input/EventDispatcher.h"
#include "engine/scene/AnimateFrames.h"
#include "engine/scene/Animation.h"
#include "engine/scene/Label.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/SpriteFrameCache.h"
#include "game/framework/ZQMData.h"
#include "game/slot/bonus/ScratchModel.h"
#include "game/slot/ZQAnimation.h"
#include "game/slot/bonus/ScratchCard.h"

namespace {
// Shared by the flying labels and the burst, so the burst opens where the code arrives.
const engine::Vec2 kFlyTo(360, 700);
}

ScratchEffects* ScratchEffects::create(const std::string& code) {
    auto* effects = new ScratchEffects();
    if (!effects->init(code)) {
        effects->release();
        return nullptr;
    }
    effects->autorelease();
    return effects;
}

// The number is not padded: 7 gives hurt_00007.png, while 12 gives the longer hurt_000012.png.
std::string ScratchEffects::frameName(int n) {
    char name[32];
    std::snprintf(name, sizeof name, "hurt_0000%d.png", n);
    return name;
}

bool ScratchEffects::init(const std::string& code) {
    if (!Layer::init()) return false;
    engine::SpriteFrameCache::instance().addSpriteFramesWithFile(kSheet);
    done_ = false;
    setPosition(0, 200);
    // Builds a new sequence per call, since a running action belongs to a single node. The labels
    // vanish after 0.1 + 1.0 = 1.1 seconds, exactly when kBurstWait shows the burst; change these
    // times together.
    auto fly = [] {
        return engine::Sequence::create(
            {engine::Delay::create(kFlyWait), engine::Move::to(kFly, kFlyTo), engine::Visibility::hide()});
    };
    if (engine::Label* digits = engine::Label::createWithBMFont(ZQAnimation::kChipFont, code)) {
        digits->setPosition(360, 1170);
        addChild(digits, 1);
        digits->runAction(fly());
    }
    engine::Label* text = engine::Label::createWithTTF(code, "fonts/monbaiti.ttf", 80);
    text->setTextColor(engine::Color4B(0, 0, 0, 255));
    text->setAnchorPoint({0.5f, 0.5f});
    text->setPosition(357, 300);
    addChild(text, 1);
    text->runAction(fly());

    std::vector<engine::SpriteFrame*> frames;
    // Frames absent from the cache are skipped, which shortens the burst. All 21 at 0.05 seconds
    // last 1.05 seconds, so the count starts about 2.15 seconds in.
    for (int i = 0; i < kFrames; ++i)
        if (engine::SpriteFrame* f = engine::SpriteFrameCache::instance().getSpriteFrameByName(frameName(i)))
            frames.push_back(f);
    engine::Sprite* burst = frames.empty() ? engine::Sprite::create() : engine::Sprite::createWithSpriteFrame(frames[0]);
    burst->setAnchorPoint({0.5f, 0.5f});
    burst->setPosition(kFlyTo);
    burst->setVisible(false);
    addChild(burst);
    std::vector<engine::FiniteTimeAction*> steps{engine::Delay::create(kBurstWait), engine::Visibility::show()};
    // A sheet without its frames still ends in the count, so the card can end.
    if (!frames.empty()) steps.push_back(engine::AnimateFrames::create(engine::Animation::create(frames, kFrameTime)));
    steps.push_back(engine::Visibility::hide());
    steps.push_back(engine::Call::create([this] { countPrize(); }));
    burst->runAction(engine::Sequence::create(steps));
    return true;
}

void ScratchEffects::countPrize() {
    auto* count = new ZQAnimation();
    // Without a counter no callback would ever arrive, so done_ is set here to let a touch end the
    // show.
    if (!count->init()) {
        count->release();
        done_ = true;
        return;
    }
    count->autorelease();
    count->setPositionY(100);
    addChild(count);
    const long long jackpot = ScratchModel::amountOf(ZQMData::getInstance()->scratchJackpot);
    // The counter takes an int, so the jackpot is held between 0 and INT_MAX: 5,000,000,000 counts
    // to 2,147,483,647 and a negative amount to 0.
    count->ShowGetMoney(100000, int(std::clamp<long long>(jackpot, 0, INT_MAX)), false, [this](engine::Ref*) { done_ = true; },
                        ZQAnimation::kChipFont, engine::Vec2(360, 580), 1, 0);
}

void ScratchEffects::onEnter() {
    Layer::onEnter();
    auto* listener = engine::TouchListener::create();
    listener->setSwallowTouches(true);
    listener->onTouchBegan = [](engine::Touch*) { return true; };
    listener->onTouchEnded = [this](engine::Touch*) {
        if (!done_) return;
        // Listeners go first so that a second touch cannot end the card twice. removethis takes
        // this layer down with the card, so nothing may follow it.
        engine::Director::getInstance()->getEventDispatcher()->removeListenersForNode(this);
        if (auto* card = dynamic_cast<ScratchCard*>(getParent())) card->removethis();
    };
    engine::Director::getInstance()->getEventDispatcher()->addListenerWithSceneGraphPriority(listener, this);
}

void ScratchEffects::onExit() {
    engine::Director::getInstance()->getEventDispatcher()->removeListenersForNode(this);
    Layer::onExit();
}
