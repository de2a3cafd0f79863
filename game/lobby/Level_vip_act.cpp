/*
 * Wires a layout file into a folding panel and keeps its points, countdown and reward tables
 * current. init finds the nodes, joins the socket and notification registries, then asks for the
 * data once; onWSMessage fills the tables from the answer, while the MSG_ handlers and a
 * one-second tick touch only the points and the clock in between. secondsLeft_ is shared by the
 * answer, MSG_SETTIME and the tick, and whichever ran last sets the value the next tick starts
 * from. idle_ gates the four tap handlers that move the timeline, so none of them starts while an
 * opening or closing is still running.
 */
#include "game/lobby/Level_vip_act.h"

#include <rapidjson/document.h>

#include "engine/actions/CompositeActions.h"
#include "engine/actions/InstantActions.h"
#include "engine/actions/IntervalActions.h"
#include "engine/core/Log.h"
#include "engine/services/BoxedInt.h"
#include "engine/widgets/LayoutLoader.h"
#include "engine/widgets/Timeline.h"
#include "engine/widgets/Widget.h"
#include "game/framework/SlotFunction.h"
#include "game/framework/ZQNotification.h"
#include "game/framework/net/wsController.h"
#include "game/lobby/VipActRules.h"
#include "game/slot/Slot.h"
#include "game/social/SocialNodes.h"

namespace {

// The extent needs anchor and scale as well as width, because the content size is unscaled: a node
// at x 100 with width 50, anchor 0 and scale 2 ends at 200, not 150.
VipActRules::Span spanOf(const engine::Node* n) {
    return {n->getPositionX(), n->getContentSize().width, n->getAnchorPoint().x, n->getScaleX()};
}

} // namespace

Level_vip_act* Level_vip_act::create(Slot* slot) { return engine::createAutoreleased<Level_vip_act>(slot); }

// Covers a panel that init registered but that is destroyed without passing through onExit; after
// an onExit the flag makes this a no-op.
Level_vip_act::~Level_vip_act() { leaveRegistries(); }

bool Level_vip_act::init(Slot* slot) {
    if (!engine::Node::init()) return false;
    slot_ = slot;
    root_ = engine::LayoutLoader::loadNode(kLayout);
    if (!root_) {
        engine::log("Level_vip_act: no layout %s", kLayout);
        return false;
    }
    timeline_ = engine::LayoutLoader::loadTimeline(kLayout);
    if (timeline_) {
        // The timeline is an action, so it is run on the root before it is positioned. Parked at
        // frame 0, it waits at the start of the range openPanel plays.
        root_->runAction(timeline_.get());
        timeline_->gotoFrameAndPause(0);
    }
    addChild(root_);

    if (engine::Widget* help = SocialNodes::pressable(root_, "vip_act_remind"))
        help->addClickEventListener([this](engine::Ref* s) { showHelp(s); });
    if (engine::Widget* icon = SocialNodes::widget(root_, "btn_icon")) {
        icon->setTouchEnabled(true);
        icon->addClickEventListener([this](engine::Ref* s) { openPanel(s); });
    }
    // The nodes looked up from here on may be absent from the layout: their pointers then stay
    // null, and the code that uses them tests for that.
    engine::Node* main = SlotFunction::seekNodeByName(root_, "pel_main");
    if (main) {
        vipRows_ = SlotFunction::seekNodeByName(main, VipActRules::kVipRows);
        normalRows_ = SlotFunction::seekNodeByName(main, VipActRules::kNormalRows);
        vipTab_ = SocialNodes::widget(main, "btn_vip");
        normalTab_ = SocialNodes::widget(main, "btn_normal");
        if (engine::Widget* close = SocialNodes::widget(main, "btn_close")) {
            close->setTouchEnabled(true);
            close->addClickEventListener([this](engine::Ref* s) { closePanel(s); });
        }
    }
    if (vipTab_) {
        vipTab_->setTouchEnabled(true);
        vipTab_->addClickEventListener([this](engine::Ref* s) { ToVip(s); });
    }
    if (normalTab_) {
        normalTab_->setTouchEnabled(true);
        normalTab_->addClickEventListener([this](engine::Ref* s) { ToNormal(s); });
    }
    coins_ = SlotFunction::seekNodeByName(root_, "txt_coins");
    clock_ = SlotFunction::seekNodeByName(root_, "txt_clock");

    // Joining comes before sending, so this panel is already the client when the answer arrives.
    joinRegistries();
    rapidjson::Document frame(rapidjson::kObjectType);
    frame.AddMember("WebType", rapidjson::StringRef(wsController::ws_CheckFbActivity), frame.GetAllocator());
    wsController::getInstance()->sendMsg(wsController::ws_CheckFbActivity, frame);
    schedule([this](float dt) { UpdateTime(dt); }, 1.0f, "time");
    return true;
}

