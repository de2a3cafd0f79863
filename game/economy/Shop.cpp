/*
 * Fills a two-page shop, goods and VIP, from one server page and hands purchases to the platform.
 * init wires the layout and requests the goods; the VIP page is requested when it is opened. Both
 * requests go through post, and the tag travels with them so that the common reply handler knows
 * which page to fill and which failure counter to use. A tap on a goods button starts the
 * platform's payment, and the result comes back through the static OtherPayFinish, which needs no
 * open shop. Purchases are then passed to the root scene after a short delay.
 */
#include "game/economy/Shop.h"

#include "engine/core/Director.h"
#include "engine/core/Log.h"
#include "engine/net/HttpResponse.h"
#include "engine/scene/DrawNode.h"
#include "engine/scene/Sprite.h"
#include "engine/services/BoxedString.h"
#include "engine/widgets/LayoutLoader.h"
#include "engine/widgets/ListView.h"
#include "engine/widgets/Text.h"
#include "game/economy/ShopRows.h"
#include "game/framework/AppStatistics.h"
#include "game/framework/GameScene.h"
#include "game/framework/SlotFunction.h"
#include "game/framework/ZQMData.h"
#include "game/framework/ZQNotification.h"
#include "game/framework/ZQSound.h"
#include "game/framework/host/NativeEntries.h"
#include "game/framework/host/ZQPlatform.h"
#include "game/framework/net/FormBody.h"
#include "game/framework/net/ReplyRead.h"
#include "game/framework/net/ZQNetWorking.h"
#include "game/social/SocialNodes.h"
#include "game/ui/ZQLbl.h"
#include "game/ui/csDialog.h"

using engine::Widget;

namespace {
constexpr const char* kGoodsTag = "shop";
constexpr const char* kVipTag = "vip";
constexpr float kBusyDelay = 1.0f;

// Each store result gets its own one-shot key, so two results never share one.
unsigned nextVerifyNumber = 0;

// The name is the key with the row's number behind it: "lbl_money" and 3 give "lbl_money3". The
// result is null when there is no such child or it is not a Text, so callers test it.
engine::Text* rowLabel(engine::Node* row, const char* key, int n) {
    return dynamic_cast<engine::Text*>(row->getChildByName(std::string(key) + std::to_string(n)));
}

void setNumber(engine::Text* label, int value) {
    if (label) ZQLbl<engine::Text>(label).setStringNub(value, -1);
}

// A page button: the chosen one is shown and cannot be pressed; the other is a plain touch area.
void choose(Widget* button, bool chosen) {
    if (!button) return;
    button->setOpacity(chosen ? 255 : 0);
    button->setEnabled(!chosen);
    button->setTouchEnabled(!chosen);
    button->setBright(!chosen);
}

void clickSound() {
    ZQSound::getInstance()->stopEffic(effic_Button);
    ZQSound::getInstance()->playrEffic(effic_Button);
}
} // namespace

Shop* Shop::_shop = nullptr;

Shop::Shop() {
    showBack(true);
    setIntoActionByType(ActionFadeIn);
    setOutActionByType(ActionFadeOut);
    _shop = this;
}

Shop::~Shop() {
    // init sends a request before the shop enters a scene; if it never does, onExit does not run
    // and the request has to be withdrawn here.
    ZQNetWorking::removeNetresquest(this);
    // A newer shop may have taken over the pointer by now, and clearing it without the test would
    // lose that one.
    if (_shop == this) _shop = nullptr;
}

void Shop::onEnter() {
    AppStatistics::send(stts_main_shop, "");
    ZQShowLayer::onEnter();
}

void Shop::onExit() {
    ZQNetWorking::removeNetresquest(this);
    ZQShowLayer::onExit();
}

// The handler captures nothing and calls a static method, so it stays valid after a shop has
// closed. Setting it again replaces the earlier one.
void Shop::connectRoute() {
    NativeRoutes::get().shopPayFinish = [](int result, const std::string& data, const std::string& signature) {
        OtherPayFinish(result, data, signature);
    };
}

