#include <gtest/gtest.h>

#include "game/slot/HelpGrid.h"

namespace {

HelpGrid grid(std::vector<float> heights, int columns, float gap, float line, float w, float h) {
    HelpGrid g;
    g.panelHeights = std::move(heights);
    g.columns = columns;
    g.gap = gap;
    g.lineHeight = line;
    g.viewWidth = w;
    g.viewHeight = h;
    g.layout();
    return g;
}

void expectAt(const HelpGrid& g, size_t i, float x, float y) {
    ASSERT_LT(i, g.positions.size());
    EXPECT_FLOAT_EQ(g.positions[i].x, x) << "panel " << i;
    EXPECT_FLOAT_EQ(g.positions[i].y, y) << "panel " << i;
}

TEST(HelpGrid, OneEntryIsCentredAtTheTopOfTheView) {
    HelpGrid g = grid({100}, 3, 10, 0, 600, 400);
    EXPECT_FLOAT_EQ(g.innerWidth, 600);
    EXPECT_FLOAT_EQ(g.innerHeight, 400);  // raised to the view
    ASSERT_EQ(g.positions.size(), 1u);
    expectAt(g, 0, 300, 350);
}

TEST(HelpGrid, ThreeColumnsSevenEntriesCountHeaderTwoRowsAndTheLine) {
    HelpGrid g = grid({120, 200, 200, 200, 200, 200, 200}, 3, 10, 4, 600, 300);
    EXPECT_FLOAT_EQ(g.innerHeight, 120 + 2 * (10 + 200) + 4);
    EXPECT_FLOAT_EQ(g.linePosition.x, 300);
    EXPECT_FLOAT_EQ(g.linePosition.y, 0);
    ASSERT_EQ(g.positions.size(), 7u);
    expectAt(g, 0, 300, 544 - 60);
    // Below the header: rows of three from the top of what is left (424).
    expectAt(g, 1, 100, 324);
    expectAt(g, 2, 300, 324);
    expectAt(g, 3, 500, 324);
    expectAt(g, 4, 100, 114);
    expectAt(g, 6, 500, 114);

    // A taller view raises the page and everything moves up with its top.
    HelpGrid tall = grid({120, 200, 200, 200, 200, 200, 200}, 3, 10, 4, 600, 1000);
    EXPECT_FLOAT_EQ(tall.innerHeight, 1000);
    expectAt(tall, 0, 300, 940);
    expectAt(tall, 4, 100, 1000 - 120 - 210 - 100);
}

TEST(HelpGrid, TwoColumnsWithoutLine) {
    HelpGrid g = grid({150, 180, 180, 180}, 2, 20, 0, 500, 300);
    EXPECT_FLOAT_EQ(g.innerHeight, 150 + 2 * (20 + 180));
    expectAt(g, 0, 250, 475);
    expectAt(g, 1, 125, 310);
    expectAt(g, 2, 375, 310);
    expectAt(g, 3, 125, 110);
}

TEST(HelpGrid, NoEntriesGiveTheViewAndNoPanels) {
    HelpGrid g = grid({}, 3, 10, 4, 600, 400);
    EXPECT_TRUE(g.positions.empty());
    EXPECT_FLOAT_EQ(g.innerHeight, 400);
    // A zero column count cannot divide by zero: one column.
    HelpGrid one = grid({50, 30, 30}, 0, 5, 0, 200, 10);
    EXPECT_FLOAT_EQ(one.innerHeight, 50 + 35 + 35);
    expectAt(one, 2, 100, 120 - 50 - 35 - 15);
}

TEST(HelpGrid, PayLinesSitFromTheBottomInTheOrderFiveToOne) {
    auto lines = HelpGrid::payLines({5, 3}, 100);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].label, "5:");
    EXPECT_FLOAT_EQ(lines[0].y, 25);  // r / 2
    EXPECT_EQ(lines[1].label, "3:");
    EXPECT_FLOAT_EQ(lines[1].y, 75);  // 1.5 r: "5:" is below "3:"

    auto three = HelpGrid::payLines({5, 4, 3}, 101);  // r is the whole part, 33
    ASSERT_EQ(three.size(), 3u);
    EXPECT_FLOAT_EQ(three[2].y, 33 * 2.5f);

    EXPECT_TRUE(HelpGrid::payLines({}, 100).empty());  // no key: no r, no line
}

} // namespace
