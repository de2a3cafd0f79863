// The table's node-free seat rules: the seat map and records, the push
// dispatcher, the request and banner queues, and the player menu.
#include <gtest/gtest.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include "game/slot/BannerQueue.h"
#include "game/slot/RequestQueue.h"
#include "game/slot/SeatMap.h"
#include "game/slot/WallMenu.h"
#include "game/slot/WallPushes.h"

namespace {

using Kind = WallPushes::Action::Kind;

// A parse error is recorded with EXPECT, so the test carries on with a document in its error
// state; the streamed text tells which literal was malformed.
rapidjson::Document json(const std::string& text) {
    rapidjson::Document d;
    d.Parse(text.c_str());
    EXPECT_FALSE(d.HasParseError()) << text;
    return d;
}

// The result is indexed by table position 0 to 5 and holds a layout seat index. Positions before
// the own one keep their number and those after it drop by one: with own 2, position 1 reads seat
// 1 and position 3 reads seat 2.
TEST(SeatMap, PositionsFromTheOwnPosition) {
    const int O = SeatMap::kOwn, N = SeatMap::kNone;
    struct Row {
        int own;
        std::array<int, 6> expected;
    } rows[] = {
        {0, {O, 0, 1, 2, 3, 4}}, {2, {0, 1, O, 2, 3, 4}}, {5, {0, 1, 2, 3, 4, O}},
        // Out of range: the own seat stays out, no index passes the five seats.
        {7, {0, 1, 2, 3, 4, N}}, {-1, {N, 0, 1, 2, 3, 4}},
    };
    // Own 7 shifts nothing, so positions 0 to 4 fill the five seats and position 5 gets none. Own
    // -1 shifts all six, so position p reads seat p - 1 and position 0 gets none.
    for (const Row& r : rows) EXPECT_EQ(SeatMap::layout(r.own, 5), r.expected) << "own " << r.own;
    // Fewer layout seats than positions.
    EXPECT_EQ(SeatMap::layout(0, 2), (std::array<int, 6>{O, 0, 1, N, N, N}));
}

// Numbers and numeric strings both count as positions. The one failure value, -1, covers a missing
// key as well as a malformed one, so a caller can't tell these apart.
TEST(SeatMap, APositionIsAnIntegerInRangeOrNone) {
    auto at = [](const char* text) { return SeatMap::position(json(text), "p"); };
    EXPECT_EQ(at(R"({"p":3})"), 3);
    EXPECT_EQ(at(R"({"p":"3"})"), 3);
    EXPECT_EQ(at(R"({"p":0})"), 0);
    // 6 is the first value past the positions 0 to 5. A bool must not be read as 0 or 1, which
    // would be valid seats.
    for (const char* bad : {R"({"p":6})", R"({"p":-1})", R"({"p":true})", R"({})", R"({"p":"x"})", R"({"p":null})",
                            R"({"p":[1]})"})
        EXPECT_EQ(at(bad), -1) << bad;
}

// Five elements go in and two come out: the second has no name, the third no position, and the
// fourth sits at 9, outside the range. Dropping them closes the gap, so a record's index is not
// its seat.
TEST(SeatMap, RecordsNeedAPositionAndANameAndKeepWhatIsPresent) {
    auto records = SeatMap::readRecords(std::string(
        R"([{"seatsize":1,"userName":"ann","totalmoney":500,"userCode":"100235","vipLevel":2,"isFriend":1,)"
        R"("totalLevelValue":1000,"empiricValue":"250","touxiangCode":"3","telphoneSum":7},)"
        R"({"seatsize":2},{"userName":"x"},{"seatsize":9,"userName":"far"},{"seatsize":"4","userName":"bob"}])"));
    ASSERT_EQ(records.size(), 2u);
    // The ASSERT on the size guards this index and the next. The starred fields are optionals,
    // which may be dereferenced here because this element carries their keys; numeric strings such
    // as "250" are converted on the way.
    const SeatMap::Record& a = records[0];
    EXPECT_EQ(a.seatsize, 1);
    EXPECT_EQ(a.userName, "ann");
    EXPECT_EQ(*a.totalmoney, 500);
    EXPECT_EQ(*a.userCode, "100235");
    EXPECT_EQ(*a.vipLevel, 2);
    EXPECT_TRUE(*a.isFriend);
    EXPECT_DOUBLE_EQ(*a.empiricValue, 250);
    EXPECT_EQ(*a.touxiangCode, "3");
    EXPECT_EQ(*a.telphoneSum, 7);
    const SeatMap::Record& b = records[1];
    EXPECT_EQ(b.seatsize, 4);
    // An absent key leaves its optional empty instead of giving it 0 or an empty string, so the
    // reader can tell "not sent" from "sent as zero".
    EXPECT_FALSE(b.totalmoney || b.userCode || b.vipLevel || b.isFriend || b.empiricValue);
    // Text that fails to parse and JSON whose root is an object rather than an array both end as
    // an empty list, with no separate error to check.
    EXPECT_TRUE(SeatMap::readRecords(std::string("not json")).empty());
    EXPECT_TRUE(SeatMap::readRecords(std::string(R"({"seatsize":1})")).empty());
}

// The model of a table: the player "100234" at 1, "100235" at 3, free seats at 0, 2, 4 and 5.
WallPushes::Model table() {
    WallPushes::Model m;
    m.ownCode = "100234";
    m.ownPosition = 1;
    // Marks the seats as existing first; the two assignments below then replace seats 1 and 3
    // whole. Keep ownCode, ownPosition and the code in seat 1 in step, since the rows below rely
    // on seat 1 being the own one.
    for (auto& s : m.seats) s.exists = true;
    m.seats[1] = {true, true, "100234"};
    m.seats[3] = {true, true, "100235"};
    return m;
}

// Keeps the order and number of the actions and drops their values, so a comparison through it
// says nothing about seats, money or codes. The tests that need those read the actions directly.
std::vector<Kind> kinds(const WallPushes::Outcome& o) {
    std::vector<Kind> k;
    for (const auto& a : o.actions) k.push_back(a.kind);
    return k;
}

// The type goes both into the message and to the dispatcher. An empty code leaves the key out
// altogether, and param is pasted in raw, so it must be valid JSON by itself. Each call gets a
// fresh table, so no row affects another. The document and table die on return, so the Outcome
// must own its strings.
WallPushes::Outcome push(const std::string& type, const std::string& code, const std::string& param) {
    std::string text = R"({"WebType":")" + type + "\"";
    if (!code.empty()) text += R"(,"code":")" + code + "\"";
    text += R"(,"msg":"m","param":)" + param + "}";
    return WallPushes::dispatch(type, json(text), table());
}

