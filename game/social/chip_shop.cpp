/*
 * Fills two gift lists from a server record, sends the chosen gift and closes once it is
 * confirmed. init() builds the layout, and setjsonData() then adds the rows and their offers. A
 * buy button leads to give(), which finds the offer again by its code and sends it by room socket
 * or HTTP, as level_ decides. Both answer handlers clear giving_ and, on success, update the
 * balances and call gifted(), which starts the close; onExit() then posts the gift text. The star
 * swing is a separate loop that reschedules itself until onClose() stops it.
 */
#include "game/social/chip_shop.h"

#include <algorithm>
#include <cmath>

#include "engine/actions/CompositeActions.h"
#include "engine/actions/EaseActions.h"
#include "engine/actions/InstantActions.h"
#include "engine/actions/IntervalActions.h"
#include "engine/core/Clock.h"
#include "engine/core/Director.h"
#include "engine/core/Random.h"
#include "engine/net/HttpResponse.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/SpriteFrameCache.h"
#include "engine/services/BoxedString.h"
#include "engine/services/FileUtils.h"
#include "engine/widgets/Layout.h"
#include "engine/widgets/LayoutLoader.h"
#include "engine/widgets/ListView.h"
#include "engine/widgets/Text.h"
#include "engine/widgets/Timeline.h"
#include "game/framework/GameScene.h"
#include "game/framework/SlotFunction.h"
#include "game/framework/ZQMData.h"
#include "game/framework/ZQNotification.h"
#include "game/framework/net/ReplyRead.h"
#include "game/framework/net/ZQNetWorking.h"
#include "game/framework/net/wsController.h"
#include "game/social/SocialNodes.h"
#include "game/social/SocialRequests.h"
#include "game/social/SocialScreens.h"
#include "game/ui/ZQLbl.h"
#include "game/ui/csDialog.h"

using engine::Widget;

namespace {
constexpr const char* kSelf = "chip_shop";
const engine::Color3B kYellow{255, 255, 0};
const engine::Color3B kWhite{255, 255, 255};

void showNumber(engine::Node* label, const std::string& digits) {
    // The cast yields null for a missing label as well as for a node that is no Text, so a layout
    // without the label is simply skipped.
    if (auto* text = dynamic_cast<engine::Text*>(label)) ZQLbl<engine::Text>(text).setStringNub(digits, 4, true);
}
} // namespace

chip_shop::chip_shop() {
    setIntoActionByType(ActionMoveInBottom);
    setOutActionByType(ActionMoveOutBottom);
}

chip_shop* chip_shop::create() { return engine::createAutoreleased<chip_shop>(); }

chip_shop::~chip_shop() { leaveRegistries(); }

// Runs from both onExit() and the destructor, so it has to bear being called twice. The registries
// were given this object's raw pointer, which must not outlive it there.
void chip_shop::leaveRegistries() {
    ZQNetWorking::removeNetresquest(this);
    wsController::getInstance()->removeClient(this);
    if (GameScene* root = GameScene::getInstance()) root->removeKeyListener(this);
}

bool chip_shop::inLevel() const { return level_; }

bool chip_shop::init() {
    if (!ZQShowLayer::initWithColor({0, 0, 0, 128})) return false;
    showBack(true);
    engine::SpriteFrameCache::instance().addSpriteFramesWithFile(kFrames);
    layout_ = engine::LayoutLoader::loadNode(kLayout);
    if (!layout_) return false;
    addChild(layout_);
    if (Widget* add = SocialNodes::widget(layout_, "btn_chip_add"))
        add->addClickEventListener([this](engine::Ref* s) { menuCallback(s); });
    if (Widget* close = SocialNodes::widget(layout_, "btn_close"))
        close->addClickEventListener([this](engine::Ref* s) { onClose(s); });
    gift_ = SlotFunction::seekNodeByName(layout_, "img_gift");
    star_ = SlotFunction::seekNodeByName(layout_, "pel_star");
    // Both stay hidden until ActionCallBack() drops them in from above.
    for (engine::Node* n : {gift_, star_})
        if (n) n->setVisible(false);
    chips_ = dynamic_cast<engine::ListView*>(SlotFunction::seekNodeByName(layout_, "list_Chips"));
    featured_ = dynamic_cast<engine::ListView*>(SlotFunction::seekNodeByName(layout_, "list_Featured"));
    chipsTab_ = SocialNodes::widget(layout_, "btn_chips");
    featuredTab_ = SocialNodes::widget(layout_, "btn_featured");
    for (Widget* tab : {chipsTab_, featuredTab_})
        if (tab) {
            tab->setTouchEnabled(true);
            tab->addClickEventListener([this](engine::Ref* s) { selectCallBack(s); });
        }
    moneyLabel_ = SlotFunction::seekNodeByName(layout_, "lbl_money");
    chipLabel_ = SlotFunction::seekNodeByName(layout_, "lbl_chip");

    // Read once here, so a shop keeps the same route, socket or HTTP, for its whole life. give()
    // relies on this: the socket client is registered only when level_ is true.
    level_ = ZQMData::getInstance()->getCurrentLevels() != 0;
    if (level_) wsController::getInstance()->setClient(wsController::ws_SendGifts, this);
    if (GameScene* root = GameScene::getInstance()) root->AddKeyListener(this, [this] { Returnclose(); });
    ChangeLayer(0);
    _LoadScene();
    return true;
}

