/*
 * Drives one place of the card panel by changing a layout node it holds on to: progress text,
 * glow, hovering card, turn and collect burst. setEffect() remembers whether the place is lit and
 * setEffectVisit() does the drawing, which lets unlock() switch the glow off for its turn and
 * bring back the remembered state afterwards. Tags mark the running actions and the glow, so that
 * repeated calls replace or skip them instead of piling up. Subclasses override these steps to
 * give the place another look.
 */
#include "game/slot/cs_Item.h"

#include <cstdio>

#include "engine/actions/CompositeActions.h"
#include "engine/actions/InstantActions.h"
#include "engine/actions/IntervalActions.h"
#include "engine/scene/AnimateFrames.h"
#include "engine/scene/Animation.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/SpriteFrameCache.h"
#include "engine/widgets/ImageView.h"
#include "game/framework/SlotFunction.h"
#include "game/framework/ZQMData.h"
#include "game/slot/CachedAnimation.h"
#include "game/social/SocialNodes.h"

namespace {
constexpr int kBuffZ = 2;
constexpr CachedAnimation kGlow{"", "cs_effect", "effect_cs_%d.png", 9, 0.1f};
constexpr CachedAnimation kBuff{"", "effect_cs_buff", "effect_cs_buff_%d.png", 7, 0.1f};

// Builds the animation on first use and then asks the cache again; the result can still be null,
// so callers test it.
engine::Animation* cached(const CachedAnimation& a) {
    engine::Animation* animation = engine::AnimationCache::instance().getAnimation(a.name);
    if (!animation) {
        a.build();
        animation = engine::AnimationCache::instance().getAnimation(a.name);
    }
    return animation;
}

engine::Vec2 centreOf(engine::Node* node) {
    const engine::Size s = node->getContentSize();
    return {s.width / 2, s.height / 2};
}
} // namespace

// setUp() is called here and not in the constructor, where a virtual call would not reach a
// subclass. The item is not reference counted: whoever creates it must delete it.
cs_Item* cs_Item::create(engine::Node* node, int index, bool) {
    if (!node) return nullptr;
    auto* item = new cs_Item(node, index);
    item->setUp();
    return item;
}

cs_Item::~cs_Item() {
    // The turn calls back into this place; the seat layout may outlive it.
    if (engine::Node* bg = node_->getChildByName("single_collect_bg")) bg->stopActionByTag(kTurnTag);
}

// The progress text starts hidden; setEffect() shows it while the place is lit.
void cs_Item::setUp() {
    if (engine::Node* text = node_->getChildByName("txt_schedule")) text->setVisible(false);
}

void cs_Item::setNub(int count, int max) {
    char text[48];
    std::snprintf(text, sizeof text, "%d / %d", count, max);
    if (engine::Node* label = node_->getChildByName("txt_schedule")) SocialNodes::setText(label, "txt_schedule", text);
}

void cs_Item::setEffect(bool on) {
    // A repeated state is ignored. As effect_ starts false, a first setEffect(false) changes
    // nothing.
    if (on == effect_) return;
    setEffectVisit(on);
    effect_ = on;
    if (engine::Node* text = node_->getChildByName("txt_schedule")) text->setVisible(on);
}

void cs_Item::setEffectVisit(bool on) {
    engine::Node* card = SlotFunction::seekNodeByName(node_.get(), "single_collect_unknow");
    if (on) {
        // An existing glow is kept, and without its sprite frame the place is lit with no glow.
        if (!node_->getChildByTag(kGlowTag) &&
            engine::SpriteFrameCache::instance().getSpriteFrameByName(kGlowFrame)) {
            engine::Sprite* glow = engine::Sprite::createWithSpriteFrameName(kGlowFrame);
            glow->setPosition(centreOf(node_.get()));
            if (engine::Animation* a = cached(kGlow)) glow->runAction(engine::Loop::create(engine::AnimateFrames::create(a)));
            node_->addChild(glow, 1, kGlowTag);
        }
        if (card && card->getParent()) {
            // The hover moves are relative, so the old one is stopped and the card centred again
            // first; otherwise a restart in mid-air would shift the card for good.
            card->stopActionByTag(kBobTag);
            card->setPosition(centreOf(card->getParent()));
            // The moves add up to zero (-5 + 40 - 35), so each 1.6 second round ends where it
            // began and the loop does not drift.
            engine::Action* bob = engine::Loop::create(engine::Sequence::create(
                {engine::Move::by(0.1f, {0, -5}), engine::Move::by(0.8f, {0, 40}), engine::Move::by(0.7f, {0, -35})}));
            // This tag and the glow's are both 1 but do not clash: one marks an action on the
            // card, the other a child of the place.
            bob->setTag(kBobTag);
            card->runAction(bob);
        }
    } else {
        if (card && card->getParent()) {
            card->stopActionByTag(kBobTag);
            card->setPosition(centreOf(card->getParent()));
        }
        while (engine::Node* child = node_->getChildByTag(1)) node_->removeChild(child);
        while (engine::Node* child = node_->getChildByTag(2)) node_->removeChild(child);
    }
}

// Turns the place once: its background narrows to nothing, the picture changes while it cannot be
// seen, and it widens again. With seconds = 1 the change comes at 0.5 s. Without a background the
// place still counts as unlocked, but no picture is changed.
void cs_Item::unlock(float seconds) {
    if (unlocked_) return;
    unlocked_ = true;
    engine::Node* bg = node_->getChildByName("single_collect_bg");
    if (!bg) return;
    // This goes past setEffect() so that effect_ keeps its value; the last step of the turn reads
    // it then, so a change made meanwhile is respected.
    setEffectVisit(false);
    // The turn runs on the place's own background, so it goes with the seat layout.
    engine::Action* turn = engine::Sequence::create({engine::Scale::to(seconds / 2, 0.0f, 1.0f),
                                                     engine::Call::create([this] { change(nullptr); }),
                                                     engine::Scale::to(seconds / 2, 1.0f, 1.0f),
                                                     engine::Call::create([this] { setEffectVisit(effect_); })});
    turn->setTag(kTurnTag);
    bg->runAction(turn);
}

void cs_Item::change(engine::Ref*) {
    auto* card = dynamic_cast<engine::ImageView*>(SlotFunction::seekNodeByName(node_.get(), "single_collect_unknow"));
    char file[96];
    // Level 3 and index 2 give MainSelect/collect_2_2.png, as the file's level part counts from 0.
    std::snprintf(file, sizeof file, "MainSelect/collect_%d_%d.png", ZQMData::getInstance()->getCurrentLevels() - 1, index_);
    // The card may be an image widget or a plain sprite in the layout, and each takes a new
    // picture through its own call.
    if (card) card->loadTexture(file);
    else if (auto* sprite = dynamic_cast<engine::Sprite*>(SlotFunction::seekNodeByName(node_.get(), "single_collect_unknow")))
        sprite->setTexture(file);
}

void cs_Item::showGet() {
    if (!engine::SpriteFrameCache::instance().getSpriteFrameByName(kBuffFrame)) return;
    engine::Sprite* buff = engine::Sprite::createWithSpriteFrameName(kBuffFrame);
    buff->setPosition(centreOf(node_.get()));
    engine::Animation* a = cached(kBuff);
    // If the animation is missing, a zero delay takes its place, so the burst is still removed.
    buff->runAction(engine::Sequence::create(
        {a ? static_cast<engine::FiniteTimeAction*>(engine::AnimateFrames::create(a)) : engine::Delay::create(0),
         engine::Detach::create()}));
    node_->addChild(buff, kBuffZ);
}
