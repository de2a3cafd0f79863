/*
 * Shows one friend request and sends the player's choice over the room socket. init() fills the
 * popup, starts a tagged timer and registers for the answer. Both buttons meet in answer(), which
 * stops the timer before sending, and onWSMessage() then removes the popup or shows a dialog whose
 * OK button removes it.
 */
#include "game/social/friendRequest.h"

#include "engine/actions/CompositeActions.h"
#include "engine/actions/InstantActions.h"
#include "engine/actions/IntervalActions.h"
#include "engine/widgets/LayoutLoader.h"
#include "engine/widgets/Widget.h"
#include "game/framework/SlotFunction.h"
#include "game/framework/ZQNotification.h"
#include "game/framework/net/ReplyRead.h"
#include "game/framework/net/ZQNetWorking.h"
#include "game/framework/net/wsController.h"
#include "game/social/SocialNodes.h"
#include "game/social/SocialRequests.h"
#include "game/ui/csDialog.h"

friendRequest* friendRequest::create(const std::string& headCode, const std::string& name,
                                     const std::string& userCode) {
    return engine::createAutoreleased<friendRequest>(headCode, name, userCode);
}

friendRequest::~friendRequest() {
    ZQNetWorking::removeNetresquest(this);
    wsController::getInstance()->removeClient(this);
    ZQNotification::post("N_EFFECTCALLBACK");
}

void friendRequest::onExit() {
    // Registration happens in init() and not on entering, so a popup taken off the stage and added
    // again would no longer receive the room answer.
    wsController::getInstance()->removeClient(this);
    ZQShowLayer::onExit();
}

bool friendRequest::init(const std::string& headCode, const std::string& name, const std::string& userCode) {
    if (!ZQShowLayer::initWithColor({0, 0, 0, 128})) return false;
    userCode_ = userCode;
    engine::Node* layout = engine::LayoutLoader::loadNode(kLayout);
    if (!layout) return false;
    addChild(layout);
    SocialNodes::setText(layout, "txt_name", name);
    if (engine::Widget* ok = SocialNodes::pressable(layout, "btn_confirm"))
        ok->addClickEventListener([this](engine::Ref* s) { confirm(s); });
    if (engine::Widget* no = SocialNodes::pressable(layout, "btn_refuse"))
        no->addClickEventListener([this](engine::Ref* s) { refuse(s); });
    SocialNodes::headInto(SlotFunction::seekNodeByName(layout, "pel_head"), headCode);
    engine::Action* close =
        engine::Sequence::create({engine::Delay::create(kShowTime), engine::Call::create([this] { removethis(); })});
    // The tag lets answer() cancel the timed removal; without that the popup could vanish while
    // its answer is still awaited.
    close->setTag(kCloseTag);
    runAction(close);
    wsController::getInstance()->setClient(wsController::ws_SendHandleFriend, this);
    _LoadScene();
    return true;
}

void friendRequest::confirm(engine::Ref*) { answer(true); }
void friendRequest::refuse(engine::Ref*) { answer(false); }

void friendRequest::answer(bool accept) {
    // The loading child doubles as the "already sent" mark, so a second press during the wait
    // sends nothing.
    if (!isOpen() || getChildByTag(kLoadingTag)) return;
    stopActionByTag(kCloseTag);
    SocialNodes::busy(this, kDialogZ, kLoadingTag, "", SocialRequests::kAnswerWait, [this] {
        SocialNodes::dialog(this, DialogConnectionLost, "", kDialogZ, [this](engine::Ref* d) { onOK(d); });
    });
    wsController::getInstance()->sendMsg(wsController::ws_SendHandleFriend,
                                         SocialRequests::sendHandleFriend(accept, userCode_));
}

void friendRequest::onWSMessage(const std::string& type, rapidjson::Document& document) {
    if (type != wsController::ws_SendHandleFriend) return;
    // removethis() may release the popup, so this reference keeps it valid until the method
    // returns.
    engine::RefPtr<friendRequest> hold(this);
    removeChildByTag(kLoadingTag);
    auto ok = [this](engine::Ref* d) { onOK(d); };
    // An answer that is no object or has no "code" cannot be judged, so it is treated like a lost
    // connection, without a server message.
    if (!document.IsObject() || !ReplyRead::has(document, "code")) {
        SocialNodes::dialog(this, DialogConnectionLost, "", kDialogZ, ok);
        return;
    }
    if (ReplyRead::isSuccess(document)) removethis();
    else SocialNodes::dialog(this, DialogConnectionLost, ReplyRead::msg(document), kDialogZ, ok);
}

// The dialog needs no removal of its own, being a child of the popup that goes here.
void friendRequest::onOK(engine::Ref*) { removethis(); }
