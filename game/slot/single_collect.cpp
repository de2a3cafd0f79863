/*
 * Runs the payout popup as a chain of steps held in a list that is used up from its back. init
 * loads the layout, hides what has nothing to pay and pushes the steps in reverse, so opening()
 * comes out first and end() last. Next() takes one step, and that step calls Next() again once its
 * animation or delay is over. A new step has to do the same, or the popup stays up with its OK
 * button hidden. Nodes missing from the layout are mostly skipped while the chain moves on.
 */
#include "game/slot/single_collect.h"

#include "engine/actions/CompositeActions.h"
#include "engine/actions/InstantActions.h"
#include "engine/actions/IntervalActions.h"
#include "engine/core/Log.h"
#include "engine/scene/Sprite.h"
#include "engine/widgets/LayoutLoader.h"
#include "engine/widgets/Timeline.h"
#include "engine/widgets/Widget.h"
#include "game/framework/SlotFunction.h"
#include "game/framework/ZQMData.h"
#include "game/framework/ZQNotification.h"
#include "game/framework/ZQSound.h"
#include "game/framework/JsonData.h"
#include "game/slot/CardMain.h"
#include "game/slot/CardParent.h"
#include "game/slot/EffectParts.h"
#include "game/slot/ZQAnimation.h"
#include "game/social/SocialNodes.h"

namespace {
constexpr float kLightTurn = 720.0f;  // degrees per second

// Grows past full size to 1.1 and settles at 1.0, in 0.63 + 0.07 = 0.7 s. Each call builds a new
// sequence, because opening() runs one on the emblem and another on the title.
engine::FiniteTimeAction* popIn() {
    return engine::Sequence::create({engine::Scale::to(0.63f, 1.1f), engine::Scale::to(0.07f, 1.0f)});
}

// The stage card at a card level, fitted into its holder; a card that cannot be built leaves it empty.
void putCard(engine::Node* holder, int cardId, int cardLevel) {
    if (!holder) return;
    CardParent* card = CardMain::createCardByTagCode(EffectParts::currentTheme(), cardId, -1, cardLevel);
    if (!card) return;
    const engine::Size size = holder->getContentSize();
    const engine::Size own = card->getContentSize();
    // A card without a size of its own keeps its scale, as there is nothing to fit by.
    if (own.width > 0 && own.height > 0) SlotFunction::ScaleBySizeHold(card, size);
    card->setPosition(SlotFunction::getContentPoint(holder, {0.5f, 0.5f}));
    holder->addChild(card);
}
} // namespace

single_collect* single_collect::create(int chips, int vipPoints, int cardId) {
    return engine::createAutoreleased<single_collect>(chips, vipPoints, cardId);
}

// Posted from the destructor, so the queue step ends however the popup goes: by OK, by the timer
// or along with its parent.
single_collect::~single_collect() { ZQNotification::post("N_SLOTFINISHCALLBACK"); }

bool single_collect::init(int chips, int vipPoints, int cardId) {
    if (!ZQShowLayer::init()) return false;
    setIntoActionByType(ActionNoneIn);
    setOutActionByType(ActionNoneOut);
    chips_ = chips;
    vip_ = vipPoints;
    cardId_ = cardId;
    engine::Node* layout = engine::LayoutLoader::loadNode(kLayout);
    if (!layout) return false;
    addChild(layout);
    _LoadScene();
    emblem_ = SlotFunction::seekNodeByName(layout, "single_collect__cion");
    title_ = SlotFunction::seekNodeByName(layout, "single_collect_title");
    ok_ = SocialNodes::pressable(layout, "btn_ok");
    moneyPanel_ = SlotFunction::seekNodeByName(layout, "money_panel");
    vipPanel_ = SlotFunction::seekNodeByName(layout, "vip_panel");
    moneyText_ = SlotFunction::seekNodeByName(layout, "txt_money");
    vipText_ = SlotFunction::seekNodeByName(layout, "txt_vip_nub");

    if (ok_) {
        // Stays hidden until end(), so the button cannot close the popup in the middle of a count.
        ok_->setVisible(false);
        ok_->addClickEventListener([this](engine::Ref* sender) { onClose(sender); });
    }
    // The small scale from which popIn() grows the emblem and the title.
    if (emblem_) emblem_->setScale(0.1f);
    if (title_) title_->setScale(0.1f);
    // The same limits decide further down which count steps are pushed, so a hidden panel never
    // gets a count.
    if (moneyPanel_ && chips_ < 1) moneyPanel_->setVisible(false);
    if (vipPanel_ && vip_ < 1) vipPanel_->setVisible(false);
    SocialNodes::setText(layout, "txt_money", "");
    SocialNodes::setText(layout, "txt_vip_nub", "");

    if (engine::Node* colour = layout->getChildByName("Panel_color")) {
        // The emblem has a parent of its own, so its position goes through world space into that
        // of the colour panel. Without an emblem the origin is used.
        const engine::Vec2 at = emblem_ && emblem_->getParent()
                                    ? colour->convertToNodeSpace(emblem_->getParent()->convertToWorldSpace(emblem_->getPosition()))
                                    : engine::Vec2();
        if (engine::Sprite* light = engine::Sprite::create(kLight)) {
            light->setPosition(at);
            // Each pass turns the light by 720 degrees in 1 s, which is two full turns a second.
            light->runAction(engine::Loop::create(engine::Rotate::by(1.0f, kLightTurn)));
            colour->addChild(light);
        }
        if (EffectParts::currentTheme() == JsonData::LevelType_egypt) {
            if (engine::Node* shown = engine::LayoutLoader::loadNode(kEgyptEmblem)) {
                shown->setAnchorPoint({0.5f, 0.5f});
                shown->setPosition(at);
                shown->setName("egypt_sc");
                colour->addChild(shown);
                if (engine::Timeline* t = engine::LayoutLoader::loadTimeline(kEgyptEmblem)) {
                    egyptTimeline_ = t;
                    shown->runAction(t);
                    // Held on its first frame until opening() plays it.
                    t->gotoFrameAndPause(0);
                }
            }
            // Hidden even if the Egypt layout did not load. count() still uses the node as the
            // starting point of the numbers.
            if (emblem_) emblem_->setVisible(false);
        }
    }

    animation_ = new ZQAnimation();
    if (animation_->init()) {
        animation_->autorelease();
        addChild(animation_, kAnimationZ);
    } else {
        // After a failed init the reference from new is given back here, since neither the
        // autorelease pool nor the tree took the object. The null pointer then makes count() write
        // its values directly.
        animation_->release();
        animation_ = nullptr;
    }

    // Pushed last to first. With 500 chips, 0 VIP points, card 7 and the tip not yet shown, the
    // list is end, tip, reveal, count(false), opening, and it plays from the right.
    steps_.push_back([this](engine::Ref*) { end(); });
    if (cardId_ > 0) {
        if (ZQMData::getInstance()->getFirstGetCardLevTip() == 0) steps_.push_back([this](engine::Ref*) { tip(); });
        steps_.push_back([this](engine::Ref*) { reveal(); });
    }
    if (vip_ > 0) steps_.push_back([this](engine::Ref*) { count(true); });
    if (chips_ > 0) steps_.push_back([this](engine::Ref*) { count(false); });
    steps_.push_back([this](engine::Ref*) { opening(); });
    return true;
}

