/*
 * Runs the seats around a slot table: socket pushes become seat changes, popups and animations,
 * and a click on a seat opens a menu of actions on that player. onWSMessage hands a snapshot of
 * the seats to WallPushes, then plays the returned actions in order through apply(). Popup
 * requests and banners wait in two queues, which move on when the item on show ends or cannot be
 * made. reloadUser has to fill the seats first, since the other methods find players by looking
 * through them.
 */
#include "game/slot/Customs_Wall.h"

#include "engine/actions/CompositeActions.h"
#include "engine/actions/InstantActions.h"
#include "engine/actions/IntervalActions.h"
#include "engine/core/Log.h"
#include "engine/net/HttpResponse.h"
#include "engine/scene/Sprite.h"
#include "engine/services/BoxedBool.h"
#include "engine/services/BoxedInt.h"
#include "engine/services/BoxedString.h"
#include "engine/services/FileUtils.h"
#include "engine/widgets/Button.h"
#include "engine/widgets/LayoutLoader.h"
#include "engine/widgets/Text.h"
#include "engine/widgets/Timeline.h"
#include "engine/widgets/UILabelParent.h"
#include "game/framework/AppStatistics.h"
#include "game/framework/SlotFunction.h"
#include "game/framework/ZQMData.h"
#include "game/framework/ZQNotification.h"
#include "game/framework/host/ZQPlatform.h"
#include "game/framework/net/ReplyRead.h"
#include "game/framework/net/ZQNetWorking.h"
#include "game/framework/net/wsController.h"
#include "game/slot/Slot.h"
#include "game/slot/SlotScreens.h"
#include "game/slot/SlotUserPel.h"
#include "game/slot/WallMenu.h"
#include "game/ui/suspMenu.h"

using engine::Vec2;
using Kind = WallPushes::Action::Kind;

namespace {
// Stands in for a seat's head area, as height and as width, when the seat has none.
constexpr int kHeadAreaWidth = 178;

bool exists(const std::string& file) { return engine::FileUtils::instance().fileExists(file); }

// The pattern must hold exactly one %s: "give_gift/gift_%s.csb" with code "12" gives
// "give_gift/gift_12.csb". A name that does not fit the buffer is cut at 159 characters.
std::string giftFile(const char* pattern, const std::string& code) {
    char name[160];
    std::snprintf(name, sizeof name, pattern, code.c_str());
    return name;
}

// Amounts arrive as text here, and both "" and "0" mean that there is nothing to show or set.
bool zeroOrEmpty(const std::string& s) { return s.empty() || s == "0"; }

float headHeight(SlotUserPel* seat) {
    engine::Node* area = seat ? seat->getHeadframe() : nullptr;
    return area ? area->getContentSize().height : kHeadAreaWidth;
}
} // namespace

Customs_Wall* Customs_Wall::create(Slot* slot) { return engine::createAutoreleased<Customs_Wall>(slot); }

// A wall that init registered but that never entered a scene gets no onExit, so the destructor has
// to deregister as well.
Customs_Wall::~Customs_Wall() { leaveRegistries(); }

// Init and the gift request hand `this` to these three registries, so the wall has to be taken out
// of them before it is gone. It runs from onExit and again from the destructor.
void Customs_Wall::leaveRegistries() {
    ZQNotification::removeAll(this);
    ZQNetWorking::removeNetresquest(this);
    wsController::getInstance()->removeClient(this);
}

bool Customs_Wall::init(Slot* slot) {
    // Checked before anything is registered, so a failed init leaves no entry behind.
    if (!Node::init() || !slot) return false;
    slot_ = slot;
    // Decides in onEnterTransitionDidFinish whether the poll starts.
    multi_ = slot->getLevelType() == ZQMData::Multi;
    ZQNotification::add(this, &Customs_Wall::MSG_UserClick, "N_USERCLICK");
    ZQNotification::add(this, &Customs_Wall::MSG_GiveGift, "N_GIVETOUSER");
    // A popup posts this from its destructor: the next one is added a frame later.
    ZQNotification::add(
        this, [this](engine::Ref*) { scheduleOnce([this](float) { MSG_RequstSend(nullptr); }, 0, kRequestKey); },
        "N_EFFECTCALLBACK");
    wsController* ws = wsController::getInstance();
    for (const std::string& name : WallPushes::names()) ws->setClient(name, this);
    return true;
}

void Customs_Wall::onEnter() {
    Node::onEnter();
    // Every 12 s the seats flip their daily chips.
    engine::Action* flip = engine::Loop::create(engine::Sequence::create(
        {engine::Delay::create(kDailyChipsSeconds), engine::Call::create([this] {
             // The seats are looked up at each turn of the loop, so players put in place later by
             // reloadUser are included. Positions without a seat hold null.
             for (auto& seat : seats_)
                 if (seat) seat->showDailyChips(true);
         })}));
    runAction(flip);
}

