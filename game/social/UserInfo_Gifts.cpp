/*
 * Fills the gift list of the shown player. init asks for the first page, the base class delivers
 * each answer to onPage, and setData makes one cell per gift with its icon, the sender's picture
 * and the texts. The sender's code travels in the picture's value slot, from where headCallback
 * takes it to replace the whole panel with the sender's.
 */
#include "game/social/UserInfo_Gifts.h"

#include "engine/scene/Sprite.h"
#include "engine/widgets/Layout.h"
#include "engine/widgets/LayoutLoader.h"
#include "engine/widgets/ListView.h"
#include "game/framework/SlotFunction.h"
#include "game/framework/ZQMData.h"
#include "game/framework/net/ReplyRead.h"
#include "game/social/SocialNodes.h"
#include "game/social/SocialRequests.h"
#include "game/social/UserInfo_Main.h"

using engine::Widget;

UserInfo_Gifts* UserInfo_Gifts::create(UserInfo_Main* main) { return engine::createAutoreleased<UserInfo_Gifts>(main); }

std::string UserInfo_Gifts::iconLayout(const std::string& prizeCode) {
    // The code comes from a server record and becomes part of a file path, so it is checked before
    // it is joined. An accepted code of 7 would give give_gift/gift_7_pel.csb.
    if (!SlotFunction::isSafeCode(prizeCode)) return "";
    return "give_gift/gift_" + prizeCode + "_pel.csb";
}

bool UserInfo_Gifts::init(UserInfo_Main* main) {
    if (!initList(main, kLayout, "list_gifts")) return false;
    link(true);
    return true;
}

std::string UserInfo_Gifts::pageName() const { return SocialRequests::kGiftList; }

std::string UserInfo_Gifts::pageBody() const {
    return SocialRequests::giftsPage(main_->getSeeUserCode(), paging_.page());
}

void UserInfo_Gifts::onPage(engine::HttpResponse* response) {
    rapidjson::Document doc;
    if (!readReply(response, doc, "UserInfo_Gifts")) return;
    const rapidjson::Value& param = ReplyRead::httpParam(doc);
    // The paging moves once for an answer with at least one element, however many of them hold a
    // gift_Array; an answer with none leaves it where it was.
    if (!param.Empty()) paging_.advance();
    for (const auto& element : param.GetArray())
        if (const rapidjson::Value* rows = ReplyRead::find(element, "gift_Array")) setData(*rows);
}

void UserInfo_Gifts::setData(const rapidjson::Value& rows) {
    if (!rows.IsArray()) return;
    for (const auto& row : rows.GetArray()) {
        engine::Node* item = nullptr;
        engine::Widget* cell = SocialNodes::row(kRowLayout, item);
        if (!cell) return;
        if (engine::Node* frame = SlotFunction::seekNodeByName(item, "img_gift_frame")) {
            const std::string file = iconLayout(ReplyRead::getText(row, "prizeCode"));
            // A refused code or a missing icon layout leaves the frame empty, and the rest of the
            // row is still filled in and listed.
            if (engine::Node* icon = file.empty() ? nullptr : engine::LayoutLoader::loadNode(file)) {
                SlotFunction::ScaleBySize(icon, frame->getContentSize());
                // The anchor and the position both name a middle, which centres the scaled icon in
                // its frame.
                icon->setAnchorPoint({0.5f, 0.5f});
                icon->setPosition(SlotFunction::getContentPoint(frame, {0.5f, 0.5f}));
                frame->addChild(icon);
            }
        }
        if (engine::Node* frame = SlotFunction::seekNodeByName(item, "img_head_frame")) {
            engine::Node* head = SocialNodes::picture(ReplyRead::getText(row, "sendTouxiangCode"),
                                                      frame->getContentSize(), nullptr);
            // Only a widget can take touches; a picture that is some other kind of node is still
            // shown below, but opens nothing.
            auto* picture = dynamic_cast<Widget*>(head);
            if (picture) {
                picture->setValueSlot(engine::Value(ReplyRead::getText(row, "sendUserCode")));
                picture->setTouchEnabled(true);
                picture->addTouchEventListener([this, picture](engine::Ref*, Widget::TouchEventType type) {
                    // Acts on the release alone, so a touch that begins here and is cancelled, as
                    // by a scroll, opens no panel.
                    if (type == Widget::TouchEventType::Ended) headCallback(picture);
                });
            }
            frame->addChild(head);
        }
        SocialNodes::setText(item, "txt_commodity", ReplyRead::getText(row, "giftName"));
        SocialNodes::setText(item, "txt_chips", ReplyRead::getText(row, "spendMoney"));
        SocialNodes::setText(item, "txt_explanation",
                             ZQMData::getInstance()->ReadXMl("giftby") + ReplyRead::getText(row, "sendUserName"));
        // Type "0" shows the coin image; every other text shows the chips image.
        if (auto* coin = dynamic_cast<engine::Sprite*>(SlotFunction::seekNodeByName(item, "info_chips")))
            coin->setTexture(ReplyRead::getText(row, "giftType") == "0" ? "ZQCoins.png" : "ZQChips.png");
        list_->pushBackCustomItem(cell);
    }
}

void UserInfo_Gifts::headCallback(Widget* picture) {
    if (!picture || !insideList(picture)) return;
    // Replacing the panel removes this page; the handler's caller holds the picture.
    main_->RemoveAndOpen(picture->getValueSlot().asString());
}
