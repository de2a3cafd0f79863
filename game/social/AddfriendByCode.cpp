/*
 * Builds the dialog from its layout, posts the typed code and turns the server's answer into a
 * message on top of the dialog. submit() covers the dialog with a loading overlay, and
 * onHttpRequestCompleted() takes it away before it looks at the reply. The request's callback
 * holds a bare pointer to the dialog, so pending requests are cancelled when it leaves the stage
 * and again when it is destroyed.
 */
#include "game/social/AddfriendByCode.h"

#include "engine/net/HttpResponse.h"
#include "engine/widgets/LayoutLoader.h"
#include "engine/widgets/TextField.h"
#include "game/framework/AppStatistics.h"
#include "game/framework/SlotFunction.h"
#include "game/framework/ZQMData.h"
#include "game/framework/net/ReplyRead.h"
#include "game/framework/net/ZQNetWorking.h"
#include "game/social/SocialNodes.h"
#include "game/social/SocialRequests.h"
#include "game/ui/Loading.h"
#include "game/ui/csDialog.h"

using SocialNodes::ReplyState;

AddfriendByCode::AddfriendByCode() {
    setIntoActionByType(ActionMoveInTop);
    setOutActionByType(ActionMoveOutTop);
}

AddfriendByCode* AddfriendByCode::create() { return engine::createAutoreleased<AddfriendByCode>(); }

// Repeats the cancelling done in onExit(), for a dialog that is destroyed without having been on
// stage.
AddfriendByCode::~AddfriendByCode() { ZQNetWorking::removeNetresquest(this); }

bool AddfriendByCode::init() {
    if (!ZQShowLayer::initWithColor({0, 0, 0, 128})) return false;
    layout_ = engine::LayoutLoader::loadNode(kLayout);
    // Only a missing layout makes init fail; each button or field is optional and checked by
    // itself.
    if (!layout_) return false;
    addChild(layout_);
    SocialNodes::setText(layout_, "lbl_code", ZQMData::getInstance()->invitationCode);
    auto* field = dynamic_cast<engine::TextField*>(SlotFunction::seekNodeByName(layout_, "Field_code"));
    if (engine::Widget* clear = SocialNodes::widget(layout_, "btn_clear")) {
        clear->setTouchEnabled(true);
        clear->addClickEventListener([field](engine::Ref*) {
            if (field) field->setString("");
        });
    }
    if (engine::Widget* close = SocialNodes::widget(layout_, "btn_close")) {
        close->setTouchEnabled(true);
        close->addClickEventListener([this](engine::Ref* s) { onClose(s); });
    }
    if (engine::Widget* submitButton = SocialNodes::widget(layout_, "btn_submit")) {
        submitButton->setTouchEnabled(true);
        submitButton->addClickEventListener([this](engine::Ref*) { submit(); });
    }
    SocialNodes::frameBackground(SlotFunction::seekNodeByName(layout_, "pel_bg"));
    return true;
}

void AddfriendByCode::onEnter() {
    ZQShowLayer::onEnter();
    _LoadScene();
}

void AddfriendByCode::onExit() {
    ZQNetWorking::removeNetresquest(this);
    ZQShowLayer::onExit();
}

void AddfriendByCode::submit() {
    auto* field = dynamic_cast<engine::TextField*>(SlotFunction::seekNodeByName(layout_, "Field_code"));
    // Removes the overlay of an earlier submit first, so at most one carries this tag and the
    // single removal on reply is enough.
    removeChildByTag(kLoadingTag);
    if (Loading* overlay = Loading::create(false, 1.5f)) addChild(overlay, kDialogZ, kLoadingTag);
    // Without a text field the request still goes out, with an empty code.
    ZQNetWorking::link_post(this, SocialRequests::kInformation,
                            SocialRequests::addByInvitation(field ? field->getString() : std::string()), "addfriend",
                            [this](engine::HttpClient*, engine::HttpResponse* r) { onHttpRequestCompleted(r); });
}

void AddfriendByCode::onHttpRequestCompleted(engine::HttpResponse* response) {
    removeChildByTag(kLoadingTag);
    rapidjson::Document doc;
    ReplyState state = SocialNodes::read(response, doc);
    // Only a failed transport is counted in the statistics; a reply that cannot be parsed shows
    // the same dialog but is not reported.
    if (state == ReplyState::TransportFailed) AppStatistics::send(stts_netwarning, "AddfriendByCode");
    csDialog* dialog = nullptr;
    if (state == ReplyState::TransportFailed || state == ReplyState::Unparsable) {
        dialog = csDialog::create(DialogConnectionLost);
    } else if (state == ReplyState::Ok) {
        dialog = csDialog::create(DialogTips);
        if (dialog) dialog->setText(ReplyRead::msg(doc));
    }
    // A state other than the three handled above ends here: the overlay is gone and no message
    // appears.
    if (!dialog) return;
    // OK and Close are handled alike, by the same method.
    dialog->setOkCallBack([this](engine::Ref* d) { onTouchout(d); });
    dialog->setCloseCallBack([this](engine::Ref* d) { onTouchout(d); });
    addChild(dialog, kDialogZ);
}
