/*
 * Pins down when actions reach their points, at 40 frames to the second. Tests start an action,
 * step an exact number of frames and compare position, rotation or the frame numbers at which
 * callbacks ran. Many stop one frame before the expected end and then step once more, which
 * catches an action that ends early as well as one that ends late. The later tests stack eases,
 * repeats and loops on sequences, where the time the inner parts see can stretch, restart or even
 * run backwards.
 */
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "tests/engine/actions/ActionTestSupport.h"

namespace {

using namespace engine;
using actiontest::ActionTest;

class ActionTimingTest : public ActionTest {};

TEST_F(ActionTimingTest, SequenceOfMoveDelayAndCallKeepsToTheFrames) {
    // Zero means the call has not happened. The later comparison with 60 uses the absolute frame
    // count, so it relies on the count being zero when the test begins.
    uint64_t calledAt = 0;
    Vec2 seenAtCall;
    // The callback writes to locals by reference, so they must outlive the action; here it
    // finishes before the test returns.
    node->runAction(Sequence::create({
        Move::to(1.0f, {100, 0}),
        Delay::create(0.5f),
        Call::create([&] { calledAt = frame(); seenAtCall = node->getPosition(); }),
        Move::by(0.5f, {0, 50}),
    }));

    runFrames(20);
    EXPECT_NEAR(node->getPositionX(), 50.0f, 1e-3f);
    runFrames(20);
    EXPECT_EQ(node->getPosition(), Vec2(100, 0));  // the "to" form lands exactly
    // This makes 59 frames. The call is due after 1.0 + 0.5 s, on frame 60, and must not have run
    // yet.
    runFrames(19);
    EXPECT_EQ(calledAt, 0u);
    runFrames(1);
    EXPECT_EQ(calledAt, 60u);  // 1.5 s
    EXPECT_EQ(seenAtCall, Vec2(100, 0));
    // The last move takes frames 61 to 80, so one frame before that the sequence still counts as
    // running.
    runFrames(19);
    EXPECT_EQ(node->getNumberOfRunningActions(), 1u);
    runFrames(1);
    EXPECT_NEAR(node->getPositionY(), 50.0f, 1e-3f);
    EXPECT_EQ(node->getNumberOfRunningActions(), 0u);
}

// Float time adds up with error; a run must still end on the frame its duration names.
TEST_F(ActionTimingTest, IntervalEndsOnTheFrameOfItsDuration) {
    struct Case { float seconds; int frames; };
    for (Case c : {Case{0.1f, 4}, Case{1.0f, 40}, Case{2.0f, 80}, Case{3.0f, 120}, Case{7.5f, 300}, Case{60.0f, 2400}}) {
        SCOPED_TRACE(c.seconds);
        node->setPosition(0, 0);
        node->runAction(Move::to(c.seconds, {100, 0}));
        // Stops one frame short: still running and not at the target yet. Only the next frame may
        // finish it.
        runFrames(c.frames - 1);
        EXPECT_EQ(node->getNumberOfRunningActions(), 1u);
        EXPECT_LT(node->getPositionX(), 100.0f);
        runFrames(1);
        EXPECT_EQ(node->getNumberOfRunningActions(), 0u);
        // An exact comparison, since the end must be set to the target itself and not to a sum of
        // steps.
        EXPECT_EQ(node->getPositionX(), 100.0f);
    }
}

struct CurveCase {
    const char* name;
    EaseCurve curve;
    float parameter;
    // For example, rate 2 in gives 0.25 squared = 0.0625, and rate 2 out gives the square root of
    // 0.25 = 0.5. Sine in gives 1 - cos(22.5 degrees) = 0.07612.
    float atQuarter, atHalf;  // worked out by hand from each curve's definition
};

TEST_F(ActionTimingTest, EasedMovePassesTheEasedPoints) {
    // Back and elastic curves leave the range 0 to 1, so the move has to accept such progress:
    // back in at half time stands at x = -87.7. Clamping eased time would break these rows.
    const CurveCase cases[] = {
        {"in rate 2", EaseCurve::In, 2, 0.0625f, 0.25f},
        {"out rate 2", EaseCurve::Out, 2, 0.5f, 0.70711f},
        {"in-out rate 2", EaseCurve::InOut, 2, 0.125f, 0.5f},
        {"in rate 3", EaseCurve::In, 3, 0.015625f, 0.125f},
        {"sine in", EaseCurve::SineIn, 0, 0.07612f, 0.29289f},
        {"sine out", EaseCurve::SineOut, 0, 0.38268f, 0.70711f},
        {"sine in-out", EaseCurve::SineInOut, 0, 0.14645f, 0.5f},
        {"back in", EaseCurve::BackIn, 0, -0.06414f, -0.08770f},
        {"back out", EaseCurve::BackOut, 0, 0.81741f, 1.08770f},
        {"back in-out", EaseCurve::BackInOut, 0, -0.09968f, 0.5f},
        {"elastic in", EaseCurve::ElasticIn, 0.3f, -0.00552f, -0.015625f},
        {"elastic out", EaseCurve::ElasticOut, 0.3f, 0.91161f, 1.015625f},
        {"elastic in-out", EaseCurve::ElasticInOut, 0.45f, 0.01197f, 0.5f},
        {"bounce in", EaseCurve::BounceIn, 0, 0.02734f, 0.234375f},
        {"bounce out", EaseCurve::BounceOut, 0, 0.47266f, 0.765625f},
        {"bounce in-out", EaseCurve::BounceInOut, 0, 0.11719f, 0.5f},
    };
    for (const CurveCase& c : cases) {
        SCOPED_TRACE(c.name);
        node->setPosition(0, 0);
        // A distance of 1000 makes the tolerance of 0.05 equal to 0.00005 of the curve.
        node->runAction(Ease::create(c.curve, Move::to(1.0f, {1000, 0}), c.parameter));
        runFrames(10);
        EXPECT_NEAR(node->getPositionX(), 1000 * c.atQuarter, 0.05f);
        runFrames(10);
        EXPECT_NEAR(node->getPositionX(), 1000 * c.atHalf, 0.05f);
        runFrames(20);
        EXPECT_EQ(node->getPositionX(), 1000.0f);
        EXPECT_EQ(node->getNumberOfRunningActions(), 0u);
    }
}

TEST_F(ActionTimingTest, RotateToTurnsTheShortWay) {
    // half follows the turn actually made, while end is the angle asked for. From 0 to 340 the
    // node turns by -20, passes -10 and then holds 340 rather than the equivalent -20.
    struct Case { float from, to, half, end; };
    const Case cases[] = {
        {340, 0, 350, 0},     // +20, not -340
        {0, 340, -10, 340},   // -20
        {10, 190, 100, 190},  // half a turn goes clockwise
        {90, -90, 180, -90},
        {730, 10, 730, 10},   // already there, two turns on
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.from) + " to " + std::to_string(c.to));
        // Set exactly as given, so a start such as 730 keeps its full turns until the action ends.
        node->setRotation(c.from);
        node->runAction(Rotate::to(1.0f, c.to));
        runFrames(20);
        EXPECT_NEAR(node->getRotation(), c.half, 1e-3f);
        runFrames(20);
        EXPECT_EQ(node->getRotation(), c.end);
    }
    // The by form does not wrap or look for a shorter way: 340 + 30 stays 370.
    node->setRotation(340);
    node->runAction(Rotate::by(1.0f, 30));
    runFrames(40);
    EXPECT_NEAR(node->getRotation(), 370.0f, 1e-3f);
}

