/*
 * Shows one priced offer read from JSON and lets it end by timeout, by the close button or by a
 * finished payment. Each of these detaches the layer, and the closing messages they share are sent
 * by the destructor, so they go out once whichever way is taken. The select mark's visibility is
 * itself the player's choice: ignoreSelect() toggles it and the destructor reads it. built_ tells
 * a layer that was fully set up from a failed create, which must end silently.
 */
#include "game/economy/Act_Props_Buy.h"

#include "engine/actions/CompositeActions.h"
#include "engine/actions/InstantActions.h"
#include "engine/actions/IntervalActions.h"
#include "engine/widgets/LayoutLoader.h"
#include "engine/widgets/Widget.h"
#include "game/framework/AppStatistics.h"
#include "game/framework/GameScene.h"
#include "game/framework/SlotFunction.h"
#include "game/framework/ZQNotification.h"
#include "game/framework/net/ReplyRead.h"
#include "game/framework/net/wsController.h"
#include "game/social/SocialNodes.h"

namespace {
constexpr const char* kOpenProp = "OtherOpenProp";
constexpr const char* kSetProp = "SetOpenProp";

// A negative prize leaves prizeNumber out of the frame. StringRef keeps a pointer and copies
// nothing, so type must outlive the frame, as the two constants above do.
void send(const char* type, int prize) {
    rapidjson::Document frame;
    frame.SetObject();
    frame.AddMember("WebType", rapidjson::StringRef(type), frame.GetAllocator());
    if (prize >= 0) frame.AddMember("prizeNumber", prize, frame.GetAllocator());
    wsController::getInstance()->sendMsg(type, frame);
}
} // namespace

AdPropOffer AdPropOffer::read(const rapidjson::Value& list) {
    AdPropOffer o;
    // The -1 default marks an offer with no type, which init() turns into a failed create.
    o.adProp = ReplyRead::getInt(list, "adProp", -1);
    o.goldMoney = ReplyRead::getInt(list, "goldMoney");
    o.huaFeiNum = ReplyRead::getInt(list, "huaFeiNum");
    o.vipIntegral = ReplyRead::getInt(list, "vipIntegral");
    o.money = ReplyRead::getText(list, "money");
    o.payCode = ReplyRead::getText(list, "payCode");
    return o;
}

std::string AdPropOffer::layoutFile() const { return "GProps/GProps_buy_" + std::to_string(adProp) + ".csb"; }
std::string AdPropOffer::needText() const { return "$" + money; }
std::string AdPropOffer::ptsText() const { return SlotFunction::convertEnNub(vipIntegral) + " pts."; }
std::string AdPropOffer::coinsText() const { return SlotFunction::convertEnNub(huaFeiNum); }
std::string AdPropOffer::chipsText() const { return SlotFunction::convertEnNub(goldMoney); }
std::string AdPropOffer::payExtra() const { return "&AdProp=" + std::to_string(adProp); }

Act_Props_Buy* Act_Props_Buy::create(const rapidjson::Value& adPropList) {
    auto* layer = new Act_Props_Buy();
    if (!layer->init(adPropList)) {
        layer->release();
        return nullptr;
    }
    layer->autorelease();
    return layer;
}

Act_Props_Buy::~Act_Props_Buy() {
    if (!built_) return;  // a failed create: the caller goes on itself
    if (select_ && select_->isVisible()) send(kSetProp, offer_.adProp);
    ZQNotification::removeAll(this);
    ZQNotification::post("N_SLOTFINISHCALLBACK");
    if (GameScene* root = GameScene::getInstance()) root->removeKeyListener(this);
}

