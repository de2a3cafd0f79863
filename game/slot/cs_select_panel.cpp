/*
 * Manages the row of stage places: it creates them, applies the states worked out by CardStages
 * and flies a flame to the current place when a card is won. addItem() registers the places in
 * stage order, and reload() then moves, lights, unlocks or relabels them. showGetEffect() sends
 * the flames, and the one marked last leads to actionCallback(), which plays the collect burst,
 * reports the step as finished and stores the new count. The panel owns its places and deletes
 * them.
 */
#include "game/slot/cs_select_panel.h"

#include "engine/actions/CompositeActions.h"
#include "engine/actions/EaseActions.h"
#include "engine/actions/InstantActions.h"
#include "engine/actions/IntervalActions.h"
#include "engine/scene/AnimateFrames.h"
#include "engine/scene/Animation.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/SpriteFrameCache.h"
#include "engine/widgets/LayoutLoader.h"
#include "game/framework/SlotFunction.h"
#include "game/framework/ZQNotification.h"
#include "game/framework/ZQSound.h"
#include "game/slot/CachedAnimation.h"
#include "game/slot/RoomState.h"
#include "game/slot/cs_Item.h"
#include "game/slot/cs_item_egypt.h"
#include "game/social/SocialNodes.h"

namespace {
constexpr CachedAnimation kFire{"", "effect_cs_fire", "effect_cs_fire_%d.png", 2, 0.1f};
constexpr const char* kTipText = "Get special card, extra bonus";

} // namespace

cs_select_panel* cs_select_panel::create(const CardStages& stages, bool egypt) {
    return new cs_select_panel(stages, egypt);
}

cs_select_panel* cs_select_panel::create(const RoomState& room, bool egypt) {
    return create(CardStages::fromRoom(room, egypt), egypt);
}

cs_select_panel::~cs_select_panel() {
    *alive_ = false;
    for (auto& [cardId, item] : places_) delete item;
}

// A null node still takes a slot with a null item, because a stage is found by its slot in
// places_; leaving it out would shift every later stage.
void cs_select_panel::addItem(engine::Node* node, int index, int cardId) {
    cs_Item* item = nullptr;
    if (node) {
        item = egypt_ ? cs_item_egypt::create(node, index, false) : cs_Item::create(node, index, false);
        const auto [count, max] = stages_.initialProgress(index);
        item->setNub(count, max);
        const engine::Vec2 p = node->getPosition();
        // The layout's own position is recorded before anything moves, as later moves take their
        // targets from stages_.
        stages_.setNodePosition(index, {p.x, p.y});
    }
    places_.emplace_back(cardId, item);
}

// Stages count from 1, so stage 1 is places_[0]; a stage out of range or without a node gives
// null, which callers must test.
cs_Item* cs_select_panel::getItemByLevel(int stage) const {
    if (stage < 1 || stage > static_cast<int>(places_.size())) return nullptr;
    return places_[stage - 1].second;
}

// An unknown place gives (0, 0), which cannot be told apart from a real position there.
engine::Vec2 cs_select_panel::getPos(int place) const {
    const auto p = stages_.getPos(place);
    return p ? engine::Vec2(p->x, p->y) : engine::Vec2();
}

void cs_select_panel::reload() {
    for (const CardStages::Place& p : stages_.reload()) {
        cs_Item* item = getItemByLevel(p.stage);
        if (!item) continue;
        engine::Node* node = item->getNode();
        if (p.moves) {
            // A move still running is stopped first, or two moves would pull the node to different
            // targets.
            node->stopActionByTag(kMoveTag);
            engine::Action* move = engine::Parallel::create(
                {engine::Move::to(kMoveSeconds, {p.position.x, p.position.y}), engine::Scale::to(kMoveSeconds, p.scale)});
            move->setTag(kMoveTag);
            node->runAction(move);
        }
        if (p.main && p.effect) {
            // The effect comes before the unlock because the turn ends by restoring the remembered
            // state; the other way round, the turn would first start from the old one.
            item->setEffect(true);
            if (p.unlock) item->unlock(1.0f);
            if (p.tip && !node->getChildByTag(kTipTag)) addTip(node);
            // A lit main place skips the steps below, which would switch its effect off and remove
            // the tip.
            continue;
        }
        item->setEffect(false);
        node->removeChildByTag(kTipTag);
        if (p.unlock) item->unlock(1.0f);
        if (p.progress) item->setNub(p.progress->first, p.progress->second);
    }
}