// Calls and other parts without duration fire when the (eased, repeated) time reaches them.
TEST_F(ActionTimingTest, InstantPartsFireAtTheirEasedAndRepeatedTime) {
    using Make = std::function<Action*(std::function<void()>)>;
    // firedAt counts frames from the start of the row's action. A frame is listed once per call,
    // so repeated numbers mean several calls in one frame.
    struct Case { const char* name; Make make; int frames; std::vector<uint64_t> firedAt; };
    // The short repeat calls at 0.01, 0.02, 0.03, 0.04 and 0.05 s. Frame 1 covers time up to 0.025
    // s and takes two of them, frame 2 takes the other three; none may be dropped because a frame
    // spans several runs.
    const Case cases[] = {
        {"repeated sequence",
         [](auto call) {
             // A run lasts 1 s with the call in its middle, so the calls fall at 0.5, 1.5 and 2.5
             // s.
             return Repeat::create(Sequence::create({Move::by(0.5f, {10, 0}), Call::create(call), Delay::create(0.5f)}), 3);
         },
         120, {20, 60, 100}},
        // ease-in rate 2: eased time reaches 0.5 at sqrt(0.5) = 0.707 s, in frame 29
        {"eased sequence",
         [](auto call) {
             return Ease::in(Sequence::create({Delay::create(0.5f), Call::create(call), Delay::create(0.5f)}), 2);
         },
         40, {29}},
        {"eased sequence, repeated",
         [](auto call) {
             // The ease sits inside the repeat and starts afresh with each run, so the second call
             // comes 40 frames after the first: 29 + 40 = 69.
             return Repeat::create(
                 Ease::in(Sequence::create({Delay::create(0.5f), Call::create(call), Delay::create(0.5f)}), 2), 2);
         },
         80, {29, 69}},
        {"repeated sequence, eased",
         [](auto call) {
             // Here one ease spans both runs, so the calls are due at eased times 0.5 and 1.0,
             // which are frames 29 and 40.
             return Ease::in(Repeat::create(Sequence::create({Delay::create(0.5f), Call::create(call)}), 2), 2);
         },
         40, {29, 40}},
        {"calls at both ends under an ease",
         [](auto call) {
             // A call at time zero fires on the first frame, and one at the very end must not be
             // lost when the action finishes.
             return Ease::sineOut(Sequence::create({Call::create(call), Delay::create(1.0f), Call::create(call)}));
         },
         40, {1, 40}},
        {"loop keeps to the clock",
         [](auto call) { return Loop::create(Sequence::create({Delay::create(0.3f), Call::create(call)})); },
         37, {12, 24, 36}},
        {"loop of calls only, once a frame",
         [](auto call) { return Loop::create(Sequence::create({Call::create(call)})); },
         3, {1, 2, 3}},
        {"repeat shorter than a frame: every run still calls",
         [](auto call) { return Repeat::create(Sequence::create({Delay::create(0.01f), Call::create(call)}), 5); },
         3, {1, 1, 2, 2, 2}},
        {"parallel", [](auto call) { return Parallel::create({Delay::create(1.0f), Call::create(call)}); }, 40, {1}},
        {"sped up", [](auto call) {
             // Factor 4 shortens the 1 s delay to 0.25 s, or 10 frames.
             return TimeScale::create(Sequence::create({Delay::create(1.0f), Call::create(call)}), 4.0f);
         }, 20, {10}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<uint64_t> fired;
        // The frame count runs on across the rows, so each row measures from its own start.
        uint64_t base = frame();
        node->runAction(c.make([&] { fired.push_back(frame() - base); }));
        runFrames(c.frames);
        EXPECT_EQ(fired, c.firedAt);
        // Loops never finish by themselves, and their callback refers to fired and base, which end
        // with this pass.
        node->stopAllActions();
    }
}

// An elastic ease crosses 0.95 several times; the call there still happens once.
TEST_F(ActionTimingTest, SwingingEaseFiresACallOnce) {
    int calls = 0;
    uint64_t firstAt = 0;
    node->runAction(Ease::elasticOut(Sequence::create({Delay::create(0.95f), Call::create([&] {
                                                            // Counts each call but keeps only the first frame,
                                                            // so a second firing would show in calls without
                                                            // hiding when the first came.
                                                            if (!calls++) firstAt = frame();
                                                        }),
                                                        Delay::create(0.05f)})));
    runFrames(40);
    EXPECT_EQ(calls, 1);
    // The swing passes 0.95 well before half time, so the call must come on the first crossing and
    // not wait for the curve to settle.
    EXPECT_LT(firstAt, 20u);
}

// Bounce-out reaches 1, falls back to 0.75 and rises again: the sequence goes back
// into its first part and the second part is rewound.
TEST_F(ActionTimingTest, EaseSwingingBackRewindsLaterParts) {
    node->runAction(Ease::bounceOut(Sequence::create({Move::to(0.8f, {100, 0}), Rotate::to(0.2f, 90)})));
    runFrames(15);  // eased 0.9697: into the second part
    // The first part is finished and holds its end, while the second has covered (0.9697 - 0.8) /
    // 0.2 = 0.8486 of its 90 degrees.
    EXPECT_NEAR(node->getPositionX(), 100.0f, 1e-3f);
    EXPECT_NEAR(node->getRotation(), 76.37f, 0.05f);
    runFrames(7);  // eased 0.7502: back in the first part
    // Time is now before 0.8, so the move is reopened at 0.7502 / 0.8 = 0.9377 of its way, and the
    // rotation must return to its starting angle.
    EXPECT_NEAR(node->getPositionX(), 93.77f, 0.05f);
    EXPECT_NEAR(node->getRotation(), 0.0f, 1e-3f);
    runFrames(18);
    EXPECT_EQ(node->getPosition(), Vec2(100, 0));
    EXPECT_EQ(node->getRotation(), 90.0f);
}

} // namespace
