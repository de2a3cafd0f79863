/*
 * Translates a socket push into an ordered list of actions for the table to carry out. The
 * dispatcher reads the message and a read-only model of the seats, picks a branch by the push's
 * name, checks the fields that branch depends on and appends actions to the outcome. It changes
 * neither the model nor the message. A push that fails its checks usually ends with an empty list,
 * though some branches append actions before a later check stops them.
 */
#include "game/slot/WallPushes.h"

#include <cstdint>

#include "engine/core/Log.h"
#include "game/framework/SlotFunction.h"
#include "game/framework/net/ReplyRead.h"

namespace {
using Action = WallPushes::Action;
using Kind = WallPushes::Action::Kind;

// A seat of -1 marks an action that belongs to no seat, such as a toast or a banner.
Action make(Kind kind, int seat = -1) {
    Action a;
    a.kind = kind;
    a.seat = seat;
    return a;
}

std::string text(const rapidjson::Value& p, const char* key) { return ReplyRead::getText(p, key); }
long long integer(const rapidjson::Value& p, const char* key, long long fallback = 0) {
    return ReplyRead::getInt64(p, key, fallback);
}
// Null, booleans, arrays and objects count as absent. This separates a value that was sent as 0
// from one that was not sent, which the integer reader with its fallback cannot do.
bool present(const rapidjson::Value& p, const char* key) {
    const rapidjson::Value* v = ReplyRead::find(p, key);
    return v && (v->IsNumber() || v->IsString());
}
// A required text member: present and a string.
bool hasText(const rapidjson::Value& p, const char* key) {
    const rapidjson::Value* v = ReplyRead::find(p, key);
    return v && v->IsString();
}

void banner(WallPushes::Outcome& out, engine::ValueMap values) {
    Action a = make(Kind::Banner);
    a.banner = std::move(values);
    out.actions.push_back(std::move(a));
}

// Saturates instead of wrapping: 3000000000 becomes 2147483647, where a plain cast could turn it
// negative.
int clampInt(long long v) {
    return static_cast<int>(v > INT32_MAX ? INT32_MAX : v < INT32_MIN ? INT32_MIN : v);
}
} // namespace

// The range test comes before the indexing, so callers can pass a position straight from a
// message, including -1. The pointer refers into the model's seat array and is good only as long
// as the model is.
const WallPushes::Seat* WallPushes::Model::at(int position, bool includeFree) const {
    if (position < 0 || position >= SeatMap::kPositions) return nullptr;
    const Seat& s = seats[static_cast<size_t>(position)];
    if (!s.exists || (!includeFree && !s.occupied)) return nullptr;
    return &s;
}

// An empty code is refused first, as it would otherwise match an existing seat that has no user
// code. Occupancy is not tested, and the lowest matching position wins.
int WallPushes::Model::findCode(const std::string& code) const {
    if (code.empty()) return -1;
    for (int p = 0; p < SeatMap::kPositions; ++p)
        if (seats[static_cast<size_t>(p)].exists && seats[static_cast<size_t>(p)].userCode == code) return p;
    return -1;
}

// The list is built on the first call and shared afterwards. Apart from "CheckUserInfo", which the
// dispatcher declines, each name has a branch there comparing the same text, so a name changed
// here must be changed there too.
const std::vector<std::string>& WallPushes::names() {
    static const std::vector<std::string> list = {
        "effects_Gifts",      "CheckUserInfo",  "Refresh",          "effects_return",     "effects_RedPage",
        "effects_AddFriends", "effects_ClickLike", "effects_FreeTrun", "effects_JaskPot",  "effects_Enter",
        "effects_Leave",      "effects_FriendsInvite", "SendClickLike", "SendAddFriend",   "effects_LevelUp",
        "effects_Jackpot",    "effects_FBfollow", "effects_TaskFinish", "effects_TaskReward", "effects_OpenProp",
        "effects_goldCardDeducting"};
    return list;
}