void Customs_Wall::onEnterTransitionDidFinish() {
    Node::onEnterTransitionDidFinish();
    // The poll is for multi-player levels and starts once: polled_ stays set, so entering again
    // does not start a second one.
    if (!multi_ || polled_) return;
    polled_ = true;
    // The first refresh goes out at once, with no time to add to the waiting requests; later ones
    // pass the time since the last call.
    link(0);
    schedule([this](float dt) { link(dt); }, kPollSeconds, kPollKey);
}

void Customs_Wall::onExit() {
    leaveRegistries();
    Node::onExit();
}

// --- seats ---

void Customs_Wall::reloadUser(const std::vector<SlotUserPel*>& others, SlotUserPel* own,
                              const std::string& ownPosition) {
    // The position comes as text. Wrapping it in a JSON value lets ReplyRead parse it by the same
    // rules as reply fields, with -1 for what it cannot read. The value refers to ownPosition's
    // characters without copying them.
    rapidjson::Value text(ownPosition.c_str(), static_cast<rapidjson::SizeType>(ownPosition.size()));
    const long long read = ReplyRead::asInt64(&text, -1);
    // The range is tested on the 64-bit number, before it is narrowed to int. "3" gives 3, while
    // "100" or "-5" gives -1.
    ownPosition_ = read >= -1 && read < 100 ? static_cast<int>(read) : -1;
    const auto map = SeatMap::layout(ownPosition_, static_cast<int>(others.size()));
    for (int p = 0; p < SeatMap::kPositions; ++p) {
        const int index = map[static_cast<size_t>(p)];
        // The own-seat marker is tested before the index, because it is not an index into
        // `others`. A remaining negative value leaves the position empty, and reset() overwrites
        // whatever seat was there.
        SlotUserPel* seat = index == SeatMap::kOwn ? own : index >= 0 ? others[static_cast<size_t>(index)] : nullptr;
        seats_[static_cast<size_t>(p)].reset(seat);
    }
}

void Customs_Wall::setUserData(const std::string& json) {
    rapidjson::Document doc;
    // Text that does not parse, or whose root is not an array, leaves the seats as they are.
    if (ReplyRead::parse(doc, json) && doc.IsArray()) setUserData(doc);
}

void Customs_Wall::setUserData(const rapidjson::Value& records) {
    const std::string& own = ZQMData::getInstance()->userCode;
    for (const SeatMap::Record& r : SeatMap::readRecords(records)) {
        // Free seats are included because a record may be what fills one.
        SlotUserPel* seat = findUserbySeatsize(r.seatsize, true);
        if (!seat) continue;
        seat->userInto();
        seat->setNickName(r.userName);
        // From here on, a field missing from the record leaves the seat's present value alone.
        if (r.telphoneSum) seat->setSum(static_cast<int>(*r.telphoneSum), 4, 4);
        if (r.touxiangCode) seat->setHeadCode(*r.touxiangCode);
        if (r.totalmoney) {
            // Without the empty test, a seat with no code would pass for the player's own while no
            // own code is known. The number pairs given to setMoney are the same as in enter() and
            // the Return action.
            const bool mine = !own.empty() && seat->getUserCode() == own;
            seat->setMoney(static_cast<int>(*r.totalmoney), mine ? 6 : 4, mine ? 8 : 4);
        }
        if (r.userCode) seat->setUserCode(*r.userCode);
        // Experience needs both values; one without the other is ignored.
        if (r.totalLevelValue && r.empiricValue)
            seat->setExperience(static_cast<float>(*r.totalLevelValue), static_cast<float>(*r.empiricValue));
        if (r.vipLevel) seat->setHeadFrame(std::to_string(*r.vipLevel));
        if (r.isFriend) seat->setFriend(*r.isFriend);
    }
}

// Callers that fill or change a seat pass true to get free ones too; with false, a seat nobody
// sits on counts as not found. A position out of range, such as the -1 of an unknown own position,
// gives null, so callers need no range check of their own.
SlotUserPel* Customs_Wall::findUserbySeatsize(int position, bool includeFree) const {
    if (position < 0 || position >= SeatMap::kPositions) return nullptr;
    SlotUserPel* seat = seats_[static_cast<size_t>(position)].get();
    if (!seat || (!includeFree && !seat->isOccupied())) return nullptr;
    return seat;
}

SlotUserPel* Customs_Wall::findUserbyUserCode(const std::string& code) const {
    if (code.empty()) return nullptr;  // free seats have no code
    for (const auto& seat : seats_)
        if (seat && seat->getUserCode() == code) return seat.get();
    return nullptr;
}

// Compares pointers, not codes, so -1 also tells that a seat object does not belong to this wall.
int Customs_Wall::positionOf(const SlotUserPel* seat) const {
    for (int p = 0; p < SeatMap::kPositions; ++p)
        if (seat && seats_[static_cast<size_t>(p)].get() == seat) return p;
    return -1;
}

