/*
 * Runs the invitation popup over two socket messages, one that fetches friends and one that sends
 * the invitations. init registers for both, asks for the first page and starts a timeout; onPage
 * appends rows, and reaching the bottom of the list asks for more. rows_ and selection_ are
 * parallel: index i in one is the same friend as index i in the other, so both must grow together.
 * Touches change selection_ first, then syncMark copies the result to the row's visible mark. The
 * answer to a sent invitation closes the popup.
 */
#include "game/social/InviteFriends.h"

#include "engine/core/Director.h"
#include "engine/widgets/Layout.h"
#include "engine/widgets/LayoutLoader.h"
#include "engine/widgets/ListView.h"
#include "game/framework/SlotFunction.h"
#include "game/framework/net/ReplyRead.h"
#include "game/framework/net/wsController.h"
#include "game/social/SocialNodes.h"
#include "game/social/SocialRequests.h"
#include "game/ui/csDialog.h"

namespace {
const engine::Color3B kBlue{0, 0, 255};
const engine::Color3B kWhite{255, 255, 255};
constexpr const char* kMark = "invitFriends_select";
} // namespace

InviteFriends::InviteFriends() {
    setIntoActionByType(ActionScaleIn);
    setOutActionByType(ActionScaleOut);
}

// The controller was given this raw pointer, so it has to be withdrawn here too, for a popup
// destroyed without having passed through onExit.
InviteFriends::~InviteFriends() { wsController::getInstance()->removeClient(this); }

void InviteFriends::onExit() {
    wsController::getInstance()->removeClient(this);
    ZQShowLayer::onExit();
}

bool InviteFriends::init() {
    if (!ZQShowLayer::init()) return false;
    setContentSize(engine::Director::getInstance()->getWinSize());
    setAnchorPoint({0.5f, 0.5f});
    wsController* ws = wsController::getInstance();
    ws->setClient(wsController::ws_SendFriendsInvite, this);
    ws->setClient(wsController::ws_CheckFriends, this);
    link();
    // The first page is waited for behind the popup's own overlay.
    scheduleOnce(
        [this](float) {
            if (isLoaded()) return;
            loading_ = false;
            _LoadScene();
            SocialNodes::dialog(this, DialogConnectionLost, "", kDialogZ, [this](engine::Ref*) { onClose(nullptr); });
        },
        SocialRequests::kAnswerWait, kWaitKey);
    return true;
}

void InviteFriends::link() {
    loading_ = true;
    // The argument is an offset in friends, not a page number: with two pages received it is 20.
    wsController::getInstance()->sendMsg(wsController::ws_CheckFriends, SocialRequests::checkFriends(pages_ * 10));
}

void InviteFriends::_Load() {
    engine::Node* layout = engine::LayoutLoader::loadNode(kLayout);
    if (!layout) return;
    addChild(layout);
    if (engine::Widget* close = SocialNodes::pressable(layout, "btn_close"))
        close->addClickEventListener([this](engine::Ref*) { onClose(nullptr); });
    if (engine::Widget* all = SocialNodes::pressable(layout, "btn_all"))
        all->addClickEventListener([this](engine::Ref* s) { SelectAll(s); });
    invite_ = SocialNodes::pressable(layout, "btn_invite");
    if (invite_) {
        invite_->setBright(true);
        invite_->addClickEventListener([this](engine::Ref* s) { InviteCallback(s); });
    }
    prompt_ = SlotFunction::seekNodeByName(layout, "txt_prompt");
    if (prompt_) prompt_->setVisible(false);
    list_ = dynamic_cast<engine::ListView*>(SlotFunction::seekNodeByName(layout, "list_item"));
    if (list_)
        list_->addEventListener(
            [this](engine::Ref* s, engine::ScrollView::EventType type) { listListen(s, type); });
}

void InviteFriends::listListen(engine::Ref*, engine::ScrollView::EventType type) {
    // One request at a time: loading_ stays true until onPage clears it, so repeated bottom events
    // cannot ask for the same offset twice at once.
    if (type == engine::ScrollView::EventType::ScrolledToBottom && !loading_) link();
}

void InviteFriends::onWSMessage(const std::string& type, rapidjson::Document& document) {
    // removethis() may drop the last other reference, so this one keeps the object alive until the
    // handler returns.
    engine::RefPtr<InviteFriends> hold(this);
    if (type == wsController::ws_SendFriendsInvite) {
        removethis();
        return;
    }
    if (type == wsController::ws_CheckFriends) onPage(document);
}

