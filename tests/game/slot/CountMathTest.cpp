// The win counter's count time, step factor, crossings and scale, and the
// reward count's tiers.
#include <climits>

#include <gtest/gtest.h>

#include "game/slot/CountMath.h"

namespace {

TEST(CountMath, CountTimeAndStepFactorByRatio) {
    struct Case {
        int amount;  // with bet 100
        float seconds, factor;
    };
    // Up to ratio 25 these times fit 2 + 0.08 * ratio: 490 / 100 = 4.9 gives 2.392 s. At 26 the
    // time has jumped to 6 s. The factor is still 1.5 at ratio 4.9 and 2.0 at 5.
    const Case cases[] = {
        {0, 2.0f, 1.5f},      {490, 2.392f, 1.5f}, {500, 2.4f, 2.0f},
        {1000, 2.8f, 4.1f},   {2500, 4.0f, 6.5f},  {2600, 6.0f, 6.66f},
        {-2500, 4.0f, 6.5f},  // a count down uses |amount / bet|
    };
    for (const auto& c : cases) {
        const float ratio = CountMath::winRatio(100, c.amount);
        EXPECT_NEAR(CountMath::countSeconds(ratio), c.seconds, 1e-4) << c.amount;
        EXPECT_NEAR(CountMath::stepFactor(ratio), c.factor, 1e-4) << c.amount;
    }
}

TEST(CountMath, ABetOfZeroOrLessGivesRatioZeroAndNoCrossing) {
    for (int bet : {0, -5}) {
        EXPECT_EQ(CountMath::winRatio(bet, 1000), 0.0f) << bet;
        EXPECT_EQ(CountMath::countSeconds(CountMath::winRatio(bet, 1000)), 2.0f);
        // A bet of -5 still gives a positive step and a bet of 0 gives none; for both, quickScale
        // hands back the scale it was given.
        EXPECT_EQ(CountMath::stepSize(bet, 1.5f) > 0, bet != 0);
        EXPECT_EQ(CountMath::quickScale(1.1f, 1000, 0, bet, 1.5f), 1.1f);
    }
    EXPECT_FALSE(CountMath::crossesStep(0, 1e9f, 0));
}

TEST(CountMath, CrossingsAtEachStepMultipleUpAndDown) {
    // Counting up from 0 to 1000 by 37 per frame with a step of 150: one pulse per multiple passed.
    int up = 0;
    for (float v = 0; v < 1000; v += 37)
        if (CountMath::crossesStep(v, v + 37, 150)) ++up;
    EXPECT_EQ(up, 6);  // 150 ... 900 (1000 is reached, not passed)
    // Counting down from 1000 to 0: the multiples below the start, 900 ... 0 excluded.
    int down = 0;
    // The last step runs from 1 to -36 and must not count 0 as a multiple, or the total would be
    // 7.
    for (float v = 1000; v > 0; v -= 37)
        if (CountMath::crossesStep(v, v - 37, 150)) ++down;
    EXPECT_EQ(down, 6);  // 900, 750, 600, 450, 300, 150
    EXPECT_FALSE(CountMath::crossesStep(100, 149, 150));
    EXPECT_TRUE(CountMath::crossesStep(100, 151, 150));
}

TEST(CountMath, TheScaleIsCappedAtOneAndAHalf) {
    float s = 1.0f;
    for (int i = 0; i < 30; ++i) s = CountMath::nextScale(s);
    EXPECT_FLOAT_EQ(s, 1.5f);
    // The step is 100 * 1.5 = 150 and the distance 600, so four steps raise 1.0 to 1.2.
    EXPECT_NEAR(CountMath::quickScale(1.0f, 1000, 400, 100, 1.5f), 1.2f, 1e-5);  // 4 steps of 0.05
    EXPECT_FLOAT_EQ(CountMath::quickScale(1.0f, 1000000, 0, 100, 1.5f), 1.5f);
}

TEST(CountMath, ShownValuesAreClampedToTheIntRange) {
    // Fractions are cut towards zero on both sides. The clamp has to come before the cast, as
    // converting a double outside the int range is undefined in C++.
    EXPECT_EQ(CountMath::shown(12.9), 12);
    EXPECT_EQ(CountMath::shown(-12.9), -12);
    EXPECT_EQ(CountMath::shown(1e12), INT_MAX);
    EXPECT_EQ(CountMath::shown(-1e12), INT_MIN);
}

TEST(CountMath, RewardTiers) {
    struct Case {
        int value, unit;
        int pulses;
        float seconds;
    };
    // Ratio 5 already belongs to the two-pulse tier, but 10, 20 and 50 still belong to the tier
    // below the bound: 1000 / 100 gives 2 pulses, 1050 / 100 gives 3. A negative ratio gives no
    // pulse.
    const Case cases[] = {
        {0, 100, 1, 1.0f},    {499, 100, 1, 1.0f},  {500, 100, 2, 1.3f},  {1000, 100, 2, 1.3f},
        {1050, 100, 3, 1.5f}, {2000, 100, 3, 1.5f}, {5000, 100, 4, 1.8f}, {5100, 100, 5, 2.1f},
        {-100, 100, 0, 0.0f}, {1000, 0, 1, 1.0f},  // unit 0: ratio 0
    };
    for (const auto& c : cases) {
        const CountMath::RewardTier t = CountMath::rewardTier(CountMath::rewardRatio(c.value, c.unit));
        EXPECT_EQ(t.pulses, c.pulses) << c.value << "/" << c.unit;
        EXPECT_FLOAT_EQ(t.seconds, c.seconds) << c.value << "/" << c.unit;
    }
}

} // namespace
