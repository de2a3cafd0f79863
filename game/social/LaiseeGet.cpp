/*
 * Drops an envelope into view, asks the server for its content on a tap and swaps it for the
 * opened layout. One tagged close action on the layer is the timer: _Load starts it, a tap that
 * sends a request stops it, and OpenInto starts it anew. The loading overlay doubles as the sign
 * that a request is pending. The answer passes through LaiseeAnswer, then shrinkInto removes the
 * closed envelope and OpenInto builds the open one. Timer, button and dialogs end in onClose,
 * where closing_ lets only the first call through.
 */
#include "game/social/LaiseeGet.h"

#include <cstdio>

#include "engine/actions/CompositeActions.h"
#include "engine/actions/EaseActions.h"
#include "engine/actions/InstantActions.h"
#include "engine/actions/IntervalActions.h"
#include "engine/core/Director.h"
#include "engine/services/BoxedString.h"
#include "engine/widgets/LayoutLoader.h"
#include "engine/widgets/Timeline.h"
#include "engine/widgets/Widget.h"
#include "game/framework/SlotFunction.h"
#include "game/framework/ZQMData.h"
#include "game/framework/ZQNotification.h"
#include "game/framework/net/wsController.h"
#include "game/social/LaiseeAnswer.h"
#include "game/social/SocialNodes.h"
#include "game/social/SocialRequests.h"
#include "game/ui/csDialog.h"

using engine::Jump;
using engine::Parallel;
using engine::Rotate;
using engine::Sequence;

LaiseeGet::LaiseeGet() {
    setIntoActionByType(ActionNoneIn);
    setOutActionByType(ActionNoneOut);
}

LaiseeGet* LaiseeGet::create(const std::string& sender, const std::string& giftCode, const std::string& level,
                             const std::string& bet, const std::string& line) {
    return engine::createAutoreleased<LaiseeGet>(sender, giftCode, level, bet, line);
}

LaiseeGet::~LaiseeGet() {
    wsController::getInstance()->removeClient(this);
    ZQNotification::post("N_EFFECTCALLBACK");
}

void LaiseeGet::onExit() {
    wsController::getInstance()->removeClient(this);
    ZQShowLayer::onExit();
}

bool LaiseeGet::init(const std::string& sender, const std::string& giftCode, const std::string& level,
                     const std::string& bet, const std::string& line) {
    if (!ZQShowLayer::initWithColor({0, 0, 0, 128})) return false;
    sender_ = sender;
    giftCode_ = giftCode;
    level_ = level;
    bet_ = bet;
    line_ = line;
    wsController::getInstance()->setClient(wsController::ws_SendGetRedPage, this);
    // The text joins the sender with fixed fields: a sender of "7" gives "7,all,0,0".
    ZQNotification::post("N_GIVETOUSER", engine::BoxedString::create(sender_ + ",all,0,0"));
    _LoadScene();
    return true;
}

void LaiseeGet::closeAfter(float seconds) {
    // Replaces a pending timer, so the newest call alone decides when the envelope goes.
    stopActionByTag(kCloseTag);
    engine::Action* close =
        Sequence::create({engine::Delay::create(seconds), engine::Call::create([this] { onClose(nullptr); })});
    close->setTag(kCloseTag);
    runAction(close);
}

void LaiseeGet::_Load() {
    // Started before the layout is loaded, so a layer whose layout fails to load still closes.
    closeAfter(kShowTime);
    layout_ = engine::LayoutLoader::loadNode(kLayout);
    if (!layout_) return;
    const engine::Size win = engine::Director::getInstance()->getWinSize();
    layout_->setAnchorPoint({0.5f, 0.5f});
    layout_->setIgnoreAnchorPointForPosition(false);
    const engine::Vec2 place(win.width / 2, win.height / 2);
    // Starts 640 above its resting place: in a window 640 high it falls from 960 to 320.
    layout_->setPosition(place.x, place.y + 640);
    addChild(layout_);
    envelope_ = dynamic_cast<engine::Widget*>(SlotFunction::seekNodeByName(layout_, "laisee"));
    if (envelope_) {
        envelope_->setTouchEnabled(true);
        envelope_->addClickEventListener([this](engine::Ref* s) { getlaisee(s); });
    }
    auto hop = [](const engine::Vec2& by) { return Jump::by(0.4f, by, 100, 1); };
    layout_->runAction(Sequence::create(
        {engine::Ease::out(engine::Move::to(0.8f, place), 2), Jump::by(0.8f, {0, 0}, 100, 1),
         engine::Call::createWithTarget([hop](engine::Node* n) {
             // The endless hopping starts as an action of its own once the fall and the first
             // bounce are over. The four hops move by -50, 0, 50 and 0, so each round of 1.6 s
             // ends where it began and the envelope does not drift.
             n->runAction(engine::Loop::create(Sequence::create(
                 {Parallel::create({hop({-50, 0}), Rotate::to(0.4f, -27)}), hop({0, 0}),
                  Parallel::create({hop({50, 0}), Rotate::to(0.4f, 0)}), hop({0, 0})})));
         })}));
}

