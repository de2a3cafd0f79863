/*
 * Shows a room's ranking in one of two modes chosen at creation. With fetch it hides the close
 * button and requests the ranking at once, and the reply passes through onHttpRequestCompleted
 * into fill. Without fetch it sends nothing and becomes a full-window dialog whose touch listener,
 * held from onEnter to onExit, blocks what lies beneath. In both modes the list rows are clones of
 * one template row found in the layout, which fill uses up.
 */
#include "game/lobby/customsRank.h"

#include <string>

#include "engine/core/Director.h"
#include "engine/input/EventDispatcher.h"
#include "engine/input/EventListener.h"
#include "engine/net/HttpResponse.h"
#include "engine/scene/Sprite.h"
#include "engine/widgets/ImageView.h"
#include "engine/widgets/Layout.h"
#include "engine/widgets/LayoutLoader.h"
#include "engine/widgets/ListView.h"
#include "engine/widgets/Widget.h"
#include "game/framework/AppStatistics.h"
#include "game/framework/SlotFunction.h"
#include "game/framework/ZQMData.h"
#include "game/framework/ZQSound.h"
#include "game/framework/host/ZQPlatform.h"
#include "game/framework/net/ReplyRead.h"
#include "game/framework/net/ZQNetWorking.h"
#include "game/lobby/ActivityRules.h"
#include "game/social/SocialNodes.h"

using SocialNodes::ReplyState;

namespace {

constexpr const char* kCupName = "img_cup";

// An empty name is replaced by the "nullname" text, so a row is not left without a name.
std::string nameOrDefault(const std::string& name) {
    return name.empty() ? ZQMData::getInstance()->ReadXMl("nullname") : name;
}

// The money icon's right edge against the reward's left edge, at the reward's middle height.
void iconLeftOf(engine::Node* icon, engine::Node* label) {
    if (!icon || !label) return;
    const engine::Size ls = label->getContentSize();
    const engine::Vec2 a = label->getAnchorPoint();
    // The anchor decides how much of the label lies left of its position: at x 200, with anchor
    // 0.5, width 100 and scale 1, the left edge is 150.
    const float left = label->getPositionX() - a.x * ls.width * label->getScaleX();
    const float middle = label->getPositionY() + (0.5f - a.y) * ls.height * label->getScaleY();
    const float width = icon->getContentSize().width * icon->getScaleX();
    // Places the icon by its own anchor so that its right edge touches the label: with left 150,
    // width 30 and anchor 0.5, its x is 135.
    icon->setPosition(left - width * (1.0f - icon->getAnchorPoint().x), middle);
}

// One row's fields: the place, the name, the score and the reward with its icon.
void fillRow(engine::Node* row, const std::string& place, const std::string& name, const std::string& score,
             const std::string& reward) {
    SocialNodes::setText(row, "lbl_number", place + ".");
    SocialNodes::setText(row, "lbl_name", nameOrDefault(name));
    SocialNodes::setText(row, "lbl_score", score);
    SocialNodes::setText(row, "lbl_reward", reward);
    // Must follow the reward text, because the icon is placed from the label's measured width.
    iconLeftOf(SlotFunction::seekNodeByName(row, "img_money"), SlotFunction::seekNodeByName(row, "lbl_reward"));
}

} // namespace

customsRank* customsRank::create(bool fetch) { return engine::createAutoreleased<customsRank>(fetch); }

// The reply handler captures this, so pending requests are dropped before the object goes. The
// listener is still set here only if onExit did not already release it.
customsRank::~customsRank() {
    ZQNetWorking::removeNetresquest(this);
    if (listener_) {
        engine::Director::getInstance()->getEventDispatcher()->removeListener(listener_);
        listener_->release();
    }
}

bool customsRank::init(bool fetch) {
    if (!Node::init()) return false;
    fetch_ = fetch;
    layout_ = engine::LayoutLoader::loadWidget(kLayout);
    if (!layout_) return false;
    addChild(layout_);
    list_ = dynamic_cast<engine::ListView*>(SlotFunction::seekNodeByName(layout_, "list_rank"));
    template_ = dynamic_cast<engine::Widget*>(SlotFunction::seekNodeByName(layout_, "pel_row"));
    engine::Widget* closeButton = SocialNodes::widget(layout_, "btn_close");
    if (fetch) {
        if (closeButton) closeButton->setVisible(false);
        // Comes after the list and template lookups, since the reply is written into them.
        link();
        return true;
    }
    setContentSize(engine::Director::getInstance()->getWinSize());
    if (engine::Sprite* bg = engine::Sprite::create("dialog_bg.jpg")) {
        bg->setAnchorPoint({0, 0});
        bg->setPosition(0, 0);
        addChild(bg, -1);
    }
    if (closeButton) {
        closeButton->setVisible(true);
        closeButton->setTouchEnabled(true);
        closeButton->addClickEventListener([this](engine::Ref*) {
            ZQSound::getInstance()->stopEffic(effic_Button);
            ZQSound::getInstance()->playrEffic(effic_Button);
            close();
        });
    }
    if (engine::Node* image = SlotFunction::seekNodeByName(layout_, "Image_4")) image->setPosition(53, 384);
    if (auto* panel = dynamic_cast<engine::Layout*>(layout_)) {
        panel->setBackGroundColorType(engine::Layout::BackGroundColorType::Solid);
        panel->setBackGroundColor(engine::Color3B(0, 0, 0));
        // 108 out of 255 is about 42 percent black, so the background picture behind the layout
        // shows through dimmed.
        panel->setBackGroundColorOpacity(kShade);
    }
    return true;
}