// Seat 1 is the own seat, 3 is another player's and the rest are free. An Enter needs a user code
// and a position from 0 to 5, and may name the own seat only with the own code. Return, Like and
// Gift rows that name a free seat or lack a required key yield nothing.
TEST(WallPushes, ARowPerPushType) {
    struct Row {
        const char* type;
        // The code can change the outcome entirely: a Leave with "0001" clears a seat, while
        // "0002" logs the player out and stops the poll. Several effect types act on "0007" as
        // well, so "0001" is not a general condition.
        const char* code;
        // Gift codes are checked before use: "../x" and "g,1" each drop the whole push. Some bad
        // values drop just one action: a rewardPropType of -1 loses the icon visit but keeps the
        // banner.
        const char* param;
        // Compared as a sequence, so the order counts: a like sent to seat 3 gives the toast, then
        // NoLikes, then the like itself, while free seat 0 stops after the toast.
        std::vector<Kind> expected;
    } rows[] = {
        {"effects_Enter", "0001",
         R"({"sendSeatSize":4,"sendUserCode":"100240","sendUserName":"cy","vipLevel":1,"sendUserTotalMoney":9})",
         {Kind::Enter}},
        {"effects_Enter", "0001", R"({"sendSeatSize":4,"sendUserCode":""})", {}},
        {"effects_Enter", "0001", R"({"sendSeatSize":1,"sendUserCode":"100240"})", {}},  // the own seat
        {"effects_Enter", "0001", R"({"sendSeatSize":1,"sendUserCode":"100234"})", {Kind::Enter}},
        {"effects_Enter", "0002", R"({"sendSeatSize":4,"sendUserCode":"100240"})", {}},
        {"effects_Enter", "0001", R"({"sendSeatSize":6,"sendUserCode":"100240"})", {}},
        {"effects_Enter", "0001", R"({"sendSeatSize":true,"sendUserCode":"100240"})", {}},
        {"effects_Enter", "0001", R"({"sendSeatSize":"4","sendUserCode":"100240"})", {Kind::Enter}},
        {"effects_Leave", "0001", R"({"sendSeatSize":3})", {Kind::Clear}},
        {"effects_Leave", "0001", R"({"sendSeatSize":0})", {Kind::Clear}},  // free or not
        {"effects_Leave", "0001", R"({"sendSeatSize":1})", {}},             // the own position
        {"effects_Leave", "0001", R"({"sendSeatSize":-1})", {}},
        {"effects_Leave", "0002", R"({})", {Kind::LoginOut, Kind::StopPoll}},
        {"Refresh", "0002", R"({})", {Kind::LoginOut, Kind::StopPoll}},
        {"Refresh", "0003", R"({"isLike":1})", {}},
        {"effects_return", "0001", R"({"texiaoType":2,"sendSeatSize":3,"sendUserTotalMoney":5})", {Kind::Return}},
        {"effects_return", "0001", R"({"sendSeatSize":3,"sendUserTotalMoney":5})", {}},  // "texiaoType" required
        {"effects_return", "0001", R"({"texiaoType":0,"sendSeatSize":0})", {}},          // a free seat
        {"effects_ClickLike", "0001", R"({"sendSeatSize":3,"requestSeatSize":1})", {Kind::Like}},
        {"effects_ClickLike", "0001", R"({"sendSeatSize":3,"requestSeatSize":0})", {}},
        {"SendClickLike", "0001", R"({"requestSeatSize":3})", {Kind::Toast, Kind::NoLikes, Kind::Like}},
        {"SendClickLike", "0001", R"({"requestSeatSize":0})", {Kind::Toast}},
        {"SendClickLike", "0002", R"({})", {}},
        {"SendAddFriend", "0002", R"({})", {Kind::CloseMenu, Kind::Toast}},
        {"effects_Gifts", "0001", R"({"sendSeatSize":3,"requestSeatSize":1,"giftCode":"rose"})", {Kind::Gift}},
        {"effects_Gifts", "0001", R"({"sendSeatSize":3,"requestSeatSize":1,"giftCode":"../x"})", {}},
        {"effects_LevelUp", "0001", R"({"sendSeatSize":3})", {Kind::LevelUp}},
        {"effects_JaskPot", "0001", R"({"sendSeatSize":3,"prizeNumber":50})", {Kind::Jackpot}},
        {"effects_OpenProp", "0007", R"({"sendSeatSize":3,"PropType":2})", {Kind::OpenProp}},
        {"effects_goldCardDeducting", "0007", R"({"sendSeatSize":3,"deductingMoney":40})", {Kind::Absorb}},
        {"effects_FriendsInvite", "0007",
         R"({"sendTouxiangCode":"2","sendCheckpointCode":"1","sendTablesize":"4","sendUserName":"x","sendUserCode":"9"})",
         {Kind::Invite}},
        {"effects_FriendsInvite", "0001", R"({"sendTouxiangCode":"2","sendCheckpointCode":"1","sendUserName":"x"})", {}},
        {"effects_FBfollow", "0009", R"({})", {Kind::Attention}},
        {"effects_RedPage", "0001", R"({"giftCode":"g1","sendUserCode":"100235","sendUserName":"x"})", {Kind::Request}},
        {"effects_RedPage", "0001", R"({"giftCode":"g,1","sendUserCode":"100235"})", {}},
        {"effects_RedPage", "0001", R"({"giftCode":"g1","sendUserCode":""})", {}},
        {"effects_AddFriends", "0001", R"({"touxiangCode":"2","sendUserName":"x","sendUserCode":"5"})", {Kind::Request}},
        {"effects_FreeTrun", "0001", R"({"touxiangCode":"2","sendUserName":"x"})", {Kind::Request}},
        {"effects_TaskFinish", "0007", R"({"type":3,"taskname":"t"})", {Kind::Statistic, Kind::Banner}},
        {"effects_TaskReward", "0007", R"({"rewardPropType":2})", {Kind::PropIconVisit, Kind::Banner}},
        {"effects_TaskReward", "0007", R"({"rewardPropType":-1})", {Kind::Banner}},
        {"effects_Jackpot", "0007", R"({"winMoney":5})", {Kind::Banner}},
        {"CheckUserInfo", "0001", R"({})", {}},
    };
    // Many rows share a type, so the failure text prints type, code and param together to identify
    // the row. EXPECT lets the remaining rows run after a failure.
    for (const Row& r : rows)
        EXPECT_EQ(kinds(push(r.type, r.code, r.param)), r.expected) << r.type << " " << r.code << " " << r.param;
}