void chip_shop::onEnter() { ZQShowLayer::onEnter(); }

void chip_shop::onExit() {
    // The gift text goes once, as the shop leaves.
    if (gifted_) {
        // Cleared before the post, so that another exit, or one caused by a receiver of the
        // notification, finds nothing left to send.
        gifted_ = false;
        if (!giftText_.empty()) ZQNotification::post("N_GIVETOUSER", engine::BoxedString::create(giftText_));
    }
    leaveRegistries();
    ZQShowLayer::onExit();
}

// Sets both tabs on each call, so no earlier state has to be undone. The chosen button is disabled
// and cannot be pressed again. A kind other than 0 or 1 would choose neither tab and hide both
// lists.
void chip_shop::ChangeLayer(int kind) {
    struct Tab {
        Widget* button;
        engine::ListView* list;
        bool chosen;
    };
    for (const Tab& t : {Tab{featuredTab_, featured_, kind == 0}, Tab{chipsTab_, chips_, kind == 1}}) {
        if (t.button) {
            t.button->setEnabled(!t.chosen);
            t.button->setBright(!t.chosen);
            t.button->setColor(t.chosen ? kYellow : kWhite);
            if (engine::Node* mark = SlotFunction::seekNodeByName(t.button, "img_select")) mark->setVisible(t.chosen);
        }
        if (t.list) {
            t.list->setVisible(t.chosen);
            t.list->setEnabled(t.chosen);
        }
    }
}

void chip_shop::selectCallBack(engine::Ref* sender) {
    if (sender == featuredTab_) ChangeLayer(0);
    else if (sender == chipsTab_) ChangeLayer(1);
}

// Meant to be called once per shop: rows and offers_ are only ever appended to, so a second record
// would add its rows below the first. Until it has run there are no buy buttons and no recipient
// code.
void chip_shop::setjsonData(const rapidjson::Value& json) {
    const GiftOffers::Record record = GiftOffers::read(json);
    showNumber(moneyLabel_, record.totalmoney);
    showNumber(chipLabel_, record.coin);
    seeUserCode_ = record.seeUserCode;
    size_t featuredRows = 0, chipRows = 0;
    for (const GiftOffers::Offer& offer : record.offers) {
        const GiftOffers::List kind = GiftOffers::listOf(offer);
        engine::ListView* list = kind == GiftOffers::List::Featured ? featured_
                                 : kind == GiftOffers::List::Chips  ? chips_
                                                                    : nullptr;
        // An offer that belongs to neither list, or whose list is absent from the layout, gets no
        // row and is not recorded, so give() cannot find it.
        if (!list) continue;
        Widget* row = engine::LayoutLoader::loadWidget(kRowLayout);
        if (!row) continue;
        offers_.push_back(offer);
        setRowData(row, offer);
        if (Widget* buy = SocialNodes::widget(row, "btn_buy")) {
            buy->setTouchEnabled(true);
            // The handler chosen here tells give() which list to search, so it must agree with the
            // list the row is added to.
            if (kind == GiftOffers::List::Chips) buy->addClickEventListener([this](engine::Ref* s) { buyCallback(s); });
            else buy->addClickEventListener([this](engine::Ref* s) { buygiftCallback(s); });
        }
        // Each list counts its own rows, so the background opacity pattern starts from index 0 in
        // both, however the record mixes the two kinds.
        size_t& index = kind == GiftOffers::List::Featured ? featuredRows : chipRows;
        if (auto* panel = dynamic_cast<engine::Layout*>(row))
            panel->setBackGroundColorOpacity(
                static_cast<uint8_t>(GiftOffers::rowOpacity(index, panel->getBackGroundColorOpacity())));
        ++index;
        list->pushBackCustomItem(row);
    }
}

