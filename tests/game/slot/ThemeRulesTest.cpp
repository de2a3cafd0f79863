// The themes' node-free rules: pop order, the lantern meter's arithmetic and
// the sticky wilds' comings and goings.
#include <gtest/gtest.h>

#include "game/slot/ThemeRules.h"

namespace {

// A cell listed twice pops once, the text "4,2" counts as the two cells 4 and 2, and "x", "-1" and
// "20" are dropped. Since 19 stays and 20 goes, 19 is the highest cell accepted.
TEST(ThemeRulesTest, SharedCellsPopOnceHighestFirstAndBadTextsAreDropped) {
    EXPECT_EQ(ThemeRules::popOrder({"5", "6", "7", "6", "7", "8", "12"}), (std::vector<int>{12, 8, 7, 6, 5}));
    EXPECT_EQ(ThemeRules::popOrder({"3", "x", "-1", "20", "19", "4,2"}), (std::vector<int>{19, 4, 3, 2}));
    EXPECT_TRUE(ThemeRules::popOrder({}).empty());
}

TEST(ThemeRulesTest, LanternMeter) {
    struct Case {
        int value, max;
        const char* text;
        float percent;
        bool full;
    };
    // The text shows the raw pair even past the maximum, while the percentage stops at 100: 12 of
    // 10 reads "12/10" at 100. A zero or negative maximum gives 0 and is not full, even for 3 of
    // 0.
    const Case cases[] = {{7, 10, "7/10", 70, false}, {10, 10, "10/10", 100, true}, {12, 10, "12/10", 100, true},
                          {0, 10, "0/10", 0, false},  {3, 0, "3/0", 0, false},      {0, 0, "0/0", 0, false},
                          {5, -4, "5/-4", 0, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(ThemeRules::lanternText(c.value, c.max), c.text);
        EXPECT_FLOAT_EQ(ThemeRules::lanternPercent(c.value, c.max), c.percent);
        EXPECT_EQ(ThemeRules::lanternFull(c.value, c.max), c.full);
    }
}

TEST(ThemeRulesTest, WildsComeOncePerPositionAndGoWhenUnlisted) {
    // Placing keeps the order of the list (7 before 3) and drops the repeat.
    EXPECT_EQ(ThemeRules::wildsToPlace({7, 3, 7}, {}), (std::vector<int>{7, 3}));
    EXPECT_EQ(ThemeRules::wildsToPlace({7, 3}, {7}), (std::vector<int>{3}));
    EXPECT_TRUE(ThemeRules::wildsToPlace({7}, {7}).empty());
    EXPECT_EQ(ThemeRules::wildsToRemove({3}, {3, 7, 9}), (std::vector<int>{7, 9}));
    // A position listed twice still counts as listed, so its wild stays.
    EXPECT_TRUE(ThemeRules::wildsToRemove({7, 7}, {7}).empty());
}

} // namespace