// Looping over names() takes in a newly added push type without a change here. The missing key,
// not an unknown type, is what keeps dispatched false.
TEST(WallPushes, AMessageWithoutCodeIsNotDispatched) {
    for (const std::string& type : WallPushes::names()) {
        WallPushes::Outcome o = push(type, "", R"({"sendSeatSize":3,"sendUserCode":"x"})");
        EXPECT_FALSE(o.dispatched) << type;
        EXPECT_TRUE(o.actions.empty()) << type;
    }
    // The counter-check: with a code the same kind of message is dispatched, although its param
    // names no seat. So dispatched means the message was taken up, not that it led to an action.
    EXPECT_TRUE(push("effects_Leave", "0001", "{}").dispatched);
    // Pins the number of types; adding one means changing this line and giving it a row in the
    // table above, which names 21 types as well. "effects_JaskPot" and "effects_Jackpot" are two
    // different ones.
    EXPECT_EQ(WallPushes::names().size(), 21u);
}

TEST(WallPushes, EnterAndReturnCarryTheValuesAndTheOwnSpeed) {
    WallPushes::Outcome enter = push(
        "effects_Enter", "0001",
        R"({"sendSeatSize":4,"sendUserCode":"100240","sendUserName":"cy","vipLevel":2,"touxiangCode":"5",)"
        R"("sendUserTotalMoney":9000,"sendUserTelphoneSum":"12","isFriend":1})");
    ASSERT_EQ(enter.actions.size(), 1u);
    // The action's fields are shared between kinds, so their names say little: for an Enter,
    // second holds sendUserTelphoneSum, number the vipLevel and flag isFriend. The string "12"
    // arrives as the number 12.
    const auto& e = enter.actions[0];
    EXPECT_EQ(e.seat, 4);
    EXPECT_EQ(e.code, "100240");
    EXPECT_EQ(e.name, "cy");
    EXPECT_EQ(e.head, "5");
    EXPECT_EQ(e.money, 9000);
    EXPECT_EQ(e.second, 12);
    EXPECT_EQ(e.number, 2);
    EXPECT_TRUE(e.flag);
    EXPECT_FALSE(e.own);

    WallPushes::Outcome ret = push("effects_return", "0001",
                                   R"({"texiaoType":3,"sendSeatSize":1,"sendUserCode":"100234","prizeNumber":70})");
    ASSERT_EQ(ret.actions.size(), 1u);
    // This push names the own seat and the own code, unlike the Enter above, whose seat 4 and code
    // "100240" leave own false.
    EXPECT_TRUE(ret.actions[0].own);
    EXPECT_FALSE(ret.actions[0].hasMoney);  // missing keys leave the seat as it was
    // The prize travels as text, so the number 70 in the message becomes "70".
    EXPECT_EQ(ret.actions[0].prize, "70");
}