void chip_shop::setRowData(Widget* row, const GiftOffers::Offer& offer) {
    if (!offer.giftName.empty()) SocialNodes::setText(row, "lbl_title", offer.giftName);
    if (!offer.giftMoney.empty()) showNumber(SlotFunction::seekNodeByName(row, "lbl_chip"), offer.giftMoney);
    if (auto* icon = dynamic_cast<engine::Sprite*>(SlotFunction::seekNodeByName(row, "img_chip_icon"))) {
        // Any other money type keeps the picture that the row layout came with.
        if (offer.moneyType == "0") icon->setSpriteFrame("detail_chips.png");
        else if (offer.moneyType == "1") icon->setSpriteFrame("detail_coins.png");
    }
    engine::Node* holder = SlotFunction::seekNodeByName(row, "pel_icon");
    const bool shown = holder && GiftOffers::shown(offer, [](const std::string& file) {
                           return engine::FileUtils::instance().fileExists(file);
                       });
    // Three things must hold for an icon: the row has a holder, GiftOffers::shown() accepts the
    // offer, and the layout loads. The holder is tested first, so it can be used below without
    // another check.
    engine::Node* icon = shown ? engine::LayoutLoader::loadNode(GiftOffers::iconLayout(offer.giftCode)) : nullptr;
    if (!icon) {
        // No icon, no offer: the row takes no space.
        row->setContentSize({0, 0});
        row->setEnabled(false);
        row->setVisible(false);
    } else {
        const engine::Size own = icon->getContentSize(), room = holder->getContentSize();
        // Width and height are scaled separately to fill the holder, so proportions may change: a
        // 200 by 100 icon in a 100 by 100 holder gets 0.5 and 1. An icon without a size keeps its
        // scale, which avoids dividing by zero.
        if (own.width > 0 && own.height > 0) {
            icon->setScaleX(room.width / own.width);
            icon->setScaleY(room.height / own.height);
        }
        icon->setAnchorPoint({0, 0});
        icon->setPosition(0, 0);
        holder->addChild(icon, 1);
        if (engine::Timeline* t = engine::LayoutLoader::loadTimeline(GiftOffers::iconLayout(offer.giftCode))) {
            icon->runAction(t);
            t->gotoFrameAndPlay(0, false);
        }
    }
    if (Widget* buy = SocialNodes::widget(row, "btn_buy"))
        buy->setValueSlot(engine::Value(engine::ValueMapIntKey{{0, engine::Value(offer.giftCode)},
                                                              {1, engine::Value(offer.money)}}));
}

void chip_shop::buyCallback(engine::Ref* sender) { give(sender, true); }
void chip_shop::buygiftCallback(engine::Ref* sender) { give(sender, false); }

void chip_shop::give(engine::Ref* sender, bool chips) {
    // A gift out may still be granted: a second press would give twice.
    if (!isOpen() || giving_) return;
    auto* button = dynamic_cast<engine::Node*>(sender);
    // A sender without the integer-keyed map from setRowData() is ignored, since asIntKeyMap() is
    // wanted only for a value of that type.
    if (!button || button->getValueSlot().getType() != engine::Value::Type::IntKeyMap) return;
    const engine::ValueMapIntKey& slot = button->getValueSlot().asIntKeyMap();
    auto code = slot.find(0);
    if (code == slot.end()) return;
    const std::string giftCode = code->second.asString();
    const GiftOffers::List want = chips ? GiftOffers::List::Chips : GiftOffers::List::Featured;
    auto offer = std::find_if(offers_.begin(), offers_.end(), [&](const GiftOffers::Offer& o) {
        // Code and list must both match, so an offer with the same code in the other list is not
        // sent by mistake.
        return o.giftCode == giftCode && GiftOffers::listOf(o) == want;
    });
    if (offer == offers_.end()) return;
    // Built before sending, because the answer handlers do not know which offer was pressed. It is
    // posted only if gifted_ is set later.
    giftText_ = GiftOffers::giftText(seeUserCode_, *offer);
    gifted_ = false;
    giving_ = true;
    if (level_) {
        // When the wait runs out only the dialog appears; giving_ stays true, so further presses
        // are refused until an answer arrives. A late success is still handled in full by
        // onWSMessage().
        SocialNodes::busy(this, kDialogZ, kLoadingTag, "", SocialRequests::kAnswerWait, [this] {
            SocialNodes::dialog(this, DialogConnectionLost, "", kDialogZ, [this](engine::Ref* d) { onOK(d); });
        });
        // The last argument is 0 for chips and 1 for a featured gift, the reverse of the tab
        // numbers that ChangeLayer() takes.
        wsController::getInstance()->sendMsg(
            wsController::ws_SendGifts, SocialRequests::sendGifts(seeUserCode_, offer->money, giftCode, chips ? 0 : 1));
    } else {
        SocialNodes::busy(this, kDialogZ, kLoadingTag);
        ZQNetWorking::link_post(this, SocialRequests::kInteractive,
                                SocialRequests::giveGift(seeUserCode_, giftCode, chips, roomCode_), "givegift",
                                [this](engine::HttpClient*, engine::HttpResponse* r) { onHttpRequestCompleted(r); });
    }
}

