#include "game/social/UserInfo_Frineds.h"

#include "engine/net/HttpResponse.h"
#include "engine/widgets/Layout.h"
#include "engine/widgets/LayoutLoader.h"
#include "engine/widgets/ListView.h"
#include "game/framework/AppStatistics.h"
#include "game/framework/SlotFunction.h"
#include "game/framework/ZQMData.h"
#include "game/framework/ZQSound.h"
#include "game/framework/host/ZQPlatform.h"
#include "game/framework/net/ReplyRead.h"
#include "game/framework/net/ZQNetWorking.h"
#include "game/social/SocialNodes.h"
#include "game/social/SocialRequests.h"
#include "game/social/UserInfo_Main.h"

using SocialNodes::ReplyState;

namespace {
constexpr const char* kSelf = "UserInfo_Frineds";
}

UserInfo_Frineds* UserInfo_Frineds::create(UserInfo_Main* main) {
    return engine::createAutoreleased<UserInfo_Frineds>(main);
}

UserInfo_Frineds::~UserInfo_Frineds() { ZQNetWorking::removeNetresquest(this); }

void UserInfo_Frineds::onExit() {
    ZQNetWorking::removeNetresquest(this);
    UserInfo_Child::onExit();
}

bool UserInfo_Frineds::init(UserInfo_Main* main) {
    if (!Node::init() || !main) return false;
    main_ = main;
    layout_ = engine::LayoutLoader::loadNode(kLayout);
    if (!layout_) return false;
    addChild(layout_);
    setContentSize(layout_->getContentSize());
    list_ = dynamic_cast<engine::ListView*>(SlotFunction::seekNodeByName(layout_, "list_friend"));
    if (list_)
        list_->addEventListener([this](engine::Ref* s, engine::ScrollView::EventType e) {
            listListen(s, static_cast<int>(e));
        });
    prompt_ = SlotFunction::seekNodeByName(layout_, "txt_prompt");
    if (prompt_) prompt_->setVisible(false);
    link(true);
    return true;
}

void UserInfo_Frineds::onShowFinish() {
    if (!list_) return;
    visible_.origin = list_->convertToWorldSpace({0, 0});
    visible_.size = list_->getContentSize();
}

void UserInfo_Frineds::link(bool overlay) {
    if (!paging_.request()) return;
    if (overlay) main_->ShowLoading(true);
    ZQNetWorking::link_post(this, SocialRequests::kFriendsList,
                            SocialRequests::friendsPage(main_->getSeeUserCode(), paging_.page()), "init",
                            [this](engine::HttpClient*, engine::HttpResponse* r) { onHttpRequestCompleted(r); });
}

void UserInfo_Frineds::listListen(engine::Ref*, int event) {
    if (event == static_cast<int>(engine::ScrollView::EventType::ScrolledToBottom)) link(false);
}

void UserInfo_Frineds::onHttpRequestCompleted(engine::HttpResponse* response) {
    main_->ShowLoading(false);
    paging_.answered();
    rapidjson::Document doc;
    ReplyState state = SocialNodes::read(response, doc);
    if (state == ReplyState::TransportFailed) AppStatistics::send(stts_netwarning, kSelf);
    if (state == ReplyState::TransportFailed || state == ReplyState::Unparsable) {
        main_->showConnectionLost();
        return;
    }
    if (state != ReplyState::Ok) return;
    if (!ReplyRead::isSuccess(doc)) {
        ZQPlatform::ShowMsg(ReplyRead::msg(doc));
        return;
    }
    for (const auto& element : ReplyRead::httpParam(doc).GetArray()) {
        const rapidjson::Value* rows = ReplyRead::find(element, "myFriend");
        if (!rows || !rows->IsArray()) continue;
        if (rows->Empty()) {
            if (paging_.page() == 0) {
                if (prompt_) prompt_->setVisible(true);
                if (list_) list_->setVisible(false);
            }
            continue;
        }
        paging_.advance();
        setData(*rows);
    }
}

void UserInfo_Frineds::setData(const rapidjson::Value& rows) {
    if (!list_ || !rows.IsArray()) return;
    const std::string& own = ZQMData::getInstance()->userCode;
    for (const auto& row : rows.GetArray()) {
        engine::Node* item = engine::LayoutLoader::loadNode(kRowLayout);
        if (!item) return;
        engine::Layout* cell = engine::Layout::create();
        cell->setContentSize(item->getContentSize());
        cell->addChild(item);
        const std::string code = ReplyRead::getText(row, "userCode");
        if (engine::Node* holder = SlotFunction::seekNodeByName(item, "info_head_bg")) {
            engine::Node* head = SocialNodes::picture(ReplyRead::getText(row, "touxiangCode"), holder->getContentSize(),
                                                      nullptr);
            holder->addChild(head);
        }
        SocialNodes::setText(item, "txt_user_name", ReplyRead::getText(row, "userName"));
        SocialNodes::setText(item, "txt_chips", ReplyRead::getText(row, "totalMoney"));
        if (engine::Widget* add = SocialNodes::widget(item, "btn_add")) {
            if (code == own) {
                add->setEnabled(false);
                add->setVisible(false);
            } else {
                SocialNodes::pressable(item, "btn_add");
                add->setVisible(ReplyRead::getText(row, "isFriend") != "1");
                add->setValueSlot(engine::Value(code));
                add->addClickEventListener([this, add](engine::Ref*) { AddFriend(add); });
            }
        }
        list_->pushBackCustomItem(cell);
    }
}

void UserInfo_Frineds::AddFriend(engine::Widget* button) {
    if (!button || !SocialNodes::centreInside(button, visible_)) return;
    ZQSound::getInstance()->playrEffic(effic_Button);
    main_->ShowLoading(true);
    engine::RefPtr<engine::Widget> keep(button);
    ZQNetWorking::link_post(this, SocialRequests::kInformation,
                            SocialRequests::information(1, button->getValueSlot().asString()), "addfriend",
                            [this, keep](engine::HttpClient*, engine::HttpResponse* r) {
                                onAddHttpRequestCompleted(r, keep.get());
                            });
}

void UserInfo_Frineds::onAddHttpRequestCompleted(engine::HttpResponse* response, engine::Widget* button) {
    main_->ShowLoading(false);
    rapidjson::Document doc;
    ReplyState state = SocialNodes::read(response, doc);
    if (state == ReplyState::TransportFailed) AppStatistics::send(stts_netwarning, kSelf);
    if (state == ReplyState::TransportFailed || state == ReplyState::Unparsable) {
        main_->showConnectionLost();
        return;
    }
    if (state != ReplyState::Ok) return;
    if (ReplyRead::isSuccess(doc)) button->setVisible(false);
    else main_->showMessage(ReplyRead::msg(doc));
}
