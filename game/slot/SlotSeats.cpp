// The table's seats: the own seat on "pel_self", the wall of the other
// players, the notifications that drive the own seat, and the popups that the
// wall and its queues open on the table (through SlotScreens).
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include "engine/core/Log.h"
#include "engine/services/BoxedBool.h"
#include "engine/services/BoxedInt.h"
#include "engine/services/BoxedString.h"
#include "engine/widgets/Widget.h"
#include "game/framework/SlotFunction.h"
#include "game/framework/ZQMData.h"
#include "game/framework/ZQNotification.h"
#include "game/framework/net/ReplyRead.h"
#include "game/slot/Customs_Wall.h"
#include "game/slot/Slot.h"
#include "game/slot/SlotScreens.h"
#include "game/slot/SlotUserPel.h"
#include "engine/scene/Label.h"
#include "game/slot/ZQAnimation.h"
#include "game/ui/ZQShowLayer.h"

namespace {
int asNumber(const std::string& text) {
    rapidjson::Value v(text.c_str(), static_cast<rapidjson::SizeType>(text.size()));
    return ReplyRead::asInt(&v);
}
} // namespace

// Ties each notification name to its handler. A poster must spell the name exactly: the head's is
// "NSETHEAD", without an underscore, and the chip text arrives as "N_SETCHIP" at MSG_setShip.
void Slot::addSeatObservers() {
    ZQNotification::add(this, &Slot::MSG_setMoney, "N_SETMONEY");
    ZQNotification::add(this, &Slot::MSG_setName, "N_SETNAME");
    ZQNotification::add(this, &Slot::MSG_setShip, "N_SETCHIP");
    ZQNotification::add(this, &Slot::MSG_SETHEAD, "NSETHEAD");
    ZQNotification::add(this, &Slot::MSG_setExperience, "N_Experience");
    ZQNotification::add(this, &Slot::MSG_ShowLaisee, "N_LAISEE");
    ZQNotification::add(this, &Slot::MSG_ShowSelfDetail, "N_SLOTSHOWSELFDETAIL");
}

// Builds the own seat first because the wall is handed it in reloadUser. A failed create leaves
// ownSeat_ null, and the handlers below test for that.
void Slot::setupSeats() {
    ZQMData* data = ZQMData::getInstance();
    if (auto* self = dynamic_cast<engine::Widget*>(selfPanel_)) {
        ownSeat_ = SlotUserPel::create(self, userPanel_);
        if (ownSeat_) {
            // The table's own reference, dropped in releaseSeats; between the two the pointer
            // stays valid whatever else lets go of the seat.
            ownSeat_->retain();
            ownSeat_->userInto();
            ownSeat_->setHeadCode(data->headCode);
            ownSeat_->setHeadFrame(data->vipLevel);
            ownSeat_->setUserCode(data->userCode);
            ownSeat_->setClickCallBack([this](engine::Ref* seat) { SelfClickCallback(seat); });
        }
    }
    otherSeats_ = Customs_Wall::create(this);
    if (!otherSeats_) return;
    otherSeats_->setCheckpoint(std::to_string(level_));
    otherSeats_->setRoomCode(std::to_string(tableCode_));
    // Only the Multi type gets the other players' seats and the tournament sidebar; the wall
    // itself is added for the other types too, without users.
    if (type_ == ZQMData::Multi) {
        std::vector<SlotUserPel*> others;
        char name[32];
        for (int i = 1; i <= 5; ++i) {
            std::snprintf(name, sizeof name, "user_seat_%d", i);
            auto* widget = dynamic_cast<engine::Widget*>(SlotFunction::seekNodeByName(userPanel_, name));
            // A seat whose widget is missing or cannot be built is skipped, so the list can be
            // shorter than five and its index is not the seat number: without user_seat_2,
            // others[1] is user_seat_3.
            if (SlotUserPel* seat = widget ? SlotUserPel::create(widget, userPanel_) : nullptr) others.push_back(seat);
        }
        otherSeats_->reloadUser(others, ownSeat_, std::to_string(seatCount_));
        otherSeats_->setUserData(seatData_);
        SlotScreens::Args sidebar;
        sidebar.host = this;
        if (engine::Node* rank = SlotScreens::create(SlotScreens::Screen::leftRank, sidebar)) addChild(rank, kLeftRankZ);
    }
    root_->addChild(otherSeats_, kWallZ);
}

// Gives back the reference taken in setupSeats. With the pointer cleared, a second call does
// nothing and later money, name and head notifications skip the seat.
void Slot::releaseSeats() {
    if (ownSeat_) ownSeat_->release();
    ownSeat_ = nullptr;
}

// Sends false, so that closing the panel leaves the presentation queue alone.
void Slot::SelfClickCallback(engine::Ref*) {
    ZQNotification::post("N_SLOTSHOWSELFDETAIL", engine::BoxedBool::create(false));
}

// Opens the own player panel. True in the object means a queue step is waiting for it, as
// showPromptToChange arranges, so the panel's close must continue the queue; false, or no boxed
// flag, opens it independently of the queue.
void Slot::MSG_ShowSelfDetail(engine::Ref* object) {
    auto* flag = dynamic_cast<engine::BoxedBool*>(object);
    const bool resume = flag && flag->getValue();
    SlotScreens::Args args;
    args.text = ZQMData::getInstance()->userCode;
    args.number = 1;
    args.room = std::to_string(tableCode_);
    engine::Node* panel = SlotScreens::create(SlotScreens::Screen::UserInfo_Main, args);
    auto* popup = dynamic_cast<ZQShowLayer*>(panel);
    if (resume) {
        // A panel that cannot report its close must not hold the step.
        if (!popup) continueQueue();
        else
            popup->setCloseCallback([this, alive = std::weak_ptr<bool>(alive_)](engine::Ref*) {
                // The panel may close while the table is going away, so the weak flag is tested
                // before any member is touched.
                if (auto a = alive.lock(); a && *a) continueQueue();
            });
    }
    if (panel) addChild(panel, kSelfDetailZ);
}