// Runs from both init and onEnter; the flag keeps the first onEnter from registering a second
// time. A panel that leaves the scene and returns is registered again here, but the request for
// data is not repeated.
void Level_vip_act::joinRegistries() {
    if (registered_) return;
    registered_ = true;
    wsController::getInstance()->setClient(wsController::ws_CheckFbActivity, this);
    ZQNotification::add(this, &Level_vip_act::MSG_SETTIME, "N_FBACTTIME");
    ZQNotification::add(this, &Level_vip_act::MSG_SETCOINS, "N_FBACCOINS");
    ZQNotification::add(this, &Level_vip_act::MSG_ShowGetAni, "N_FBACCOINSGET");
}

void Level_vip_act::leaveRegistries() {
    if (!registered_) return;
    registered_ = false;
    ZQNotification::removeAll(this);
    wsController::getInstance()->removeClient(this);
}

void Level_vip_act::onEnter() {
    engine::Node::onEnter();
    joinRegistries();
}

void Level_vip_act::onExit() {
    leaveRegistries();
    engine::Node::onExit();
}

void Level_vip_act::MSG_SETTIME(engine::Ref* object) {
    // A null object or one of another type casts to null, so the notification is dropped and the
    // running count is kept.
    auto* value = dynamic_cast<engine::BoxedInt*>(object);
    if (!value) return;
    secondsLeft_ = value->getValue();
    showTime(secondsLeft_);
}

void Level_vip_act::MSG_SETCOINS(engine::Ref* object) {
    if (auto* value = dynamic_cast<engine::BoxedInt*>(object)) showCurrentCoins(value->getValue());
}

void Level_vip_act::MSG_ShowGetAni(engine::Ref*) {
    if (!coins_) return;
    // A new pulse may arrive while the last one is still running. Stopping that one and resetting
    // the scale makes each pulse start from 1, then take 0.6 s up to 1.2 and 0.4 s back, one
    // second in all.
    coins_->stopActionByTag(kPulseTag);
    coins_->setScale(1);
    engine::Action* pulse = engine::Sequence::create({engine::Scale::to(0.6f, 1.2f), engine::Scale::to(0.4f, 1)});
    pulse->setTag(kPulseTag);
    coins_->runAction(pulse);
}

// The text to show and the count to keep are separate results of the tick, so the count is stored
// even when nothing is drawn.
void Level_vip_act::UpdateTime(float) {
    const VipActRules::Tick t = VipActRules::tick(secondsLeft_);
    if (t.show) showTime(t.shown);
    secondsLeft_ = t.next;
}

void Level_vip_act::showTime(int seconds) { SocialNodes::setText(root_, "txt_clock", VipActRules::clockText(seconds)); }

void Level_vip_act::showCurrentCoins(int points) {
    SocialNodes::setText(root_, "txt_coins", VipActRules::pointsText(points));
}

// An open or a close spans 30 frames and the delay lasts 31 frame times, so idle_ turns true just
// after the range should end. The delay runs on this node, not on the timeline, so idle_ comes
// back even when the layout has no timeline.
void Level_vip_act::animate(int from, int to, bool wait, void (Level_vip_act::*done)()) {
    if (timeline_) timeline_->gotoFrameAndPlay(from, to, false);
    if (!wait) return;
    idle_ = false;
    // A leftover wait would set idle_ too early and run its own callback, so it is dropped before
    // the new one starts.
    stopActionByTag(kIdleTag);
    engine::Action* back = engine::Sequence::create(
        {engine::Delay::create(kIdleFrames * engine::Timeline::kFrameInterval), engine::Call::create([this, done] {
             idle_ = true;
             if (done) (this->*done)();
         })});
    back->setTag(kIdleTag);
    runAction(back);
}

void Level_vip_act::selectVip() {
    setBtnType(vipTab_, true);
    setBtnType(normalTab_, false);
}