void cs_select_panel::addTip(engine::Node* node) {
    engine::Node* tip = engine::LayoutLoader::loadNode(kTipLayout);
    if (!tip) return;
    tip->setAnchorPoint({0.5f, 0.0f});
    tip->setPosition(SlotFunction::getContentPoint(node, {0.5f, 0.7f}));
    // Opacity has to cascade, or the fades would not reach the tip's children.
    tip->setCascadeOpacityEnabled(true);
    SocialNodes::setText(tip, "txt_content", kTipText);
    // One round takes 11.5 s: 3 s shown, a 0.5 s fade out, 5 s hidden, a 1 s fade in and 2 s more
    // shown.
    tip->runAction(engine::Loop::create(engine::Sequence::create(
        {engine::Delay::create(3), engine::Fade::to(0.5f, 0), engine::Delay::create(5), engine::Fade::to(1, 255),
         engine::Delay::create(2)})));
    node->addChild(tip, kTipZ, kTipTag);
}

// Several flames may be sent for one win, but only the call with last set plays the sound and ends
// the step.
void cs_select_panel::showGetEffect(const engine::Vec2& worldPoint, bool last) {
    cs_Item* current = stages_.hasCurrentPlace() ? getItemByLevel(stages_.getWaitValue()) : nullptr;
    if (!current || !content_) {
        // No place to fly to: the step still ends once.
        if (last) actionCallback(stages_.newCount(), stages_.newStage());
        return;
    }
    // The target is kept in world coordinates so the angle is measured in the same space as the
    // start; both points are converted to the content's space for the flight.
    const engine::Vec2 target = SlotFunction::convertWorldByPoint(current->getNode(), {0.5f, 0.5f});
    engine::Node* flame = nullptr;
    if (engine::SpriteFrameCache::instance().getSpriteFrameByName(kFlameFrame)) {
        engine::Sprite* sprite = engine::Sprite::createWithSpriteFrameName(kFlameFrame);
        engine::Animation* a = engine::AnimationCache::instance().getAnimation(kFire.name);
        if (!a) {
            kFire.build();
            a = engine::AnimationCache::instance().getAnimation(kFire.name);
        }
        if (a) sprite->runAction(engine::Loop::create(engine::AnimateFrames::create(a)));
        flame = sprite;
    } else {
        flame = engine::Node::create();  // without its frames the flight keeps its time
    }
    flame->setName(kFlameName);
    flame->setPosition(content_->convertToNodeSpace(worldPoint));
    flame->setRotation(CardStages::flameRotation({worldPoint.x, worldPoint.y}, {target.x, target.y}));
    if (last) ZQSound::getInstance()->playrEffic(effic_CardShow);
    // The flame belongs to the content node and can outlive the panel, so the callback tests this
    // weak copy before it touches any member.
    std::weak_ptr<bool> alive = alive_;
    flame->runAction(engine::Sequence::create(
        {engine::Ease::sineIn(engine::Move::to(kFlameSeconds, content_->convertToNodeSpace(target))),
         engine::Call::create([this, alive, last] {
             if (last && !alive.expired() && *alive.lock()) actionCallback(stages_.newCount(), stages_.newStage());
         }),
         engine::Detach::create()}));
    content_->addChild(flame, kFlameZ);
}

// The count is stored even when the stage waited for has no place to show it.
void cs_select_panel::setValue(int count) {
    stages_.setValue(count);
    if (cs_Item* item = getItemByLevel(stages_.getWaitValue()))
        item->setNub(count, stages_.getMaxByLevel(stages_.getWaitValue()));
}

void cs_select_panel::actionCallback(int count, int) {
    // The burst is played before setValue() stores the new count, so it goes to the stage that was
    // waited for until now.
    if (cs_Item* item = getItemByLevel(stages_.getWaitValue())) item->showGet();
    ZQNotification::post("N_SLOTFINISHCALLBACK");
    setValue(count);
}
