/*
 * Checks how three card stages are read from a room reply, laid out over three places and updated
 * while a level runs. A reply becomes a RoomState, then a CardStages that is given node positions;
 * a reported stage goes in through setWaitValue, and reload returns the placements to compare.
 * Positions must be set before reload, because a stage whose place has no node is dropped. Stage
 * numbers count from 1, node and card indexes from 0.
 */
#include <gtest/gtest.h>
#include <rapidjson/document.h>

#include "game/slot/CardStages.h"
#include "game/slot/RoomState.h"

namespace {

using Point = CardStages::Point;

// Wraps the param object in a reply with code "0001" for RoomState::read. A parse failure is
// reported with EXPECT because ASSERT can't be used in a function that returns a value.
RoomState roomState(const std::string& param) {
    rapidjson::Document doc;
    doc.Parse((R"({"code":"0001","param":)" + param + "}").c_str());
    EXPECT_FALSE(doc.HasParseError()) << param;
    return RoomState::read(doc);
}

CardStages room(const char* param, bool egypt = false) {
    CardStages s = CardStages::fromRoom(roomState(param), egypt);
    // Nodes 0 to 2 land at (100, 10), (200, 20) and (300, 30), so a mixed-up place shows in either
    // coordinate.
    for (int i = 0; i < 3; ++i) s.setNodePosition(i, {100.0f * (i + 1), 10.0f * (i + 1)});
    return s;
}

constexpr const char* kRoom =
    R"({"cardNum":4,"cardLevel":1,"cardNumMax":[{"NumMax":10},{"NumMax":20},{"NumMax":30}],
        "singleGoldCards":{"card1":5,"card2":7,"card3":9},"singleHaveGoldCards":[]})";

TEST(CardStages, ReadsTheRoomAndTheFirstProgress) {
    CardStages s = room(kRoom);
    EXPECT_EQ(s.getMaxByLevel(1), 10);
    EXPECT_EQ(s.getMaxByLevel(3), 30);
    // Levels run from 1 to 3; a level on either side gives 0 instead of reading outside the list.
    EXPECT_EQ(s.getMaxByLevel(0), 0);
    EXPECT_EQ(s.getMaxByLevel(4), 0);
    EXPECT_EQ(s.getCardidByIndex(1), 7);
    EXPECT_EQ(s.getCardidByIndex(3), 0);
    // The index counts from 0 here: cardLevel 1 is index 0 and gets cardNum 4 of 10, while the
    // next stage starts at 0 of its own maximum.
    EXPECT_EQ(s.initialProgress(0), std::make_pair(4, 10));
    EXPECT_EQ(s.initialProgress(1), std::make_pair(0, 20));
    EXPECT_FALSE(s.allOwned());
}

TEST(CardStages, StageChangedOnlyBetweenKnownDifferentStages) {
    struct Case {
        int current, reported;
        bool changed;
    } cases[] = {{-1, 2, false}, {1, 1, false}, {1, 2, true}, {2, -1, false}, {0, 1, true}};
    for (const auto& c : cases) {
        // A -1 on either side is an unknown stage, so {-1, 2} and {2, -1} are no change although
        // the numbers differ. The new count is taken over in all five cases.
        CardStages s(0, c.current, {10, 20, 30}, {5, 7, 9}, {}, false);
        s.setWaitValue(3, c.reported);
        EXPECT_EQ(s.stageChanged(), c.changed) << c.current << " -> " << c.reported;
        EXPECT_EQ(s.newCount(), 3);
    }
}

TEST(CardStages, ReloadPutsTheCurrentStageInTheMainPlace) {
    struct Case {
        int stage;
        int places[3];
    } cases[] = {{1, {1, 0, 2}}, {2, {0, 1, 2}}, {3, {0, 2, 1}}};
    // Node 0 is place 1, node 1 place 0, node 2 place 2.
    const Point byPlace[3] = {{200, 20}, {100, 10}, {300, 30}};
    for (const auto& c : cases) {
        CardStages s = room(kRoom);
        // With stage 3 current, stage 1 goes to place 0, stage 2 to place 2 and stage 3 to place
        // 1, hence {0, 2, 1}; the entries stay in stage order.
        s.setWaitValue(0, c.stage);
        auto places = s.reload();
        EXPECT_EQ(s.getWaitValue(), c.stage);
        ASSERT_EQ(places.size(), 3u);
        for (int i = 0; i < 3; ++i) {
            const auto& p = places[i];
            EXPECT_EQ(p.place, c.places[i]) << "stage " << c.stage << " entry " << i;
            EXPECT_FLOAT_EQ(p.position.x, byPlace[p.place].x);
            EXPECT_FLOAT_EQ(p.position.y, byPlace[p.place].y);
            EXPECT_FLOAT_EQ(p.scale, p.place == 1 ? 1.0f : 0.8f);
            EXPECT_TRUE(p.moves);
            const bool main = i + 1 == c.stage;
            EXPECT_EQ(p.main, main);
            EXPECT_EQ(p.effect, main);
            EXPECT_EQ(p.tip, main);
            EXPECT_EQ(p.unlock, main);  // nothing owned: only the main place turns
            if (main) {
                EXPECT_FALSE(p.progress);
            } else {
                EXPECT_EQ(p.progress, std::make_pair(0, s.getMaxByLevel(i + 1)));
            }
        }
    }
}

