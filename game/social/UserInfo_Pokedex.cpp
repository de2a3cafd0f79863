/*
 * Fills a list with the cards of the player the panel shows. The layout is loaded in init, but the
 * request goes out when the page first enters the scene, under the panel's loading overlay. The
 * reply's card array becomes one list cell per entry, with a name, a progress text and bar, and a
 * card picture that turns grey while copies are missing. Leaving the scene drops a pending
 * request, whose callback holds a plain pointer to the page.
 */
#include "game/social/UserInfo_Pokedex.h"

#include "engine/widgets/Layout.h"
#include "engine/widgets/LayoutLoader.h"
#include "engine/widgets/ListView.h"
#include "engine/widgets/LoadingBar.h"
#include "game/framework/JsonData.h"
#include "game/framework/SlotFunction.h"
#include "game/framework/net/ReplyRead.h"
#include "game/framework/net/ZQNetWorking.h"
#include "game/slot/CardMain.h"
#include "game/slot/CardParent.h"
#include "game/social/PlayerRecord.h"
#include "game/social/SocialNodes.h"
#include "game/social/SocialRequests.h"
#include "game/social/UserInfo_Main.h"
#include "game/ui/ShaderEffect.h"

UserInfo_Pokedex* UserInfo_Pokedex::create(UserInfo_Main* main) {
    return engine::createAutoreleased<UserInfo_Pokedex>(main);
}

UserInfo_Pokedex::~UserInfo_Pokedex() { ZQNetWorking::removeNetresquest(this); }

void UserInfo_Pokedex::onExit() {
    ZQNetWorking::removeNetresquest(this);
    UserInfo_Child::onExit();
}

bool UserInfo_Pokedex::init(UserInfo_Main* main) {
    engine::Node* layout = loadPage(main, kLayout);
    if (!layout) return false;
    list_ = dynamic_cast<engine::ListView*>(SlotFunction::seekNodeByName(layout, "list"));
    return true;
}

void UserInfo_Pokedex::onEnter() {
    UserInfo_Child::onEnter();
    // The flag lets only the first entry send the request. Rows are appended to the list without
    // clearing it, so asking again would show each card twice.
    if (asked_) return;
    asked_ = true;
    main_->ShowLoading(true);
    ZQNetWorking::link_post(this, SocialRequests::kCardList, SocialRequests::cards(main_->getSeeUserCode()), "init",
                            [this](engine::HttpClient*, engine::HttpResponse* r) { onHttpRequestCompleted(r); });
}

void UserInfo_Pokedex::onHttpRequestCompleted(engine::HttpResponse* response) {
    // The overlay goes before the checks, so an unreadable or refused reply does not leave the
    // panel covered.
    main_->ShowLoading(false);
    rapidjson::Document doc;
    if (!readReply(response, doc, "UserInfo_Pokedex")) return;
    if (!ReplyRead::isSuccess(doc)) {
        main_->showMessage(ReplyRead::msg(doc));
        return;
    }
    if (const rapidjson::Value* rows = ReplyRead::find(ReplyRead::httpParamObject(doc), "goldCardArray"))
        ParseNetback(*rows);
}

void UserInfo_Pokedex::ParseNetback(const rapidjson::Value& rows) {
    if (!list_ || !rows.IsArray()) return;
    for (const auto& row : rows.GetArray()) {
        engine::Node* item = nullptr;
        // The two results have different uses: item is the node searched for the named parts, cell
        // is the widget the list takes. Each row uses the same layout, so when one gives no cell
        // the loop ends instead of trying the rest.
        engine::Widget* cell = SocialNodes::row(kRowLayout, item);
        if (!cell) return;
        const int level = ReplyRead::getInt(row, "checkpoint");
        const int symbol = ReplyRead::getInt(row, "cardId");
        const int have = ReplyRead::getInt(row, "cardNum");
        const int need = ReplyRead::getInt(row, "cardNumMax");
        SocialNodes::setText(item, "txt_name", JsonData::getInstance()->getName(level, ZQMData::Multi));
        SocialNodes::setText(item, "txt_progress", std::to_string(have) + "/" + std::to_string(need));
        if (auto* bar = dynamic_cast<engine::LoadingBar*>(SlotFunction::seekNodeByName(item, "info_collect_progress")))
            bar->setPercent(PlayerRecord::percent(have, need));
        if (engine::Node* holder = SlotFunction::seekNodeByName(item, "node_img")) {
            if (CardParent* card = CardMain::createCardByCode(level, symbol, 0, 1, ZQMData::Multi)) {
                // With the anchor in its middle, the card sits centred on the holder's centre
                // point.
                card->setAnchorPoint({0.5f, 0.5f});
                SlotFunction::ScaleBySizeHold(card, holder->getContentSize());
                card->setPosition(SlotFunction::getContentPoint(holder, {0.5f, 0.5f}));
                holder->addChild(card);
                // With 3 of 5 cards the picture goes grey; with 5 of 5 it keeps its colours. The
                // shader is set on each direct child of "csCardNode", and a card without that node
                // stays coloured.
                if (have < need)
                    if (engine::Node* node = SlotFunction::seekNodeByName(card, "csCardNode"))
                        for (engine::Node* child : node->getChildren()) ShaderEffect::getInstance()->setShader(child, ShaderGrey);
            }
        }
        list_->pushBackCustomItem(cell);
    }
}