bool Shop::init() {
    if (!ZQShowLayer::init()) return false;
    engine::Node* layout = engine::LayoutLoader::loadNode(kLayout);
    // A missing layout is not a failure here: init skips the wiring, still sends the request and
    // returns true. onLoadPageRecharge then finds no list and returns.
    if (layout) {
        layout_ = layout;
        addChild(layout);
        goods_ = dynamic_cast<engine::ListView*>(SlotFunction::seekNodeByName(layout, "shop_view"));
        vip_ = SlotFunction::seekNodeByName(layout, "pan_vip");
        if (auto* ad = dynamic_cast<engine::Sprite*>(SlotFunction::seekNodeByName(layout, "img_Advertisement")))
            ad->setTexture("Announce_10.png");
        if (goods_) {
            const auto items = goods_->getItems();
            for (size_t i = 0; i < items.size(); ++i) {
                // Names count from 1 and tags from 0: the first item holds "btn_1", which gets tag
                // 0. An item without its button is passed over and does not shift the numbers of
                // the rest.
                auto* button = dynamic_cast<Widget*>(SlotFunction::seekNodeByName(items[i], "btn_" + std::to_string(i + 1)));
                if (!button) continue;
                button->setTag(static_cast<int>(i));
                button->setTouchEnabled(true);
                button->addTouchEventListener([this](engine::Ref* s, Widget::TouchEventType t) { touchEvent(s, t); });
                button->setZoomScale(-0.05f);
                button->setPressedActionEnabled(true);
            }
        }
        // Both page buttons share one listener, and MenutouchEvent tells them apart by name.
        auto pageButton = [this, layout](const char* name) {
            Widget* w = SocialNodes::widget(layout, name);
            if (w) w->addTouchEventListener([this](engine::Ref* s, Widget::TouchEventType t) { MenutouchEvent(s, t); });
            return w;
        };
        // The goods page is the one that opens first, so its button starts as chosen; the VIP
        // button keeps the look its layout gives it.
        choose(pageButton("btn_chips"), true);
        pageButton("btn_vip");
        if (Widget* close = SocialNodes::pressable(layout, "btn_close")) {
            close->addClickEventListener([this](engine::Ref* s) { this->close(s); });
            // The player leaves the shop by the lobby's tabs.
            close->setVisible(false);
        }
    }
    _LoadScene();
    loadsCommodity();
    return true;
}

// Only asks for a change of tab; the shop does not remove itself here.
void Shop::close(engine::Ref*) { ZQNotification::post("N_JUMPTO", engine::BoxedString::create("btn_lobby")); }

void Shop::onOK(engine::Ref* dialog) {
    if (auto* node = dynamic_cast<engine::Node*>(dialog)) node->removeFromParent();
}

// --- requests ---

void Shop::post(const std::string& tag) {
    ZQMData* data = ZQMData::getInstance();
    FormBody body;
    // "shoptype" picks the page on the server: "1" for VIP, "0" for goods.
    body.add("userCode", data->userCode).add("shoptype", tag == kVipTag ? "1" : "0").add("md5", data->md5key());
    // Only the goods request shows the busy overlay, and the tag test keeps a second one from
    // being stacked on the first.
    if (tag == kGoodsTag && !getChildByTag(kBusyTag))
        if (Loading* busy = Loading::create(true, kBusyDelay)) addChild(busy, kBusyZ, kBusyTag);
    ZQNetWorking::link_post(this, kPage, body.str(), tag,
                            [this, tag](engine::HttpClient* c, engine::HttpResponse* r) {
                                // tag is captured by value, since the reply arrives long after the
                                // caller's string may be gone.
                                onHttpRequestCompleted(c, r, tag);
                            },
                            ZQNetWorking::kDefaultTimeout);
}

void Shop::loadsCommodity() { post(kGoodsTag); }

void Shop::linkVip() { post(kVipTag); }

void Shop::onTransportFailure(engine::HttpResponse* response, const std::string& tag) {
    ZQNetWorking::reportFailure(response, "Shop");
    // The request that failed goes again, a bounded number of times in a row.
    int& failures = tag == kVipTag ? vipFailures_ : goodsFailures_;
    // The counter goes up before the test, so with a limit of 3 the first three failures in a row
    // each send again and the fourth does not. The reply handler sets it back to 0 once a request
    // gets through, and each page has its own count.
    if (++failures <= kMaxReposts) post(tag);
    // The repeats can fail one after another; the tag keeps it to one dialog on screen, whichever
    // page failed.
    if (getChildByTag(kLostTag)) return;
    if (csDialog* dialog = csDialog::create(DialogConnectionLost)) {
        dialog->setOkCallBack([this](engine::Ref* d) { onOK(d); });
        addChild(dialog, kDialogZ, kLostTag);
    }
}