// Branches return early when a check fails, keeping whatever they have appended so far. A type
// without a branch gives a dispatched outcome with no actions.
WallPushes::Outcome WallPushes::dispatch(const std::string& type, const rapidjson::Value& message, const Model& model) {
    Outcome out;
    if (!ReplyRead::has(message, "code") || type == "CheckUserInfo") return out;
    // Set before any field is checked, so a push refused further down still counts as dispatched,
    // just with nothing to do.
    out.dispatched = true;
    const std::string code = ReplyRead::code(message);
    const rapidjson::Value* param = ReplyRead::find(message, "param");
    // Needs both the "0001" code and an object in "param". Branches that skip this test also act
    // on other codes, reading whatever socketParam supplies.
    const bool ok = code == "0001" && param && param->IsObject();
    const rapidjson::Value& p = ReplyRead::socketParam(message);
    // Also false for positions out of range and for seats that do not exist, so branches need no
    // separate bounds test.
    auto occupied = [&](int position) { return model.at(position, false) != nullptr; };
    auto push = [&](Action a) { out.actions.push_back(std::move(a)); };
    // Shared by "Refresh" and "effects_Leave" for code "0002": the message text goes out first,
    // then the order to stop polling.
    auto loginOut = [&] {
        Action a = make(Kind::LoginOut);
        a.text = ReplyRead::msg(message);
        push(a);
        push(make(Kind::StopPoll));
    };

    if (type == "Refresh") {
        // The comma runs the lambda, which returns nothing, and then returns the outcome. This
        // must stand before the ok test, which would drop a "0002" answer silently.
        if (code == "0002") return loginOut(), out;
        if (!ok) return out;
        Action jackpot = make(Kind::JackpotNumber);
        jackpot.money = integer(p, "pujaskNum");
        push(jackpot);
        // Without the field no LeftRank action is made, so a missing value is not reported as
        // closed.
        if (present(p, "limitIsOpen")) {
            Action rank = make(Kind::LeftRank);
            rank.flag = integer(p, "limitIsOpen") == 1;
            push(rank);
        }
        for (const auto& entry : ReplyRead::getArray(p, "playerList").GetArray()) {
            // Entries are matched to seats by user code, not by their order in the list; players
            // who are not at this table are skipped.
            const int at = model.findCode(text(entry, "userCode"));
            if (at < 0) continue;
            Action chips = make(Kind::DailyChips, at);
            chips.money = integer(entry, "todayMoney");
            push(chips);
        }
        // Unlike the rank flag this goes out on each accepted refresh, so a missing "isLike" reads
        // as 0 and reports likes as not allowed.
        Action likes = make(Kind::LikesAllowed);
        likes.flag = integer(p, "isLike") == 1;
        push(likes);
        for (const auto& e : ReplyRead::getArray(p, "texiaoStr").GetArray()) {
            // The fallback of -1 keeps an entry without a type from passing as type 10, the one
            // type turned into a request here.
            if (integer(e, "texiaoType", -1) != 10) continue;
            Action r = make(Kind::Request);
            r.request = RequestQueue::friendRequest(text(e, "addTouxiangCode"), text(e, "addUserName"),
                                                    text(e, "sendUserCode"));
            push(r);
        }
        // Last in the list, behind the JackpotNumber action that carries the amount.
        push(make(Kind::PostJackpot));
    } else if (type == "effects_Enter") {
        if (!ok) return out;
        const int at = SeatMap::position(p, "sendSeatSize");
        const std::string user = text(p, "sendUserCode");
        // Free seats are accepted here because the seat of an arriving player may still be empty;
        // it only has to exist.
        if (user.empty() || !model.at(at, true)) return out;
        // The own seat keeps the player.
        if (at == model.ownPosition && user != model.ownCode) {
            engine::log("Customs_Wall: an entry at the own seat for another player ignored");
            return out;
        }
        Action a = make(Kind::Enter, at);
        a.code = user;
        a.name = text(p, "sendUserName");
        a.head = text(p, "touxiangCode");
        a.number = clampInt(integer(p, "vipLevel"));
        a.flag = integer(p, "isFriend") == 1;
        a.money = integer(p, "sendUserTotalMoney");
        a.second = integer(p, "sendUserTelphoneSum");
        // The user code is known to be non-empty by now, so an empty own code cannot match.
        a.own = user == model.ownCode;
        push(a);
    } else if (type == "effects_Leave") {
        if (code == "0002") return loginOut(), out;
        if (!ok) return out;
        const int at = SeatMap::position(p, "sendSeatSize");
        const Seat* seat = model.at(at, true);
        // The player's own seat is never cleared, whether recognised by position or by user code.
        // The empty test keeps a seat without a code from matching an own code that is also empty.
        if (!seat || at == model.ownPosition || (!seat->userCode.empty() && seat->userCode == model.ownCode))
            return out;
        push(make(Kind::Clear, at));
    } else if (type == "effects_return") {
        if (!ok || !present(p, "texiaoType")) return out;
        const int at = SeatMap::position(p, "sendSeatSize");
        if (!occupied(at)) return out;
        Action a = make(Kind::Return, at);
        // Two empty codes would compare equal, so the own code must also be non-empty.
        a.own = text(p, "sendUserCode") == model.ownCode && !model.ownCode.empty();
        // The has flags let the reader tell a total of 0 from a total that was not sent, since
        // both leave the amount at 0.
        a.hasMoney = present(p, "sendUserTotalMoney");
        a.money = integer(p, "sendUserTotalMoney");
        a.hasSecond = present(p, "sendUserTelphoneSum");
        a.second = integer(p, "sendUserTelphoneSum");
        a.number = clampInt(integer(p, "texiaoType"));
        a.prize = std::to_string(integer(p, "prizeNumber"));
        push(a);
    } else if (type == "effects_ClickLike") {
        if (!ok) return out;
        const int from = SeatMap::position(p, "sendSeatSize"), to = SeatMap::position(p, "requestSeatSize");
        if (!occupied(from) || !occupied(to)) return out;
        // For actions between two players the seat is the sender and the target is the receiver;
        // both must be occupied.
        Action a = make(Kind::Like, from);
        a.target = to;
        push(a);
    } else if (type == "SendClickLike") {
        if (!ok) return out;
        // Appended before the seat check, so the message is still passed on when the receiving
        // seat is empty. NoLikes and the like itself follow only for an occupied seat.
        Action toast = make(Kind::Toast);
        toast.text = ReplyRead::msg(message);
        push(toast);
        const int to = SeatMap::position(p, "requestSeatSize");
        if (!occupied(to)) return out;
        push(make(Kind::NoLikes));
        // The sender is taken from the model, not from the message, as this push answers the
        // player's own like.
        Action like = make(Kind::Like, model.ownPosition);
        like.target = to;
        push(like);
    } else if (type == "SendAddFriend") {
        // There is no code test, so the menu closes and the message is passed on for a refused
        // request as well.
        push(make(Kind::CloseMenu));
        Action toast = make(Kind::Toast);
        toast.text = ReplyRead::msg(message);
        push(toast);
    } else if (type == "effects_Gifts") {
        if (!ok) return out;
        const int from = SeatMap::position(p, "sendSeatSize"), to = SeatMap::position(p, "requestSeatSize");
        if (!occupied(from) || !occupied(to)) return out;
        Action a = make(Kind::Gift, from);
        a.target = to;
        a.text = text(p, "giftCode");
        // A gift code names files: anything else is a gift without layouts.
        if (!SlotFunction::isSafeCode(a.text)) return out;
        // Going through an integer makes the prize plain digits, with "0" when the number is
        // missing.
        a.prize = std::to_string(integer(p, "prizeNumber"));
        a.moneyText = std::to_string(integer(p, "requestTotalMoney"));
        push(a);
    } else if (type == "effects_LevelUp") {
        if (!ok) return out;
        const int at = SeatMap::position(p, "sendSeatSize");
        if (occupied(at)) push(make(Kind::LevelUp, at));
    } else if (type == "effects_JaskPot") {
        if (!ok) return out;
        const int at = SeatMap::position(p, "sendSeatSize");
        if (!occupied(at)) return out;
        Action a = make(Kind::Jackpot, at);
        // This jackpot belongs to a seat and carries its amount as text; "effects_Jackpot" below
        // is a separate push that makes a banner and needs no seat.
        a.text = std::to_string(integer(p, "prizeNumber"));
        push(a);
    } else if (type == "effects_OpenProp") {
        const int at = SeatMap::position(p, "sendSeatSize");
        if (!occupied(at)) return out;
        Action a = make(Kind::OpenProp, at);
        a.number = clampInt(integer(p, "PropType"));
        push(a);
    } else if (type == "effects_goldCardDeducting") {
        Action a = make(Kind::Absorb, SeatMap::position(p, "sendSeatSize"));
        a.number = clampInt(integer(p, "deductingMoney"));
        push(a);
    } else if (type == "effects_FriendsInvite") {
        // Each of these must be a string, or the invitation is dropped before an action is made.
        for (const char* key : {"sendTouxiangCode", "sendCheckpointCode", "sendTablesize", "sendUserName"})
            if (!hasText(p, key)) return out;
        Action a = make(Kind::Invite);
        a.name = text(p, "sendUserName");
        a.code = text(p, "sendUserCode");
        a.head = text(p, "sendTouxiangCode");
        push(a);
    } else if (type == "effects_FBfollow") {
        push(make(Kind::Attention));
    } else if (type == "effects_RedPage") {
        if (!ok) return out;
        const std::string sender = text(p, "sendUserCode"), gift = text(p, "giftCode");
        // Both become one "a,b" text and file names: codes only.
        if (!SlotFunction::isSafeCode(sender) || !SlotFunction::isSafeCode(gift)) {
            engine::log("Customs_Wall: a red envelope with unusable codes dropped");
            return out;
        }
        Action a = make(Kind::Request);
        a.request = RequestQueue::redEnvelope(sender, gift, text(p, "sendUserName"));
        push(a);
    } else if (type == "effects_AddFriends") {
        if (!ok) return out;
        Action a = make(Kind::Request);
        // Makes the same kind of request as the type 10 entries of "Refresh", but the member names
        // differ, so the two reads are not interchangeable.
        a.request = RequestQueue::friendRequest(text(p, "touxiangCode"), text(p, "sendUserName"),
                                                text(p, "sendUserCode"));
        push(a);
    } else if (type == "effects_FreeTrun") {
        if (!ok) return out;
        Action a = make(Kind::Request);
        a.request = RequestQueue::freeSpinGift(text(p, "touxiangCode"), text(p, "sendUserName"));
        push(a);
    } else if (type == "effects_TaskFinish") {
        Action stat = make(Kind::Statistic);
        stat.number = 34;
        stat.text = std::to_string(integer(p, "type"));
        push(stat);
        // "MsgType" tells the banners apart: 0 for a jackpot, 1 for a finished task, 2 for a task
        // reward.
        engine::ValueMap b{{"MsgType", 1}, {"taskname", text(p, "taskname")}};
        for (const char* key : {"isFinished", "type", "gearNum", "ask", "otherNum", "gear", "number"})
            b[key] = clampInt(integer(p, key));
        banner(out, std::move(b));
    } else if (type == "effects_TaskReward") {
        // No prop kind is no prop.
        const int prop = clampInt(integer(p, "rewardPropType", -1));
        // With -1 only the icon visit is left out; the banner below is still made and carries the
        // -1.
        if (prop != -1) push(make(Kind::PropIconVisit));
        engine::ValueMap b{{"MsgType", 2}, {"rewardPropType", prop}};
        for (const char* key : {"gear", "TotalMoney", "rewardChips"}) b[key] = clampInt(integer(p, key));
        banner(out, std::move(b));
    } else if (type == "effects_Jackpot") {
        banner(out, {{"MsgType", 0},
                     {"winMoney", clampInt(integer(p, "winMoney"))},
                     {"checkpointName", text(p, "checkpointName")},
                     {"userName", text(p, "userName")},
                     {"TouxiangCode", text(p, "TouxiangCode")}});
    }
    return out;
}
