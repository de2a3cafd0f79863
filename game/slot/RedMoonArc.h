#pragma once
#include "engine/core/Geometry.h"

// The red moon's pass over the "vampire" table, without nodes: the angle on
// its arc, where the moon stands, how red the sky glows and when it howls.
// The angle runs from 5 to 180 degrees, at 2 degrees per second low down and
// slowing to 1 degree per second at the top (92.5), then starts over.
class RedMoonArc {
public:
    static constexpr float kStartAngle = 5.0f;
    static constexpr float kTopAngle = 92.5f;
    static constexpr float kHalfArc = 87.5f;    // from the top to either end
    static constexpr float kEndAngle = 180.0f;
    static constexpr float kGlowFrom = 0.9f;    // elevation where the glow begins
    static constexpr float kGlowGain = 6.5f;
    static constexpr float kMaxOpacity = 220.0f;
    static constexpr float kHowlGap = 1.6f;     // between the howl's three sounds

    // What one step asks of the nodes.
    struct Frame {
        engine::Vec2 moon;
        int opacity = 0;     // the red layer's
        bool howl = false;   // start the howl now
    };

    // Window position of the moon at an angle (degrees).
    static engine::Vec2 position(float angle);
    // 1 at the top of the arc, 0 at its ends.
    static float elevation(float angle);
    // 0 up to elevation 0.9, then rising to 0.65 at the top.
    static float glow(float elevation);
    // How far the angle moves in dt seconds.
    static float angleStep(float angle, float dt);

    // One frame: places the moon and sets the glow for the current angle, then
    // moves the angle on (or starts the pass over, re-arming the howl). The
    // howl starts once per pass, when the glow first appears over a dark sky.
    Frame step(float dt);

    float angle() const { return angle_; }
    bool howlArmed() const { return howlArmed_; }
    int opacity() const { return opacity_; }

private:
    float angle_ = kStartAngle;
    bool howlArmed_ = true;
    int opacity_ = 0;
};
