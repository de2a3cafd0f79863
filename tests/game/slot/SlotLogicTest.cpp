// Pure pieces of level joining: the room path, the room-state reader, the
// card-level store and the frame-name pattern check.
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <rapidjson/document.h>

#include "game/slot/LevData.h"
#include "game/slot/LevelPreload.h"
#include "game/slot/RoomPath.h"
#include "game/slot/RoomState.h"
#include "tests/support/EngineTest.h"

namespace {

const std::string kSig = "0cc175b9c0f1b6a831c399e269772661";

// A path is user, level, table, type and signature joined by slashes. Joining writes the type as
// -1 for Main, 0 for Multi and 1 for Single. Rejoining takes no table and puts -1 there, and it
// writes Main as 1, the same as Single. A part that would bend the path ("1/2", "x?y", "..") or is
// empty turns the whole result into an empty string.
TEST(RoomPathTest, JoinAndRejoinPaths) {
    struct Case {
        bool rejoin;
        ZQMData::LevelType type;
        int level;
        std::string table;
        std::string expected;
    };
    const Case cases[] = {
        {false, ZQMData::Main, 3, "-1", "u1/3/-1/-1/" + kSig},
        {false, ZQMData::Multi, 3, "-1", "u1/3/-1/0/" + kSig},
        {false, ZQMData::Single, 2, "-1", "u1/2/-1/1/" + kSig},
        {false, ZQMData::Multi, 7, "T_45-a", "u1/7/T_45-a/0/" + kSig},
        {true, ZQMData::Multi, 3, "", "u1/3/-1/0/" + kSig},
        {true, ZQMData::Single, 3, "", "u1/3/-1/1/" + kSig},
        {true, ZQMData::Main, 3, "", "u1/3/-1/1/" + kSig},
        {false, ZQMData::Multi, 3, "1/2", ""},
        {false, ZQMData::Multi, 3, "x?y", ""},
        {false, ZQMData::Multi, 3, "..", ""},
        {false, ZQMData::Multi, 3, "", ""},
    };
    for (const Case& c : cases) {
        // The table column plays no part in the rejoin rows. Their empty table is not the refused
        // empty table of the last join row.
        std::string got = c.rejoin ? RoomPath::rejoin("u1", c.level, c.type, kSig)
                                   : RoomPath::join("u1", c.level, c.table, c.type, kSig);
        EXPECT_EQ(got, c.expected) << c.table << " type " << c.type;
    }
    // The user id is held to the same rule as the table, and a missing signature refuses the path
    // too.
    EXPECT_EQ(RoomPath::join("a/b", 3, "-1", ZQMData::Multi, kSig), "");
    EXPECT_EQ(RoomPath::rejoin("a?b", 3, ZQMData::Multi, kSig), "");
    EXPECT_EQ(RoomPath::join("u1", 3, "-1", ZQMData::Multi, ""), "");
}

rapidjson::Document parse(const std::string& text) {
    rapidjson::Document d;
    d.Parse(text.c_str());
    return d;
}

// Numbers arrive either bare or quoted: level "7", tablesize "42", a cardId of "4" and a gold
// count of "2" must all come out as integers.
TEST(RoomStateTest, ReadsTheTypesAsSent) {
    auto doc = parse(R"({"code":"0001","param":{"totalMoney":125000,"lineNum":25,"level":"7",
        "empiricValue":340.5,"totalLevelValue":1000,"telphoneSum":12,
        "viewSet":[{"cardId":3},{"cardId":"4"},{"x":1},{"cardId":9}],
        "betNum":[{"Value":100},{"Value":200},{"Value":500}],"seatsize":6,"tablesize":"42",
        "resultStr":[{"userCode":"u1","seatsize":1}],"pujaskNum":900,"freeCount":3,
        "goldCards":[{"cardId":5},{"cardId":8}],"isHaveProp":1,"cardNumMax":10,"cardNum":2,
        "singleGoldCards":{"gold_a":1,"gold_b":"2"}}})");
    RoomState s = RoomState::read(doc);
    EXPECT_TRUE(s.bound);
    EXPECT_EQ(s.totalMoney, 125000);
    EXPECT_EQ(s.lineNum, 25);
    EXPECT_EQ(s.level, 7);
    EXPECT_DOUBLE_EQ(s.empiricValue, 340.5);
    EXPECT_DOUBLE_EQ(s.totalLevelValue, 1000);
    // The entry {"x":1} has no cardId and is dropped, not stored as 0, so four entries give three
    // codes and the 9 moves up to index 2.
    EXPECT_EQ(s.viewSet, (std::vector<int>{3, 4, 9}));
    EXPECT_EQ(s.bets, (std::vector<int>{100, 200, 500}));
    EXPECT_EQ(s.tablesize, 42);
    // This array is kept as JSON text, not taken apart into fields.
    EXPECT_EQ(s.resultStr, R"([{"userCode":"u1","seatsize":1}])");
    EXPECT_EQ(s.freeCount, 3);
    EXPECT_EQ(s.goldCards, (std::vector<int>{5, 8}));
    EXPECT_TRUE(s.hasCardNumMax);
    // The size is asserted because the next check indexes the second pair.
    ASSERT_EQ(s.singleGoldCards.size(), 2u);
    EXPECT_EQ(s.singleGoldCards[1], (std::pair<std::string, int>{"gold_b", 2}));
    EXPECT_TRUE(s.playable());
}