// selectVip runs only after the opening has played, so the panel opens on the VIP tab whichever
// tab was selected when it closed.
void Level_vip_act::openPanel(engine::Ref*) {
    if (!idle_) return;
    animate(0, 30, true, &Level_vip_act::selectVip);
}

void Level_vip_act::closePanel(engine::Ref*) {
    if (!idle_) return;
    animate(30, 60, true, nullptr);
}

// Passing wait as false leaves idle_ true, so the player may switch tabs or close the panel while
// frames 65 to 100 are still playing.
void Level_vip_act::ToVip(engine::Ref*) {
    if (!idle_) return;
    animate(65, 100, false, nullptr);
    selectVip();
}

void Level_vip_act::ToNormal(engine::Ref*) {
    if (!idle_) return;
    animate(105, 140, false, nullptr);
    setBtnType(normalTab_, true);
    setBtnType(vipTab_, false);
}

// The selected tab is disabled, so tapping it again cannot replay its animation. Its child
// "vip_act_up" is shown only while selected; the other children take the matching colour instead.
void Level_vip_act::setBtnType(engine::Widget* tab, bool selected) {
    if (!tab) return;
    tab->setEnabled(!selected);
    for (engine::Node* child : tab->getChildren()) {
        if (child->getName() == "vip_act_up") child->setVisible(selected);
        else child->setColor(selected ? selected_ : unselected_);
    }
}

void Level_vip_act::showHelp(engine::Ref*) {
    engine::Node* help = engine::LayoutLoader::loadNode(kHelpLayout);
    if (!help || !slot_) return;
    if (engine::Widget* close = SocialNodes::pressable(help, "btn_close"))
        close->addClickEventListener([help](engine::Ref*) {
                    help->removeFromParent();
        });
    slot_->addDialog(help, kHelpKind);
}

void Level_vip_act::addCard(engine::Node* beside, const std::string& text) {
    engine::Node* parent = beside->getParent();
    if (!parent) return;
    // Loading comes before the old card is removed, so a failed load leaves the row as it was.
    engine::Node* card = engine::LayoutLoader::loadNode(kCardLayout);
    if (!card) return;
    // A second answer replaces the row's card, never stacks one more.
    if (engine::Node* old = parent->getChildByName(kCardName)) old->removeFromParent();
    card->setName(kCardName);
    // The card joins the same parent as the node beside it, so that node's edge and height are
    // already in the card's coordinates.
    card->setPosition(spanOf(beside).rightEdge(), beside->getPositionY());
    SocialNodes::setText(card, "txt_value", text);
    parent->addChild(card);
}

void Level_vip_act::onWSMessage(const std::string& type, rapidjson::Document& document) {
    if (type != wsController::ws_CheckFbActivity) return;
    // Keeps the panel alive to the end of this method, even if something called below drops the
    // last other reference.
    engine::RefPtr<Level_vip_act> hold(this);
    const VipActRules::Answer answer = VipActRules::read(document);
    if (!answer.ok) return;
    secondsLeft_ = answer.secondsLeft;
    if (normalTab_) normalTab_->setVisible(answer.ordinary);
    showCurrentCoins(answer.points);
    showTime(secondsLeft_);
    for (const VipActRules::Row& row : answer.rows) {
        engine::Node* table = row.vip ? vipRows_ : normalRows_;
        engine::Node* line = table ? SlotFunction::seekNodeByName(table, row.nodeName()) : nullptr;
        if (!line) continue;
        // A row numbered above 0 gets its requirement and reward texts filled in. Any other row
        // keeps the layout's texts and can gain only a card, placed beside "txt_1".
        if (row.number > 0) {
            SocialNodes::setText(line, "txt_req", row.requirementText());
            SocialNodes::setText(line, "txt_rew", row.rewardText());
            engine::Node* reward = SlotFunction::seekNodeByName(line, "txt_rew");
            engine::Node* gift = SlotFunction::seekNodeByName(line, "txt_n");
            if (!row.hasCard() || !reward || !gift) continue;
            // The order matters: the reward is measured after its text is set, the gift is placed
            // from that, and addCard then measures the gift where it now stands.
            gift->setPositionX(VipActRules::besideX(spanOf(reward), gift->getContentSize().width));
            gift->setVisible(true);
            addCard(gift, row.cardText());
            continue;
        }
        if (!row.hasCard()) continue;
        if (engine::Node* first = SlotFunction::seekNodeByName(line, "txt_1")) addCard(first, row.cardText());
    }
}