TEST(WallPushes, RefreshReadsTheJackpotLikesDailyChipsAndFriendRequests) {
    WallPushes::Outcome o = push(
        "Refresh", "0001",
        R"({"pujaskNum":5000000,"limitIsOpen":1,"isLike":1,"playerList":[{"userCode":"100235","todayMoney":25000},)"
        R"({"userCode":"","todayMoney":7},{"userCode":"999","todayMoney":8}],)"
        R"("texiaoStr":[{"texiaoType":10,"addTouxiangCode":"4","addUserName":"dee","sendUserCode":"100250"},)"
        R"({"texiaoType":9,"addUserName":"no"}]})");
    // One push fans out in a fixed order, with JackpotNumber first and PostJackpot last. Of three
    // listed players only "100235" sits at the table, so there is one DailyChips; of two texiaoStr
    // entries type 10 becomes a request and type 9 is dropped.
    EXPECT_EQ(kinds(o), (std::vector<Kind>{Kind::JackpotNumber, Kind::LeftRank, Kind::DailyChips, Kind::LikesAllowed,
                                           Kind::Request, Kind::PostJackpot}));
    EXPECT_EQ(o.actions[0].money, 5000000);
    EXPECT_TRUE(o.actions[1].flag);
    EXPECT_EQ(o.actions[2].seat, 3);  // "" matches no free seat
    EXPECT_EQ(o.actions[2].money, 25000);
    EXPECT_TRUE(o.actions[3].flag);
    // The request is stored under its own keys: addTouxiangCode becomes touxiangCode, addUserName
    // becomes sendUserName, and sendUserCode becomes requestUserCode. The numeric type 10 is kept
    // as text.
    const auto& r = o.actions[4].request;
    EXPECT_EQ(r.type, "10");
    EXPECT_EQ(r.field("touxiangCode"), "4");
    EXPECT_EQ(r.field("sendUserName"), "dee");
    EXPECT_EQ(r.field("requestUserCode"), "100250");
    // Without "limitIsOpen" the sidebar hears nothing.
    EXPECT_EQ(kinds(push("Refresh", "0001", R"({"isLike":0})")),
              (std::vector<Kind>{Kind::JackpotNumber, Kind::LikesAllowed, Kind::PostJackpot}));
}

