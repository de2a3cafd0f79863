#pragma once

// The arithmetic of the win counter and the reward count-up, without nodes.
// A bet or unit of 0 or less gives ratio 0 (and no pulse crossings), so no
// value here divides by zero or runs to infinity.
namespace CountMath {

constexpr float kMaxScale = 1.5f;
constexpr float kScaleStep = 0.05f;

// |amount / bet|, or 0 for a bet of 0 or less.
float winRatio(int bet, int amount);
// Count time D in seconds: 2 + ratio / 50 * 4, and 6 once that term passes 2.
float countSeconds(float ratio);
// Step factor f: 1.5 below ratio 5, 2.0 below 10, else ratio / 50 * 8 + 2.5.
float stepFactor(float ratio);
// The pulse step |bet * f|.
float stepSize(int bet, float factor);
// Whether a count moving from `prev` to `current` crossed a multiple of `step`:
// upwards past the next multiple above |prev|, downwards below the last
// multiple under |prev|. Never for a step of 0 or less.
bool crossesStep(float prev, float current, float step);
// The counter's scale after a crossing, capped.
float nextScale(float scale);
// The scale a fast-forward reaches: the remaining steps at 0.05 each, capped.
float quickScale(float scale, int finalValue, float current, int bet, float factor);
// A value shown with "%d": truncated and clamped to the int range.
int shown(double value);

struct RewardTier {
    int pulses = 0;
    float seconds = 0;
};
// value / unit as a float, or 0 for a unit of 0 or less.
float rewardRatio(int value, int unit);
// Pulses and count time T by ratio; a negative ratio gives no pulse and T = 0.
RewardTier rewardTier(float ratio);

} // namespace CountMath