void chip_shop::gifted() {
    // Set before closing, because onExit() reads it. If the shop is already on its way out,
    // onClose() returns at once, yet the gift text is still posted on exit.
    gifted_ = true;
    onClose(nullptr);
}

void chip_shop::onWSMessage(const std::string& type, rapidjson::Document& document) {
    if (type != wsController::ws_SendGifts) return;
    // Keeps the shop alive to the end of the method, as the refresh callback and the close may
    // drop the last other reference.
    engine::RefPtr<chip_shop> hold(this);
    removeChildByTag(kLoadingTag);
    // Cleared before the result is examined, so that after a refusal the player can press a buy
    // button again.
    giving_ = false;
    if (!ReplyRead::isSuccess(document)) {
        SocialNodes::dialog(this, DialogTips, ReplyRead::msg(document), kDialogZ, [this](engine::Ref* d) { onOK(d); });
        return;
    }
    const rapidjson::Value& param = ReplyRead::socketParam(document);
    ZQMData* data = ZQMData::getInstance();
    // A key left out keeps the balance shown.
    if (const rapidjson::Value* second = ReplyRead::find(param, "telephoneSum_surplue"))
        data->updateChip(ReplyRead::asText(second));
    if (const rapidjson::Value* money = ReplyRead::find(param, "totalMoney")) data->updateMoney(ReplyRead::asInt(money));
    if (const rapidjson::Value* seen = ReplyRead::find(param, "seeTotalMoney"))
        if (refreshChips_) refreshChips_(ReplyRead::asText(seen));
    gifted();
}

void chip_shop::onHttpRequestCompleted(engine::HttpResponse* response) {
    engine::RefPtr<chip_shop> hold(this);
    removeChildByTag(kLoadingTag);
    giving_ = false;
    rapidjson::Document doc;
    if (!SocialNodes::readAnswer(this, response, doc, kSelf, kDialogZ, [this](engine::Ref* d) { onOK(d); })) return;
    if (!ReplyRead::isSuccess(doc)) {
        SocialNodes::dialog(this, DialogTips, ReplyRead::msg(doc), kDialogZ, [this](engine::Ref* d) { onOK(d); });
        return;
    }
    ZQMData* data = ZQMData::getInstance();
    // The HTTP answer is a list of objects, and the balances may be spread over them, so each key
    // is looked for in each element. The receiver's total is named differently here than in the
    // room answer, and is also posted as a notification.
    for (const auto& e : ReplyRead::httpParam(doc).GetArray()) {
        if (const rapidjson::Value* second = ReplyRead::find(e, "telephoneSum_surplue"))
            data->updateChip(ReplyRead::asText(second));
        if (const rapidjson::Value* money = ReplyRead::find(e, "totalMoney")) data->updateMoney(ReplyRead::asInt(money));
        if (const rapidjson::Value* seen = ReplyRead::find(e, "seeUserTotalMoney")) {
            const std::string chips = ReplyRead::asText(seen);
            if (refreshChips_) refreshChips_(chips);
            ZQNotification::post("N_GIVESEEUSERMONEY", engine::BoxedString::create(chips));
        }
    }
    gifted();
}

void chip_shop::onOK(engine::Ref* dialog) {
    engine::RefPtr<chip_shop> hold(this);
    if (auto* node = dynamic_cast<engine::Node*>(dialog)) node->removeFromParentAndCleanup(true);
    // With no gift confirmed, or without a room code, only the dialog goes and the shop stays open
    // for another try.
    if (gifted_ && !roomCode_.empty()) onClose(nullptr);
}

void chip_shop::menuCallback(engine::Ref*) {
    if (!isOpen()) return;
    engine::RefPtr<chip_shop> hold(this);
    SocialScreens::Args args;
    args.number = 0;
    args.flag = true;  // setType(true)
    // Fetched before the shop is removed, since a detached node has no parent to ask. The new
    // screen takes the shop's place at the same z order; the shop leaves even if that screen could
    // not be created.
    engine::Node* parent = getParent();
    if (engine::Node* offer = SocialScreens::create(SocialScreens::Screen::Moneyless, args))
        if (parent) parent->addChild(offer, getLocalZOrder());
    removeFromParentAndCleanup(true);
}

