/*
 * Requests the mail list whenever the layer enters the stage and turns the answer into rows of a
 * list view. Control runs from onEnter through link to onHttpRequestCompleted, which clears the
 * old content and then builds a MailLayout for each element. A touch on a row's button climbs to
 * that row and opens a MailContent over the hidden list, which stays hidden until ShowView is
 * called. Failed answers lead to a dialog whose buttons both post the jump to the lobby.
 */
#include "game/social/Mailinfo.h"

#include "engine/core/Log.h"
#include "engine/net/HttpResponse.h"
#include "engine/scene/Label.h"
#include "engine/scene/SpriteFrameCache.h"
#include "engine/services/BoxedString.h"
#include "engine/widgets/Layout.h"
#include "engine/widgets/LayoutLoader.h"
#include "engine/widgets/ListView.h"
#include "game/framework/AppStatistics.h"
#include "game/framework/SlotFunction.h"
#include "game/framework/ZQNotification.h"
#include "game/framework/net/ReplyRead.h"
#include "game/framework/net/ZQNetWorking.h"
#include "game/social/MailContent.h"
#include "game/social/MailLayout.h"
#include "game/social/SocialNodes.h"
#include "game/social/SocialRequests.h"
#include "game/ui/Loading.h"
#include "game/ui/csDialog.h"

using SocialNodes::ReplyState;

Mailinfo::Mailinfo() {
    setIntoActionByType(ActionFadeIn);
    setOutActionByType(ActionFadeOut);
}

Mailinfo* Mailinfo::create() { return engine::createAutoreleased<Mailinfo>(); }

// The request's callback captures a bare this, so requests are withdrawn here as well as in
// onExit.
Mailinfo::~Mailinfo() { ZQNetWorking::removeNetresquest(this); }

bool Mailinfo::init() {
    if (!ZQShowLayer::initWithColor({0, 0, 0, 128})) return false;
    _LoadScene();
    engine::SpriteFrameCache::instance().addSpriteFramesWithFile(kSheet);
    engine::Node* layout = engine::LayoutLoader::loadNode(kLayout);
    if (!layout) return false;
    setAllChildOPEnable(layout, true);
    addChild(layout, 0, kLayoutTag);
    // list_ stays null when the layout has no list view of that name; init still succeeds, and the
    // users of list_ test it.
    list_ = dynamic_cast<engine::ListView*>(SlotFunction::seekNodeByName(layout, "mail_list"));
    return true;
}

// Walks the whole subtree, since the flag is set node by node; a fade of the layer then reaches
// the deepest children.
void Mailinfo::setAllChildOPEnable(engine::Node* node, bool on) {
    if (!node) return;
    node->setCascadeOpacityEnabled(on);
    for (engine::Node* child : node->getChildren()) setAllChildOPEnable(child, on);
}

void Mailinfo::onEnter() {
    ZQShowLayer::onEnter();
    link();
}

void Mailinfo::onExit() {
    ZQNetWorking::removeNetresquest(this);
    removeChildByTag(kLoadingTag);
    ZQShowLayer::onExit();
}

void Mailinfo::link() {
    replied_ = false;
    // Withdrawing the earlier request before posting keeps a repeated link() from having two
    // answers fill the list.
    ZQNetWorking::removeNetresquest(this);
    ZQNetWorking::link_post(this, SocialRequests::kMailList, SocialRequests::mailList(), "maillist",
                            [this](engine::HttpClient*, engine::HttpResponse* r) { onHttpRequestCompleted(r); });
    // The old overlay is removed first, so repeated calls leave at most one under this tag.
    removeChildByTag(kLoadingTag);
    if (Loading* overlay = Loading::create(true, 1.0f)) addChild(overlay, 7, kLoadingTag);
}

void Mailinfo::clearList() {
    removeChildByTag(kEmptyTag);
    if (list_) list_->removeAllItems();
}

