/*
 * Builds the rows of the friend list and sends a friend request from a row's button. init loads
 * the layout and asks for the first page; the base class posts what pageName and pageBody return
 * and hands the answer to onPage, which moves the paging on and lets setData turn the records into
 * cells. A press on a button goes through AddFriend to onAddHttpRequestCompleted. Both requests
 * share the panel's busy overlay and its dialogs.
 */
#include "game/social/UserInfo_Frineds.h"

#include "engine/widgets/Layout.h"
#include "engine/widgets/LayoutLoader.h"
#include "engine/widgets/ListView.h"
#include "game/framework/SlotFunction.h"
#include "game/framework/ZQMData.h"
#include "game/framework/ZQSound.h"
#include "game/framework/host/ZQPlatform.h"
#include "game/framework/net/ReplyRead.h"
#include "game/framework/net/ZQNetWorking.h"
#include "game/social/SocialNodes.h"
#include "game/social/SocialRequests.h"
#include "game/social/UserInfo_Main.h"

namespace {
constexpr const char* kSelf = "UserInfo_Frineds";
}

UserInfo_Frineds* UserInfo_Frineds::create(UserInfo_Main* main) {
    return engine::createAutoreleased<UserInfo_Frineds>(main);
}

bool UserInfo_Frineds::init(UserInfo_Main* main) {
    if (!initList(main, kLayout, "list_friend")) return false;
    prompt_ = SlotFunction::seekNodeByName(layout_, "txt_prompt");
    if (prompt_) prompt_->setVisible(false);
    // Must follow initList, which sets the main_ and list_ that the request and its answer use.
    link(true);
    return true;
}

std::string UserInfo_Frineds::pageName() const { return SocialRequests::kFriendsList; }

std::string UserInfo_Frineds::pageBody() const {
    return SocialRequests::friendsPage(main_->getSeeUserCode(), paging_.page());
}

void UserInfo_Frineds::onPage(engine::HttpResponse* response) {
    rapidjson::Document doc;
    if (!readReply(response, doc, kSelf)) return;
    if (!ReplyRead::isSuccess(doc)) {
        // A refused page only shows the server's text; advance is not called and the rows already
        // listed stay.
        ZQPlatform::ShowMsg(ReplyRead::msg(doc));
        return;
    }
    for (const auto& element : ReplyRead::httpParam(doc).GetArray()) {
        const rapidjson::Value* rows = ReplyRead::find(element, "myFriend");
        if (!rows || !rows->IsArray()) continue;
        if (rows->Empty()) {
            // An empty array while page() is 0 means there is nobody to list, so the prompt takes
            // the list's place. On a later page it only means no further rows, and those already
            // shown stay.
            if (paging_.page() == 0) {
                if (prompt_) prompt_->setVisible(true);
                list_->setVisible(false);
            }
            continue;
        }
        paging_.advance();
        setData(*rows);
    }
}

void UserInfo_Frineds::setData(const rapidjson::Value& rows) {
    if (!rows.IsArray()) return;
    const std::string& own = ZQMData::getInstance()->userCode;
    for (const auto& row : rows.GetArray()) {
        engine::Node* item = nullptr;
        engine::Widget* cell = SocialNodes::row(kRowLayout, item);
        // The rows share one layout, so a cell that cannot be built ends the whole batch.
        if (!cell) return;
        const std::string code = ReplyRead::getText(row, "userCode");
        if (engine::Node* holder = SlotFunction::seekNodeByName(item, "info_head_bg"))
            holder->addChild(
                SocialNodes::picture(ReplyRead::getText(row, "touxiangCode"), holder->getContentSize(), nullptr));
        SocialNodes::setText(item, "txt_user_name", ReplyRead::getText(row, "userName"));
        SocialNodes::setText(item, "txt_chips", ReplyRead::getText(row, "totalMoney"));
        if (engine::Widget* add = SocialNodes::widget(item, "btn_add")) {
            if (code == own) {
                add->setEnabled(false);
                add->setVisible(false);
            } else {
                SocialNodes::pressable(item, "btn_add");
                // Only the exact text "1" hides the button; any other value leaves it on show.
                add->setVisible(ReplyRead::getText(row, "isFriend") != "1");
                // The button carries its player's code, so AddFriend can read it back without
                // knowing the row.
                add->setValueSlot(engine::Value(code));
                // The handler is stored in the button itself, so a raw pointer is enough; a
                // counted reference here would make the button keep itself alive.
                add->addClickEventListener([this, add](engine::Ref*) { AddFriend(add); });
            }
        }
        list_->pushBackCustomItem(cell);
    }
}

void UserInfo_Frineds::AddFriend(engine::Widget* button) {
    if (!button || !insideList(button)) return;
    ZQSound::getInstance()->playrEffic(effic_Button);
    main_->ShowLoading(true);
    // The answer comes later and touches the button, so the callback holds a reference in case the
    // row has gone by then.
    engine::RefPtr<engine::Widget> keep(button);
    ZQNetWorking::link_post(this, SocialRequests::kInformation,
                            SocialRequests::information(1, button->getValueSlot().asString()), "addfriend",
                            [this, keep](engine::HttpClient*, engine::HttpResponse* r) {
                                onAddHttpRequestCompleted(r, keep.get());
                            });
}

void UserInfo_Frineds::onAddHttpRequestCompleted(engine::HttpResponse* response, engine::Widget* button) {
    // Done before any check, so the overlay goes away on a failed answer too.
    main_->ShowLoading(false);
    rapidjson::Document doc;
    if (!readReply(response, doc, kSelf)) return;
    if (ReplyRead::isSuccess(doc)) button->setVisible(false);
    else main_->showMessage(ReplyRead::msg(doc));
}