// A wrongly typed value costs only its own field: the player still enters, with vipLevel and money
// at 0. A bad position is different and drops the push, as the rows above show.
TEST(WallPushes, WrongTypesReadAsDefaults) {
    WallPushes::Outcome o = push("effects_Enter", "0001",
                                 R"({"sendSeatSize":4,"sendUserCode":"100240","vipLevel":"x","sendUserTotalMoney":[1]})");
    ASSERT_EQ(o.actions.size(), 1u);
    EXPECT_EQ(o.actions[0].number, 0);
    EXPECT_EQ(o.actions[0].money, 0);
    // An object or a string where a list belongs must be skipped. rapidjson asserts when a value
    // that is not an array is iterated as one, so the type has to be checked first.
    EXPECT_TRUE(push("Refresh", "0001", R"({"playerList":{},"texiaoStr":"x"})").dispatched);
    // Here param itself is an array. Looking up a member on it would trip a rapidjson assertion,
    // so the dispatcher has to test for an object before it reads any key.
    EXPECT_TRUE(push("effects_Enter", "0001", "[1,2]").actions.empty());
}

// The two envelopes are pushed between the friend request and the gift, so their removal has to
// close a gap in the middle without disturbing the order of the others.
TEST(RequestQueue, NewestFirstAndRedEnvelopesAgeOut) {
    RequestQueue q;
    q.push(RequestQueue::friendRequest("1", "a", "100"));
    q.push(RequestQueue::redEnvelope("u1", "g1", "x"));
    q.push(RequestQueue::redEnvelope("u2", "g2", "y"));
    q.push(RequestQueue::freeSpinGift("3", "z"));
    q.age(0);
    EXPECT_EQ(q.size(), 4u);
    // 19.5 and 0.5 are exact in binary floating point, so the two steps reach exactly 20. The
    // envelopes are still there at 19.5 and gone on reaching 20, not merely after passing it.
    q.age(19.5f);
    EXPECT_EQ(q.size(), 4u);
    q.age(0.5f);  // life 20 is over
    ASSERT_EQ(q.size(), 2u);
    // The gift was pushed last and comes out first as "11"; the friend request, pushed first,
    // follows as "10". A take from the empty queue gives a false result, so test it before
    // dereferencing.
    EXPECT_EQ(q.takeNewest()->type, "11");
    EXPECT_EQ(q.takeNewest()->type, "10");
    EXPECT_FALSE(q.takeNewest());
    q.push(RequestQueue::friendRequest("1", "a", "100"));
    q.age(1000);  // friend requests never expire
    EXPECT_EQ(q.size(), 1u);
    // idle() is true although one request still waits, so it must not be used as a test for
    // emptiness.
    EXPECT_TRUE(q.idle());
}

// addMsg returns true for the message that became current at once and false for those that have to
// wait behind it, here B and C.
TEST(BannerQueue, ShownOldestFirstOneAtATime) {
    BannerQueue q;
    EXPECT_TRUE(q.addMsg({{"MsgType", 0}, {"name", "A"}}));
    EXPECT_FALSE(q.addMsg({{"MsgType", 1}, {"name", "B"}}));
    EXPECT_FALSE(q.addMsg({{"MsgType", 2}, {"name", "C"}}));
    // The current message has to be read before MsgProcess, which moves on to the next. Once that
    // returns false there is no current message, so the loop dereferences the pointer only after
    // true.
    std::vector<std::string> shown{q.current()->at("name").asString()};
    while (q.MsgProcess()) shown.push_back(q.current()->at("name").asString());
    EXPECT_EQ(shown, (std::vector<std::string>{"A", "B", "C"}));
    EXPECT_EQ(q.current(), nullptr);
    // Asking again on a drained queue is harmless: it returns false as before.
    EXPECT_FALSE(q.MsgProcess());
}

