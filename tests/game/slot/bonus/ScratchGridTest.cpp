// The scratch card's cover without a scene.
#include <gtest/gtest.h>

#include "game/slot/bonus/ScratchGrid.h"

namespace {

using engine::Rect;
using engine::Vec2;
using Scratch = ScratchGrid::Scratch;

// The card's cover: 400 x 200 centred at (360, 500).
const Rect kCover(160, 400, 400, 200);
// A 200 x 80 code label centred at (357, 494).
const Rect kCode(257, 454, 200, 80);

TEST(ScratchGridTest, GridStartsAtTheCoversBottomLeftInFortiethsAndTwentieths) {
    const ScratchGrid grid = ScratchGrid::fromCover(kCover);
    ASSERT_EQ(grid.points.size(), 861u);
    EXPECT_EQ(grid.points.front(), Vec2(160, 400));
    EXPECT_EQ(grid.points[1], Vec2(160, 410));        // rows at height / 20
    EXPECT_EQ(grid.points[21], Vec2(170, 400));       // columns at width / 40
    EXPECT_EQ(grid.points.back(), Vec2(560, 600));
    EXPECT_EQ(grid.scratchArea, Rect(145, 385, 430, 230));
    EXPECT_EQ(grid.threshold, 0);
    EXPECT_FALSE(grid.over);
}

TEST(ScratchGridTest, ThresholdIsAFifthOfTheCodesShareOfThePoints) {
    ScratchGrid grid = ScratchGrid::fromCover(kCover);
    grid.setCodeArea(kCode);
    // floor(0.2 * floor(861 * 16000 / 98900)) = floor(0.2 * 139)
    EXPECT_EQ(grid.threshold, 27);
    // The count is of the points left when the code arrives.
    ScratchGrid scratched = ScratchGrid::fromCover(kCover);
    scratched.points.resize(430);
    scratched.setCodeArea(kCode);
    EXPECT_EQ(scratched.threshold, 13);  // floor(0.2 * floor(430 * 16000 / 98900)) = floor(0.2 * 69)
}

TEST(ScratchGridTest, ScratchRemovesPointsWithinReachOnBothAxes) {
    ScratchGrid grid = ScratchGrid::fromCover(kCover);
    grid.setCodeArea(kCode);
    const int before = grid.coveredInCode();
    EXPECT_EQ(before, 20 * 8);  // x 260..450, y 460..530 on the 10 px grid
    EXPECT_EQ(grid.scratch(Vec2(300, 500)), Scratch::Scratched);
    // 15 px each way on a 10 px grid: 3 x 3 points.
    EXPECT_EQ(grid.points.size(), 861u - 9u);
    EXPECT_EQ(grid.coveredInCode(), before - 9);
    // An edge exactly 15 px away is within reach.
    ScratchGrid edge = ScratchGrid::fromCover(kCover);
    edge.scratch(Vec2(175, 415));
    EXPECT_EQ(edge.points.size(), 861u - 16u);  // x 160..190, y 400..430
}

TEST(ScratchGridTest, TooHighTouchesScratchNothing) {
    ScratchGrid grid = ScratchGrid::fromCover(kCover);
    grid.setCodeArea(kCode);
    EXPECT_EQ(grid.scratch(Vec2(360, 600)), Scratch::Ignored);
    EXPECT_EQ(grid.scratch(Vec2(360, 750)), Scratch::Ignored);
    EXPECT_EQ(grid.points.size(), 861u);
    EXPECT_EQ(grid.scratch(Vec2(360, 599.5f)), Scratch::Scratched);
    EXPECT_LT(grid.points.size(), 861u);
}

TEST(ScratchGridTest, ScratchingOnlyOutsideTheCodeNeverFinishes) {
    ScratchGrid grid = ScratchGrid::fromCover(kCover);
    grid.setCodeArea(kCode);
    // Every point left of the code and below it, many times over.
    for (int pass = 0; pass < 3; ++pass)
        for (float x = 140; x <= 580; x += 5) {
            EXPECT_NE(grid.scratch(Vec2(x, 420)), Scratch::Finished);
            if (x < 240 || x > 475) {
                for (float y = 400; y <= 600; y += 5) EXPECT_NE(grid.scratch(Vec2(x, y)), Scratch::Finished);
            }
        }
    EXPECT_EQ(grid.coveredInCode(), 20 * 8);
    EXPECT_FALSE(grid.over);
}

TEST(ScratchGridTest, UncoveringTheCodeFinishesOnceAtTheThreshold) {
    ScratchGrid grid = ScratchGrid::fromCover(kCover);
    grid.setCodeArea(kCode);
    int finished = 0;
    int coveredAtFinish = -1;
    for (float y = 460; y <= 540; y += 30)
        for (float x = 260; x <= 460; x += 10)
            if (grid.scratch(Vec2(x, y)) == Scratch::Finished) {
                ++finished;
                if (coveredAtFinish < 0) coveredAtFinish = grid.coveredInCode();
            }
    EXPECT_EQ(finished, 1);
    EXPECT_LE(coveredAtFinish, grid.threshold);
    EXPECT_TRUE(grid.over);
    // A later scratch still removes points but schedules nothing more.
    EXPECT_EQ(grid.scratch(Vec2(200, 420)), Scratch::Scratched);
}

TEST(ScratchGridTest, AnEmptyCodeFinishesAtTheFirstScratch) {
    for (const Rect& empty : {Rect(), Rect(357, 494, 0, 0), Rect(357, 494, 120, 0)}) {
        ScratchGrid grid = ScratchGrid::fromCover(kCover);
        grid.setCodeArea(empty);
        EXPECT_EQ(grid.threshold, 0);
        EXPECT_EQ(grid.coveredInCode(), 0);
        EXPECT_EQ(grid.scratch(Vec2(10, 10)), Scratch::Finished);  // even off the cover
        EXPECT_EQ(grid.scratch(Vec2(360, 500)), Scratch::Scratched);
    }
    // A card that never got its code behaves the same.
    ScratchGrid fresh = ScratchGrid::fromCover(kCover);
    EXPECT_EQ(fresh.scratch(Vec2(360, 500)), Scratch::Finished);
}

} // namespace
