/*
 * Shows a form over a dimmed window and sends the typed gift code to the server. Pressing OK plays
 * the sound and releasing it reads the field: an empty code gets a local hint, any other puts up
 * the overlay and is posted. The reply handler takes the overlay down and passes the message to
 * showDialog. Requests are removed on exit and in the destructor, because their callback captures
 * this.
 */
#include "game/economy/InfoGift.h"

#include "engine/core/Director.h"
#include "engine/net/HttpResponse.h"
#include "engine/scene/Layer.h"
#include "engine/widgets/LayoutLoader.h"
#include "engine/widgets/TextField.h"
#include "game/framework/SlotFunction.h"
#include "game/framework/ZQMData.h"
#include "game/framework/ZQSound.h"
#include "game/framework/net/FormBody.h"
#include "game/framework/net/ReplyRead.h"
#include "game/framework/net/ZQNetWorking.h"
#include "game/ui/Loading.h"
#include "game/ui/csDialog.h"

InfoGift* InfoGift::create() { return engine::createAutoreleased<InfoGift>(); }

InfoGift::~InfoGift() { ZQNetWorking::removeNetresquest(this); }

bool InfoGift::init() {
    if (!ZQShowLayer::init()) return false;
    engine::Node* layout = engine::LayoutLoader::loadNode(kLayout);
    if (!layout) return false;
    const engine::Size win = engine::Director::getInstance()->getWinSize();
    // Alpha 128 of 255 dims to about half. It is added before the layout, so that it is drawn
    // beneath it.
    engine::LayerColor* dim = engine::LayerColor::create({0, 0, 0, 128}, win.width, win.height + 30);
    addChild(dim);
    addChild(layout);
    // May stay null if the layout has no such text field; the code then reads as empty and the tap
    // ends in the hint.
    field_ = dynamic_cast<engine::TextField*>(SlotFunction::seekNodeByName(layout, "lbl_code"));
    if (field_) field_->setTextHorizontalAlignment(engine::TextHAlignment::Center);
    if (auto* ok = dynamic_cast<engine::Widget*>(SlotFunction::seekNodeByName(layout, "btn_ok"))) {
        ok->setTouchEnabled(true);
        // Listens for raw touches, not clicks, because BtnTouchEvent needs both the press and the
        // release.
        ok->addTouchEventListener([this](engine::Ref* s, engine::Widget::TouchEventType t) { BtnTouchEvent(s, t); });
    }
    if (auto* close = dynamic_cast<engine::Widget*>(SlotFunction::seekNodeByName(layout, "btn_close"))) {
        close->setTouchEnabled(true);
        close->addClickEventListener([this](engine::Ref*) { onClose(this); });
    }
    _LoadScene();
    return true;
}

void InfoGift::onExit() {
    // No leave animation: a reply must not reach a dialog already gone.
    ZQNetWorking::removeNetresquest(this);
    ZQShowLayer::onExit();
}

void InfoGift::BtnTouchEvent(engine::Ref*, engine::Widget::TouchEventType type) {
    if (type == engine::Widget::TouchEventType::Began) {
        ZQSound::getInstance()->playrEffic(effic_Button);
        return;
    }
    // Only a release goes on to send; any other phase of the touch ends here.
    if (type != engine::Widget::TouchEventType::Ended) return;
    const std::string code = field_ ? field_->getString() : std::string();
    if (code.empty()) {
        showDialog(ZQMData::getInstance()->ReadXMl("editisnull"));
        return;
    }
    // Removes an overlay left from an earlier tap, so that no more than one carries kLoadingTag.
    removeChildByTag(kLoadingTag);
    if (Loading* overlay = Loading::create(true, 0)) addChild(overlay, kLoadingZ, kLoadingTag);
    ZQMData* data = ZQMData::getInstance();
    FormBody body;
    body.add("giftCode", code).add("md5", data->md5key()).add("userCode", data->userCode);
    ZQNetWorking::link_post(this, kPage, body.str(), kTag,
                            [this](engine::HttpClient*, engine::HttpResponse* r) { onHttpRequestCompleted(r); });
}

void InfoGift::onHttpRequestCompleted(engine::HttpResponse* response) {
    // Done before the reply is read, so an unreadable one does not leave the overlay up.
    removeChildByTag(kLoadingTag);
    rapidjson::Document doc;
    if (ZQNetWorking::readReply(response, doc, "InfoGift")) showDialog(ReplyRead::msg(doc));
}

void InfoGift::showDialog(const std::string& text) {
    csDialog* dialog = csDialog::create(DialogTips);
    if (!dialog) return;
    dialog->setText(text);
    // OK and close do the same thing, since the message only has to be dismissed; the listeners
    // get the dialog as their argument, and onOK removes it.
    dialog->setOkCallBack([this](engine::Ref* d) { onOK(d); });
    dialog->setCloseCallBack([this](engine::Ref* d) { onOK(d); });
    addChild(dialog, kDialogZ);
}

void InfoGift::onOK(engine::Ref* dialog) {
    if (auto* node = dynamic_cast<engine::Node*>(dialog)) node->removeFromParent();
}