// Redraws the balance without storing it: a boxed number is shown as given, and a post without one
// shows the stored money.
void Slot::MSG_setMoney(engine::Ref* object) {
    auto* value = dynamic_cast<engine::BoxedInt*>(object);
    const int chips = value ? value->getValue() : ZQMData::getInstance()->money;
    if (ownSeat_) ownSeat_->setMoney(chips, 6, 8);
}

void Slot::MSG_setName(engine::Ref*) {
    if (ownSeat_) ownSeat_->setNickName(ZQMData::getInstance()->userName);
}

void Slot::MSG_setShip(engine::Ref* object) {
    ZQMData* data = ZQMData::getInstance();
    if (auto* text = dynamic_cast<engine::BoxedString*>(object)) data->chip = text->getValue();
    // Display only: the second balance rolls with limit 7 here.
    if (ownSeat_) ownSeat_->setSum(asNumber(data->chip), 4, 7);
}

void Slot::MSG_SETHEAD(engine::Ref*) {
    if (ownSeat_) ownSeat_->setHeadCode(ZQMData::getInstance()->headCode);
}

void Slot::MSG_ShowLaisee(engine::Ref* object) {
    auto* text = dynamic_cast<engine::BoxedString*>(object);
    // The tag keeps one offer open at a time; another that arrives meanwhile is dropped, not kept
    // for later.
    if (!text || text->getValue().empty() || getChildByTag(kLaiseeTag)) return;
    const std::string& value = text->getValue();
    const size_t comma = value.find(',');
    // Splits at the first comma and needs text on both sides: "Bo,77" gives "Bo" and "77", while
    // ",77" and "Bo," are ignored.
    if (comma == std::string::npos || comma == 0 || comma + 1 >= value.size()) return;
    SlotScreens::Args args;
    args.texts = {value.substr(0, comma), value.substr(comma + 1), std::to_string(level_), getCurrentBet(),
                  getCurrentLine()};
    if (engine::Node* popup = SlotScreens::create(SlotScreens::Screen::LaiseeGet, args))
        addChild(popup, kRequestZ, kLaiseeTag);
}

// The kind picks z order and tag. Kind 1 is not added while one is already up; kind 3 carries
// kQueuePopupTag, which makes showAttention skip its prompt; an unlisted kind adds nothing.
void Slot::addDialog(engine::Node* dialog, int kind) {
    if (!dialog) return;
    switch (kind) {
    case 1:
        if (!getChildByTag(kAddDialogTag)) addChild(dialog, 7, kAddDialogTag);
        break;
    case 2: addChild(dialog, 9); break;
    case 3: addChild(dialog, 8, kQueuePopupTag); break;
    default: break;
    }
}

bool Slot::ShowfriendRequest(const std::string& head, const std::string& name, const std::string& userCode) {
    SlotScreens::Args args;
    args.texts = {head, name, userCode};
    engine::Node* popup = SlotScreens::create(SlotScreens::Screen::friendRequest, args);
    if (!popup) return false;
    popup->setPosition(0, 0);
    addChild(popup, kRequestZ);
    return true;
}

bool Slot::ShowGetFreeSpin(const std::string& head, const std::string& name) {
    SlotScreens::Args args;
    args.texts = {head, name};
    engine::Node* popup = SlotScreens::create(SlotScreens::Screen::getFreeSpin, args);
    if (!popup) return false;
    popup->setPosition(0, 0);
    addChild(popup, kRequestZ);
    return true;
}

// Args carries text, so the record is written out as JSON here and parsed again by the chip_shop
// case. A request while the shop is open is ignored.
void Slot::ShowGftShop(const rapidjson::Value& player) {
    if (getChildByTag(kGiftShopTag)) return;
    rapidjson::StringBuffer buf;
    rapidjson::Writer<rapidjson::StringBuffer> w(buf);
    player.Accept(w);
    SlotScreens::Args args;
    args.room = std::to_string(tableCode_);
    args.json.assign(buf.GetString(), buf.GetSize());
    if (engine::Node* shop = SlotScreens::create(SlotScreens::Screen::chip_shop, args))
        addChild(shop, kGiftShopZ, kGiftShopTag);
}

void Slot::ShowAttention() { spin_.followReward = true; }

void Slot::showCardLevRew() {
    if (!otherSeats_) return continueQueue();
    // Into the win counter's chip label, else the own seat.
    engine::Node* label = winCounter_ ? winCounter_->getChiplbl() : nullptr;
    // Falls back from the counter's label to the own seat's centre and then to a default point, so
    // the effect gets a target even with neither.
    const engine::Vec2 target = label ? SlotFunction::convertWorldByPoint(label, {0.5f, 0.5f})
                                : ownSeat_ ? ownSeat_->getCentreInWorld()
                                           : engine::Vec2();
    // The wall posts the step's end.
    otherSeats_->showAbsorbUserEffect(ReplyRead::getInt(spin_.storedReply, "goldcardMoney"), target);
}
