/*
 * Shows the player's current prop on a badge and keeps it in step with socket pushes and
 * notifications. Those inputs end in setIcon, which swaps the picture, or in setVisible, and
 * showEffect runs the pulse on the badge's timeline. The node is registered with the notification
 * centre and the socket controller from init on, drops out when it leaves the stage and joins
 * again when it returns.
 */
#include "game/slot/PropIcon.h"

#include <algorithm>

#include "engine/actions/CompositeActions.h"
#include "engine/actions/InstantActions.h"
#include "engine/actions/IntervalActions.h"
#include "engine/core/Log.h"
#include "engine/services/BoxedBool.h"
#include "engine/services/BoxedInt.h"
#include "engine/widgets/LayoutLoader.h"
#include "engine/widgets/Timeline.h"
#include "game/economy/ZQProps.h"
#include "game/framework/SlotFunction.h"
#include "game/framework/ZQNotification.h"
#include "game/framework/ZQSound.h"
#include "game/framework/net/ReplyRead.h"
#include "game/framework/net/wsController.h"

using engine::Widget;

PropIcon* PropIcon::create() { return engine::createAutoreleased<PropIcon>(); }

// Covers an icon that was initialised but never entered the stage, for which onExit does not run.
// Without this the registries would keep a dead pointer.
PropIcon::~PropIcon() { leaveRegistries(); }

bool PropIcon::init() {
    if (!engine::Node::init()) return false;
    setContentSize({100, 100});
    setAnchorPoint({0.5f, 0.5f});
    badge_ = engine::LayoutLoader::loadNode(kLayout);
    // Fails before joinRegistries, so a badge without its layout is never registered.
    if (!badge_) {
        engine::log("PropIcon: no layout %s", kLayout);
        return false;
    }
    badge_->setPosition(50, 50);
    addChild(badge_);
    timeline_ = engine::LayoutLoader::loadTimeline(kLayout);
    if (timeline_) {
        badge_->runAction(timeline_.get());
        timeline_->gotoFrameAndPause(0);
    }
    holder_ = SlotFunction::seekNodeByName(badge_, "pel_icon");
    empty_ = SlotFunction::seekNodeByName(badge_, "GProps_show");
    if (auto* button = dynamic_cast<Widget*>(SlotFunction::seekNodeByName(badge_, "GProp_btn"))) {
        button->setTouchEnabled(true);
        button->addTouchEventListener([this](engine::Ref* s, Widget::TouchEventType t) { BtnTouchCallBack(s, t); });
    }
    joinRegistries();
    // effect_ starts false, so this call gets past showEffect's early return and starts the pulse.
    showEffect(true);
    return true;
}

void PropIcon::joinRegistries() {
    // init and the first onEnter both come here; the flag keeps the second call from registering
    // twice.
    if (registered_) return;
    registered_ = true;
    ZQNotification::add(this, &PropIcon::MSG_SetIcon, "N_SETPROPICON");
    ZQNotification::add(this, &PropIcon::MSG_SetVisit, "N_SETPROPICONVISIT");
    ZQNotification::add(this, &PropIcon::MSG_AddIcon, "N_ADDPROPICON");
    wsController::getInstance()->setClient(kPush, this);
}

void PropIcon::leaveRegistries() {
    if (!registered_) return;
    registered_ = false;
    ZQNotification::removeAll(this);
    wsController::getInstance()->removeClient(this);
}

void PropIcon::onEnter() {
    engine::Node::onEnter();
    joinRegistries();
    // No running action means the timeline was stopped by leaving the stage. effect_ is flipped
    // first because showEffect ignores a call that matches it; this way the old state is applied
    // to the restarted timeline.
    if (timeline_ && badge_->getNumberOfRunningActions() == 0) {
        badge_->runAction(timeline_.get());
        const bool on = effect_;
        effect_ = !on;
        showEffect(on);
    }
}

void PropIcon::onExit() {
    leaveRegistries();
    engine::Node::onExit();
}

