// The node-free rules of the table's effects: the red moon's arc and where the
// multiplier badge and the chips prop's icon go.
#include <cmath>
#include <vector>

#include <gtest/gtest.h>

#include "game/slot/EffectPlacement.h"
#include "game/slot/RedMoonArc.h"

namespace {

TEST(RedMoonArc, PositionElevationGlowAndSpeed) {
    const engine::Vec2 start = RedMoonArc::position(5.0f);
    EXPECT_NEAR(start.x, 858.1f, 0.05f);
    EXPECT_NEAR(start.y, 593.6f, 0.05f);
    const engine::Vec2 top = RedMoonArc::position(90.0f);
    EXPECT_NEAR(top.x, 360.0f, 0.01f);
    EXPECT_NEAR(top.y, 1050.0f, 0.01f);

    struct Case {
        float angle, elevation, glow;
    } cases[] = {
        {5.0f, 0.0f, 0.0f},     {48.75f, 0.5f, 0.0f},  {136.25f, 0.5f, 0.0f},
        {83.75f, 0.9f, 0.0f},   {101.25f, 0.9f, 0.0f}, {92.5f, 1.0f, 0.65f},
        {180.0f, 0.0f, 0.0f},
    };
    for (const Case& c : cases) {
        EXPECT_NEAR(RedMoonArc::elevation(c.angle), c.elevation, 1e-5f) << c.angle;
        EXPECT_NEAR(RedMoonArc::glow(RedMoonArc::elevation(c.angle)), c.glow, 1e-5f) << c.angle;
    }
    EXPECT_EQ(static_cast<int>(RedMoonArc::glow(1.0f) * RedMoonArc::kMaxOpacity), 143);
    // 2 degrees per second below half elevation, 1/e above: the switch at 48.75 and 136.25.
    EXPECT_FLOAT_EQ(RedMoonArc::angleStep(30.0f, 0.1f), 0.2f);
    EXPECT_FLOAT_EQ(RedMoonArc::angleStep(150.0f, 0.1f), 0.2f);
    EXPECT_NEAR(RedMoonArc::angleStep(48.75f, 0.1f), 0.2f, 1e-5f);
    EXPECT_NEAR(RedMoonArc::angleStep(136.25f, 0.1f), 0.2f, 1e-5f);
    EXPECT_NEAR(RedMoonArc::angleStep(70.0f, 0.1f), 0.1f / RedMoonArc::elevation(70.0f), 1e-6f);
    EXPECT_FLOAT_EQ(RedMoonArc::angleStep(92.5f, 0.1f), 0.1f);
}

TEST(RedMoonArc, TwoPassesAtFortyFramesHowlOncePerPass) {
    RedMoonArc arc;
    const float dt = 0.025f;
    double t = 0;
    std::vector<double> wraps, howls;
    int topOpacity = 0;
    float last = arc.angle();
    for (int i = 0; i < 40 * 230 && wraps.size() < 2; ++i) {
        const RedMoonArc::Frame f = arc.step(dt);
        t += dt;
        if (f.howl) howls.push_back(t);
        topOpacity = std::max(topOpacity, f.opacity);
        if (arc.angle() < last) wraps.push_back(t);
        last = arc.angle();
    }
    ASSERT_EQ(wraps.size(), 2u);
    // 2 x 21.875 s low down, 65.625 s over the top.
    EXPECT_NEAR(wraps[0], 109.4, 0.1);
    EXPECT_NEAR(wraps[1] - wraps[0], 109.4, 0.1);
    EXPECT_EQ(arc.angle(), RedMoonArc::kStartAngle);
    EXPECT_TRUE(arc.howlArmed());
    // The howl comes when the glow starts (angle 83.75, about 46.4 s in), once per pass.
    ASSERT_EQ(howls.size(), 2u);
    EXPECT_NEAR(howls[0], 46.4, 0.1);
    EXPECT_NEAR(howls[1] - howls[0], wraps[0], 0.1);
    EXPECT_NEAR(topOpacity, 143, 1);
    EXPECT_EQ(arc.opacity(), 0);
}

TEST(EffectPlacement, BadgeAnchorIconTargetAndMoveTime) {
    struct Anchor {
        float cornerX, width;
        engine::Vec2 anchor;
    } anchors[] = {
        {500, 219, {0, 0}}, {500, 220, {1, 1}}, {600, 200, {1, 1}}, {0, 120, {0, 0}},
    };
    for (const Anchor& a : anchors) {
        const engine::Vec2 got = EffectPlacement::badgeAnchor(a.cornerX, a.width);
        EXPECT_EQ(got.x, a.anchor.x) << a.cornerX << "+" << a.width;
        EXPECT_EQ(got.y, a.anchor.y) << a.cornerX << "+" << a.width;
    }

    struct Target {
        engine::Rect label;
        engine::Size icon;
        engine::Vec2 target;
    } targets[] = {
        // Room on the left: the middle-left point minus half the icon's width.
        {{300, 560, 120, 40}, {80, 60}, {260, 580}},
        // Its left edge would fall below 0: inside the top-left corner instead.
        {{50, 560, 120, 40}, {80, 60}, {90, 630}},
        // Exactly at 0 stays beside the label.
        {{80, 560, 120, 40}, {80, 60}, {40, 580}},
    };
    for (const Target& c : targets) {
        const engine::Vec2 got = EffectPlacement::chipsIconTarget(c.label, c.icon);
        EXPECT_FLOAT_EQ(got.x, c.target.x) << c.label.origin.x;
        EXPECT_FLOAT_EQ(got.y, c.target.y) << c.label.origin.x;
    }

    struct Move {
        float distance, seconds;
    } moves[] = {{199, 0}, {200, 1}, {650, 3}, {0, 0}, {-5, 0}};
    for (const Move& m : moves) EXPECT_EQ(EffectPlacement::chipsIconMoveTime(m.distance), m.seconds) << m.distance;
}

} // namespace
