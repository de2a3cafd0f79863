/*
 * Posts one stored page request behind an overlay and turns the answer into either a counted
 * success or a dialog. Sending adds the overlay, whose presence as a tagged child is the whole
 * busy state, and the reply handler takes it down before sorting the outcome. The connection-lost
 * dialog leads back to sending with the same page and body. Requests are registered under this
 * object and withdrawn when it leaves the scene or is destroyed, because their callback captures
 * it.
 */
#include "tests/e2e/PopupRequestOwner.h"

#include <rapidjson/document.h>

#include "engine/core/Log.h"
#include "engine/net/HttpResponse.h"
#include "engine/widgets/Widget.h"
#include "game/framework/net/ReplyRead.h"
#include "game/framework/net/ZQNetWorking.h"
#include "game/ui/Loading.h"
#include "game/ui/csDialog.h"

PopupRequestOwner* PopupRequestOwner::create(const std::string& page, const std::string& body) {
    return engine::createAutoreleased<PopupRequestOwner>(page, body);
}

bool PopupRequestOwner::init(const std::string& page, const std::string& body) {
    if (!Layer::init()) return false;
    page_ = page;
    body_ = body;
    engine::Widget* button = engine::Widget::create();
    button->setName("btn_owner");
    button->setContentSize({200, 80});
    button->setPosition(360, 200);
    button->setTouchEnabled(true);
    button->addClickEventListener([this](engine::Ref*) { ++clicks_; });
    addChild(button);
    return true;
}

// Covers an owner destroyed without leaving a scene, for which onExit would not have run.
PopupRequestOwner::~PopupRequestOwner() { ZQNetWorking::removeNetresquest(this); }

void PopupRequestOwner::onExit() {
    ZQNetWorking::removeNetresquest(this);
    Layer::onExit();
}

csDialog* PopupRequestOwner::dialog() const { return dynamic_cast<csDialog*>(getChildByTag(kDialogTag)); }

void PopupRequestOwner::send() {
    // Depth 5 puts the overlay above the button and below a dialog, which goes in at 10.
    addChild(Loading::create(false, 1.5f), 5, kOverlayTag);
    ZQNetWorking::link_post(this, page_, body_, "popup_e2e",
                            [this](engine::HttpClient* c, engine::HttpResponse* r) { onReply(c, r); });
}

void PopupRequestOwner::onReply(engine::HttpClient*, engine::HttpResponse* response) {
    // Comes before any return, so no outcome can leave the screen busy.
    removeChildByTag(kOverlayTag);
    if (!response->isSucceed()) {
        engine::log("response failed");
        engine::log("error buffer: %s", response->getErrorBuffer().c_str());
        showDialog(DialogConnectionLost, "", true);
        return;
    }
    rapidjson::Document reply;
    if (!ReplyRead::parse(reply, response->getResponseData())) {
        showDialog(DialogConnectionLost, "", true);
        return;
    }
    if (!ReplyRead::isSuccess(reply)) {
        showDialog(DialogTips, ReplyRead::msg(reply), false);
        return;
    }
    ++successes_;
}

void PopupRequestOwner::showDialog(int type, const std::string& text, bool resend) {
    csDialog* d = csDialog::create(static_cast<csDialogType>(type));
    if (!text.empty()) d->setText(text);
    // The dialog is closed before sending, so the new overlay does not share the screen with it.
    // The flag is copied into the callback, which runs long after this method has returned.
    d->setOkCallBack([this, resend](engine::Ref* sender) {
        onTouchout(sender);
        if (resend) send();
    });
    addChild(d, 10, kDialogTag);
}