// Counts the other players, leaving out the own one by code. The result can be 0, which matters to
// showAbsorbUserEffect because it divides by it.
int Customs_Wall::getUserCount() const {
    const std::string& own = ZQMData::getInstance()->userCode;
    int n = 0;
    for (const auto& seat : seats_)
        if (seat && seat->isOccupied() && seat->getUserCode() != own) ++n;
    return n;
}

// The result is in the wall's own coordinates, so it suits children of the wall, not nodes placed
// in a seat's effect layer. The seat must not be null.
Vec2 Customs_Wall::centreOf(SlotUserPel* seat) const { return convertToNodeSpace(seat->getCentreInWorld()); }

// --- pushes ---

WallPushes::Model Customs_Wall::model() const {
    // A copy of what the dispatch needs to know about the seats. It shows them as they were before
    // the push, and applying the actions does not alter it.
    WallPushes::Model m;
    m.ownCode = ZQMData::getInstance()->userCode;
    m.ownPosition = ownPosition_;
    for (size_t p = 0; p < seats_.size(); ++p) {
        if (!seats_[p]) continue;
        m.seats[p].exists = true;
        m.seats[p].occupied = seats_[p]->isOccupied();
        m.seats[p].userCode = seats_[p]->getUserCode();
    }
    return m;
}

void Customs_Wall::onWSMessage(const std::string& type, rapidjson::Document& document) {
    // An action or the listener may cause the wall to be released; this reference keeps it valid
    // until the method returns.
    engine::RefPtr<Customs_Wall> hold(this);
    const WallPushes::Outcome outcome = WallPushes::dispatch(type, document, model());
    for (const WallPushes::Action& a : outcome.actions) apply(a);
    // Waits until all actions are applied, so that the newest request is picked from everything
    // this message queued.
    if (outcome.dispatched) drainRequests();
    if (playerListener_ && isPlayerMessage(type)) {
        // The listener interface is not itself a Ref, hence the cast. The reference keeps the
        // listener alive while it handles the message.
        engine::RefPtr<engine::Ref> listener(dynamic_cast<engine::Ref*>(playerListener_));
        playerListener_->onWSMessage(type, document);
    }
}

// The replies to a profile check, a friend request and a like are passed on to playerListener_
// after the wall has handled them; other types are not.
bool Customs_Wall::isPlayerMessage(const std::string& type) {
    return type == wsController::ws_CheckUserInfo || type == wsController::ws_SendAddFriend ||
           type == wsController::ws_SendClickLike;
}

void Customs_Wall::drainRequests() {
    // While a popup is open the queue is not idle and a new request just waits; the popup's
    // N_EFFECTCALLBACK then fetches it.
    if (requests_.idle() && !requests_.empty()) MSG_RequstSend(nullptr);
}

void Customs_Wall::enter(const WallPushes::Action& a) {
    // The seat is normally still free when somebody sits down, so free ones must be found too.
    SlotUserPel* seat = findUserbySeatsize(a.seat, true);
    if (!seat) return;
    // Unlike setUserData, the lines below write their values without asking whether the push
    // contained them.
    seat->userInto();
    seat->setUserCode(a.code);
    seat->setHeadCode(a.head);
    seat->setNickName(a.name);
    seat->setFriend(a.flag);
    seat->setMoney(static_cast<int>(a.money), a.own ? 6 : 4, a.own ? 8 : 4);
    seat->setSum(static_cast<int>(a.second), 4, 4);
    seat->setHeadFrame(std::to_string(a.number));
    // Level 0 still sets its head frame but plays no effect.
    if (a.number > 0) seat->showVIPeffect();
}

