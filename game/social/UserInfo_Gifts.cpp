#include "game/social/UserInfo_Gifts.h"

#include "engine/net/HttpResponse.h"
#include "engine/scene/Sprite.h"
#include "engine/widgets/Layout.h"
#include "engine/widgets/LayoutLoader.h"
#include "engine/widgets/ListView.h"
#include "game/framework/AppStatistics.h"
#include "game/framework/SlotFunction.h"
#include "game/framework/ZQMData.h"
#include "game/framework/net/ReplyRead.h"
#include "game/framework/net/ZQNetWorking.h"
#include "game/social/SocialNodes.h"
#include "game/social/SocialRequests.h"
#include "game/social/UserInfo_Main.h"

using SocialNodes::ReplyState;
using engine::Widget;

UserInfo_Gifts* UserInfo_Gifts::create(UserInfo_Main* main) { return engine::createAutoreleased<UserInfo_Gifts>(main); }

UserInfo_Gifts::~UserInfo_Gifts() { ZQNetWorking::removeNetresquest(this); }

void UserInfo_Gifts::onExit() {
    ZQNetWorking::removeNetresquest(this);
    UserInfo_Child::onExit();
}

std::string UserInfo_Gifts::iconLayout(const std::string& prizeCode) {
    if (!SlotFunction::isSafeCode(prizeCode)) return "";
    return "give_gift/gift_" + prizeCode + "_pel.csb";
}

bool UserInfo_Gifts::init(UserInfo_Main* main) {
    if (!Node::init() || !main) return false;
    main_ = main;
    engine::Node* layout = engine::LayoutLoader::loadNode(kLayout);
    if (!layout) return false;
    addChild(layout);
    setContentSize(layout->getContentSize());
    list_ = dynamic_cast<engine::ListView*>(SlotFunction::seekNodeByName(layout, "list_gifts"));
    if (list_)
        list_->addEventListener([this](engine::Ref* s, engine::ScrollView::EventType e) {
            listListen(s, static_cast<int>(e));
        });
    link(true);
    return true;
}

void UserInfo_Gifts::onShowFinish() {
    if (!list_) return;
    visible_.origin = list_->convertToWorldSpace({0, 0});
    visible_.size = list_->getContentSize();
}

void UserInfo_Gifts::link(bool overlay) {
    if (!paging_.request()) return;
    if (overlay) main_->ShowLoading(true);
    ZQNetWorking::link_post(this, SocialRequests::kGiftList,
                            SocialRequests::giftsPage(main_->getSeeUserCode(), paging_.page()), "init",
                            [this](engine::HttpClient*, engine::HttpResponse* r) { onHttpRequestCompleted(r); });
}

void UserInfo_Gifts::listListen(engine::Ref*, int event) {
    if (event == static_cast<int>(engine::ScrollView::EventType::ScrolledToBottom)) link(false);
}

void UserInfo_Gifts::onHttpRequestCompleted(engine::HttpResponse* response) {
    main_->ShowLoading(false);
    paging_.answered();
    rapidjson::Document doc;
    ReplyState state = SocialNodes::read(response, doc);
    if (state == ReplyState::TransportFailed) AppStatistics::send(stts_netwarning, "UserInfo_Gifts");
    if (state == ReplyState::TransportFailed || state == ReplyState::Unparsable) {
        main_->showConnectionLost();
        return;
    }
    if (state != ReplyState::Ok) return;
    const rapidjson::Value& param = ReplyRead::httpParam(doc);
    if (!param.Empty()) paging_.advance();
    for (const auto& element : param.GetArray())
        if (const rapidjson::Value* rows = ReplyRead::find(element, "gift_Array")) setData(*rows);
}

void UserInfo_Gifts::setData(const rapidjson::Value& rows) {
    if (!list_ || !rows.IsArray()) return;
    for (const auto& row : rows.GetArray()) {
        engine::Node* item = engine::LayoutLoader::loadNode(kRowLayout);
        if (!item) return;
        engine::Layout* cell = engine::Layout::create();
        cell->setContentSize(item->getContentSize());
        cell->addChild(item);
        if (engine::Node* frame = SlotFunction::seekNodeByName(item, "img_gift_frame")) {
            const std::string file = iconLayout(ReplyRead::getText(row, "prizeCode"));
            if (engine::Node* icon = file.empty() ? nullptr : engine::LayoutLoader::loadNode(file)) {
                SlotFunction::ScaleBySize(icon, frame->getContentSize());
                icon->setAnchorPoint({0.5f, 0.5f});
                icon->setPosition(SlotFunction::getContentPoint(frame, {0.5f, 0.5f}));
                frame->addChild(icon);
            }
        }
        if (engine::Node* frame = SlotFunction::seekNodeByName(item, "img_head_frame")) {
            engine::Node* head = SocialNodes::picture(ReplyRead::getText(row, "sendTouxiangCode"),
                                                      frame->getContentSize(), nullptr);
            auto* picture = dynamic_cast<Widget*>(head);
            if (picture) {
                picture->setValueSlot(engine::Value(ReplyRead::getText(row, "sendUserCode")));
                picture->setTouchEnabled(true);
                picture->addTouchEventListener([this, picture](engine::Ref*, Widget::TouchEventType type) {
                    if (type == Widget::TouchEventType::Ended) headCallback(picture);
                });
            }
            frame->addChild(head);
        }
        SocialNodes::setText(item, "txt_commodity", ReplyRead::getText(row, "giftName"));
        SocialNodes::setText(item, "txt_chips", ReplyRead::getText(row, "spendMoney"));
        SocialNodes::setText(item, "txt_explanation",
                             ZQMData::getInstance()->ReadXMl("giftby") + ReplyRead::getText(row, "sendUserName"));
        if (auto* coin = dynamic_cast<engine::Sprite*>(SlotFunction::seekNodeByName(item, "info_chips")))
            coin->setTexture(ReplyRead::getText(row, "giftType") == "0" ? "ZQCoins.png" : "ZQChips.png");
        list_->pushBackCustomItem(cell);
    }
}

void UserInfo_Gifts::headCallback(Widget* picture) {
    if (!picture || !SocialNodes::centreInside(picture, visible_)) return;
    // Replacing the panel removes this page; the handler's caller holds the picture.
    main_->RemoveAndOpen(picture->getValueSlot().asString());
}
