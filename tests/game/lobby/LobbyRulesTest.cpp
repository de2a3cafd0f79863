/*
 * Checks the lobby's decisions apart from its screens: reading a login reply, ordering and placing
 * tiles, tab taps, poll timing, header values and the unlock rewrite. The login tests parse JSON
 * and pass it to LobbyRules::applyLoginReply, which writes the player's record in ZQMData and
 * returns a list of effects whose order matters. That record is shared by the calls within one
 * test, so a later case starts from what an earlier one left. The remaining tests pass plain
 * values in and compare what comes back.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <rapidjson/document.h>

#include "game/framework/ZQMData.h"
#include "game/framework/net/ReplyRead.h"
#include "game/lobby/LobbyRules.h"
#include "tests/support/EngineTest.h"

namespace {

using Effect = LobbyRules::LoginEffect;

class LoginReplyTest : public EngineTest {
protected:
    // A failed parse is recorded with the JSON but does not stop the helper, so the rules still
    // run on that document. A "code" key is not needed; the shorter inputs leave it out.
    std::vector<Effect> apply(const std::string& json) {
        rapidjson::Document doc;
        EXPECT_TRUE(ReplyRead::parse(doc, json)) << json;
        return LobbyRules::applyLoginReply(doc, *ZQMData::getInstance());
    }
    static std::vector<Effect::Kind> kinds(const std::vector<Effect>& effects) {
        std::vector<Effect::Kind> out;
        for (const auto& e : effects) out.push_back(e.kind);
        return out;
    }
};

TEST_F(LoginReplyTest, EveryKeyIsStoredWithItsTypeAndReportedInTableOrder) {
    auto effects = apply(R"({"code":"0001","param":[{"userCode":"U77","touxingCode":"3","level":5,
        "totalMoney":125000,"lastEmpiricValue":340,"totalLevelValue":1000,"vipLevel":1,"telphoneSum":4200,
        "invitationCode":"INV","userName":"Ann","isFristFeedback":1,"checkpoint":[{"isVip":0}],
        "offlineMoney":300,"isDayFirst":1}]})");
    ZQMData* d = ZQMData::getInstance();
    EXPECT_EQ(d->userCode, "U77");
    EXPECT_EQ(d->headCode, "3");
    EXPECT_EQ(d->level, 5);
    EXPECT_EQ(d->money, 125000);
    // Experience, VIP level and chips arrive as numbers and are kept as text, while level and
    // money stay numbers.
    EXPECT_EQ(d->experience, "340");
    EXPECT_EQ(d->experienceNeeded, "1000");
    EXPECT_EQ(d->vipLevel, "1");
    EXPECT_EQ(d->chip, "4200");
    EXPECT_EQ(d->invitationCode, "INV");
    EXPECT_EQ(d->userName, "Ann");
    EXPECT_TRUE(d->firstFeedback);
    EXPECT_EQ(d->roomList, R"([{"isVip":0}])");
    // Level 5 gives two effects, ReportLevel and AdNetworkAction. Keys such as "vipLevel" and
    // "isDayFirst" give none. The index checks below depend on this exact sequence.
    ASSERT_EQ(kinds(effects), (std::vector<Effect::Kind>{Effect::ReportAccount, Effect::ReportLevel,
                                                          Effect::AdNetworkAction, Effect::ReportAccountName,
                                                          Effect::RoomListStored, Effect::OfflineAmount}));
    EXPECT_EQ(effects[0].text, "U77");
    EXPECT_EQ(effects[1].number, 5);
    EXPECT_EQ(effects[3].text, "Ann");
    EXPECT_EQ(effects[5].number, 300);
}

// Inside one object sign-in comes before rating; across objects the earlier object goes first,
// which is why the second row is reversed. Only the value 1 queues an entry, as a number or as
// text, so "isFirst" 2 adds nothing.
TEST_F(LoginReplyTest, QueueEntriesFollowObjectsThenSignInBeforeRating) {
    struct Case {
        const char* json;
        std::vector<Effect::Kind> queue;
    } cases[] = {
        {R"({"param":[{"isShwoSign":1,"isFirst":1}]})", {Effect::QueueSignIn, Effect::QueueRating}},
        {R"({"param":[{"isFirst":1},{"isShwoSign":1}]})", {Effect::QueueRating, Effect::QueueSignIn}},
        {R"({"param":[{"isShwoSign":1},{"isFirst":1}]})", {Effect::QueueSignIn, Effect::QueueRating}},
        {R"({"param":[{"isShwoSign":0,"isFirst":2}]})", {}},
        {R"({"param":[{"isShwoSign":"1","isFirst":"1"}]})", {Effect::QueueSignIn, Effect::QueueRating}},
        {R"({"param":{"isShwoSign":1}})", {}},  // "param" must be an array
    };
    for (const auto& c : cases) {
        std::vector<Effect::Kind> queued;
        for (auto k : kinds(apply(c.json)))
            if (k == Effect::QueueSignIn || k == Effect::QueueRating) queued.push_back(k);
        EXPECT_EQ(queued, c.queue) << c.json;
    }
}

// The threshold lies at 3: level 3 gives the ad network effect and level 2 does not. The "abc" row
// runs while the record still holds 2 from the row before, so its expected 0 shows that an
// unreadable level is written as 0, not skipped.
TEST_F(LoginReplyTest, LevelAsTextAndTheAdNetworkThreshold) {
    struct Case {
        const char* json;
        int level;
        bool adNetwork;
    } cases[] = {
        {R"({"param":[{"level":"5"}]})", 5, true},
        {R"({"param":[{"level":3}]})", 3, true},
        {R"({"param":[{"level":2}]})", 2, false},
        {R"({"param":[{"level":"abc"}]})", 0, false},
        {R"({"param":[{"level":true}]})", 0, false},
    };
    for (const auto& c : cases) {
        auto k = kinds(apply(c.json));
        EXPECT_EQ(ZQMData::getInstance()->level, c.level) << c.json;
        bool ad = std::find(k.begin(), k.end(), Effect::AdNetworkAction) != k.end();
        EXPECT_EQ(ad, c.adNetwork) << c.json;
    }
}

TEST_F(LoginReplyTest, LaterObjectsOverrideAndMissingKeysLeaveTheRecord) {
    ZQMData::getInstance()->userName = "kept";
    apply(R"({"param":[{"userCode":"A","totalMoney":10},{"userCode":"B"}]})");
    EXPECT_EQ(ZQMData::getInstance()->userCode, "B");
    EXPECT_EQ(ZQMData::getInstance()->money, 10);
    EXPECT_EQ(ZQMData::getInstance()->userName, "kept");
}

// The value is stored as compact JSON, so the spaces in the third row disappear. The text "[1]"
// keeps its quotes when stored and therefore reads back as a JSON string, not as an array of
// rooms.
TEST_F(LoginReplyTest, ACheckpointOfAnyKindIsStoredButOnlyAnArrayReadsAsRooms) {
    struct Case {
        const char* json;
        const char* stored;
        bool rooms;
    } cases[] = {
        {R"({"param":[{"checkpoint":{"a":1}}]})", R"({"a":1})", false},
        {R"({"param":[{"checkpoint":"[1]"}]})", R"("[1]")", false},
        {R"({"param":[{"checkpoint":[ {"isVip": 1} ]}]})", R"([{"isVip":1}])", true},
    };
    for (const auto& c : cases) {
        apply(c.json);
        EXPECT_EQ(ZQMData::getInstance()->roomList, c.stored);
        EXPECT_EQ(LobbyRules::readRoomList(ZQMData::getInstance()->roomList).has_value(), c.rooms) << c.json;
    }
}

TEST(RoomListRead, KeysArePresentOnlyWhenSentAndNumbersMayArriveAsText) {
    auto rooms = LobbyRules::readRoomList(
        R"([{"needMoney":200,"isVip":1,"isLock":1,"freeNum":0,"minBase":2500,"lineNum":20},
            {"needMoney":"300","isVip":"0","lineNum":"30"},
            {"needMoney":50},
            "junk"])");
    ASSERT_TRUE(rooms);
    // The "junk" element still takes up a place, as an unbound room, so the positions of the list
    // match those in the reply.
    ASSERT_EQ(rooms->size(), 4u);
    const auto& a = (*rooms)[0];
    EXPECT_TRUE(a.bound);
    EXPECT_TRUE(a.vip);
    EXPECT_EQ(a.needMoney, 200);
    EXPECT_EQ(a.isLock, 1);
    EXPECT_EQ(a.freeNum, 0);
    EXPECT_EQ(a.minBase, 2500);
    EXPECT_EQ(a.lineNum, 20);
    const auto& b = (*rooms)[1];
    EXPECT_TRUE(b.bound);
    EXPECT_FALSE(b.vip);
    EXPECT_EQ(b.needMoney, 300);
    // A key that was not sent stays empty, which differs from a sent 0 such as "freeNum" in the
    // first room.
    EXPECT_FALSE(b.isLock.has_value());
    EXPECT_EQ(b.lineNum, 30);
    EXPECT_FALSE((*rooms)[2].bound);  // no "isVip": the tile stays unbound
    EXPECT_TRUE((*rooms)[2].hasNeedMoney);
    EXPECT_FALSE((*rooms)[3].bound);
    EXPECT_FALSE((*rooms)[3].hasNeedMoney);

    // A bad element only costs its own room, but text that does not parse to an array gives no
    // list at all.
    for (const char* bad : {"", "{}", "\"[]\"", "[1,", "null"}) EXPECT_FALSE(LobbyRules::readRoomList(bad)) << bad;
}

// Builds the rooms with tags 0 to 13. The lists name levels, which are one higher than tags, so
// jackpot level 3 marks tag 2, "btn_level2".
std::vector<LobbyRules::TileFacts> allRooms(std::initializer_list<int> jackpotLevels,
                                            std::initializer_list<int> vipLevels) {
    std::vector<LobbyRules::TileFacts> rooms;
    for (int tag = 0; tag < 14; ++tag) {
        LobbyRules::TileFacts t{"btn_level" + std::to_string(tag), tag};
        for (int l : jackpotLevels) t.jackpot |= l == tag + 1;
        for (int l : vipLevels) t.vipShown |= l == tag + 1;
        rooms.push_back(t);
    }
    return rooms;
}

std::vector<std::string> names(std::initializer_list<const char*> tiles) { return {tiles.begin(), tiles.end()}; }

std::string lv(int level) { return "btn_level" + std::to_string(level - 1); }

// With the adventure tile in front, the other two feature tiles take indexes 7 and 8 in both
// cases, and the rooms flow around them. Level 9 leads level 3 because jackpots run from high to
// low, while levels 1 to 5 run upwards.
TEST(TileOrder, JackpotsFirstThenHighRoomsThenLowRoomsThenVip) {
    auto order = LobbyRules::orderTiles(allRooms({3, 9}, {13, 14}), true, true, true);
    std::vector<std::string> expected = {"btn_adventure", lv(9), lv(3), lv(12), lv(11), lv(10), lv(8),
                                         "btn_slottournaments", "btn_scratch", lv(7), lv(6), lv(1), lv(2),
                                         lv(4), lv(5), lv(13), lv(14)};
    EXPECT_EQ(order, expected);

    // The served account: no jackpot, VIP 13 and 14.
    order = LobbyRules::orderTiles(allRooms({}, {13, 14}), true, true, true);
    expected = {"btn_adventure", lv(12), lv(11), lv(10), lv(9), lv(8), lv(7), "btn_slottournaments", "btn_scratch",
                lv(6), lv(1), lv(2), lv(3), lv(4), lv(5), lv(13), lv(14)};
    EXPECT_EQ(order, expected);
}

// The scratch tile stays at index 8 even though the two other feature tiles are absent. Level 14
// is a VIP room with a jackpot and goes first, leaving level 13 last. Fourteen rooms and one
// feature tile make 15.
TEST(TileOrder, AJackpotOnAVipRoomWinsAndMissingFeatureTilesAreSkipped) {
    auto order = LobbyRules::orderTiles(allRooms({14}, {13, 14}), false, false, true);
    EXPECT_EQ(order.front(), lv(14));
    EXPECT_EQ(order[8], "btn_scratch");
    EXPECT_EQ(order.back(), lv(13));
    EXPECT_EQ(order.size(), 15u);

    // Fewer tiles than the insertion points: the feature tiles go last, in order.
    std::vector<LobbyRules::TileFacts> two = {{"btn_level0", 0}, {"btn_level6", 6}};
    // Two rooms and the adventure tile make three entries, so indexes 7 and 8 do not exist yet and
    // the remaining feature tiles are appended.
    EXPECT_EQ(LobbyRules::orderTiles(two, true, true, true),
              names({"btn_adventure", "btn_level6", "btn_level0", "btn_slottournaments", "btn_scratch"}));
}

TEST(TileOrder, EqualKeysKeepTheirArrivalOrder) {
    // Unbound tiles share a tag; the order among them must not depend on the sort.
    std::vector<LobbyRules::TileFacts> same;
    for (int i = 0; i < 14; ++i) same.push_back({"t" + std::to_string(i), -1});
    auto order = LobbyRules::orderTiles(same, false, false, false);
    for (int i = 0; i < 14; ++i) EXPECT_EQ(order[static_cast<size_t>(i)], "t" + std::to_string(i));
}

// Higher keys go first. A jackpot on tag 2 gives 3000 + 2, and it outranks VIP on tag 12. A VIP
// room counts down from 1000, so tag 12 gives 988. Other rooms start at 2000: tag 5 adds and gives
// 2005, tag 4 subtracts and gives 1996, which makes the low rooms run upwards.
TEST(TileOrder, KeysByClass) {
    struct Case {
        int tag;
        bool jackpot, vip;
        int key;
    } cases[] = {{2, true, false, 3002}, {12, true, true, 3012}, {12, false, true, 988}, {4, false, false, 1996},
                 {5, false, false, 2005}, {0, false, false, 2000}};
    for (const auto& c : cases)
        EXPECT_EQ(LobbyRules::sortKey({"x", c.tag, c.jackpot, c.vip}), c.key) << c.tag;
}

// Columns are 232.56 apart, with two tiles each: the upper at z 0, the lower at z 1. The adventure
// tile has the first column to itself, at the lower y but with z 0, and shifts the rest by one
// place. Index 16 then falls in column (16 + 1) / 2 = 8, while without that tile index 15 falls in
// column 15 / 2 = 7.
TEST(TilePlace, ColumnsAndRowsWithAndWithoutTheAdventureTile) {
    struct Case {
        int j;
        bool adventure;
        float x, y;
        int z;
    } cases[] = {
        {0, true, 28.56f, 29.03f, 0},           {1, true, 261.12f, 304.75f, 0},
        {2, true, 261.12f, 29.03f, 1},          {3, true, 493.68f, 304.75f, 0},
        {16, true, 28.56f + 8 * 232.56f, 29.03f, 1},
        {0, false, 28.56f, 304.75f, 0},         {1, false, 28.56f, 29.03f, 1},
        {2, false, 261.12f, 304.75f, 0},        {15, false, 28.56f + 7 * 232.56f, 29.03f, 1},
    };
    for (const auto& c : cases) {
        auto p = LobbyRules::placeTile(c.j, c.adventure);
        EXPECT_NEAR(p.position.x, c.x, 0.01) << c.j << c.adventure;
        EXPECT_NEAR(p.position.y, c.y, 0.01) << c.j << c.adventure;
        EXPECT_EQ(p.z, c.z) << c.j << c.adventure;
    }
}

// Tapping the current tab returns to the grid only for the lobby; the shop tab gives Switch again.
// The chip button shows the offline amount from either tab and has no tag of its own, hence -1.
TEST(TabRules, ReleaseDecisionsAndTags) {
    using R = LobbyRules::TabRelease;
    struct Case {
        const char* current;
        const char* tapped;
        R result;
    } cases[] = {
        {"btn_lobby", "btn_lobby", R::BackToGrid}, {"btn_lobby", "btn_chip", R::ShowOffline},
        {"btn_sale", "btn_chip", R::ShowOffline},  {"btn_sale", "btn_sale", R::Switch},
        {"btn_lobby", "btn_sale", R::Switch},      {"btn_sale", "btn_lobby", R::Switch},
    };
    for (const auto& c : cases) EXPECT_EQ(LobbyRules::decideTabRelease(c.current, c.tapped), c.result) << c.tapped;
    EXPECT_EQ(LobbyRules::tabTag("btn_lobby"), 20);
    EXPECT_EQ(LobbyRules::tabTag("btn_leaders"), 21);
    EXPECT_EQ(LobbyRules::tabTag("btn_friends"), 22);
    EXPECT_EQ(LobbyRules::tabTag("btn_sale"), 23);
    EXPECT_EQ(LobbyRules::tabTag("btn_chip"), -1);
}

// The first tick polls, then each 29th after it. The loop ends at tick 89, two after the last
// poll, so the true result after reset comes from the reset and not from the period. The next tick
// is false because counting has started over.
TEST(PollCounter, PollsAtTicksZeroTwentyNineFiftyEightAndAfterAReset) {
    LobbyRules::PollCounter c;
    std::vector<int> polls;
    for (int t = 0; t < 90; ++t)
        if (c.tick()) polls.push_back(t);
    EXPECT_EQ(polls, (std::vector<int>{0, 29, 58, 87}));
    c.reset();
    EXPECT_TRUE(c.tick());
    EXPECT_FALSE(c.tick());
}

// The percentage is held between 0 and 100: 1500 of 1000 would be 150 and gives 100. A needed
// amount of 0 gives 0 instead of a division. Text that is no number counts as 0, so it also hides
// the badge.
TEST(HeaderRules, ExperiencePercentAndFriendBadge) {
    struct Pct {
        const char* have;
        const char* need;
        float percent;
    } pcts[] = {{"340", "1000", 34.0f}, {"0", "0", 0.0f}, {"5", "0", 0.0f},
                {"1500", "1000", 100.0f}, {"-5", "100", 0.0f}, {"abc", "100", 0.0f}};
    for (const auto& p : pcts)
        EXPECT_FLOAT_EQ(LobbyRules::experiencePercent(p.have, p.need), p.percent) << p.have << "/" << p.need;

    struct Badge {
        const char* count;
        bool shown;
    } badges[] = {{"0", false}, {"-3", false}, {"abc", false}, {"", false}, {"2", true}, {"1", true}};
    for (const auto& b : badges) EXPECT_EQ(LobbyRules::friendBadgeShown(b.count), b.shown) << b.count;
}

// Rooms are counted from 1, so 2 changes the second element, and the "7" beside its lock stays
// text. When there is nothing to change the result is empty: no lock, a number outside the list, a
// root that is no array, or elements that are no objects.
TEST(UnlockRewrite, OnlyTheNamedElementsLockChanges) {
    std::string list = R"([{"isLock":1,"needMoney":5},{"isLock":1,"isVip":0,"needMoney":"7"},{"needMoney":9}])";
    auto out = LobbyRules::unlockRoom(list, 2);
    ASSERT_TRUE(out);
    EXPECT_EQ(*out, R"([{"isLock":1,"needMoney":5},{"isLock":0,"isVip":0,"needMoney":"7"},{"needMoney":9}])");

    EXPECT_FALSE(LobbyRules::unlockRoom(list, 3));  // no "isLock": text stays as it was
    EXPECT_FALSE(LobbyRules::unlockRoom(list, 4));
    EXPECT_FALSE(LobbyRules::unlockRoom(list, 0));
    EXPECT_FALSE(LobbyRules::unlockRoom(list, -1));
    EXPECT_FALSE(LobbyRules::unlockRoom("{\"isLock\":1}", 1));
    EXPECT_FALSE(LobbyRules::unlockRoom("[1,2]", 1));
}

} // namespace