void Customs_Wall::apply(const WallPushes::Action& a) {
    // Null for actions that concern no seat, so a case that uses the seat has to test it or pass
    // it to a method that does. What number, text and flag mean depends on the kind of action.
    SlotUserPel* seat = findUserbySeatsize(a.seat, true);
    switch (a.kind) {
    case Kind::Enter: enter(a); break;
    case Kind::Clear:
        if (seat) seat->clear();
        break;
    case Kind::Return:
        if (!seat) break;
        // Balance and sum are written only when the push brought them; otherwise the seat keeps
        // what it shows.
        if (a.hasMoney) seat->setMoney(static_cast<int>(a.money), a.own ? 6 : 4, a.own ? 8 : 4);
        if (a.hasSecond) seat->setSum(static_cast<int>(a.second), 4, 4);
        // Picks the effect for the result; with other numbers the seat gets its new values and no
        // effect.
        switch (a.number) {
        case 2: seat->showBigWinEffect(); break;
        case 3: seat->addEffect(a.prize, 1); break;
        case 7: seat->showBonusEffect(); break;
        case 8: seat->showFreeEffect(); break;
        default: break;
        }
        break;
    case Kind::Like: showlikesAni(seat, findUserbySeatsize(a.target, false)); break;
    case Kind::Toast: ZQPlatform::ShowMsg(a.text); break;
    // Read when a menu is next built in MSG_UserClick; a menu already open keeps its buttons.
    case Kind::NoLikes: likes_ = false; break;
    case Kind::CloseMenu: removeChildByTag(kMenuTag); break;
    case Kind::Gift:
        ShowGiveGift(seat, findUserbySeatsize(a.target, false), a.text, a.prize, a.moneyText);
        break;
    case Kind::LevelUp:
        if (seat) seat->showLevelUpEffect();
        break;
    case Kind::Jackpot:
        if (seat && slot_) seat->showGetjackpot(a.text, slot_->getJaskPotText());
        break;
    case Kind::OpenProp:
        if (seat) seat->showPropEffect(a.number);
        break;
    case Kind::Absorb: showAbsorbUserEffect(a.seat, a.number); break;
    case Kind::Invite: {
        SlotScreens::Args args;
        args.texts = {a.name, a.code, a.head, "0"};
        args.number = 10;  // closes itself after 10 s
        if (engine::Node* dialog = SlotScreens::create(SlotScreens::Screen::InvitFriends_dialog, args))
            slot_->addDialog(dialog, 1);
        break;
    }
    case Kind::Attention: slot_->ShowAttention(); break;
    case Kind::Request: requests_.push(a.request); break;
    case Kind::Banner: {
        // The action is const, so the banner is copied before the balance at receipt is added to
        // it.
        BannerQueue::Banner banner = a.banner;
        // A task reward's balance holds only while no newer balance came in.
        if (banner["MsgType"].asInt() == 2) banner["moneyAtReceipt"] = ZQMData::getInstance()->money;
        // On false nothing starts here; the queue is moved on from MsgProcess when a banner ends.
        if (banners_.addMsg(std::move(banner))) showBanner();
        break;
    }
    case Kind::Statistic: AppStatistics::send(a.number, a.text.c_str()); break;
    case Kind::PropIconVisit: ZQNotification::post("N_SETPROPICONVISIT", engine::BoxedBool::create(true)); break;
    case Kind::JackpotNumber:
        // Clamped to the int range, so 3000000000 becomes 2147483647. The number is kept until a
        // PostJackpot action sends it out, so it has to be set before that action.
        jackpot_ = static_cast<int>(std::max<long long>(INT32_MIN, std::min<long long>(INT32_MAX, a.money)));
        break;
    case Kind::LeftRank:
        ZQNotification::post("N_LeftRankVisit", engine::BoxedBool::create(a.flag));
        if (a.flag) ZQNotification::post("N_LeftRankShow");
        break;
    case Kind::DailyChips:
        if (seat) seat->setDailyChips(static_cast<int>(std::min<long long>(a.money, INT32_MAX)));
        break;
    case Kind::LikesAllowed: likes_ = a.flag; break;
    case Kind::PostJackpot: ZQNotification::post("N_JACKPOT", engine::BoxedInt::create(jackpot_)); break;
    case Kind::LoginOut:
        if (slot_) slot_->showLoginOut(a.text);
        break;
    // Also stops the ageing of waiting requests, which link() drives. As polled_ stays set, the
    // poll does not start again.
    case Kind::StopPoll: unschedule(kPollKey); break;
    }
}

// --- the poll and the request queue ---

void Customs_Wall::link(float elapsed) {
    rapidjson::Document frame(rapidjson::kObjectType);
    frame.AddMember("WebType", "Refresh", frame.GetAllocator());
    wsController::getInstance()->sendMsg(wsController::ws_Refresh, frame);
    requests_.age(elapsed);
}

// Returns whether a popup is now open. True makes the queue wait for N_EFFECTCALLBACK, so a new
// request type may return true only if its popup posts that at its end; otherwise the queue stands
// still.
bool Customs_Wall::openRequest(const txEffectMsg& r) {
    if (!slot_) return false;
    if (r.type == "9") {
        // The popup is opened by whoever receives this notification. Success is therefore read
        // from the tagged child that must be on the slot by the time post() returns.
        ZQNotification::post("N_LAISEE", engine::BoxedString::create(r.field("sendUserCode") + "," + r.field("giftCode")));
        return slot_->getChildByTag(Slot::kLaiseeTag) != nullptr;
    }
    if (r.type == "10")
        return slot_->ShowfriendRequest(r.field("touxiangCode"), r.field("sendUserName"), r.field("requestUserCode"));
    if (r.type == "11") return slot_->ShowGetFreeSpin(r.field("addTouxiangCode"), r.field("addUserName"));
    // An unknown type counts as not opened, so the caller drops it and goes on.
    return false;
}

void Customs_Wall::MSG_RequstSend(engine::Ref*) {
    engine::RefPtr<Customs_Wall> hold(this);
    // With A, B and C queued in that order, C is tried first. If it does not open, B follows at
    // once; if B opens, A stays queued until B's popup has ended.
    while (std::optional<txEffectMsg> next = requests_.takeNewest()) {
        if (openRequest(*next)) {
            // Keeps drainRequests from opening a second popup over this one.
            requests_.setIdle(false);
            return;
        }
        // No popup opened, so none will post the end: the next one now.
        engine::log("Customs_Wall: request %s dropped: its popup did not open", next->type.c_str());
    }
    // Nothing is open or waiting any more, so the next pushed request may open straight away.
    requests_.setIdle(true);
}