void customsRank::onEnter() {
    Node::onEnter();
    // The fetching variant does not block touches. The second test keeps a repeated entry from
    // replacing, and so leaking, a listener that is still retained.
    if (fetch_ || listener_) return;
    listener_ = engine::TouchListener::create();
    // Our own reference keeps the pointer valid for removeListener and release, whatever the
    // dispatcher does with its own.
    listener_->retain();
    listener_->setSwallowTouches(true);
    // Claiming each touch, together with swallowing, is what makes the dialog modal.
    listener_->onTouchBegan = [](engine::Touch*) { return true; };
    engine::Director::getInstance()->getEventDispatcher()->addListenerWithSceneGraphPriority(listener_, this);
}

void customsRank::onExit() {
    ZQNetWorking::removeNetresquest(this);
    if (listener_) {
        engine::Director::getInstance()->getEventDispatcher()->removeListener(listener_);
        listener_->release();
        // Cleared so that the destructor does not release it twice and a later onEnter creates a
        // new one.
        listener_ = nullptr;
    }
    Node::onExit();
}

void customsRank::close() { removeFromParent(); }

void customsRank::link() {
    ZQNetWorking::link_post(
        this, ActivityRules::kPage,
        ActivityRules::rankBody(ActivityRules::RewardTable, ZQMData::getInstance()->getCurrentLevels()), kTag,
        [this](engine::HttpClient*, engine::HttpResponse* r) { onHttpRequestCompleted(r); }, kTimeout);
}

void customsRank::onHttpRequestCompleted(engine::HttpResponse* response) {
    rapidjson::Document doc;
    switch (SocialNodes::read(response, doc)) {
    // A transport failure is only reported to statistics; the player sees a message when a reply
    // arrived but could not be read.
    case ReplyState::TransportFailed: AppStatistics::send(stts_netwarning, "customsRank"); return;
    case ReplyState::Unparsable:
    case ReplyState::NoEnvelope: ZQPlatform::ShowMsg(ZQMData::getInstance()->ReadXMl("loseNetWork")); return;
    case ReplyState::Ok: break;
    }
    // A readable reply with another code changes nothing on screen and shows no message.
    if (ReplyRead::isSuccess(doc)) fill(ReplyRead::httpParam(doc));
}

void customsRank::fill(const rapidjson::Value& param) {
    if (!param.IsArray()) return;
    engine::Node* own = SlotFunction::seekNodeByName(layout_, "img_user");
    for (const auto& e : param.GetArray()) {
        if (!e.IsObject()) continue;
        // Each element carries the player's own fields, so with several elements the last one
        // stays visible. The name comes from the local user data, not from the reply.
        if (own)
            fillRow(own, ReplyRead::getText(e, "myRankCode"), ZQMData::getInstance()->userName,
                    ReplyRead::getText(e, "myScore"), ReplyRead::getText(e, "myReward"));
        if (!list_ || !template_) continue;
        for (const auto& place : ReplyRead::getArray(e, "limitRank").GetArray()) {
            if (!place.IsObject()) continue;
            engine::Widget* row = template_->clone();
            if (!row) break;
            // The clone copies the template, which is hidden in the layout, so it has to be made
            // visible.
            row->setVisible(true);
            const std::string rank = ReplyRead::getText(place, "rankCode");
            fillRow(row, rank, ReplyRead::getText(place, "userName"), ReplyRead::getText(place, "score"),
                    ReplyRead::getText(place, "Reward"));
            // The place is read again as a number to choose pictures: 1 gets the special row and
            // "cup_1.png", 2 and 3 get the plain row with their cup, and 4 onwards gets no cup.
            const int n = ReplyRead::getInt(place, "rankCode");
            if (auto* image = dynamic_cast<engine::ImageView*>(row))
                image->loadTexture(n == 1 ? "every_special_row.png" : "every_row.png");
            if (n >= 1 && n <= 3) {
                if (engine::Sprite* cup = engine::Sprite::create("cup_" + std::to_string(n) + ".png")) {
                    cup->setName(kCupName);
                    // The cup takes the number label's position and a higher z order, so it covers
                    // the digit.
                    if (engine::Node* number = SlotFunction::seekNodeByName(row, "lbl_number"))
                        cup->setPosition(number->getPosition());
                    row->addChild(cup, 1);
                }
            }
            list_->pushBackCustomItem(row);
        }
    }
    // The template row goes once the list is built.
    if (list_ && template_) {
        const auto items = list_->getItems();
        for (size_t i = 0; i < items.size(); ++i)
            if (items[i] == template_) {
                list_->removeItem(static_cast<long>(i));
                break;
            }
        // With the template gone, a later fill still refreshes the own row but adds no more rows,
        // so the list is built once.
        template_ = nullptr;
    }
}