bool Act_Props_Buy::init(const rapidjson::Value& adPropList) {
    if (!Layer::init()) return false;
    offer_ = AdPropOffer::read(adPropList);
    AppStatistics::send(33, std::to_string(offer_.adProp).c_str());
    if (offer_.adProp < 0) return false;
    engine::Node* layout = engine::LayoutLoader::loadNode(offer_.layoutFile());
    if (!layout) return false;
    layout_ = layout;
    addChild(layout);
    engine::Action* autoClose = engine::Sequence::create({engine::Delay::create(kAutoClose), engine::Detach::create()});
    // The tag lets ignoreSelect() and buyNow() stop the countdown; nothing starts it again, so the
    // layer then waits for the close button or the payment.
    autoClose->setTag(kAutoCloseTag);
    runAction(autoClose);

    auto find = [layout](const char* name) { return SlotFunction::seekNodeByName(layout, name); };
    select_ = find("PropBuy_select");
    SocialNodes::setText(layout, "txt_need", offer_.needText());
    SocialNodes::setText(layout, "txt_pts", offer_.ptsText());
    SocialNodes::setText(layout, "txt_coins", offer_.coinsText());
    engine::Node* chips = find("txt_chips");
    // Filled in before the icon is placed, because the icon is lined up with the text's left edge
    // and a new string can move that edge.
    SocialNodes::setText(layout, "txt_chips", offer_.chipsText());
    engine::Node* icon = find("ZQChips");
    if (chips && icon) {
        // Just left of the text: the icon's centre half its width left of the text's middle-left point.
        const engine::Vec2 edge = SlotFunction::convertPointToParentOf(chips, {0, 0.5f}, icon);
        const engine::Size size = SlotFunction::getScaleSize(icon);
        const engine::Vec2 anchor = icon->getAnchorPoint();
        // The last terms correct for the icon's own anchor. With the edge at x 200 and a width of
        // 40, an anchor of 0.5 gives 180 and an anchor of 0 gives 160; in both cases the picture
        // covers 160 to 200.
        icon->setPosition(edge.x - size.width / 2 + (anchor.x - 0.5f) * size.width,
                          edge.y + (anchor.y - 0.5f) * size.height);
    }
    engine::Node* light0 = find("PropBuy_light_0");
    engine::Node* light1 = find("PropBuy_light_1");
    if (light0 && light1)
        for (engine::Node* light : {light0, light1})
            light->runAction(engine::Loop::create(engine::Rotate::by(2.0f, 360.0f)));
    engine::Node* left = find("GProps_Rew_left");
    engine::Node* right = find("GProps_Rew_right");
    if (left && right)
        for (engine::Node* pulse : {left, right}) {
            // Read once, so that each pulse ends where it began: from 0.8 it grows to 0.96,
            // returns to 0.8 and rests, a cycle of 1.9 s.
            const float s = pulse->getScale();
            pulse->runAction(engine::Loop::create(engine::Sequence::create(
                {engine::Scale::to(0.5f, s * 1.2f), engine::Scale::to(0.4f, s), engine::Delay::create(1.0f)})));
        }
    if (engine::Widget* close = SocialNodes::pressable(layout, "close_btn"))
        close->addClickEventListener([this](engine::Ref* s) { onClose(s); });
    if (engine::Widget* buy = SocialNodes::pressable(layout, "btn_buy"))
        buy->addClickEventListener([this](engine::Ref* s) { buyNow(s); });
    if (engine::Widget* select = SocialNodes::widget(layout, "btn_select")) {
        select->setTouchEnabled(true);
        select->addClickEventListener([this](engine::Ref* s) { ignoreSelect(s); });
    }
    // Set last: from here on the destructor owes the server and the queue their messages.
    built_ = true;
    return true;
}

void Act_Props_Buy::ignoreSelect(engine::Ref*) {
    stopActionByTag(kAutoCloseTag);
    if (select_) select_->setVisible(!select_->isVisible());
}

void Act_Props_Buy::buyNow(engine::Ref*) {
    stopActionByTag(kAutoCloseTag);
    // A second tap asks for the payment again but must not add the observer and the key listener
    // twice.
    if (!bought_) {
        bought_ = true;
        ZQNotification::add(this, &Act_Props_Buy::MSG_PAYFINISH, "N_PAYFINISHED");
        // The back key does nothing while the offer waits for the store.
        if (GameScene* root = GameScene::getInstance()) root->AddKeyListener(this, nullptr);
    }
    if (GameScene* root = GameScene::getInstance()) root->GamePay(offer_.payCode, 2, offer_.payExtra());
}

void Act_Props_Buy::MSG_PAYFINISH(engine::Ref* body) {
    // removeFromParent() can drop the last reference; holding one here delays the destructor until
    // the method is done.
    engine::RefPtr<Act_Props_Buy> hold(this);
    // A null body sends no open message, yet the layer still closes. The open message goes out
    // before the set message of the destructor.
    if (body) send(kOpenProp, -1);
    removeFromParent();
}

void Act_Props_Buy::onClose(engine::Ref*) {
    engine::RefPtr<Act_Props_Buy> hold(this);
    removeFromParent();
}
