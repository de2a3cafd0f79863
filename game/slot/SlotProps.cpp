// The table's jackpot label and the prop the player has on: the label's roll
// towards the pool, the jackpot prop's frame, the prop icon beside the own
// seat and the jackpot-chance markers on the symbols 4000.
#include <algorithm>
#include <cstdio>

#include "engine/actions/CompositeActions.h"
#include "engine/actions/InstantActions.h"
#include "engine/actions/IntervalActions.h"
#include "engine/core/Log.h"
#include "engine/scene/AnimateFrames.h"
#include "engine/scene/Animation.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/SpriteFrameCache.h"
#include "engine/services/BoxedInt.h"
#include "engine/widgets/UILabelParent.h"
#include "game/economy/ZQProps.h"
#include "game/framework/JsonData.h"
#include "game/framework/SlotFunction.h"
#include "game/framework/ZQNotification.h"
#include "game/slot/Card.h"
#include "game/slot/PropIcon.h"
#include "game/slot/Slot.h"
#include "game/slot/SlotMachine.h"

namespace {
constexpr const char* kRollKey = "runlabel";
constexpr const char* kPropFrameAnimation = "prop_jackpot_ani";
constexpr const char* kPropFramePattern = "prop_jackpot_ani_%d.png";
constexpr int kPropFrames = 20;
constexpr float kPropFrameDelay = 0.05f;
constexpr const char* kChanceMarker = "kPropJackpotChance";
constexpr int kChanceProp = 2;
constexpr int kVisibleCells = 15;
constexpr int kJackpotCode = 4000;
constexpr float kFlipHalf = 0.5f;

// The frame's animation, made from the cached sheet on first use; null when its frames are missing.
engine::Animation* propFrameAnimation() {
    auto& cache = engine::AnimationCache::instance();
    if (engine::Animation* a = cache.getAnimation(kPropFrameAnimation)) return a;
    std::vector<engine::SpriteFrame*> frames;
    char name[64];
    for (int i = 0; i < kPropFrames; ++i) {
        std::snprintf(name, sizeof name, kPropFramePattern, i);
        if (engine::SpriteFrame* f = engine::SpriteFrameCache::instance().getSpriteFrameByName(name))
            frames.push_back(f);
    }
    if (frames.empty()) return nullptr;
    cache.addAnimation(engine::Animation::create(frames, kPropFrameDelay, 1), kPropFrameAnimation);
    return cache.getAnimation(kPropFrameAnimation);
}
} // namespace

void Slot::loadJackpotLabel() {
    jackpotLabel_ = SlotFunction::seekNodeByName(root_, "lbl_jackpot");
    if (!jackpotLabel_) jackpotLabel_ = SlotFunction::seekNodeByName(root_, "fnt_jackpot");
    if (theme() != JsonData::LevelType_dragon) schedule([this](float dt) { runlabel(dt); }, 0, kRollKey);
}

void Slot::loadPropIcon() {
    if (!selfPanel_) return;
    propIcon_ = PropIcon::create();
    if (!propIcon_) return;
    propIcon_->setPosition(0, selfPanel_->getContentSize().height);
    propIcon_->setVisible(propVisible_);
    propIcon_->setClickCallBack([this](engine::Ref*) { showPropLayer(); });
    selfPanel_->addChild(propIcon_, kPropIconZ);
}

int Slot::jackpotFactor() const {
    return propIcon_ && propIcon_->getCurrentPropType() == 4 ? propIcon_->getCurrentOther() : 1;
}

void Slot::MSG_setJACKPOT(engine::Ref* object) {
    auto* pool = dynamic_cast<engine::BoxedInt*>(object);
    const int v = pool ? pool->getValue() : jackpotRoll_.lastPool();
    jackpotRoll_.setPool(v);
    // "dragon" shows the pool as it comes; the others roll towards it.
    if (theme() == JsonData::LevelType_dragon)
        if (auto* label = dynamic_cast<engine::UILabelParent*>(jackpotLabel_))
            label->setUILabelString(std::to_string(v));
    ShowPropJackPotEffEct(jackpotFactor() > 1);
}

void Slot::runlabel(float dt) {
    const long long shown = jackpotRoll_.step(dt, jackpotFactor());
    if (auto* label = dynamic_cast<engine::UILabelParent*>(jackpotLabel_))
        label->setUILabelString(std::to_string(shown));
}

void Slot::ShowPropJackPotEffEct(bool on) {
    engine::Node* parent = jackpotLabel_ ? jackpotLabel_->getParent() : nullptr;
    if (!parent) return;
    engine::Node* frame = parent->getChildByName(kJackpotPropEffect);
    if (!on) {
        if (frame) frame->removeFromParent();
        return;
    }
    if (frame) return;
    engine::Animation* animation = propFrameAnimation();
    engine::Sprite* sprite = animation ? engine::Sprite::createWithSpriteFrameName("prop_jackpot_ani_0.png") : nullptr;
    if (!sprite) {
        static bool logged = false;
        if (!logged) engine::log("Slot: no jackpot prop frame (%s)", kPropFrameAnimation);
        logged = true;
    } else {
        sprite->setName(kJackpotPropEffect);
        const engine::Rect box = jackpotLabel_->getBoundingBox();
        sprite->setPosition(box.origin.x + box.size.width / 2, box.origin.y + box.size.height / 2);
        sprite->runAction(engine::Loop::create(engine::AnimateFrames::create(animation)));
        parent->addChild(sprite, jackpotLabel_->getLocalZOrder());
    }
    const float scale = jackpotLabel_->getScaleX();
    jackpotLabel_->runAction(
        engine::Sequence::create({engine::Scale::to(0.5f, scale * 1.2f), engine::Scale::to(0.5f, scale)}));
}

void Slot::showPropsJackpot() {
    std::vector<Card*> cards;
    for (int p = 0; p < kVisibleCells && machine_; ++p) {
        Card* card = machine_->getCardByPos(p);
        if (card && machine_->getCodeByindex(p) == kJackpotCode && !card->getChildByName(kChanceMarker))
            cards.push_back(card);
    }
    if (cards.empty()) return continueQueue();
    if (propIcon_)
        propIcon_->runAction(engine::Sequence::create({engine::Scale::to(0.4f, 1.2f), engine::Scale::to(0.3f, 1.0f)}));
    const engine::Size cell(machine_->model().cellWidth(), machine_->model().cellHeight());
    for (Card* card : cards) {
        if (engine::Node* marker = ZQProps::create(kChanceProp)) {
            marker->setName(kChanceMarker);
            marker->setAnchorPoint({0.5f, 0.5f});
            const engine::Size size = PropIcon::iconSize(marker);
            if (size.width > 0 && size.height > 0)
                marker->setScale(std::min(cell.width / size.width, cell.height / size.height));
            marker->setVisible(false);
            card->AddOther(marker);
            marker->runAction(engine::Sequence::create({engine::Delay::create(kFlipHalf), engine::Visibility::show()}));
        } else {
            engine::log("Slot: no jackpot-chance marker (%s)", ZQProps::iconFile(kChanceProp).c_str());
        }
        card->runAction(engine::Sequence::create({engine::Scale::to(kFlipHalf, 0, 1),
                                                  engine::Call::create([card] { card->HideCard(); }),
                                                  engine::Scale::to(kFlipHalf, 1, 1)}));
    }
    runAction(engine::Sequence::create({engine::Delay::create(2 * kFlipHalf),
                                        engine::Call::create([] { ZQNotification::post("N_SLOTFINISHCALLBACK"); })}));
}
