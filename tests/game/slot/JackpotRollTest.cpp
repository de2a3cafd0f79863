// The jackpot label's roll as numbers: the restart rules, the climb from entry
// and its loop, and the display factor without overflow.
#include <algorithm>

#include <gtest/gtest.h>

#include "game/slot/JackpotRoll.h"

namespace {

// Runs `seconds` in frames of 0.025 s; the last amount shown.
long long run(JackpotRoll& roll, double seconds, int factor = 1) {
    long long shown = 0;
    for (int i = 0; i < static_cast<int>(seconds / 0.025 + 0.5); ++i) shown = roll.step(0.025, factor);
    return shown;
}

TEST(JackpotRollTest, APoolAboveTheTargetGoesOnAndOneAtOrBelowRestartsAtNinetyPercent) {
    JackpotRoll roll;
    roll.setPool(900000);
    run(roll, 30);
    const double before = roll.shown();
    roll.setPool(1000000);
    EXPECT_DOUBLE_EQ(roll.shown(), before);
    EXPECT_NEAR(roll.perSecond(), 1666.67, 0.01);
    roll.setPool(500000);
    EXPECT_DOUBLE_EQ(roll.shown(), 450000);
    run(roll, 10);
    roll.setPool(500000);
    EXPECT_DOUBLE_EQ(roll.shown(), 450000);
    EXPECT_EQ(roll.lastPool(), 500000);
}

// Seconds of frames until the amount shown reaches `amount`.
double until(JackpotRoll& roll, long long amount, int factor = 1) {
    for (int i = 1; i < 100000; ++i)
        if (roll.step(0.025, factor) >= amount) return i * 0.025;
    return -1;
}

TEST(JackpotRollTest, FromEntryItClimbsFromZeroThenLoopsBetweenNinetyAndAHundredPercent) {
    JackpotRoll roll;
    roll.setPool(600000);
    EXPECT_EQ(roll.step(0.025, 1), 25);
    // A tenth of the pool a minute: the pool after ten minutes, then every minute from 90 percent.
    EXPECT_NEAR(until(roll, 600000), 600.0 - 0.025, 0.03);
    EXPECT_NEAR(roll.shown(), 540000, 1);
    EXPECT_NEAR(static_cast<double>(run(roll, 30)), 570000, 30);
    EXPECT_NEAR(until(roll, 600000), 30.0, 0.03);
    EXPECT_NEAR(until(roll, 600000), 60.0, 0.03);
}

TEST(JackpotRollTest, TheFactorScalesWhatIsShownWithoutWrapping) {
    JackpotRoll roll;
    roll.setPool(100);
    long long highest = 0;
    for (int i = 0; i < 48000; ++i) highest = std::max(highest, roll.step(0.025, 3));
    EXPECT_EQ(highest, 300);
    JackpotRoll big;
    big.setPool(1500000000);
    big.setPool(1500000000);
    EXPECT_GT(big.step(0.025, 3), 4000000000LL);
    highest = 0;
    for (int i = 0; i < 2500; ++i) highest = std::max(highest, big.step(0.025, 3));
    EXPECT_EQ(highest, 4500000000LL);
}

} // namespace
