/*
 * Offers to share free spins and waits for the server's answer. onOK() swaps the auto-close timer
 * for a busy sign and sends the request; onWSMessage() then leaves on success or shows a dialog
 * whose OK leaves. leave() marks the popup's own departure, so that onExit() can tell it from the
 * table going away. The destructor reports the end to the table's queue unless the table went
 * first.
 */
#include "game/slot/sharefreespin.h"

#include "engine/actions/CompositeActions.h"
#include "engine/actions/InstantActions.h"
#include "engine/actions/IntervalActions.h"
#include "game/framework/ZQNotification.h"
#include "game/framework/net/ReplyRead.h"
#include "game/framework/net/ZQNetWorking.h"
#include "game/framework/net/wsController.h"
#include "game/ui/Loading.h"
#include "game/ui/csDialog.h"

sharefreespin* sharefreespin::create() { return engine::createAutoreleased<sharefreespin>(); }

bool sharefreespin::init() {
    if (!ZQShowLayer::initWithColor(engine::Color4B(0, 0, 0, 128))) return false;
    offer_ = csDialog::create(DialogCongratulation);
    if (offer_) {
        offer_->setOkCallBack([this](engine::Ref* d) { onOK(d); });
        offer_->setNoCallBack([this](engine::Ref*) { onClose(this); });
        offer_->setCloseCallBack([this](engine::Ref*) { onClose(this); });
        addChild(offer_);
    }
    engine::Action* autoClose =
        engine::Sequence::create({engine::Delay::create(kAutoClose), engine::Call::create([this] { leave(); })});
    // Tagged so that onOK() can cancel it: once a request is out, the popup waits for the answer.
    autoClose->setTag(kAutoCloseTag);
    runAction(autoClose);
    wsController::getInstance()->setClient(wsController::ws_SendFreeTrun, this);
    _LoadScene();
    return true;
}

sharefreespin::~sharefreespin() {
    // Runs for every way the popup can end, so the queue goes on after a refusal, a time-out or a
    // success alike.
    if (!wentWithHost_) ZQNotification::post("N_SLOTFINISHCALLBACK");
    ZQNetWorking::removeNetresquest(this);
    wsController::getInstance()->removeClient(this);
}

void sharefreespin::onExit() {
    // Leaving the stage while showing means the table goes: its queue is gone too.
    if (!leaving_ && isOpen()) wentWithHost_ = true;
    wsController::getInstance()->removeClient(this);
    ZQShowLayer::onExit();
}

void sharefreespin::leave() {
    // Set before removethis(), because the removal may run onExit(), which would otherwise take it
    // for the table leaving.
    leaving_ = true;
    removethis();
}

void sharefreespin::onOK(engine::Ref*) {
    // The busy sign doubles as a lock: while it is there, a second press sends no second request.
    if (!isOpen() || getChildByTag(kBusyTag)) return;
    stopActionByTag(kAutoCloseTag);
    if (Loading* busy = Loading::create(false, 1.5f)) addChild(busy, kBusyZ, kBusyTag);
    rapidjson::Document frame;
    frame.SetObject();
    frame.AddMember("WebType", rapidjson::Value(wsController::ws_SendFreeTrun, frame.GetAllocator()),
                    frame.GetAllocator());
    wsController::getInstance()->sendMsg(wsController::ws_SendFreeTrun, frame);
}

void sharefreespin::onWSMessage(const std::string& type, rapidjson::Document& document) {
    if (type != wsController::ws_SendFreeTrun) return;
    // leave() may drop the last other reference, so this one keeps the popup alive to the end of
    // the method.
    engine::RefPtr<sharefreespin> hold(this);
    removeChildByTag(kBusyTag);
    // An answer without a code counts as a lost connection; one with a failing code shows the
    // server's message.
    if (!document.IsObject() || !ReplyRead::has(document, "code")) return answerDialog(DialogConnectionLost, "");
    if (ReplyRead::isSuccess(document)) return leave();
    answerDialog(DialogTips, ReplyRead::msg(document));
}

void sharefreespin::answerDialog(int type, const std::string& text) {
    csDialog* dialog = csDialog::create(static_cast<csDialogType>(type));
    // With no dialog there would be no button to leave by and the timer is already stopped, so the
    // popup goes at once.
    if (!dialog) return leave();
    if (type == DialogTips) dialog->setText(text);
    dialog->setOkCallBack([this](engine::Ref*) { leave(); });
    addChild(dialog, kDialogZ);
}
