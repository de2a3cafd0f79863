/*
 * Shows one mail and carries out its server operations. setDateSource copies a list row into
 * record_ and the labels, and MailRules decides from the type and the dealt flag which button
 * shows. Entering the stage may send "enable"; the receive button sends "getgold". Both use the
 * same request, and the tag tells the shared completion handler which one was answered. That
 * handler applies the outcome to the balance, the dialogs, this view and the source row.
 */
#include "game/social/MailContent.h"

#include "engine/core/Log.h"
#include "engine/net/HttpResponse.h"
#include "engine/widgets/LayoutLoader.h"
#include "game/framework/AppStatistics.h"
#include "game/framework/SlotFunction.h"
#include "game/framework/ZQMData.h"
#include "game/framework/ZQSound.h"
#include "game/framework/net/ReplyRead.h"
#include "game/framework/net/ZQNetWorking.h"
#include "game/social/MailLayout.h"
#include "game/social/Mailinfo.h"
#include "game/social/SocialNodes.h"
#include "game/social/SocialRequests.h"
#include "game/ui/Loading.h"
#include "game/ui/csDialog.h"

using Outcome = MailRules::Outcome;

MailContent* MailContent::create() { return engine::createAutoreleased<MailContent>(); }

// Request callbacks capture this object, so pending ones are withdrawn here as well as in onExit.
MailContent::~MailContent() { ZQNetWorking::removeNetresquest(this); }

bool MailContent::init() {
    if (!Layout::init()) return false;
    widget_ = engine::LayoutLoader::loadNode(kLayout);
    // Failing here means that a created object has a widget_, which the setters use without a
    // check.
    if (!widget_) return false;
    addChild(widget_);
    setContentSize(widget_->getContentSize());
    for (const char* name : {"Btn_receive", "Btn_return"})
        if (engine::Widget* button = SocialNodes::widget(widget_, name)) {
            button->setTouchEnabled(true);
            button->addTouchEventListener(
                [this](engine::Ref* s, engine::Widget::TouchEventType t) { touchEvent(s, t); });
        }
    showButtons();
    return true;
}

void MailContent::setTheme(const std::string& text) {
    record_.theme = text;
    SocialNodes::setText(widget_, "subject", text);
}

void MailContent::setDescript(const std::string& text) {
    record_.descript = text;
    SocialNodes::setText(widget_, "detail", text);
}

void MailContent::setIssueTime(const std::string& text) {
    record_.issueTime = text;
    SocialNodes::setText(widget_, "date", text);
}

void MailContent::setSendPeople(const std::string& text) {
    record_.sendPeople = text;
    SocialNodes::setText(widget_, "sender", text);
}

void MailContent::setType(const std::string& text) {
    // The type and the dealt flag both feed the button rule, so either setter has to evaluate it
    // again.
    record_.prieCode = text;
    showButtons();
}

void MailContent::setIsDeal(const std::string& text) {
    record_.isDeal = text;
    showButtons();
}

void MailContent::showButtons() {
    const bool receive = MailRules::showsReceive(record_.prieCode, record_.isDeal);
    if (engine::Node* b = SlotFunction::seekNodeByName(widget_, "Btn_receive")) b->setVisible(receive);
    // The buttons are opposites: a mail with nothing to receive offers the return button instead.
    if (engine::Node* b = SlotFunction::seekNodeByName(widget_, "Btn_return")) b->setVisible(!receive);
}

void MailContent::setDateSource(MailLayout* row) {
    // Kept as a plain pointer so that a completed operation can mark the row too; the row must
    // therefore outlive its use here. A null row leaves the present texts standing.
    row_ = row;
    if (!row) return;
    setSelfid(row->getSelfid());
    setTheme(row->getTheme());
    setDescript(row->getDescript());
    setType(row->getType());
    setIsDeal(row->getIsDeal());
    setIssueTime(row->getIssueTime());
    setExchCode(row->getExchCode());
    setSendPeople(row->getSendPeople());
}

void MailContent::onEnter() {
    Layout::onEnter();
    // Reads record_, so setDateSource has to run before this node enters the stage. No overlay is
    // shown for this request.
    if (MailRules::marksReadOnOpening(record_.prieCode, record_.isDeal)) send("enable");
}

void MailContent::onExit() {
    ZQNetWorking::removeNetresquest(this);
    removeChildByTag(kLoadingTag);
    Layout::onExit();
}

void MailContent::link() {
    // Clears an earlier overlay first, so repeated taps do not stack them.
    removeChildByTag(kLoadingTag);
    if (Loading* overlay = Loading::create(true, 1.5f)) addChild(overlay, kDialogZ, kLoadingTag);
    send("getgold");
}

void MailContent::send(const std::string& tag) {
    ZQNetWorking::link_post(this, SocialRequests::kMailOperate, SocialRequests::mailOperate(record_.selfid), tag,
                            [this, tag](engine::HttpClient*, engine::HttpResponse* r) { onHttpRequestCompleted(tag, r); });
}

void MailContent::touchEvent(engine::Ref* sender, engine::Widget::TouchEventType type) {
    auto* button = dynamic_cast<engine::Node*>(sender);
    if (!button) return;
    if (type == engine::Widget::TouchEventType::Began) {
        ZQSound::getInstance()->playrEffic(effic_Button);
        return;
    }
    if (type != engine::Widget::TouchEventType::Ended) return;
    if (button->getName() == "Btn_receive") {
        link();
    } else if (button->getName() == "Btn_return") {
        engine::RefPtr<MailContent> hold(this);
        // The parent has to be asked before removeFromParent cuts the link. It must be the
        // Mailinfo itself; under another parent the mail is removed and no list is brought back.
        if (auto* box = dynamic_cast<Mailinfo*>(getParent())) box->ShowView();
        removeFromParent();
    }
}

void MailContent::onHttpRequestCompleted(const std::string& tag, engine::HttpResponse* response) {
    engine::RefPtr<MailContent> hold(this);
    removeChildByTag(kLoadingTag);
    rapidjson::Document doc;
    const SocialNodes::ReplyState state = SocialNodes::read(response, doc);
    // The tag is passed along because the reply state and document alone do not say which
    // operation was sent.
    const Outcome outcome = MailRules::operationOutcome(tag, state, doc);
    if (outcome.transportFailed) AppStatistics::send(stts_netwarning, "MailContent");
    if (outcome.parseError) engine::log("HasParseError");
    for (int balance : outcome.balances) ZQMData::getInstance()->updateMoney(balance);
    if (outcome.dialog != Outcome::Dialog::None) {
        csDialog* dialog =
            csDialog::create(outcome.dialog == Outcome::Dialog::Message ? DialogTips : DialogConnectionLost);
        if (dialog) {
            if (outcome.dialog == Outcome::Dialog::Message) dialog->setText(outcome.text);
            // Both ways out of the dialog lead to onOK, which removes the dialog and leaves the
            // mail open.
            dialog->setOkCallBack([this](engine::Ref* d) { onOK(d); });
            dialog->setCloseCallBack([this](engine::Ref* d) { onOK(d); });
            addChild(dialog, kDialogZ);
        }
    }
    // Two separate flags: this view and the list row can be marked independently, and the row is
    // skipped when no source was set.
    if (outcome.detailDealt) setIsDeal("1");
    if (outcome.rowDealt && row_) row_->setIsDeal("1");
}

void MailContent::onOK(engine::Ref* dialog) {
    if (auto* node = dynamic_cast<engine::Node*>(dialog)) node->removeFromParent();
}
