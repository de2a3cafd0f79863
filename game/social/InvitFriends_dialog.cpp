/*
 * Shows an invitation popup and, when it is accepted, asks the server where to join. init builds
 * the dialog and wires its buttons: No and Close remove the popup, while OK runs link, whose reply
 * goes to onHttpRequestCompleted. A caller may start delayClose to let the popup expire
 * unanswered, and link stops that timer.
 */
#include "game/social/InvitFriends_dialog.h"

#include "engine/actions/CompositeActions.h"
#include "engine/actions/InstantActions.h"
#include "engine/actions/IntervalActions.h"
#include "engine/net/HttpResponse.h"
#include "game/framework/SlotFunction.h"
#include "game/framework/ZQMData.h"
#include "game/framework/net/ReplyRead.h"
#include "game/framework/net/ZQNetWorking.h"
#include "game/social/SocialNodes.h"
#include "game/social/SocialRequests.h"
#include "game/ui/csDialog.h"

namespace {
constexpr const char* kSelf = "InvitFriends_dialog";
}

InvitFriends_dialog::InvitFriends_dialog() {
    setIntoActionByType(ActionNoneIn);
    setOutActionByType(ActionNoneOut);
}

InvitFriends_dialog* InvitFriends_dialog::create(const std::string& name, const std::string& userCode,
                                                 const std::string& headCode, const std::string& vipLevel) {
    return engine::createAutoreleased<InvitFriends_dialog>(name, userCode, headCode, vipLevel);
}

// The reply callback captures a bare this, so its request is withdrawn here.
InvitFriends_dialog::~InvitFriends_dialog() { ZQNetWorking::removeNetresquest(this); }

bool InvitFriends_dialog::init(const std::string& name, const std::string& userCode, const std::string& headCode,
                               const std::string& vipLevel) {
    if (!ZQShowLayer::init()) return false;
    // Kept because link needs it only later, when OK is pressed.
    userCode_ = userCode;
    dialog_ = csDialog::create(DialogInvite);
    if (!dialog_) return false;
    dialog_->setText(name + ZQMData::getInstance()->ReadXMl("inviteSlot"));
    dialog_->setOkCallBack([this](engine::Ref* d) { onDialogOK(d); });
    dialog_->setNoCallBack([this](engine::Ref* d) { onDialogNO(d); });
    dialog_->setCloseCallBack([this](engine::Ref* d) { onDialogNO(d); });
    addChild(dialog_);
    if (engine::Node* panel = dialog_->safeGetChildByName("img_head_panel")) {
        engine::Node* head = SocialNodes::picture(headCode, panel->getContentSize(), &vipLevel, 0);
        head->setAnchorPoint({0.5f, 0.5f});
        head->setPosition(SlotFunction::getContentPoint(panel, {0.5f, 0.5f}));
        panel->addChild(head);
    }
    _LoadScene();
    return true;
}

void InvitFriends_dialog::delayClose(float seconds) {
    // Calling this again restarts the countdown, as the earlier timer is stopped first. Action
    // tags and child tags are looked up separately, so kCloseTag and kLoadingTag can both be 2.
    stopActionByTag(kCloseTag);
    engine::Action* close =
        engine::Sequence::create({engine::Delay::create(seconds), engine::Call::create([this] { removethis(); })});
    close->setTag(kCloseTag);
    runAction(close);
}

void InvitFriends_dialog::onDialogOK(engine::Ref*) { link(); }

void InvitFriends_dialog::onDialogNO(engine::Ref*) { removethis(); }

void InvitFriends_dialog::link() {
    // An answer button ends the timer: the popup must outlive its request.
    stopActionByTag(kCloseTag);
    // The overlay doubles as the mark of a request under way, so a second press of OK sends
    // nothing until the reply has removed it.
    if (getChildByTag(kLoadingTag)) return;
    SocialNodes::busy(this, kDialogZ, kLoadingTag);
    ZQNetWorking::link_post(this, SocialRequests::kInformation, SocialRequests::information(4, userCode_), "join",
                            [this](engine::HttpClient*, engine::HttpResponse* r) { onHttpRequestCompleted(r); });
}

void InvitFriends_dialog::onHttpRequestCompleted(engine::HttpResponse* response) {
    // The steps below can lead to this popup being removed, so the reference keeps it alive until
    // the function returns.
    engine::RefPtr<InvitFriends_dialog> hold(this);
    removeChildByTag(kLoadingTag);
    rapidjson::Document doc;
    // On false there is no usable answer and the invitation stays open; onOK removes just the
    // message dialog, so OK can be pressed again.
    if (!SocialNodes::readAnswer(this, response, doc, kSelf, kDialogZ, [this](engine::Ref* d) { onOK(d); })) return;
    if (!ReplyRead::isSuccess(doc)) {
        // A refusal by the server is final: dismissing its message calls onClose on the
        // invitation, not only on the message.
        SocialNodes::dialog(this, DialogTips, ReplyRead::msg(doc), kDialogZ, [this](engine::Ref*) { onClose(nullptr); });
        return;
    }
    SocialNodes::joinFirst(ReplyRead::httpParam(doc));
}

void InvitFriends_dialog::onOK(engine::Ref* dialog) {
    if (auto* node = dynamic_cast<engine::Node*>(dialog)) node->removeFromParentAndCleanup(true);
}
