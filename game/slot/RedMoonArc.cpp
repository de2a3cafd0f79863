/*
 * Drives an arc animation from one stored angle: step() derives the point, the glow and the howl
 * from the current angle and only then advances it.
 */
#include "game/slot/RedMoonArc.h"

#include <cmath>

namespace {
constexpr float kRadius = 500.0f;
constexpr float kCentreX = 360.0f;
constexpr float kCentreY = 550.0f;
constexpr float kPi = 3.1415925f;
constexpr float kLowSpeed = 2.0f;  // degrees per second below half elevation
} // namespace

engine::Vec2 RedMoonArc::position(float angle) {
    const float a = angle / 180.0f * kPi;
    return {kCentreX + kRadius * std::cos(a), kCentreY + kRadius * std::sin(a)};
}

float RedMoonArc::elevation(float angle) { return 1.0f - std::fabs(angle - kTopAngle) / kHalfArc; }

float RedMoonArc::glow(float e) { return e <= kGlowFrom ? 0.0f : (e - kGlowFrom) * kGlowGain; }

float RedMoonArc::angleStep(float angle, float dt) {
    const float e = elevation(angle);
    // Both rates give 2 * dt at e = 0.5, so the speed does not jump there, and an e near 0 is
    // never divided by.
    return e < 0.5f ? kLowSpeed * dt : dt / e;
}

RedMoonArc::Frame RedMoonArc::step(float dt) {
    Frame f;
    f.moon = position(angle_);
    const float g = glow(elevation(angle_));
    // A glow of 0.004 still truncates to opacity 0, so it is the flag that prevents a second howl
    // on the next frame.
    if (opacity_ == 0 && g != 0.0f && howlArmed_) {
        f.howl = true;
        howlArmed_ = false;
    }
    opacity_ = static_cast<int>(g * kMaxOpacity);
    f.opacity = opacity_;
    if (angle_ > kEndAngle) {
        angle_ = kStartAngle;
        howlArmed_ = true;
        return f;
    }
    angle_ += angleStep(angle_, dt);
    return f;
}