// A reply is bound when its code is the string "0001" and its param is an object; the number 1
// does not count. It is playable when it is also bound to a positive lineNum and at least one bet.
// A resultStr of the wrong type spoils neither.
TEST(RoomStateTest, UnboundAndUnplayableAnswers) {
    struct Case {
        const char* json;
        bool bound;
        bool playable;
    };
    const Case cases[] = {
        {R"({"code":"0001"})", false, false},
        {R"({"code":"0005","param":{"lineNum":25,"betNum":[{"Value":1}]}})", false, false},
        {R"({"code":1,"param":{"lineNum":25,"betNum":[{"Value":1}]}})", false, false},
        {R"({"code":"0001","param":[]})", false, false},
        {R"([1,2])", false, false},
        {R"({"code":"0001","param":{"lineNum":25,"betNum":[]}})", true, false},
        {R"({"code":"0001","param":{"lineNum":25}})", true, false},
        {R"({"code":"0001","param":{"lineNum":0,"betNum":[{"Value":100}]}})", true, false},
        {R"({"code":"0001","param":{"lineNum":"x","betNum":[{"Value":100}]}})", true, false},
        {R"({"code":"0001","param":{"lineNum":1,"betNum":[{"Value":100}],"resultStr":"x"}})", true, true},
    };
    for (const Case& c : cases) {
        // The parsed document is a temporary that is gone after this statement, so the state has
        // to hold its own values by the time they are compared.
        RoomState s = RoomState::read(parse(c.json));
        EXPECT_EQ(s.bound, c.bound) << c.json;
        EXPECT_EQ(s.playable(), c.playable) << c.json;
    }
}

class LevDataTest : public EngineTest {};

// The store is shared by all callers but belongs to the table that last called Init. The two ints
// serve only as distinct owner addresses; their values don't matter.
TEST_F(LevDataTest, OnlyTheOwningTableReleasesTheStore) {
    int oldTable = 0, newTable = 0;
    EXPECT_EQ(LevData::getInstance(), nullptr);
    EXPECT_EQ(LevData::findCardLevById(5), 0);
    LevData::setCardLevById(5, 1);  // no store: nothing kept
    LevData::Init(&oldTable);
    EXPECT_EQ(LevData::findCardLevById(5), 0);
    LevData::setCardLevById(5, 1);
    // The rejoin: the new table makes and fills its store before the old one dies.
    LevData::Init(&newTable);
    // The second Init starts from an empty list, so code 5, set under the old table, is not
    // carried over.
    EXPECT_EQ(LevData::findCardLevById(5), 0);
    LevData::setCardLevById(8, 1);
    // This release comes from a table that no longer owns the store, so it must leave the new
    // table's code 8 in place.
    LevData::Release(&oldTable);
    ASSERT_NE(LevData::getInstance(), nullptr);
    EXPECT_EQ(LevData::findCardLevById(8), 1);
    LevData::clearCardVec();
    EXPECT_EQ(LevData::findCardLevById(8), 0);
    LevData::Release(&newTable);
    EXPECT_EQ(LevData::getInstance(), nullptr);
    EXPECT_EQ(LevData::findCardLevById(8), 0);
}

// name() formats one int, so a pattern must consume exactly that: %s, %ld, %5.2f, %n or a second
// %d would not match the argument. Flags and a small width are fine, while a width of 9999 is
// refused.
TEST(FrameNamePatternTest, AcceptsExactlyOneIntegerConversion) {
    struct Case {
        const char* pattern;
        bool ok;
        const char* name7;
    };
    // A doubled percent sign is literal text. "100%%_%d.png" therefore has one conversion and
    // gives "100%_7.png", but "%%d" has none and is refused.
    const Case cases[] = {
        {"lzhr_%d.png", true, "lzhr_7.png"},
        {"f_%03d.png", true, "f_007.png"},
        {"f_%-3d|", true, "f_7  |"},
        {"100%%_%d.png", true, "100%_7.png"},
        {"%d", true, "7"},
        {"f_%s.png", false, ""},
        {"f_%d%d.png", false, ""},
        {"frame.png", false, ""},
        {"", false, ""},
        {"f_%5.2f", false, ""},
        {"f_%ld", false, ""},
        {"f_%n", false, ""},
        {"f_%9999d", false, ""},
        {"f_%", false, ""},
        {"%%d", false, ""},
    };
    for (const Case& c : cases) {
        FrameNamePattern p;
        EXPECT_EQ(p.parse(c.pattern), c.ok) << c.pattern;
        // A refused pattern still answers name(), with an empty string.
        EXPECT_EQ(p.name(7), c.name7) << c.pattern;
    }
}

} // namespace
