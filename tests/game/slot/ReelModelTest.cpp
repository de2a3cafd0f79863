/*
 * Checks ReelModel, the arithmetic of five rolling columns of four slots, without drawing. The
 * caller owns the slot heights and passes them to roll, which moves them and reports wraps and
 * landings. A spin runs start, then roll in each frame for the columns that columnRolls allows,
 * then stop, further rolling until the columns have landed, and finish. Positions are row * 5 +
 * column from the bottom left; rows 0 to 2 are visible, row 3 is hidden above them. The last test
 * covers ReelPositions, which reads positions from text and JSON.
 */
#include <array>

#include <gtest/gtest.h>
#include <rapidjson/document.h>

#include "engine/core/Log.h"
#include "game/slot/ReelModel.h"

namespace {

rapidjson::Document json(const char* text) {
    rapidjson::Document d;
    d.Parse(text);
    return d;
}

// Card ids count up from first, so the code at position p is first + p: viewSet(15, 100) puts 110
// at position 10.
std::string viewSet(int n, int first = 1) {
    std::string s = "[";
    for (int i = 0; i < n; ++i) s += (i ? "," : "") + std::string("{\"cardId\":") + std::to_string(first + i) + "}";
    return s + "]";
}

// Rolls every column that may roll, as one frame of the machine would.
void frame(ReelModel& m, std::array<std::array<float, 4>, 5>& ys, std::vector<int>* landed = nullptr) {
    for (int c = 0; c < 5; ++c) {
        // Asked right before each roll, so a column can start in the same frame in which its left
        // neighbour makes its third wrap.
        if (!m.columnRolls(c)) continue;
        if (m.roll(c, ys[c]).landed && landed) landed->push_back(c);
    }
}

// The heights of a machine at rest, with slot k in row k in each column.
std::array<std::array<float, 4>, 5> atRest(const ReelModel& m) {
    std::array<std::array<float, 4>, 5> ys{};
    for (auto& col : ys)
        for (int k = 0; k < 4; ++k) col[k] = m.rowY(k);
    return ys;
}

// 650 / 5 and 390 / 3 both give cells of 130, and rows are centred half a cell up. The centre of
// column 2, row 1 is 2.5 * 130 = 325 by 1.5 * 130 = 195. cellPoint takes fractions of a cell, so
// {0, 1} is its top-left corner.
TEST(ReelModel, GeometryOfA650By390Area) {
    ReelModel m({650, 390});
    EXPECT_FLOAT_EQ(m.cellWidth(), 130);
    EXPECT_FLOAT_EQ(m.cellHeight(), 130);
    EXPECT_FLOAT_EQ(m.rowOffset(), 65);
    EXPECT_FLOAT_EQ(m.cellCentre(2, 1).x, 325);
    EXPECT_FLOAT_EQ(m.cellCentre(2, 1).y, 195);
    engine::Vec2 topLeft = m.cellPoint(0, 2, {0, 1});
    EXPECT_FLOAT_EQ(topLeft.x, 0);
    EXPECT_FLOAT_EQ(topLeft.y, 390);
    EXPECT_EQ(ReelModel::positionOf(3, 2), 13);
    EXPECT_EQ(ReelModel::columnOf(13), 3);
    EXPECT_EQ(ReelModel::rowOf(17), 3);
}

// With four slots, a multiple of four wraps brings each slot back to its own row. Only whole wraps
// count: 7.9 is taken as 7, whose group of four ends at 8, and one more group gives 12.
TEST(ReelModel, StopTargetIsTheMultipleOfFourFiveToEightWrapsOn) {
    const std::pair<float, int> cases[] = {{0, 8}, {3, 8}, {4, 12}, {7, 12}, {7.9f, 12}, {8, 16}};
    for (auto [wraps, target] : cases) EXPECT_EQ(ReelModel::targetFor(wraps), target) << wraps;
}

TEST(ReelModel, SpeedAlternatesAndCarriesIntoTheNextSpin) {
    ReelModel m({650, 390});
    auto ys = atRest(m);
    m.start();
    std::vector<float> seen;
    for (int i = 0; i < 4; ++i) {
        seen.push_back(m.speed(0));
        m.roll(0, ys[0]);
    }
    EXPECT_EQ(seen, (std::vector<float>{50, 50.5f, 50, 50.5f}));
    // This fifth roll leaves the speed at its other value, so the check after start shows that the
    // speed is kept while the wraps go back to 0.
    m.roll(0, ys[0]);  // now 50.5
    m.start();
    EXPECT_FLOAT_EQ(m.speed(0), 50.5f);
    EXPECT_FLOAT_EQ(m.wraps(0), 0);
}

TEST(ReelModel, EachColumnWaitsUntilItsLeftNeighbourWrappedThree) {
    ReelModel m({650, 390});
    auto ys = atRest(m);
    m.start();
    // The cap of 200 frames ends the loop, and fails the test below, if column 3 never gets going.
    for (int f = 0; f < 200 && m.wraps(3) < 3; ++f) {
        for (int c = 1; c < 5; ++c) {
            if (m.wraps(c) > 0) {
                EXPECT_GT(m.wraps(c - 1), 2) << "column " << c;
            }
        }
        // Within a frame the columns roll left to right, so column 1 may start in
        // the frame that gives column 0 its third wrap.
        float before = ys[1][0];
        if (m.columnRolls(0)) m.roll(0, ys[0]);
        // Worked out after column 0 has rolled, since its third wrap in this frame already lets
        // column 1 go.
        bool mayRoll = m.wraps(0) > 2;
        EXPECT_EQ(m.columnRolls(1), mayRoll);
        for (int c = 1; c < 5; ++c)
            if (m.columnRolls(c)) m.roll(c, ys[c]);
        if (!mayRoll) {
            EXPECT_FLOAT_EQ(ys[1][0], before);
        }
    }
    EXPECT_GE(m.wraps(3), 3);
    EXPECT_EQ(m.wraps(4), 0);
}

// Slot 0, the lowest, leaves at the bottom first and has to reappear on top of slot 3.
TEST(ReelModel, WrapKeepsTheStripContinuous) {
    ReelModel m({650, 390});
    std::array<float, 4> ys{m.rowY(0), m.rowY(1), m.rowY(2), m.rowY(3)};
    m.start();
    ReelModel::RollEvents ev;
    while (ev.wrapped.empty()) ev = m.roll(0, ys);
    ASSERT_EQ(ev.wrapped, std::vector<int>{0});
    // Slot 0 sits one cell above slot 3 again.
    EXPECT_NEAR(ys[0] - ys[3], m.cellHeight(), m.speed(0) + 0.51f);
}

// Stops a spin in motion and follows it to rest. The target is fixed by the first stop, and each
// column ends with exactly that many wraps, left to right, which puts the slots back in their
// starting order.
TEST(ReelModel, AfterStopColumnsLandInOrderOnceEachWithSlotKInRowK) {
    ReelModel m({650, 390});
    auto ys = atRest(m);
    m.start();
    for (int f = 0; f < 30; ++f) frame(m, ys);
    EXPECT_EQ(m.stop(), ReelModel::StopResult::Landing);
    int target = m.target();
    EXPECT_EQ(target % 4, 0);
    EXPECT_EQ(m.stop(), ReelModel::StopResult::Ignored);  // landing: a second stop does nothing
    EXPECT_EQ(m.target(), target);
    std::vector<int> landed;
    // Also capped, so that a column that never lands fails the check below rather than hanging the
    // test.
    for (int f = 0; f < 400 && landed.size() < 5; ++f) frame(m, ys, &landed);
    EXPECT_EQ(landed, (std::vector<int>{0, 1, 2, 3, 4}));
    for (int c = 0; c < 5; ++c) {
        EXPECT_FALSE(m.columnRolls(c));
        EXPECT_EQ(static_cast<int>(m.wraps(c)), target);
        // Slot order bottom to top is 0..3 again.
        for (int k = 1; k < 4; ++k) EXPECT_GT(ys[c][k], ys[c][k - 1]) << c;
    }
    m.finish();
    EXPECT_EQ(m.stop(), ReelModel::StopResult::FinishNow);  // at rest: the cascade end finishes at once
}

// A symbol that fills a column is one picture in three parts, 0 at the top to 2 at the bottom, and
// a shorter run shows the part that fits. A run at the top edge shows the lower parts, so 5, 5, 9
// starts with 1, 2; one at the bottom edge shows the upper parts. A single symbol in the middle
// touches neither edge and gets -1.
TEST(ReelModel, StackPartsOfColumnRuns) {
    struct Case {
        // Both arrays go from the top visible row down, so index 0 is row 2.
        std::array<int, 3> codes, parts;
    } cases[] = {
        {{5, 5, 9}, {1, 2, 0}},
        {{9, 5, 5}, {2, 0, 1}},
        {{5, 5, 5}, {0, 1, 2}},
        {{1, 2, 3}, {2, -1, 0}},
        {{1, 2, 2}, {2, 0, 1}},
    };
    for (const auto& c : cases) EXPECT_EQ(ReelModel::stackParts(c.codes), c.parts) << c.codes[0] << c.codes[1];

    ReelModel m({650, 390});
    // Column 0 rows 2,1,0 = 5,5,9; the hidden row stays a plain symbol.
    auto d = json(R"([{"cardId":9},{"cardId":1},{"cardId":1},{"cardId":1},{"cardId":1},
                      {"cardId":5},{"cardId":2},{"cardId":2},{"cardId":2},{"cardId":2},
                      {"cardId":5},{"cardId":3},{"cardId":3},{"cardId":3},{"cardId":3}])");
    m.setStopData(d);
    EXPECT_EQ(m.part(0, 2), 1);
    EXPECT_EQ(m.part(0, 1), 2);
    EXPECT_EQ(m.part(0, 0), 0);
    for (int c = 0; c < 5; ++c) EXPECT_EQ(m.part(c, 3), -1);
}

