/*
 * Pure arithmetic for a win counter and a reward count-up, with no state: each function turns a
 * bet, a ratio or a count into a duration, a step, a scale or a number to show. A ratio feeds
 * countSeconds and stepFactor; the factor then sets the step that crossesStep tests.
 */
#include "game/slot/CountMath.h"

#include <algorithm>
#include <climits>
#include <cmath>

namespace CountMath {

float winRatio(int bet, int amount) {
    if (bet <= 0) return 0;
    return std::fabs(static_cast<float>(amount) / static_cast<float>(bet));
}

float countSeconds(float ratio) {
    float x = ratio / 50 * 4;
    // Ratio 25 gives 2 and counts for 4 s; ratio 26 gives 2.08 and jumps to 6 s.
    if (x > 2) x = 4;
    return 2 + x;
}

float stepFactor(float ratio) {
    if (ratio < 5) return 1.5f;
    if (ratio < 10) return 2.0f;
    return ratio / 50 * 8 + 2.5f;
}

float stepSize(int bet, float factor) { return std::fabs(static_cast<float>(bet) * factor); }

bool crossesStep(float prev, float current, float step) {
    if (!(step > 0)) return false;
    const float from = std::fabs(prev), to = std::fabs(current);
    // With step 10, going from 8 to 12 crosses; from 8 to 10 does not.
    if (to >= from) return to > step * (std::floor(from / step) + 1);
    return std::ceil(to / step) < std::ceil(from / step);
}

float nextScale(float scale) { return std::min(scale + kScaleStep, kMaxScale); }

float quickScale(float scale, int finalValue, float current, int bet, float factor) {
    const float step = static_cast<float>(bet) * factor;
    if (bet <= 0 || step == 0) return std::min(scale, kMaxScale);
    // Scale 1 with 200 left and a step of 100 gives 1.1.
    return std::min(scale + (static_cast<float>(finalValue) - current) / step * kScaleStep, kMaxScale);
}

int shown(double value) {
    if (std::isnan(value)) return 0;
    // Clamped while still a double, because casting an out-of-range double to int is undefined.
    if (value >= static_cast<double>(INT_MAX)) return INT_MAX;
    if (value <= static_cast<double>(INT_MIN)) return INT_MIN;
    return static_cast<int>(value);
}

float rewardRatio(int value, int unit) {
    if (unit <= 0) return 0;
    return static_cast<float>(value) / static_cast<float>(unit);
}

RewardTier rewardTier(float ratio) {
    if (ratio < 0) return {0, 0};
    if (ratio < 5) return {1, 1.0f};
    if (ratio <= 10) return {2, 1.3f};
    if (ratio <= 20) return {3, 1.5f};
    if (ratio <= 50) return {4, 1.8f};
    return {5, 2.1f};
}

} // namespace CountMath