// --- banners ---

void Customs_Wall::showBanner() {
    engine::RefPtr<Customs_Wall> hold(this);
    // Runs until a banner slides in or the queue is empty. The current banner is fetched again on
    // each turn, because MsgProcess on the queue has moved on by then.
    for (const BannerQueue::Banner* b = banners_.current(); b; b = banners_.current()) {
        // Looks a key up without adding it; a missing key gives an empty Value.
        auto value = [b](const char* key) {
            auto it = b->find(key);
            return it == b->end() ? engine::Value() : it->second;
        };
        const int type = value("MsgType").asInt();
        engine::Node* banner = nullptr;
        SlotScreens::Args args;
        // The callback and the slide action below may run long after this method, so both share
        // this reference to keep the wall alive.
        engine::RefPtr<Customs_Wall> self(this);
        args.callback = [self] {
            if (!self->slot_) return;
            if (engine::Node* list = SlotScreens::create(SlotScreens::Screen::DailyTaskLayer))
                self->slot_->addDialog(list, 3);
        };
        if (type == 0) {
            args.texts = {value("userName").asString(), value("TouxiangCode").asString(),
                          value("checkpointName").asString()};
            args.number = value("winMoney").asInt();
            banner = SlotScreens::create(SlotScreens::Screen::act_bannerTips, args);
            if (banner) addChild(banner);
        } else if (type == 1 || type == 2) {
            // Both task banners use the same screen, and this number tells it which of the two
            // layouts of `numbers` it gets.
            args.number = type == 1 ? 0 : 1;
            if (type == 1) {
                args.texts = {value("taskname").asString()};
                args.numbers = {value("type").asInt(), value("gearNum").asInt(), value("ask").asInt(),
                                value("otherNum").asInt(), value("gear").asInt(), value("number").asInt(), 1};
            } else {
                args.numbers = {value("rewardChips").asInt(), value("rewardPropType").asInt(), value("gear").asInt()};
            }
            banner = SlotScreens::create(SlotScreens::Screen::DailyTaskTips, args);
            if (banner && slot_) slot_->addDialog(banner, 2);
            if (banner && type == 2) {
                ZQMData* data = ZQMData::getInstance();
                // With 500 at receipt and a TotalMoney of 700, the balance becomes 700 if it is
                // still 500. If it has since changed to 650, the 650 stays.
                if (data->money == value("moneyAtReceipt").asInt())
                    data->updateMoney(value("TotalMoney").asInt());
                else
                    engine::log("Customs_Wall: task reward balance skipped: a newer balance came in");
            }
        }
        // A banner without a parent is in no scene and its actions would not run, so MsgProcess
        // would not be reached. It is dropped like one that could not be made.
        if (banner && banner->getParent()) {
            bannerNode_ = banner;
            banner->setPosition(-720, 0);
            // MsgProcess comes before Detach, so bannerNode_ no longer points at this banner when
            // it is removed, and the next one can already start.
            banner->runAction(engine::Sequence::create(
                {engine::Move::to(kBannerSlide, {0, 0}), engine::Delay::create(kBannerStay),
                 engine::Call::create([self] { self->MsgProcess(); }), engine::Detach::create()}));
            return;
        }
        // A banner that cannot be made never slides: the next one now.
        engine::log("Customs_Wall: banner %d dropped: it could not be made", type);
        // False means that nothing is left to show.
        if (!banners_.MsgProcess()) return;
    }
}

void Customs_Wall::MsgProcess() {
    // Cleared first, because showBanner may set it to the next banner.
    bannerNode_ = nullptr;
    if (banners_.MsgProcess()) showBanner();
}

// --- the menu on a seated player ---

void Customs_Wall::MSG_UserClick(engine::Ref* object) {
    auto* seat = dynamic_cast<SlotUserPel*>(object);
    // The notification reaches every wall that listens, so a seat not held by this one is ignored.
    if (!seat || !seat->getTarget() || positionOf(seat) < 0) return;
    // Taking the old menu away first keeps it to one menu at a time; a click on another player
    // moves it there.
    removeChildByTag(kMenuTag);
    suspMenu* menu = suspMenu::create(1);
    if (!menu) return;
    // The choice depends on whether the player is a friend and on whether likes are currently
    // allowed.
    for (int tag : WallMenu::buttons(seat->isFriend(), likes_)) {
        engine::Button* button = tag == WallMenu::Like
                                     ? engine::Button::create("give_btn_like.png", "give_btn_like.png",
                                                              "give_btn_like_1.png")
                                     : engine::Button::create(WallMenu::picture(tag));
        if (!button) continue;
        button->setTag(tag);
        // The button carries the player's code, so the action goes to the player who was clicked,
        // even if someone else has taken the seat by the time it is pressed.
        button->getValueSlot() = engine::Value(seat->getUserCode());
        button->addClickEventListener([this](engine::Ref* b) { menuCallback(b); });
        menu->addBtnChild(button);
    }
    engine::Widget* w = seat->getTarget();
    // The centre of the seat's widget goes through world coordinates, because the menu is a child
    // of the wall and not of the seat.
    const Vec2 centre = SlotFunction::convertWorldByPoint(w, {0.5f, 0.5f});
    menu->setPosition(convertToNodeSpace(centre));
    addChild(menu, w->getLocalZOrder() + 1, kMenuTag);
}

