/*
 * Runs the nickname dialog from input to the stored result. BtnTouchEvent checks the field and
 * posts the request, and onInfoHttpRequestCompleted either shows a message or writes name and
 * balance into ZQMData, posts two notifications and closes. Message dialogs return through onOK,
 * which leaves this layer open for another try. The request and the key listener are bound to this
 * object, so unregister drops both on leaving the stage and again on destruction.
 */
#include "game/social/PetName.h"

#include "engine/net/HttpResponse.h"
#include "engine/widgets/LayoutLoader.h"
#include "engine/widgets/TextField.h"
#include "game/framework/AppStatistics.h"
#include "game/framework/GameScene.h"
#include "game/framework/SlotFunction.h"
#include "game/framework/ZQMData.h"
#include "game/framework/ZQNotification.h"
#include "game/framework/ZQSound.h"
#include "game/framework/host/ZQPlatform.h"
#include "game/framework/net/ReplyRead.h"
#include "game/framework/net/ZQNetWorking.h"
#include "game/social/SocialNodes.h"
#include "game/social/SocialRequests.h"
#include "game/social/UserInfo_Main.h"
#include "game/ui/Loading.h"
#include "game/ui/csDialog.h"

using SocialNodes::ReplyState;

PetName* PetName::create(bool reShowParent) { return engine::createAutoreleased<PetName>(reShowParent); }

PetName::~PetName() { unregister(); }

// Runs twice in a usual lifetime, from onExit and from the destructor, so it must stay harmless
// when nothing is registered. The scene may already be gone, hence the null test.
void PetName::unregister() {
    ZQNetWorking::removeNetresquest(this);
    if (GameScene* root = GameScene::getInstance()) root->removeKeyListener(this);
}

bool PetName::init(bool reShowParent) {
    if (!ZQShowLayer::initWithColor({0, 0, 0, 128})) return false;
    reShow_ = reShowParent;
    layout_ = engine::LayoutLoader::loadNode(kLayout);
    if (!layout_) return false;
    addChild(layout_);
    // A missing or differently typed node leaves field_ null; BtnTouchEvent then treats the name
    // as empty.
    field_ = dynamic_cast<engine::TextField*>(SlotFunction::seekNodeByName(layout_, "lbl_name"));
    if (field_) {
        field_->setTextHorizontalAlignment(engine::TextHAlignment::Center);
        field_->setMaxLength(kMaxLength);
    }
    if (engine::Widget* ok = SocialNodes::widget(layout_, "btn_ok")) {
        ok->setTouchEnabled(true);
        ok->addTouchEventListener([this](engine::Ref* s, engine::Widget::TouchEventType t) { BtnTouchEvent(s, t); });
    }
    if (engine::Widget* close = SocialNodes::widget(layout_, "btn_close")) {
        close->setTouchEnabled(true);
        close->addTouchEventListener(
            [this](engine::Ref* s, engine::Widget::TouchEventType t) { ClosetouchEvent(s, t); });
    }
    if (engine::Node* spend = SlotFunction::seekNodeByName(layout_, "lbl_spend")) spend->setVisible(false);
    _LoadScene();
    return true;
}

void PetName::onEnter() {
    ZQShowLayer::onEnter();
    // Added on each entry because onExit removes it; the callback holds a bare this and must not
    // outlive the layer.
    if (GameScene* root = GameScene::getInstance()) root->AddKeyListener(this, [this] { ReturnClose(); });
}

void PetName::onExit() {
    unregister();
    if (reShow_)
        if (auto* panel = dynamic_cast<UserInfo_Main*>(getParent())) panel->setCSLayerVisit(true);
    ZQShowLayer::onExit();
}

void PetName::ReturnClose() { onClose(nullptr); }

void PetName::ClosetouchEvent(engine::Ref*, engine::Widget::TouchEventType type) {
    // Acts on release only, so one tap closes once.
    if (type == engine::Widget::TouchEventType::Ended) onClose(nullptr);
}