void Mailinfo::onHttpRequestCompleted(engine::HttpResponse* response) {
    // Keeps the layer alive to the end of the function, whatever the calls below release.
    engine::RefPtr<Mailinfo> hold(this);
    removeChildByTag(kLoadingTag);
    rapidjson::Document doc;
    const ReplyState state = SocialNodes::read(response, doc);
    if (state == ReplyState::TransportFailed) {
        AppStatistics::send(stts_netwarning, "Mailinfo");
        showConnectionLost();
        return;
    }
    if (state == ReplyState::Unparsable) {
        engine::log("HasParseError");
        showConnectionLost();
        return;
    }
    // Set for any answer that could be read, a refusal included; the two failures above leave it
    // false and the old rows in place.
    replied_ = true;
    // Each answer replaces the rows and the empty-list text of the one before.
    clearList();
    const rapidjson::Value* param = ReplyRead::find(doc, "param");
    // The list is already cleared here, so a refused or malformed answer leaves it blank, without
    // the empty-list text.
    if (!ReplyRead::isSuccess(doc) || !param || !param->IsArray() || !list_) return;
    paramJson_ = SocialNodes::toJson(*param);
    if (param->Empty()) {
        if (engine::Label* text = engine::Label::createWithSystemFont(kEmptyText, "Arial", 40)) {
            text->setTextColor({255, 255, 255, 255});
            text->setPosition(360, 640);
            addChild(text, 3, kEmptyTag);
        }
    }
    int index = 0;
    for (const auto& element : param->GetArray()) {
        MailLayout* row = MailLayout::create();
        // Stops at the first row that cannot be built; the rows before it stay, and the spacer is
        // still added.
        if (!row) break;
        const MailRecord m = MailRecord::read(element);
        // The setters of the fields present.
        if (ReplyRead::has(element, "selfid")) row->setSelfid(m.selfid);
        if (ReplyRead::has(element, "theme")) row->setTheme(m.theme);
        if (ReplyRead::has(element, "descript")) row->setDescript(m.descript);
        if (ReplyRead::has(element, "prieCode")) row->setType(m.prieCode);
        if (ReplyRead::has(element, "isDeal")) row->setIsDeal(m.isDeal);
        if (ReplyRead::has(element, "issueTime")) row->setIssueTime(m.issueTime);
        if (ReplyRead::has(element, "exchCode")) row->setExchCode(m.exchCode);
        if (ReplyRead::has(element, "sendPeople")) row->setSendPeople(m.sendPeople);
        row->setTouchEvent([this](engine::Ref* s, engine::Widget::TouchEventType t) { touchEvent(s, t); });
        // Tags number the rows from 0 in the order of the answer.
        row->setTag(index++);
        list_->pushBackCustomItem(row);
    }
    // A blank last item lets the final row scroll up by a further 170. It is added to an empty
    // list too, and is no MailLayout, which is how getMailCount leaves it out.
    engine::Layout* spacer = engine::Layout::create();
    spacer->setContentSize({list_->getContentSize().width, kSpacerHeight});
    list_->pushBackCustomItem(spacer);
}

int Mailinfo::getMailCount() const {
    int count = 0;
    if (list_)
        for (engine::Widget* item : list_->getItems()) count += dynamic_cast<MailLayout*>(item) ? 1 : 0;
    return count;
}

void Mailinfo::showConnectionLost() {
    csDialog* dialog = csDialog::create(DialogConnectionLost);
    if (!dialog) return;
    dialog->setOkCallBack([this](engine::Ref* d) { onOK(d); });
    dialog->setCloseCallBack([this](engine::Ref* d) { onOK(d); });
    addChild(dialog, kDialogZ);
}

void Mailinfo::touchEvent(engine::Ref* sender, engine::Widget::TouchEventType type) {
    // The sender is the button inside the row, so the loop climbs the parents until it meets the
    // MailLayout; without one, nothing opens.
    if (!SocialNodes::rowLight(sender, type)) return;
    auto* row = dynamic_cast<engine::Node*>(sender);
    while (row && !dynamic_cast<MailLayout*>(row)) row = row->getParent();
    if (row) intoContent(row);
}

void Mailinfo::intoContent(engine::Node* row) {
    auto* mail = dynamic_cast<MailLayout*>(row);
    if (!mail) return;
    // The detail is created before the list is hidden, so a failure here leaves the list usable.
    MailContent* content = MailContent::create();
    if (!content) return;
    if (list_) {
        list_->setVisible(false);
        list_->setEnabled(false);
    }
    // The texts are handed over before addChild, so the detail is already filled when it joins the
    // layer.
    content->setDateSource(mail);
    addChild(content, 1);
}

void Mailinfo::ShowView() {
    if (!list_) return;
    list_->setVisible(true);
    list_->setEnabled(true);
}

void Mailinfo::onOK(engine::Ref* dialog) {
    // A listener of the post below may remove this layer; the reference keeps it valid until the
    // function returns.
    engine::RefPtr<Mailinfo> hold(this);
    if (auto* node = dynamic_cast<engine::Node*>(dialog)) node->removeFromParent();
    ZQNotification::post("N_JUMPTO", engine::BoxedString::create("btn_lobby"));
}