void PropIcon::setIcon(int type) {
    // A repeated type changes nothing, not even the pulse or the visibility.
    if (type == type_) return;
    // Set before "N_JACKPOT" is posted, so a listener that asks for the current prop already gets
    // the new one.
    type_ = type;
    if (holder_) holder_->removeAllChildren();
    engine::Node* icon = ZQProps::create(type);
    if (icon) {
        if (empty_) {
            empty_->stopAllActions();
            // The empty picture swells and shrinks away in 1.0 s, and the icon appears after 0.8
            // s, during the last part of the shrinking.
            empty_->runAction(engine::Sequence::create(
                {engine::Scale::to(0.6f, 1.2f), engine::Scale::to(0.4f, 0), engine::Visibility::hide()}));
        }
        icon->setAnchorPoint({0.5f, 0.5f});
        const float width = iconSize(icon).width;
        // iconSize already includes the icon's own scale, so that scale is corrected rather than
        // replaced: at scale 0.5 and width 100 it becomes 0.4, which shows 80. Narrower icons are
        // not enlarged.
        if (width > kIconWidth) icon->setScale(icon->getScale() * kIconWidth / width);
        icon->setVisible(false);
        if (holder_) {
            icon->setPosition(holder_->getContentSize().width / 2, holder_->getContentSize().height / 2);
            holder_->addChild(icon);
        }
        icon->runAction(engine::Sequence::create({engine::Delay::create(0.8f), engine::Visibility::show()}));
        showEffect(false);
        if (type == 4) ZQNotification::post("N_JACKPOT");
        setVisible(true);
        return;
    }
    // Reached for every type that ZQProps::create gives no node for, so an unknown type also
    // counts as no prop.
    type_ = kNone;
    if (empty_) {
        // Stops a shrink still under way, whose final hide would otherwise remove the picture just
        // shown again.
        empty_->stopAllActions();
        empty_->setVisible(true);
        empty_->runAction(engine::Scale::to(0.5f, 1.0f));
    }
    showEffect(true);
}

engine::Size PropIcon::iconSize(engine::Node* icon) {
    engine::Size size = icon->getBoundingBox().size;
    for (engine::Node* child : icon->getChildren()) {
        const engine::Size c = child->getBoundingBox().size;
        // A child's box is in the icon's space, so it is multiplied by the icon's scale: a child
        // 120 wide in an icon at 0.5 counts as 60. Child positions are not considered.
        size.width = std::max(size.width, c.width * icon->getScaleX());
        size.height = std::max(size.height, c.height * icon->getScaleY());
    }
    return size;
}

void PropIcon::showEffect(bool on) {
    if (on == effect_) return;
    // Recorded even without a timeline, so isEffectRunning gives the state asked for.
    effect_ = on;
    if (!timeline_) return;
    if (on) timeline_->gotoFrameAndPlay(kEffectFirst, kEffectLast, kEffectFirst, true);
    else timeline_->gotoFrameAndPause(0);
}

void PropIcon::onWSMessage(const std::string& type, rapidjson::Document& document) {
    if (type != kPush) return;
    const rapidjson::Value* param = ReplyRead::find(document, "param");
    if (!param || !param->IsObject()) {
        engine::log("PropIcon: a prop push without its values");
        return;
    }
    // Keeps the icon alive to the end of this method, even if a listener of the notification
    // posted by setIcon removes it from the scene.
    engine::RefPtr<PropIcon> hold(this);
    // The factor first: the jackpot label that type 4 refreshes reads it.
    if (const rapidjson::Value* other = ReplyRead::find(*param, "other")) other_ = ReplyRead::asInt(other, other_);
    if (ReplyRead::getInt(*param, "propState") != 0) {
        setIcon(ReplyRead::getInt(*param, "propType", kNone));
        // Comes after setIcon, which sets the pulse itself for a changed prop; the last call
        // decides.
        showEffect(true);
    } else {
        setIcon(kNone);
        showEffect(false);
    }
}

void PropIcon::MSG_SetIcon(engine::Ref* object) {
    if (auto* type = dynamic_cast<engine::BoxedInt*>(object)) setIcon(type->getValue());
}

void PropIcon::MSG_AddIcon(engine::Ref* object) {
    auto* type = dynamic_cast<engine::BoxedInt*>(object);
    // Fills an empty badge only, whereas MSG_SetIcon replaces the prop on show. Objects of another
    // type are ignored.
    if (type && type_ == kNone) setIcon(type->getValue());
}

void PropIcon::MSG_SetVisit(engine::Ref* object) {
    if (auto* on = dynamic_cast<engine::BoxedBool*>(object)) setVisible(on->getValue());
}

void PropIcon::BtnTouchCallBack(engine::Ref* sender, Widget::TouchEventType type) {
    switch (type) {
    case Widget::TouchEventType::Began:
        ZQSound::getInstance()->playrEffic(effic_Button);
        if (badge_) badge_->setScale(0.9f);
        break;
    case Widget::TouchEventType::Ended:
        if (badge_) badge_->setScale(1.0f);
        // Runs last, after the scale is back, so nothing here touches the badge once the callback
        // has run.
        if (click_) click_(sender);
        break;
    case Widget::TouchEventType::Cancelled:
        if (badge_) badge_->setScale(1.0f);
        break;
    case Widget::TouchEventType::Moved: break;
    }
}
