// The payline table, the segments of a drawn win line and the preview points.
#include <vector>

#include <gtest/gtest.h>

#include "game/slot/PaylineGeometry.h"

namespace {

using engine::Vec2;
using PaylineGeometry::Segment;

// A reel area of 500 x 300 at (100, 200): cells of 100 x 100.
const Vec2 kOrigin(100, 200);
// Column c has its centre at x = 150 + 100c and row r at y = 250 + 100r, with row 0 at the bottom.
const engine::Size kArea(500, 300);

// k is the number of winning cells counted from the left. The 20 is the overhang on both sides, so
// lines run from x = 80 to x = 620.
std::vector<Segment> segs(int line, int k) { return PaylineGeometry::lineSegments(line, k, kOrigin, kArea, 20); }

void expectSeg(const Segment& s, Vec2 a, Vec2 b, int index) {
    EXPECT_FLOAT_EQ(s.from.x, a.x) << index;
    EXPECT_FLOAT_EQ(s.from.y, a.y) << index;
    EXPECT_FLOAT_EQ(s.to.x, b.x) << index;
    EXPECT_FLOAT_EQ(s.to.y, b.y) << index;
}

void expectSegs(const std::vector<Segment>& got, const std::vector<std::pair<Vec2, Vec2>>& want) {
    // Keeps the loop from indexing past a shorter result. A failed ASSERT leaves only this helper;
    // the calling test goes on.
    ASSERT_EQ(got.size(), want.size());
    for (size_t i = 0; i < want.size(); ++i) expectSeg(got[i], want[i].first, want[i].second, static_cast<int>(i));
}

// The four sides of the box of a cell (column, row).
std::vector<std::pair<Vec2, Vec2>> box(int c, int r) {
    const Vec2 bl(100 + c * 100.0f, 200 + r * 100.0f), br(bl.x + 100, bl.y), tr(bl.x + 100, bl.y + 100),
        tl(bl.x, bl.y + 100);
    // The order of the sides matters to expectSegs: bottom, right, top, left, going round from the
    // bottom-left corner.
    return {{bl, br}, {br, tr}, {tr, tl}, {tl, bl}};
}

// Positions are row * 5 + column, so 10, 6, 2, 8, 14 goes from the top row down to the bottom and
// up again. Three winning cells give 12 box sides, and with the left end, two centre joins and the
// right end that makes 16 segments.
TEST(PaylineGeometry, LineFourWithThreeCellsJoinsBoxesCornerToCornerThenCentres) {
    EXPECT_EQ(PaylineGeometry::positions(4), (std::vector<int>{10, 6, 2, 8, 14}));
    std::vector<std::pair<Vec2, Vec2>> want = {{{80, 450}, {100, 450}}};  // overhang into the top row's box
    // The boxes fall diagonally: the bottom-right corner of (0, 2) and the top-left corner of (1,
    // 1) are both (200, 400), so no joining segment is expected between them.
    for (auto c : {std::pair{0, 2}, std::pair{1, 1}, std::pair{2, 0}}) {
        auto b = box(c.first, c.second);
        want.insert(want.end(), b.begin(), b.end());  // the corner joins are empty (same point)
    }
    want.push_back({{400, 300}, {450, 350}});  // from the last box's top-right to the centre of 8
    want.push_back({{450, 350}, {550, 450}});  // centre of 14
    want.push_back({{550, 450}, {620, 450}});  // 20 beyond the reels, top row's centre height
    expectSegs(segs(4, 3), want);
}

// Neighbouring boxes in one row share a side, so nothing is drawn between them. With no cell left
// over there are no centre joins either, and the right end starts at the last box's edge, x = 600.
TEST(PaylineGeometry, LineOneWithFiveCellsIsFiveBoxesAndStraightEnds) {
    std::vector<std::pair<Vec2, Vec2>> want = {{{80, 350}, {100, 350}}};
    for (int c = 0; c < 5; ++c) {
        auto b = box(c, 1);
        want.insert(want.end(), b.begin(), b.end());
    }
    want.push_back({{600, 350}, {620, 350}});
    expectSegs(segs(1, 5), want);
    // More than five positions are clamped to five.
    expectSegs(segs(1, 6), want);
}

TEST(PaylineGeometry, NoWinningCellIsThePolylineThroughTheCentres) {
    expectSegs(segs(5, 0), {{{80, 250}, {150, 250}},
                            {{150, 250}, {250, 350}},
                            {{250, 350}, {350, 450}},
                            {{350, 450}, {450, 350}},
                            {{450, 350}, {550, 250}},
                            {{550, 250}, {620, 250}}});
}

TEST(PaylineGeometry, LinesOutsideTheTableHaveNothing) {
    for (int line : {0, 26, -1}) {
        EXPECT_TRUE(segs(line, 3).empty()) << line;
        EXPECT_TRUE(PaylineGeometry::positions(line).empty()) << line;
        EXPECT_TRUE(PaylineGeometry::previewPoints(line).empty()) << line;
    }
}

TEST(PaylineGeometry, ColoursAndPreviewColours) {
    using Rgb = PaylineGeometry::Rgb;
    EXPECT_EQ(PaylineGeometry::colour(1), (Rgb{255, 255, 0}));
    EXPECT_EQ(PaylineGeometry::colour(17), (Rgb{80, 102, 162}));
    EXPECT_EQ(PaylineGeometry::colour(25), (Rgb{255, 255, 254}));
    EXPECT_EQ(PaylineGeometry::previewColour(17), (Rgb{80, 102, 162}));
    EXPECT_EQ(PaylineGeometry::previewColour(25), (Rgb{0, 0, 254}));
}

TEST(PaylineGeometry, PreviewPointsAreTheEndsAndTheTurns) {
    struct Case {
        int line;
        std::vector<Vec2> points;
    };
    const std::vector<Case> cases = {
        {1, {{20, 436}, {702, 436}}},
        {4, {{20, 572}, {132, 572}, {358, 294}, {590, 572}, {702, 572}}},
        {6, {{20, 436}, {132, 436}, {244, 572}, {474, 572}, {590, 436}, {702, 436}}},
        {25, {{20, 294}, {132, 294}, {244, 572}, {474, 572}, {590, 294}, {702, 294}}},
    };
    for (const auto& c : cases) {
        const std::vector<Vec2> got = PaylineGeometry::previewPoints(c.line);
        // The loop below reads c.points by the index of got, so the sizes have to agree first.
        ASSERT_EQ(got.size(), c.points.size()) << c.line;
        for (size_t i = 0; i < got.size(); ++i) {
            EXPECT_FLOAT_EQ(got[i].x, c.points[i].x) << c.line << " " << i;
            EXPECT_FLOAT_EQ(got[i].y, c.points[i].y) << c.line << " " << i;
        }
    }
}

} // namespace