void InviteFriends::onPage(rapidjson::Document& document) {
    unschedule(kWaitKey);
    _LoadScene();
    loading_ = false;
    if (!ReplyRead::isSuccess(document)) {
        SocialNodes::dialog(this, DialogTips, ReplyRead::msg(document), kDialogZ,
                            [this](engine::Ref*) { onClose(nullptr); });
        return;
    }
    const rapidjson::Value& friends = ReplyRead::getArray(ReplyRead::socketParam(document), "myFriend");
    if (friends.Empty()) {
        // Only an empty first page shows the prompt. A later empty page leaves the list as it is,
        // and since pages_ does not grow, the next scroll to the bottom asks for the same offset
        // again.
        if (pages_ == 0) {
            if (prompt_) prompt_->setVisible(true);
            if (list_) list_->setVisible(false);
        }
        return;
    }
    ++pages_;
    for (const auto& f : friends.GetArray()) {
        // Entries whose flag is not 1 get no row but still count toward the page: a first page of
        // ten may add seven rows, and the next offset is still 10.
        if (ReplyRead::getInt(f, "isInvite") != 1) continue;
        engine::Node* item = engine::LayoutLoader::loadNode(kItemLayout);
        if (!item || !list_) continue;
        const std::string code = ReplyRead::getText(f, "userCode");
        engine::Layout* row = engine::Layout::create();
        row->setContentSize(item->getContentSize());
        row->setValueSlot(engine::Value(code));
        item->setTag(1);
        row->addChild(item);
        if (engine::Node* frame = SlotFunction::seekNodeByName(item, "img_head_frame")) {
            const std::string vip = std::to_string(ReplyRead::getInt(f, "vipLevel"));
            engine::Node* head =
                SocialNodes::picture(ReplyRead::getText(f, "touxiangCode"), frame->getContentSize(), &vip, 0);
            head->setAnchorPoint({0.5f, 0.5f});
            head->setPosition(SlotFunction::getContentPoint(frame, {0.5f, 0.5f}));
            frame->addChild(head);
        }
        if (auto* select = dynamic_cast<engine::Widget*>(SlotFunction::seekNodeByName(item, "btn_select"))) {
            // Leaves the touch to the list as well, so a drag that begins on the button can
            // scroll.
            select->setSwallowTouches(false);
            select->setEnabled(true);
            select->setTouchEnabled(true);
            select->addTouchEventListener(
                [this](engine::Ref* s, engine::Widget::TouchEventType t) { ItemTouch(s, t); });
        }
        SocialNodes::setText(item, "txt_name", ReplyRead::getText(f, "userName"));
        engine::Node* mark = SlotFunction::seekNodeByName(item, kMark);
        // The layout decides the starting state. The index add() gives equals the item's place in
        // rows_ because both are appended in this same pass, after the skips above.
        selection_.add(code, mark && mark->isVisible());
        rows_.push_back(item);
        list_->pushBackCustomItem(row);
    }
}

void InviteFriends::ItemTouch(engine::Ref* sender, engine::Widget::TouchEventType type) {
    auto* button = dynamic_cast<engine::Widget*>(sender);
    if (!button) return;
    switch (type) {
    case engine::Widget::TouchEventType::Began: button->setColor(kBlue); break;
    case engine::Widget::TouchEventType::Ended:
        // rows_ holds the item nodes, so the button must be a direct child of its item; with any
        // other parent rowIndex returns -1 and the tap changes nothing.
        ChangeItemSelect(button->getParent());
        button->setColor(kWhite);
        break;
    case engine::Widget::TouchEventType::Cancelled: button->setColor(kWhite); break;
    default: break;
    }
}

long InviteFriends::rowIndex(engine::Node* row) const {
    for (size_t i = 0; i < rows_.size(); ++i)
        if (rows_[i] == row) return static_cast<long>(i);
    return -1;
}

void InviteFriends::syncMark(size_t index) {
    if (engine::Node* mark = SlotFunction::seekNodeByName(rows_[index], kMark))
        mark->setVisible(selection_.marked(index));
}

void InviteFriends::ChangeItemSelect(engine::Node* row) {
    const long i = rowIndex(row);
    if (i < 0) return;
    selection_.toggle(static_cast<size_t>(i));
    syncMark(static_cast<size_t>(i));
}

void InviteFriends::setItemSelect(engine::Node* row, bool on) {
    const long i = rowIndex(row);
    if (i < 0) return;
    selection_.set(static_cast<size_t>(i), on);
    syncMark(static_cast<size_t>(i));
}

bool InviteFriends::getItemSelect(engine::Node* row) const {
    const long i = rowIndex(row);
    return i >= 0 && selection_.marked(static_cast<size_t>(i));
}

void InviteFriends::SelectAll(engine::Ref*) {
    if (!isOpen()) return;
    // In a fresh popup the first press marks every row and the second clears them; a mark flipped
    // by hand in between makes the next press mark every row again.
    selection_.selectAll();
    for (size_t i = 0; i < rows_.size(); ++i) syncMark(i);
}

void InviteFriends::InviteCallback(engine::Ref*) {
    if (!isOpen()) return;
    // With nothing marked the button just closes the popup. Otherwise the popup stays until the
    // answer arrives in onWSMessage.
    if (selection_.count() == 0) {
        removethis();
        return;
    }
    wsController::getInstance()->sendMsg(wsController::ws_SendFriendsInvite,
                                         SocialRequests::sendFriendsInvite(selection_.chosen()));
}