void single_collect::onEnter() {
    ZQShowLayer::onEnter();
    Next();
}

void single_collect::Next() {
    if (steps_.empty()) {
        engine::log("single_collect: no step left");
        return;
    }
    Step step = std::move(steps_.back());
    // The step leaves the list before it runs, because it may call Next() itself straight away, as
    // count() does without an animation.
    steps_.pop_back();
    runAction(engine::Call::create([this, step] { step(this); }));
}

void single_collect::opening() {
    ZQSound::getInstance()->playrEffic(effic_CardCollect);
    if (egyptTimeline_) egyptTimeline_->gotoFrameAndPlay(0, 40, false);
    if (emblem_) emblem_->runAction(popIn());
    engine::FiniteTimeAction* then = engine::Call::create([this] { Next(); });
    // Exactly one branch goes on to Next(). The 0.7 s delay equals the length of popIn(), so the
    // timing is the same without a title.
    if (title_) title_->runAction(engine::Sequence::create({popIn(), then}));
    else runAction(engine::Sequence::create({engine::Delay::create(0.7f), then}));
}

void single_collect::count(bool vip) {
    const int value = vip ? vip_ : chips_;
    engine::Node* text = vip ? vipText_ : moneyText_;
    // The common end of the three ways through count(): no animation, no reward label, or the
    // flight finished. It belongs at the end of a path once, as a second Next() would start two
    // steps side by side.
    auto written = [this, value, text](engine::Ref*) {
        if (text) SocialNodes::setText(text, text->getName(), SlotFunction::convertToString(value));
        Next();
    };
    if (!animation_) return written(nullptr);
    animation_->ShowGetMoney(
        1000000, value, false,
        [this, vip, text, written](engine::Ref*) {
            // Without the count's label (its font missing) nothing flies: the value is written at once.
            if (!animation_->getRewardLabel()) return written(nullptr);
            animation_->Gold_Fly(vip ? 0.2f : 1.2f, SlotFunction::convertWorldByPoint(text, {0.5f, 0.5f}), 0.5f, written);
        },
        vip ? "Nub_level.fnt" : "nub1.fnt", SlotFunction::convertWorldByPoint(emblem_, {0.5f, 0.5f}), vip ? 2.5f : 1.0f, 0);
}

void single_collect::reveal() {
    if (emblem_) emblem_->setVisible(false);
    if (engine::Node* shown = SlotFunction::seekNodeByName(this, "egypt_sc")) shown->setVisible(false);
    float length = 0;
    if (engine::Node* effect = EffectParts::playOnce(kRevealLayout, length)) {
        putCard(SlotFunction::seekNodeByName(effect, "old_card_pel"), cardId_, 0);
        putCard(SlotFunction::seekNodeByName(effect, "new_card_pel"), cardId_, 1);
        addChild(effect, kRevealZ);
    }
    // If the effect cannot be loaded, length is still 0 and the step lasts just the 2 s of
    // kRevealExtra.
    runAction(engine::Sequence::create({engine::Delay::create(length + kRevealExtra), engine::Call::create([this] { Next(); })}));
}

void single_collect::tip() {
    // Set before the layout is loaded, so init no longer adds this step even if the dialog fails
    // to appear here.
    ZQMData::getInstance()->setFirstGetCardLevTip(1);
    engine::Node* dialog = engine::LayoutLoader::loadNode(kTipLayout);
    if (dialog) addChild(dialog, kTipZ);
    // The captured reference keeps the dialog valid for the delayed call, even if something else
    // takes it off the popup first.
    engine::RefPtr<engine::Node> held(dialog);
    runAction(engine::Sequence::create({engine::Delay::create(kTipSeconds), engine::Call::create([this, held] {
                                            if (held) held->removeFromParent();
                                            Next();
                                        })}));
}

void single_collect::end() {
    if (ok_) ok_->setVisible(true);
    runAction(engine::Sequence::create({engine::Delay::create(kEndSeconds), engine::Call::create([this] { onClose(nullptr); })}));
}