void Customs_Wall::menuCallback(engine::Ref* sender) {
    engine::RefPtr<Customs_Wall> hold(this);
    auto* button = dynamic_cast<engine::Widget*>(sender);
    if (!button) return;
    // Copied out of the button, which disappears together with the menu at the end.
    const std::string code = button->getValueSlot().asString();
    switch (button->getTag()) {
    case WallMenu::Like:
        wsController::getInstance()->sendMsg(wsController::ws_SendClickLike,
                                             WallMenu::frame(wsController::ws_SendClickLike, code));
        break;
    case WallMenu::AddFriend:
        wsController::getInstance()->sendMsg(wsController::ws_SendAddFriend,
                                             WallMenu::frame(wsController::ws_SendAddFriend, code));
        break;
    case WallMenu::Gift: {
        ZQMData* data = ZQMData::getInstance();
        // The reply lambda holds a plain `this`, so it relies on leaveRegistries removing the
        // request before the wall is gone.
        ZQNetWorking::link_post(
            this, WallMenu::kGiftPage, WallMenu::giftBody(data->userCode, code, data->md5key()), WallMenu::kGiftTag,
            [this](engine::HttpClient* c, engine::HttpResponse* r) { onMenuHttpRequestCompleted(c, r); }, 7);
        break;
    }
    case WallMenu::View: {
        SlotScreens::Args args;
        args.text = code;
        args.number = 1;
        args.room = roomCode_;
        if (engine::Node* panel = SlotScreens::create(SlotScreens::Screen::UserInfo_Main, args))
            if (slot_) slot_->addChild(panel, 7);
        break;
    }
    default: break;
    }
    // Comes last because the sender sits in this menu. It also runs for an unknown tag, so a press
    // on any of the buttons closes the menu.
    removeChildByTag(kMenuTag);
}

void Customs_Wall::onMenuHttpRequestCompleted(engine::HttpClient*, engine::HttpResponse* response) {
    engine::RefPtr<Customs_Wall> hold(this);
    // Stops before the body is read: a failed request is reported and shows no shop or message
    // from here.
    if (!response || !response->isSucceed()) {
        ZQNetWorking::reportFailure(response, "WallMenuPost");
        return;
    }
    const std::vector<char>& data = response->getResponseData();
    // The length is passed along because the response bytes need not end in a null character.
    WallMenu::GiftReply reply = WallMenu::readGiftReply(data.data(), data.size());
    switch (reply.kind) {
    case WallMenu::GiftReply::Kind::NotJson: ZQPlatform::ShowMsg(ZQMData::getInstance()->ReadXMl("loseNetWork")); break;
    case WallMenu::GiftReply::Kind::Shops:
        for (const auto& player : reply.players().GetArray())
            if (slot_) slot_->ShowGftShop(player);
        break;
    case WallMenu::GiftReply::Kind::Toast: ZQPlatform::ShowMsg(reply.msg); break;
    }
}

// --- table animations ---

void Customs_Wall::showlikesAni(SlotUserPel* from, SlotUserPel* to) {
    // Accepts null seats, so apply() can pass its lookups on unchecked. A like skipped here is not
    // counted in likesPlayed_ either.
    if (!from || !to || !from->getTarget() || !to->getTarget() || ZQMData::getInstance()->isOnback()) return;
    ++likesPlayed_;
    lastLike_ = {positionOf(from), positionOf(to)};
    engine::Node* holder = engine::Node::create();
    // Lets the fade on the holder reach both sprites inside it.
    holder->setCascadeOpacityEnabled(true);
    holder->setPosition(centreOf(from));
    addChild(holder, kLikesZ);
    auto pulse = [holder](int z, std::initializer_list<float> scales, float each) {
        engine::Sprite* like = engine::Sprite::create("effect/give_likes.png");
        if (!like) return;
        like->setScale(0.7f);
        holder->addChild(like, z);
        std::vector<engine::FiniteTimeAction*> steps;
        for (float s : scales) steps.push_back(engine::Scale::to(each, s));
        like->runAction(engine::Sequence::create(steps));
    };
    pulse(0, {4.55f, 0.7f, 1.5f, 1}, 0.27f);
    pulse(1, {4.75f, 0.7f, 1.5f, 0.7f, 1}, 0.21f);
    // The wait covers both pulses: four steps of 0.27 s take 1.08 s and five of 0.21 s take 1.05
    // s. Flight and fade follow, so the holder is gone after 2.08 s.
    holder->runAction(engine::Sequence::create({engine::Delay::create(1.08f), engine::Move::to(0.4f, centreOf(to)),
                                                engine::Fade::out(0.6f), engine::Detach::create()}));
}