void PetName::BtnTouchEvent(engine::Ref*, engine::Widget::TouchEventType type) {
    // The press only plays the sound, stopping a running one first so that it restarts; the
    // request waits for the release.
    if (type == engine::Widget::TouchEventType::Began) {
        ZQSound::getInstance()->stopEffic(effic_Button);
        ZQSound::getInstance()->playrEffic(effic_Button);
        return;
    }
    if (type != engine::Widget::TouchEventType::Ended) return;
    const std::string name = field_ ? field_->getString() : std::string();
    // Only a zero-length name is stopped here: a name of spaces goes to the server.
    if (name.empty()) {
        showDialog(DialogTips, ZQMData::getInstance()->ReadXMl("PetNameNULL"));
        return;
    }
    // Removing the old overlay first keeps a second press from stacking two under one tag, as the
    // answer removes by tag.
    removeChildByTag(kLoadingTag);
    if (Loading* overlay = Loading::create(true, 1.5f)) addChild(overlay, kDialogZ, kLoadingTag);
    ZQNetWorking::link_post(this, SocialRequests::kBaseInfo, SocialRequests::nickname(name), kTag,
                            [this](engine::HttpClient*, engine::HttpResponse* r) { onInfoHttpRequestCompleted(r); });
}

void PetName::showDialog(int type, const std::string& text) {
    csDialog* dialog = csDialog::create(static_cast<csDialogType>(type));
    if (!dialog) return;
    // The text is used for DialogTips alone; for other types the argument is ignored.
    if (type == DialogTips) dialog->setText(text);
    dialog->setOkCallBack([this](engine::Ref* d) { onOK(d); });
    dialog->setCloseCallBack([this](engine::Ref* d) { onOK(d); });
    addChild(dialog, kDialogZ);
}

void PetName::onInfoHttpRequestCompleted(engine::HttpResponse* response) {
    // onClose and the notifications may release the layer, so this reference keeps it valid until
    // the end.
    engine::RefPtr<PetName> hold(this);
    removeChildByTag(kLoadingTag);
    rapidjson::Document doc;
    const ReplyState state = SocialNodes::read(response, doc);
    // An unparsable answer ends silently: the overlay is gone, the typed name stays, and OK can be
    // pressed again.
    if (state == ReplyState::Unparsable) return;
    if (state == ReplyState::TransportFailed) AppStatistics::send(stts_netwarning, "PetName onInfo");
    // A failed transport is counted above and then shares this dialog with the other states that
    // are not Ok.
    if (state != ReplyState::Ok) {
        showDialog(DialogConnectionLost, "");
        return;
    }
    if (!ReplyRead::isSuccess(doc)) {
        showDialog(DialogTips, ReplyRead::msg(doc));
        return;
    }
    const rapidjson::Value* param = ReplyRead::find(doc, "param");
    if (!param || !param->IsArray()) {
        showDialog(DialogConnectionLost, "");
        return;
    }
    // A success without elements changes nothing and leaves the dialog open.
    if (param->Empty()) return;
    ZQMData* data = ZQMData::getInstance();
    for (const auto& element : param->GetArray()) {
        // The current balance is the fallback, so an element without "totalMoney" keeps it. With
        // several elements the last value wins: 500 and then 700 ends at 700.
        data->money = ReplyRead::getInt(element, "totalMoney", data->money);
        if (const rapidjson::Value* name = ReplyRead::find(element, "username")) {
            data->userName = ReplyRead::asText(name);
            ZQPlatform::setTDAccountName(data->userName.c_str());
        }
    }
    // The label is updated while this layer still has its parent, so this must come before
    // onClose.
    if (engine::Node* parent = getParent())
        if (engine::Node* user = parent->getChildByName("user_layout"))
            SocialNodes::setText(user, "lbl_name", data->userName);
    // Every element applied: one post of each and one close.
    ZQNotification::post("N_SETNAME");
    ZQNotification::post("N_SETMONEY");
    onClose(nullptr);
}

void PetName::onOK(engine::Ref* dialog) {
    // Removing the message dialog may drop its callbacks, from which this call comes; the
    // reference keeps the layer valid meanwhile.
    engine::RefPtr<PetName> hold(this);
    if (field_) field_->setString("");
    if (auto* node = dynamic_cast<engine::Node*>(dialog)) node->removeFromParent();
}