// Codes and parts start at -1, and so do positions outside the 20 cells. The blocks then send view
// sets of different sizes, each to a new model, because the first data is treated differently from
// later data.
TEST(ReelModel, StopDataFromViewSets) {
    ReelModel fresh({650, 390});
    for (int p = 0; p < 20; ++p) {
        EXPECT_EQ(fresh.code(p), -1);
        EXPECT_EQ(fresh.part(p), -1);
    }
    EXPECT_EQ(fresh.code(20), -1);
    EXPECT_EQ(fresh.code(-1), -1);

    {  // 15 at the first stop: the hidden row takes each column's top code
        ReelModel m({650, 390});
        auto d = json(viewSet(15).c_str());
        m.setStopData(d);
        for (int c = 0; c < 5; ++c) {
            EXPECT_EQ(m.code(c, 3), m.code(c, 2));
            EXPECT_EQ(m.part(c, 3), -1);
        }
        // Later data of 15 leaves the hidden row as it was.
        auto d2 = json(viewSet(15, 100).c_str());
        m.setStopData(d2);
        EXPECT_EQ(m.code(10), 110);
        // Still 11, the code that position 10 had in the first data, although position 10 has
        // moved on to 110.
        EXPECT_EQ(m.code(15), 11);
    }
    {  // 20 and 25: the hidden row is sent; only the first 20 count
        ReelModel m({650, 390});
        auto d = json(viewSet(25).c_str());
        m.setStopData(d);
        EXPECT_EQ(m.code(15), 16);
        EXPECT_EQ(m.code(19), 20);
        EXPECT_EQ(m.code(20), -1);
    }
    {  // an element without "cardId" reads 0; fewer than 15 leave the rest empty
        ReelModel m({650, 390});
        auto d = json(R"([{"cardId":4},{"x":1},"junk"])");
        m.setStopData(d);
        EXPECT_EQ(m.code(0), 4);
        EXPECT_EQ(m.code(1), 0);
        // Even an element that is no object reads 0, while positions past the end of the array
        // keep their -1.
        EXPECT_EQ(m.code(2), 0);
        EXPECT_EQ(m.code(3), -1);
        auto notArray = json(R"({"cardId":1})");
        m.setStopData(notArray);
        // Data that is no array changes nothing, so the earlier code stays.
        EXPECT_EQ(m.code(0), 4);
    }
}