void Customs_Wall::ShowGiveGift(SlotUserPel* from, SlotUserPel* to, const std::string& giftCode,
                                const std::string& prize, const std::string& money) {
    // Rejects null and free seats, so callers may pass on a failed lookup.
    if (!from || !to || !from->isOccupied() || !to->isOccupied()) return;
    // The lambdas below run after this method has returned and need the receiver until then. The
    // sender is read for its place and size before the flight and not kept.
    engine::RefPtr<SlotUserPel> receiver(to);
    const bool toPlayer = to->isOwn();
    // The end, on the receiver only (retained, so it may have been cleared since).
    auto finish = [receiver, giftCode, money, toPlayer](engine::Node* holder) {
        if (receiver->isOccupied()) {
            // An empty or "0" balance changes nothing, which is how MSG_GiveGift sends gifts that
            // move no money.
            if (!zeroOrEmpty(money)) {
                rapidjson::Value text(money.c_str(), static_cast<rapidjson::SizeType>(money.size()));
                const int amount = ReplyRead::asInt(&text);
                // The player's own balance is kept in ZQMData and announced by a notification; for
                // others it is written on the seat itself.
                if (toPlayer) {
                    ZQMData::getInstance()->money = amount;
                    ZQNotification::post("N_SETMONEY");
                } else {
                    receiver->setMoney(amount, 4, 4);
                }
            }
            // This picture stays on the receiver's seat afterwards. If its file is missing,
            // setGift is not called.
            const std::string file = giftFile("give_gift/gift_%s.csb", giftCode);
            if (engine::Node* picture = exists(file) ? engine::LayoutLoader::loadNode(file) : nullptr) {
                SlotUserPel::playTimelineOnce(picture, file);
                receiver->setGift(picture);
            }
        }
        // Null when the flight was skipped.
        if (holder) holder->removeFromParent();
    };
    // The code becomes part of the file names, so it is checked before any of them is built or
    // looked up.
    if (!SlotFunction::isSafeCode(giftCode)) return;
    // No flight is played in this state; balance and gift picture are set at once.
    if (ZQMData::getInstance()->isOnback()) return finish(nullptr);
    const std::string flightFile = giftFile("give_gift/gift_%s_pel.csb", giftCode);
    engine::Node* flight = exists(flightFile) ? engine::LayoutLoader::loadNode(flightFile) : nullptr;
    engine::Node* layer = to->getEffectLayer();
    if (!flight || !layer) return;
    const bool withPrize = !zeroOrEmpty(prize);
    const Vec2 start = layer->convertToNodeSpace(from->getCentreInWorld());
    engine::Node* area = to->getHeadframe();
    // A gift with a prize flies to the middle of the seat, one without to the middle of the head
    // area if there is one.
    const Vec2 target = layer->convertToNodeSpace(
        withPrize || !area ? to->getCentreInWorld() : SlotFunction::convertWorldByPoint(area, {0.5f, 0.5f}));
    engine::Node* holder = engine::Node::create();
    holder->setPosition(start);
    layer->addChild(holder, 2);
    flight->setAnchorPoint({0.5f, 0.5f});
    // A picture without a height would otherwise lead to a division by zero in the two scales.
    const float height = flight->getContentSize().height > 0 ? flight->getContentSize().height : 1;
    // Starts at the height of the sender's head area: an area of 178 and a picture of 356 give
    // 0.5. During the flight it changes to the receiver's height in the same way.
    flight->setScale(headHeight(from) / height);
    holder->addChild(flight);
    SlotUserPel::playTimelineOnce(flight, flightFile);
    // The speed is 400 units a second, so a distance of 800 takes 2 s.
    const float t = SlotFunction::lengthByP2P(start, target) / 400.0f;
    flight->runAction(engine::Scale::to(t, headHeight(to) / height));
    // Taken as a number now, so that arrive, which runs after the flight, need not touch the area
    // node.
    const float areaWidth = area ? area->getContentSize().width : kHeadAreaWidth;
    auto arrive = [holder, giftCode, prize, withPrize, toPlayer, areaWidth, finish] {
        const std::string file = giftFile("give_gift/gift_%s_get_ani.csb", giftCode);
        if (!exists(file)) return finish(holder);
        // Removes the flying picture before the arrival animation takes its place.
        holder->removeAllChildren();
        // The prize amount is shown to the player who receives it; for other receivers the gift
        // ends here.
        if (withPrize && !toPlayer) return finish(holder);
        engine::Node* ani = engine::LayoutLoader::loadNode(file);
        if (!ani) return finish(holder);
        ani->setAnchorPoint({0.5f, 0.5f});
        float wait = 0;
        if (withPrize) {
            if (auto* label = dynamic_cast<engine::UILabelParent*>(SlotFunction::seekNodeByName(ani, "txt_value")))
                label->setUILabelString(prize);
            holder->addChild(ani);
            // Holds the prize 1.5 s longer than the timeline runs.
            wait = SlotUserPel::playTimelineOnce(ani, file) + 1.5f;
        } else {
            ani->setScale(areaWidth / 178.0f);
            holder->addChild(ani);
            wait = SlotUserPel::playTimelineOnce(ani, file);
        }
        // The holder is a plain pointer in these lambdas. They run as its own actions, so they do
        // not outlive it.
        holder->runAction(engine::Sequence::create(
            {engine::Delay::create(wait), engine::Call::create([holder, finish] { finish(holder); })}));
    };
    holder->runAction(engine::Sequence::create({engine::Move::to(t, target), engine::Call::create(arrive)}));
}