void chip_shop::Returnclose() { onClose(nullptr); }

void chip_shop::onClose(engine::Ref*) {
    if (!isOpen()) return;
    // The next star pass is cancelled before the star flies off, so no new swing starts during the
    // exit.
    unschedule(kStarKey);
    const float up = engine::Director::getInstance()->getWinSize().height;
    for (engine::Node* n : {gift_, star_})
        if (n) n->runAction(engine::Sequence::create({engine::Move::by(0.5f, {0, up}), engine::Detach::create()}));
    // The nodes detach themselves after 0.5 s, so the pointers are dropped now. A starAction()
    // call still waiting in the entry sequence then finds null and returns.
    gift_ = star_ = nullptr;
    ZQShowLayer::onClose(nullptr);
}

void chip_shop::ActionCallBack() {
    if (gift_) {
        // Raised by 400 and then moved down by 400, so the gift ends where the layout put it: from
        // 300 it jumps to 700 and falls back to 300. The two scale steps squash it to 0.7 of its
        // height and restore it.
        gift_->setPositionY(gift_->getPositionY() + 400);
        gift_->setVisible(true);
        gift_->runAction(engine::Sequence::create({engine::Ease::out(engine::Move::by(0.4f, {0, -400}), 2),
                                                   engine::Scale::to(0.4f, 1, 0.7f), engine::Scale::to(0.3f, 1, 1)}));
    }
    if (star_) {
        star_->setPositionY(star_->getPositionY() + 400);
        star_->setVisible(true);
        engine::Random::seed(static_cast<uint32_t>(engine::Clock::nowMillis()));
        // These targets are absolute, unlike the gift's. A star 500 high goes to y = 780, the
        // swinging starts, and it then moves on to (0, 0).
        const float top = 1280 - star_->getContentSize().height;
        star_->runAction(engine::Sequence::create({engine::Ease::out(engine::Move::to(0.4f, {0, top}), 2),
                                                   engine::Call::create([this] { starAction(0); }),
                                                   engine::Move::to(0.4f, {0, 0})}));
    }
}

void chip_shop::starAction(float) {
    if (!star_) return;
    float longest = 0;
    // About one child in three is picked per pass. Children still swinging return 0 and so do not
    // lengthen the wait.
    for (engine::Node* child : star_->getChildren())
        if (engine::Random::next() % 3 == 0) longest = std::max(longest, swingAction(child));
    // The next pass begins before the longest new swing ends: 2.26 s gives a wait of about 1.81 s.
    // If no swing started the wait is 0 and the children are drawn again without delay.
    nextStarPass_ = 0.8f * longest;
    scheduleOnce([this](float dt) { starAction(dt); }, nextStarPass_, kStarKey);
}

float chip_shop::swingAction(engine::Node* node) {
    if (!node || node->getActionByTag(kSwingTag)) return 0;
    // A first step of 0.30 to 0.59 s; the later times and angles all derive from it.
    float t = static_cast<float>(engine::Random::next() % 30 + 30) / 100.0f;
    const float d = engine::Random::next() % 2 == 0 ? 1.0f : -1.0f;
    std::vector<engine::FiniteTimeAction*> steps{engine::Rotate::to(t, 5 * d * t)};
    float length = t;
    for (int i = 0; i < 7; ++i) {
        // Each step swings to the other side, with t shrinking by a fifth and the factor falling
        // from 7 to 1. From t = 0.3 and d = 1 the angles run 1.5, -1.68, 1.15 and so on. Crossing
        // from side to side takes 2 * t, while the first and last steps start or end at rest and
        // take one t.
        t *= 0.8f;
        const float s = i % 2 == 0 ? -1.0f : 1.0f;
        steps.push_back(engine::Ease::inOut(engine::Rotate::to(2 * t, s * d * t * static_cast<float>(7 - i)), 2));
        length += 2 * t;
    }
    steps.push_back(engine::Ease::in(engine::Rotate::to(t, 0), 2));
    length += t;
    engine::Action* swing = engine::Sequence::create(steps);
    // The tag is what the check at the top looks for, so a node never has two swings turning it at
    // once.
    swing->setTag(kSwingTag);
    node->runAction(swing);
    // The sum of all steps, about 7.53 times the first t: 2.26 s for 0.3 and 4.44 s for 0.59.
    return length;
}