void LaiseeGet::getlaisee(engine::Ref*) {
    // A tap is ignored while the envelope is leaving or while an earlier request still shows its
    // overlay.
    if (closing_ || getChildByName(kLoadingName)) return;
    // An envelope the server could not name goes as if left alone.
    if (!link()) return;
    // Stopped only after the request went out. From here the wait is bounded by the overlay's
    // timeout, whose dialog closes the envelope.
    stopActionByTag(kCloseTag);
    SocialNodes::busy(this, kDialogZ, kLoadingTag, kLoadingName, SocialRequests::kAnswerWait, [this] {
        SocialNodes::dialog(this, DialogConnectionLost, "", kDialogZ, [this](engine::Ref* d) {
            onTouchout(d);
            onClose(nullptr);
        });
    });
}

bool LaiseeGet::link() {
    const std::optional<std::string> frame = SocialRequests::sendGetRedPage(giftCode_, line_, bet_);
    if (!frame) return false;
    wsController::getInstance()->sendMsg(wsController::ws_SendGetRedPage, *frame);
    return true;
}

void LaiseeGet::shrinkInto(const std::function<void()>& then) {
    if (envelope_) envelope_->setTouchEnabled(false);
    // Without a closed envelope there is nothing to animate, so the next step runs at once.
    if (!layout_) return then();
    // Ends the endless hopping, which would otherwise go on moving the node while it shrinks.
    layout_->stopAllActions();
    layout_->runAction(Sequence::create({engine::Scale::to(0.4f, 0.1f), engine::Call::create(then), engine::Detach::create()}));
    // The sequence detaches the node when it ends, so both pointers are dropped now and later code
    // cannot reach a node that is gone.
    layout_ = nullptr;
    envelope_ = nullptr;
}

void LaiseeGet::onWSMessage(const std::string& type, rapidjson::Document& document) {
    if (type != wsController::ws_SendGetRedPage) return;
    engine::RefPtr<LaiseeGet> hold(this);
    // Found by the name getlaisee checks; once it is gone a tap can ask again.
    if (engine::Node* overlay = getChildByName(kLoadingName)) overlay->removeFromParentAndCleanup(true);
    const LaiseeAnswer a = LaiseeAnswer::read(document);
    if (a.kind == LaiseeAnswer::Kind::Ignore) return;
    if (a.kind == LaiseeAnswer::Kind::Dialog) {
        if (envelope_) {
            envelope_->setTouchEnabled(false);
            envelope_->setEnabled(false);
        }
        SocialNodes::dialog(this, DialogTips, a.msg, kDialogZ, [this](engine::Ref* d) {
            onTouchout(d);
            onClose(nullptr);
        });
        return;
    }
    // A balance the answer leaves out stays as shown.
    if (a.totalMoney) ZQMData::getInstance()->updateMoney(*a.totalMoney);
    if (envelope_) envelope_->setEnabled(false);
    // The answer is captured by value because the callback runs after the 0.4 s shrink, when the
    // local one no longer exists.
    shrinkInto([this, a] { OpenInto(a.caught, a.head, a.sender, a.prize); });
}

void LaiseeGet::OpenInto(bool caught, const std::string& headCode, const std::string& name, const std::string& prize) {
    engine::Node* open = engine::LayoutLoader::loadNode(kOpenLayout);
    // The closed envelope is already gone here, so a failed load still needs the timer to end the
    // layer.
    if (!open) return closeAfter(kShowTime);
    opened_ = open;
    addChild(open);
    if (caught)
        if (engine::Timeline* t = engine::LayoutLoader::loadTimeline(kOpenLayout)) {
            open->runAction(t);
            t->gotoFrameAndPlay(0, 42, true);
        }
    if (engine::Node* inner = SlotFunction::seekNodeByName(open, "laisee_open")) {
        // Grows from the same 0.1 scale the closed envelope shrank to, so the two read as one
        // movement.
        inner->setScale(0.1f);
        inner->runAction(engine::Scale::to(0.4f, 1));
    }
    SocialNodes::headInto(SlotFunction::seekNodeByName(open, "pel_head"), headCode);
    engine::Node* get = SlotFunction::seekNodeByName(open, "pel_get");
    if (get) get->setVisible(caught);
    if (engine::Node* miss = SlotFunction::seekNodeByName(open, "pel_miss")) miss->setVisible(!caught);
    if (get) {
        char text[96];
        // A prize of "500" gives "Get 500 chips"; a text longer than the buffer is cut, not
        // overrun.
        std::snprintf(text, sizeof text, kPrizeText, prize.c_str());
        SocialNodes::setText(get, "txt_content", text);
    }
    SocialNodes::setText(open, "txt_name", name);
    if (engine::Widget* close = SocialNodes::pressable(open, "btn_laisee"))
        close->addClickEventListener([this](engine::Ref*) { onClose(nullptr); });
    // The tap stopped the earlier timer, so the opened envelope gets its own full 5 s.
    closeAfter(kShowTime);
}

void LaiseeGet::onClose(engine::Ref*) {
    if (closing_) return;
    closing_ = true;
    stopActionByTag(kCloseTag);
    const float down = engine::Director::getInstance()->getWinSize().height;
    // Slides down by one window height and only then closes. The base version is named explicitly,
    // since this class's own onClose would return at once with closing_ set.
    runAction(Sequence::create(
        {engine::Move::to(0.7f, {0, -down}), engine::Call::create([this] { ZQShowLayer::onClose(nullptr); })}));
}

void LaiseeGet::onOK(engine::Ref* dialog) { onTouchout(dialog); }