void Customs_Wall::MSG_GiveGift(engine::Ref* object) {
    auto* text = dynamic_cast<engine::BoxedString*>(object);
    if (!text) return;
    std::optional<WallMenu::GiveToUser> gift = WallMenu::readGiveToUser(text->getValue());
    if (!gift || !SlotFunction::isSafeCode(gift->giftCode)) return;
    // "self" means the player's own position; anything else is looked up as a user code.
    SlotUserPel* sender =
        gift->from == "self" ? findUserbySeatsize(ownPosition_, true) : findUserbyUserCode(gift->from);
    if (!sender) return;
    // "all" starts a separate flight to each occupied seat except the sender's.
    if (gift->to == "all") {
        for (auto& seat : seats_)
            if (seat && seat.get() != sender && seat->isOccupied())
                ShowGiveGift(sender, seat.get(), gift->giftCode, gift->prize, "");
        return;
    }
    // An unknown receiver gives null, which ShowGiveGift ignores.
    ShowGiveGift(sender, findUserbyUserCode(gift->to), gift->giftCode, gift->prize, "");
}

// Shows a total being drawn from the other players to one point, given in world coordinates, and
// then posts N_SLOTFINISHCALLBACK once.
void Customs_Wall::showAbsorbUserEffect(int total, Vec2 target) {
    const int n = getUserCount();
    // Guards the division below, and still posts the end so that a listener is not left waiting.
    if (n == 0) {
        ZQNotification::post("N_SLOTFINISHCALLBACK");
        return;
    }
    const std::string own = ZQMData::getInstance()->userCode;
    // The total is split evenly by integer division: 100 among 3 players shows 33 on each.
    const std::string text = SlotFunction::convertStrShot(total / n, true);
    for (auto& seat : seats_) {
        // Has to match the rule in getUserCount, or the shares would not fit the number of labels.
        // A seat without an effect layer is counted there but gets no label.
        if (!seat || !seat->isOccupied() || seat->getUserCode() == own || !seat->getEffectLayer()) continue;
        engine::Node* layer = seat->getEffectLayer();
        engine::BitmapText* label = engine::BitmapText::create(text, "Nub_level.fnt");
        label->setPosition(layer->convertToNodeSpace(seat->getCentreInWorld()));
        layer->addChild(label);
        label->runAction(engine::Sequence::create({engine::Move::to(1.4f, layer->convertToNodeSpace(target)),
                                                   engine::Scale::to(0.3f, 0), engine::Detach::create()}));
    }
    // The timer runs on the wall rather than on a label, so the end is posted once, however many
    // labels there are.
    runAction(engine::Sequence::create({engine::Delay::create(kAbsorbSeconds),
                                        engine::Call::create([] { ZQNotification::post("N_SLOTFINISHCALLBACK"); })}));
}

// The form for one pushed seat: its amount flies to the player's own seat. Unlike the form above,
// it posts no notification.
void Customs_Wall::showAbsorbUserEffect(int position, int amount) {
    SlotUserPel* seat = findUserbySeatsize(position, false);
    SlotUserPel* own = findUserbySeatsize(ownPosition_, true);
    // The player's own seat is left out, since source and goal would be the same.
    if (!seat || !own || seat->isOwn() || !seat->getEffectLayer()) return;
    engine::Node* layer = seat->getEffectLayer();
    engine::BitmapText* label = engine::BitmapText::create(std::to_string(amount), "Nub_level.fnt");
    label->setPosition(layer->convertToNodeSpace(seat->getCentreInWorld()));
    layer->addChild(label);
    // The goal is converted into the layer of the seat that gives, because the label is a child of
    // that layer.
    label->runAction(engine::Sequence::create({engine::Move::to(1.4f, layer->convertToNodeSpace(own->getCentreInWorld())),
                                               engine::Scale::to(0.3f, 0), engine::Detach::create()}));
}