void Shop::onHttpRequestCompleted(engine::HttpClient*, engine::HttpResponse* response, const std::string& tag) {
    // This comes before the failure check because a repeated goods request puts up a new overlay,
    // which a later removal would take away.
    if (engine::Node* busy = getChildByTag(kBusyTag)) busy->removeFromParent();
    if (!response || !response->isSucceed()) return onTransportFailure(response, tag);
    (tag == kVipTag ? vipFailures_ : goodsFailures_) = 0;
    rapidjson::Document reply;
    // A reply that cannot be read or has no "code" is dropped without a dialog and without another
    // request.
    if (!ReplyRead::parse(reply, response->getResponseData()) || !reply.IsObject() || !ReplyRead::has(reply, "code"))
        return;
    // A success without "param" is handled like a refusal: the player sees the server's message
    // and the page stays as it was.
    if (!ReplyRead::isSuccess(reply) || !ReplyRead::has(reply, "param")) {
        if (csDialog* dialog = csDialog::create(DialogTips)) {
            dialog->setText(ReplyRead::msg(reply));
            dialog->setOkCallBack([this](engine::Ref* d) { onOK(d); });
            addChild(dialog, kDialogZ);
        }
        return;
    }
    ZQMData* data = ZQMData::getInstance();
    for (const auto& element : ReplyRead::httpParam(reply).GetArray()) {
        // The fields may be spread over several elements, so each one is tested for what it holds.
        // The continue keeps goods elements away from the VIP labels.
        if (tag == kGoodsTag) {
            if (ReplyRead::has(element, "totalMoney")) data->updateMoney(ReplyRead::getInt(element, "totalMoney"));
            if (ReplyRead::has(element, "recharge")) onLoadPageRecharge(ReplyRead::getArray(element, "recharge"));
            continue;
        }
        if (ReplyRead::has(element, "VIPLevel")) {
            const std::string level = ReplyRead::getText(element, "VIPLevel");
            SocialNodes::setText(layout_, "lbl_shop_viplevel", level);
            data->vipLevel = level;  // without "N_SETVIPLEVEL"
        }
        if (ReplyRead::has(element, "VIPExperience"))
            SocialNodes::setText(layout_, "lbl_shop_vipexperience", ReplyRead::getText(element, "VIPExperience"));
    }
}

void Shop::onLoadPageRecharge(const rapidjson::Value& recharge) {
    if (!goods_) return;
    const std::vector<GoodsRow> rows = ShopRows::readAll(recharge);
    const auto items = goods_->getItems();
    // Stops at the end of the list or at kRows, whichever comes first; offers beyond that are not
    // shown.
    for (size_t k = 0; k < items.size() && k < static_cast<size_t>(ShopRows::kRows); ++k) {
        Widget* item = items[k];
        // Fewer offers than items: with 4 rows read, the items at k 0 to 3 are filled and the
        // later ones visited are hidden.
        if (k >= rows.size()) {
            item->setVisible(false);
            continue;
        }
        const GoodsRow& row = rows[k];
        const int n = static_cast<int>(k) + 1;
        if (engine::Text* money = rowLabel(item, "lbl_money", n)) money->setString(row.priceText());
        engine::Text* gold = rowLabel(item, "lbl_goldMoney", n);
        engine::Text* nowGold = rowLabel(item, "lbl_nowGoldMoney", n);
        // The amount is written before the strike below is drawn, because the line's length is
        // taken from the label's width.
        setNumber(gold, row.goldValue);
        setNumber(nowGold, row.nowGoldValue);
        if (engine::Text* more = rowLabel(item, "lbl_shopMore", n)) {
            if (row.bonus()) {
                more->setString(row.bonusText());
                if (gold) {
                    // The old amount struck through in red.
                    engine::DrawNode* strike = engine::DrawNode::create();
                    // The line starts 30 to the left of the label and ends 10 past its right edge,
                    // rising from 13 to 23. For a label 100 wide it runs from x -30 to x 110.
                    strike->drawSegment({-30, 13}, {gold->getContentSize().width + 10, 23}, 2, {1, 0, 0, 1});
                    gold->addChild(strike);
                }
            } else {
                // Without a bonus there is only one amount to show, so the bonus and new amount
                // labels are hidden and the remaining one is resized and moved.
                more->setVisible(false);
                if (nowGold) nowGold->setVisible(false);
                if (gold) {
                    gold->setFontSize(ShopRows::kPlainFontSize);
                    gold->setPosition(gold->getPosition() + engine::Vec2(ShopRows::kPlainMoveX, ShopRows::kPlainMoveY));
                }
            }
        }
        setNumber(rowLabel(item, "lbl_vipIntegral", n), row.vipValue);
        if (engine::Text* coins = rowLabel(item, "lbl_coins", n)) {
            if (row.showCoins()) {
                setNumber(coins, row.coinsValue);
            } else {
                // The picture belongs to the number and is hidden with it, so no coin icon stands
                // alone.
                coins->setVisible(false);
                if (engine::Node* picture = item->getChildByName("img_coins" + std::to_string(n)))
                    picture->setVisible(false);
            }
        }
        // Gathers the row's stored pairs into one map, which replaces whatever the item's slot
        // held before.
        engine::ValueMap map;
        for (const auto& [key, value] : row.stored()) map[key] = engine::Value(value);
        item->setValueSlot(engine::Value(std::move(map)));
        // An item hidden by an earlier, shorter reply has to be shown again.
        item->setVisible(true);
    }
}