TEST(CardStages, OwnedStagesShowTheirMaximumAndAllOwnedGlowsNowhere) {
    CardStages s = room(R"({"cardNum":0,"cardLevel":3,"cardNumMax":[{"NumMax":10},{"NumMax":20},{"NumMax":30}],
        "singleGoldCards":{"card1":5,"card2":7,"card3":9},"singleHaveGoldCards":[{"cardId":5},{"cardId":7},{"cardId":9}]})");
    EXPECT_TRUE(s.allOwned());
    for (const auto& p : s.reload()) {
        EXPECT_FALSE(p.effect);
        EXPECT_FALSE(p.tip);
        EXPECT_TRUE(p.unlock);
        EXPECT_EQ(p.progress, std::make_pair(s.getMaxByLevel(p.stage), s.getMaxByLevel(p.stage)));
    }
}

TEST(CardStages, AStagePaidDuringTheLevelIsOwnedAtTheReload) {
    CardStages s = room(kRoom);
    s.setWaitValue(0, 2);
    s.markOwned(5);  // the reply's "singleCardId"
    s.markOwned(0);  // no card: nothing changes
    auto places = s.reload();
    ASSERT_EQ(places.size(), 3u);
    // Card 5 belongs to the first stage, so its progress jumps to 10 of 10, while the unpaid third
    // stage stays at 0 of 30.
    EXPECT_TRUE(s.stage(0).owned);
    EXPECT_FALSE(s.stage(2).owned);
    EXPECT_TRUE(places[0].unlock);
    EXPECT_EQ(places[0].progress, std::make_pair(10, 10));
    EXPECT_EQ(places[2].progress, std::make_pair(0, 30));
}

TEST(CardStages, EgyptJarsNeverMove) {
    CardStages s = room(kRoom, true);
    s.setWaitValue(0, 3);
    for (const auto& p : s.reload()) {
        EXPECT_FALSE(p.moves);
        EXPECT_FALSE(p.unlock);  // the jar opens on unlock of owned stages only
    }
}

TEST(CardStages, ShortInputsKeepThreeStagesAndSkipMissingPlaces) {
    CardStages s = CardStages::fromRoom(roomState(R"({"cardNum":2,"cardLevel":1,
        "cardNumMax":[{"NumMax":10},{"other":3}],"singleGoldCards":{"card1":5,"card2":"x"},
        "singleHaveGoldCards":{"cardId":5}})"),  // not an array: nothing owned
                                        false);
    EXPECT_EQ(s.getMaxByLevel(2), 0);
    EXPECT_EQ(s.getMaxByLevel(3), 0);
    EXPECT_EQ(s.getCardidByIndex(1), 0);
    EXPECT_EQ(s.getCardidByIndex(2), 0);
    EXPECT_FALSE(s.stage(0).owned);

    // The layout lacks "sc_node_1": its stage is left out.
    s.setNodePosition(0, {1, 1});
    s.setNodePosition(2, {3, 3});
    s.setNodePosition(7, {9, 9});  // no such node
    EXPECT_FALSE(s.hasNode(1));
    auto places = s.reload();
    // With stage 1 current, stage 2 would take place 0, which gets its position from node 1, so
    // stages 1 and 3 remain.
    ASSERT_EQ(places.size(), 2u);
    EXPECT_EQ(places[0].stage, 1);
    EXPECT_EQ(places[1].stage, 3);
    EXPECT_TRUE(s.hasCurrentPlace());
    EXPECT_FALSE(s.getPos(0));  // place 0 came from the missing node

    CardStages none(0, 0, {}, {}, {}, false);  // a room "cardLevel" of 0
    // Node 0 supplies the main place, yet stage 0 matches none of the three stages, so there is
    // still no current place.
    none.setNodePosition(0, {1, 1});
    EXPECT_FALSE(none.hasCurrentPlace());
}

TEST(CardStages, FlamePointsAtItsTarget) {
    const Point from{100, 100};
    struct Case {
        Point to;
        float rotation;
    } cases[] = {
        {{100, 200}, 0},    // above
        {{100, 0}, 180},    // below
        {{0, 100}, 270},    // left
        {{200, 100}, 90},   // right
        {{200, 200}, 45},   // above right
        {{0, 200}, 315},    // above left
        {{100, 100}, 0},    // at the start
    };
    for (const auto& c : cases) {
        float r = CardStages::flameRotation(from, c.to);
        // The angle may come back negative; adding a full turn makes -45 and 315 compare equal.
        if (r < 0) r += 360;
        EXPECT_NEAR(r, c.rotation, 1e-3) << c.to.x << "," << c.to.y;
    }
}

} // namespace