// The first argument marks a friend and takes AddFriend away; the second allows likes and puts
// Like at the end. The vectors compare in order, so these lists also fix the order of the buttons.
TEST(WallMenu, ButtonsForFriendsAndLikes) {
    using V = std::vector<int>;
    EXPECT_EQ(WallMenu::buttons(false, false), (V{WallMenu::View, WallMenu::Gift, WallMenu::AddFriend}));
    EXPECT_EQ(WallMenu::buttons(true, false), (V{WallMenu::View, WallMenu::Gift}));
    EXPECT_EQ(WallMenu::buttons(false, true), (V{WallMenu::View, WallMenu::Gift, WallMenu::AddFriend, WallMenu::Like}));
    EXPECT_EQ(WallMenu::buttons(true, true), (V{WallMenu::View, WallMenu::Gift, WallMenu::Like}));
}

// The code given here is a"b\c. The JSON writer has to escape both the quote and the backslash,
// and WebType must be added before seeUserCode because the texts are compared whole.
TEST(WallMenu, FramesAreEscapedAndTheGiftBodyIsSignedLast) {
    rapidjson::Document f = WallMenu::frame("SendClickLike", R"(a"b\c)");
    rapidjson::StringBuffer buf;
    rapidjson::Writer<rapidjson::StringBuffer> w(buf);
    f.Accept(w);
    EXPECT_STREQ(buf.GetString(), R"({"WebType":"SendClickLike","seeUserCode":"a\"b\\c"})");
    EXPECT_EQ(WallMenu::giftBody("100234", "100235", "abc123"),
              "userCode=100234&AccessTpye=1&seeUserCode=100235&chanel=1&md5=abc123");
    // Without the escaping, the & and = inside the code would split it into further form fields.
    // They become %26 and %3D, while the separators between the fields stay as they are.
    EXPECT_EQ(WallMenu::giftBody("100234", "a&b=c", "s"), "userCode=100234&AccessTpye=1&seeUserCode=a%26b%3Dc&chanel=1&md5=s");
}

TEST(WallMenu, GiftReplies) {
    // The string passed in is gone once the calling statement ends, yet players() and msg are read
    // later, so the reply must keep its own copy and not point into the buffer.
    auto read = [](const std::string& s) { return WallMenu::readGiftReply(s.data(), s.size()); };
    auto shops = read(R"({"code":"0001","msg":"","param":[{"seeUserCode":"1"},{"seeUserCode":"2"}]})");
    EXPECT_EQ(shops.kind, WallMenu::GiftReply::Kind::Shops);
    EXPECT_EQ(shops.players().Size(), 2u);
    auto toast = read(R"({"code":"0002","msg":"no gifts"})");
    EXPECT_EQ(toast.kind, WallMenu::GiftReply::Kind::Toast);
    EXPECT_EQ(toast.msg, "no gifts");
    // The success code alone is not enough for Shops: param must also be a list. An object there
    // falls back to Toast.
    EXPECT_EQ(read(R"({"code":"0001","param":{}})").kind, WallMenu::GiftReply::Kind::Toast);
    EXPECT_EQ(read("<html>").kind, WallMenu::GiftReply::Kind::NotJson);
    EXPECT_EQ(read("").kind, WallMenu::GiftReply::Kind::NotJson);
}

// Too few and too many commas are both refused, rather than padding or ignoring fields. The ASSERT
// comes before the first use of g, which is empty after a refusal.
TEST(WallMenu, GiveToUserHasExactlyFourFields) {
    auto g = WallMenu::readGiveToUser("self,all,rose,0");
    ASSERT_TRUE(g);
    EXPECT_EQ(g->from, "self");
    EXPECT_EQ(g->to, "all");
    EXPECT_EQ(g->giftCode, "rose");
    EXPECT_EQ(g->prize, "0");
    for (const char* bad : {"", "self", "self,all,rose", "a,b,c,d,e"}) EXPECT_FALSE(WallMenu::readGiveToUser(bad)) << bad;
}

} // namespace