// Slots that did not pop take the lower places and popped ones the upper, each group in its old
// order. With 1 and 3 popped, 0 and 2 go to the bottom and 1 and 3 above them.
TEST(ReelModel, PopPartitionMovesPoppedSlotsUpStably) {
    EXPECT_EQ(ReelModel::popPartition({true, true, false, false}), (std::array<int, 4>{2, 3, 0, 1}));
    EXPECT_EQ(ReelModel::popPartition({false, true, false, true}), (std::array<int, 4>{0, 2, 1, 3}));
    EXPECT_EQ(ReelModel::popPartition({false, false, false, false}), (std::array<int, 4>{0, 1, 2, 3}));
}

// Bad entries are dropped one by one and the good ones kept: "5,x,99" still gives 5. By default
// only the visible positions 0 to 14 pass; kAllLimit lets in the hidden row too. parseOne has no
// list to shorten, so it answers -1 instead.
TEST(ReelPositions, CheckedParsing) {
    engine::LogCapture log;
    EXPECT_EQ(ReelPositions::parseList("5,6,7"), (std::vector<int>{5, 6, 7}));
    EXPECT_EQ(ReelPositions::parseList("5,x,99"), std::vector<int>{5});
    EXPECT_EQ(ReelPositions::parseList("-1,14,15"), std::vector<int>{14});
    EXPECT_EQ(ReelPositions::parseList("19", ReelPositions::kAllLimit), std::vector<int>{19});
    EXPECT_TRUE(ReelPositions::parseList("").empty());
    EXPECT_TRUE(log.contains("dropped"));
    auto d = json(R"({"a":3,"b":"12","c":15,"d":"z","e":1.5})");
    EXPECT_EQ(ReelPositions::parseOne(&d["a"]), 3);
    EXPECT_EQ(ReelPositions::parseOne(&d["b"]), 12);
    EXPECT_EQ(ReelPositions::parseOne(&d["c"]), -1);
    EXPECT_EQ(ReelPositions::parseOne(&d["c"], ReelPositions::kAllLimit), 15);
    EXPECT_EQ(ReelPositions::parseOne(&d["d"]), -1);
    EXPECT_EQ(ReelPositions::parseOne(nullptr), -1);
}

} // namespace
