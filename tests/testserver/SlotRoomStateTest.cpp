// The room states the test server answers a join with, read as the table reads them.
#include <memory>

#include <gtest/gtest.h>
#include <rapidjson/document.h>

#include "game/slot/CardStages.h"
#include "game/slot/RoomState.h"
#include "testserver/CardProgress.h"
#include "testserver/Server.h"
#include "testserver/SlotRoom.h"

namespace {

using testserver::JoinInfo;
using testserver::SlotRoom;

// Every join made here is for account "u1", so a test that needs another account has to build its
// own JoinInfo. A parse error is reported with the raw text but does not stop the read that
// follows.
RoomState answer(SlotRoom& room, const std::string& level, const std::string& kind) {
    JoinInfo join{"u1", level, "-1", kind, ""};
    const std::string text = room.answerFor(join, SlotRoom::Join{}, 1000);
    rapidjson::Document doc;
    doc.Parse(text.c_str());
    EXPECT_FALSE(doc.HasParseError()) << text;
    return RoomState::read(doc);
}

TEST(SlotRoomState, SingleLevelsSendTheirThreeCardStages) {
    testserver::Server server;
    auto room = SlotRoom::install(server);
    RoomState s = answer(*room, "1", "1");
    // An assertion rather than an expectation, since the checks below mean nothing on an unbound
    // state.
    ASSERT_TRUE(s.bound);
    EXPECT_TRUE(s.hasCardNumMax);
    EXPECT_EQ(s.cardNumMax, (std::vector<int>{10, 20, 30}));
    EXPECT_TRUE(s.singleHaveGoldCards.empty());
    CardStages stages = CardStages::fromRoom(s, false);
    // Three card limits give a count of four, and the indices 0, 1 and 2 give the card ids 5, 7
    // and 9.
    EXPECT_EQ(stages.count(), 4);
    EXPECT_EQ(stages.getWaitValue(), 1);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(stages.getCardidByIndex(i), 5 + 2 * i);
    EXPECT_FALSE(stages.allOwned());

    // The same level joined with kind "0" carries neither card limits nor a puzzle.
    RoomState multi = answer(*room, "1", "0");
    EXPECT_FALSE(multi.hasCardNumMax);
    EXPECT_EQ(multi.puzzleSumMax, 0);
}

TEST(SlotRoomState, TheEgyptMultiLevelSendsItsTreasureMap) {
    testserver::Server server;
    auto room = SlotRoom::install(server);
    RoomState s = answer(*room, "6", "0");
    EXPECT_EQ(s.puzzleLevel, 1);
    EXPECT_EQ(s.puzzleSum, 3);
    EXPECT_EQ(s.puzzleSumMax, 6);
    EXPECT_EQ(s.puzzleMoney, 50000);
    // The map belongs to the multi kind: the same level joined as single leaves the maximum at 0.
    RoomState single = answer(*room, "6", "1");
    EXPECT_EQ(single.puzzleSumMax, 0);
}

TEST(SlotRoomState, AJoinReportsTheAccountsCollection) {
    testserver::Server server;
    auto room = SlotRoom::install(server);
    auto cards = std::make_shared<testserver::CardProgress>();
    room->setCardProgress(cards);
    testserver::CardProgress::State st;
    st.count = 3;
    st.stage = 2;
    st.owned = {5};
    st.puzzleLevel = 2;
    st.puzzleSum = 1;
    // Progress is stored per account and level. One state serves both levels because the single
    // join shows its card half and the multi join its puzzle half. The puzzle values 2 and 1
    // differ from the starting 1 and 3, so defaults cannot pass.
    cards->set("u1", "1", st);
    cards->set("u1", "6", st);
    RoomState s = answer(*room, "1", "1");
    EXPECT_EQ(s.cardNum, 3);
    EXPECT_EQ(s.cardLevel, 2);
    EXPECT_EQ(s.singleHaveGoldCards, (std::vector<int>{5}));
    RoomState map = answer(*room, "6", "0");
    EXPECT_EQ(map.puzzleLevel, 2);
    EXPECT_EQ(map.puzzleSum, 1);
    // Another account keeps the starting state.
    JoinInfo other{"u2", "1", "-1", "1", ""};
    rapidjson::Document doc;
    doc.Parse(room->answerFor(other, SlotRoom::Join{}, 1000).c_str());
    EXPECT_EQ(RoomState::read(doc).cardLevel, 1);
}

} // namespace
