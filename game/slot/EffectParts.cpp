/*
 * Builds the shared pieces of the win effects from layouts, timelines and cached frames. The
 * pieces are independent of one another and keep no state. Returned nodes have no parent yet, so
 * the caller adds them to the scene, and the actions started here belong to the nodes they run on.
 */
#include "game/slot/EffectParts.h"

#include "engine/actions/CompositeActions.h"
#include "engine/actions/InstantActions.h"
#include "engine/actions/IntervalActions.h"
#include "engine/core/Director.h"
#include "engine/scene/AnimateFrames.h"
#include "engine/scene/Animation.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/SpriteFrameCache.h"
#include "engine/widgets/LayoutLoader.h"
#include "engine/widgets/Timeline.h"
#include "game/framework/JsonData.h"
#include "game/framework/SlotFunction.h"
#include "game/framework/ZQMData.h"

std::string EffectParts::currentTheme() {
    const ZQMData* data = ZQMData::getInstance();
    return JsonData::getInstance()->getTag(data->getCurrentLevels(), data->getCurrentLevelsType());
}

engine::Node* EffectParts::playOnce(const std::string& file, float& length, engine::Timeline** timeline) {
    length = 0;
    // Both results are cleared before anything can fail, so a caller that ignores a null return
    // still reads length 0 and no timeline.
    if (timeline) *timeline = nullptr;
    engine::Node* layout = engine::LayoutLoader::loadNode(file);
    if (!layout) return nullptr;
    if (engine::Timeline* t = engine::LayoutLoader::loadTimeline(file)) {
        // The duration is a count of frames, so it needs the interval to become seconds: 90 frames
        // at 1/60 s give 1.5 s.
        length = t->getDuration() * t->getFrameInterval();
        t->gotoFrameAndPlay(0, t->getDuration(), false);
        layout->runAction(t);
        if (timeline) *timeline = t;
    }
    return layout;
}

void EffectParts::runSpotLights(engine::Node* layout) {
    engine::Node* target = SlotFunction::seekNodeByName(layout, "bg_effect");
    if (!target) return;
    // The target is looked up first, so the spot timeline is not loaded for a layout without the
    // node.
    engine::Timeline* spots = engine::LayoutLoader::loadTimeline(kSpotLayer);
    if (!spots) return;
    spots->gotoFrameAndPlay(0, true);
    target->runAction(spots);
}

namespace {
engine::Sprite* loopingFlower() {
    // The frame is checked before the sprite is made. A missing animation is milder: the flower
    // then stays as a still picture.
    if (!engine::SpriteFrameCache::instance().getSpriteFrameByName(EffectParts::kFlowerFrame)) return nullptr;
    engine::Sprite* flower = engine::Sprite::createWithSpriteFrameName(EffectParts::kFlowerFrame);
    if (!flower) return nullptr;
    // Anchored at its top centre, the sprite hangs down from the point where it is placed.
    flower->setAnchorPoint({0.5f, 1.0f});
    if (engine::Animation* a = engine::AnimationCache::instance().getAnimation(EffectParts::kFlowerAnimation))
        flower->runAction(engine::Loop::create(engine::AnimateFrames::create(a)));
    return flower;
}
} // namespace

engine::Sprite* EffectParts::romanFlowers() {
    engine::Sprite* top = loopingFlower();
    if (!top) return nullptr;
    const engine::Size win = engine::Director::getInstance()->getWinSize();
    top->setPosition(win.width / 2, win.height);
    // A 360 px frame in a 720 px window gets scale 2. The test keeps an empty frame from dividing
    // by zero.
    if (top->getContentSize().width > 0) top->setScale(win.width / top->getContentSize().width);
    if (engine::Sprite* below = loopingFlower()) {
        // This position is in the top flower's own unscaled space, where y 0 is its bottom edge.
        // As a child, the second flower inherits the scale, so it must not be scaled again.
        below->setPosition(top->getContentSize().width / 2, 0);
        top->addChild(below);
    }
    return top;
}

void EffectParts::after(engine::Node* node, float seconds, std::function<void()> then) {
    node->runAction(engine::Sequence::create({engine::Delay::create(seconds), engine::Call::create(std::move(then))}));
}