// --- pages and purchases ---

void Shop::selectPage(bool vipPage) {
    // The two buttons and the two pages change together and in opposite ways, so exactly one side
    // is chosen. The chosen button is disabled and cannot ask for its own page again.
    choose(SocialNodes::widget(layout_, "btn_vip"), vipPage);
    choose(SocialNodes::widget(layout_, "btn_chips"), !vipPage);
    if (goods_) goods_->setVisible(!vipPage);
    if (vip_) vip_->setVisible(vipPage);
}

// Opens the VIP page from code, with the same request and page change as a tap on its button.
void Shop::ShowVIP() {
    selectPage(true);
    linkVip();
}

void Shop::MenutouchEvent(engine::Ref* sender, Widget::TouchEventType type) {
    if (type == Widget::TouchEventType::Began) clickSound();
    if (type != Widget::TouchEventType::Ended) return;
    auto* button = dynamic_cast<engine::Node*>(sender);
    if (!button) return;
    if (button->getName() == "btn_vip") {
        // The VIP data is requested at each opening, while the way back to the goods shows what is
        // already loaded.
        linkVip();
        selectPage(true);
    } else if (button->getName() == "btn_chips") {
        selectPage(false);
    }
}

void Shop::touchEvent(engine::Ref* sender, Widget::TouchEventType type) {
    auto* button = dynamic_cast<Widget*>(sender);
    if (!button) return;
    // Recorded in every touch phase, so it names the last button touched even when the touch buys
    // nothing.
    touchedTag_ = button->getTag();
    if (type == Widget::TouchEventType::Began) clickSound();
    // The sound belongs to the press and the purchase to the release; a touch that is moved or
    // cancelled goes no further.
    if (type != Widget::TouchEventType::Ended) return;
    const engine::Value& slot = button->getValueSlot();
    // asValueMap is used only after this test, so a button whose slot holds no map buys nothing.
    if (slot.getType() != engine::Value::Type::Map) return;
    auto it = slot.asValueMap().find("mmCode");
    // A missing code and an empty one are treated alike: the payment is not started.
    if (it == slot.asValueMap().end() || it->second.asString().empty()) return;
    ZQPlatform::OtherPay(it->second.asString(), Buytype_Shop);
}

void Shop::OtherPayFinish(int result, const std::string& purchaseData, const std::string& dataSignature) {
    if (result != 1) return;  // nothing was bought
    engine::Node* scene = engine::Director::getInstance()->getRunningScene();
    if (!scene) return;
    // On the running scene, so it runs whether or not a shop is open; the
    // root scene's records verify each purchase once.
    scene->scheduleOnce(
        [purchaseData, dataSignature](float) {
            // The root scene is looked up when the timer fires, since it may have changed during
            // the delay. The strings are captured by value because the caller's references do not
            // last that long.
            if (GameScene* root = GameScene::getInstance())
                root->GamePayBack(0, 1, purchaseData.c_str(), dataSignature.c_str());
        },
        kVerifyDelay, "shopVerify" + std::to_string(++nextVerifyNumber));
}
