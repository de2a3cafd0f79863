/*
 * Pins down when scheduled callbacks run, counted in frames, and how the scheduler and the
 * main-thread queue act while animation is stopped. The fixture puts one node on a running scene,
 * tests schedule callbacks on it by key, and `advance` or `runFrames` moves time forward. Forty
 * frames make one second here, so expected frame numbers follow directly from the delays. The last
 * test stands apart and checks how a View maps frame points to design points.
 */
#include <gtest/gtest.h>

#include <vector>

#include "engine/core/Clock.h"
#include "engine/core/Director.h"
#include "engine/core/MainThreadQueue.h"
#include "engine/core/Scheduler.h"
#include "engine/scene/Scene.h"
#include "tests/support/EngineTest.h"

using namespace engine;

namespace {

class SchedulerTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        scene = Scene::create();
        Director::getInstance()->runWithScene(scene);
        node = Node::create();
        scene->addChild(node);
    }
    double now() const { return Director::getInstance()->getFrameCount() * kFrame; }
    Scene* scene = nullptr;
    Node* node = nullptr;
};

TEST_F(SchedulerTest, IntervalFiresOnTimeAndNeverTwiceInOneFrame) {
    std::vector<uint64_t> frames;
    node->schedule([&](float) { frames.push_back(Director::getInstance()->getFrameCount()); }, 6.0f, "poll");
    advance(18.0);
    // 6.0 s, 12.0 s and 18.0 s are frames 240, 480 and 720.
    EXPECT_EQ(frames, (std::vector<uint64_t>{240, 480, 720}));

    // A frame far longer than the interval still gives one call.
    frames.clear();
    // 20 s spans three whole intervals of 6 s, yet the missed calls are not caught up within the
    // frame.
    Director::getInstance()->mainLoop(20.0f);
    EXPECT_EQ(frames.size(), 1u);
}

TEST_F(SchedulerTest, DelayRepeatAndOneShot) {
    std::vector<uint64_t> frames;
    // Interval 1.0 s, two repeats, first delay 0.5 s: calls fall at 0.5, 1.5 and 2.5 s, which are
    // frames 20, 60 and 100.
    node->schedule([&](float) { frames.push_back(Director::getInstance()->getFrameCount()); }, 1.0f, 2, 0.5f, "r");
    advance(10.0);
    // after 0.5 s, then two more at 1.0 s intervals
    EXPECT_EQ(frames, (std::vector<uint64_t>{20, 60, 100}));
    EXPECT_FALSE(node->isScheduled("r"));

    int once = 0;
    node->scheduleOnce([&](float) { ++once; }, 0.0f, "once");
    runFrames(5);
    EXPECT_EQ(once, 1);
}

TEST_F(SchedulerTest, ReschedulingAKeyUpdatesItInsteadOfAddingAnother) {
    int a = 0, b = 0;
    node->schedule([&](float) { ++a; }, 1.0f, "k");
    // The same key takes over both callback and interval: 2.0 s at 0.5 s gives four calls to the
    // second function and none to the first.
    node->schedule([&](float) { ++b; }, 0.5f, "k");
    advance(2.0);
    EXPECT_EQ(a, 0);
    EXPECT_EQ(b, 4);
    EXPECT_EQ(Director::getInstance()->getScheduler()->timerCount(), 1u);
}

TEST_F(SchedulerTest, RemovedDuringAFrameIsNotCalledAddedDuringAFrameWaits) {
    Node* other = Node::create();
    scene->addChild(other);
    int otherCalls = 0, lateCalls = 0;
    node->schedule(
        [&](float) {
            // "a" was scheduled before "b" and runs first, so "b" is dropped while still due in
            // the same frame.
            other->unschedule("b");
            other->schedule([&](float) { ++lateCalls; }, 0.0f, "late");
        },
        0.0f, "a");
    other->schedule([&](float) { ++otherCalls; }, 0.0f, "b");
    runFrames(1);
    EXPECT_EQ(otherCalls, 0);
    EXPECT_EQ(lateCalls, 0);
    runFrames(1);
    // "a" ran again and scheduled "late" a second time, but the key already existed, so there is
    // still one call per frame.
    EXPECT_EQ(lateCalls, 1);
}

TEST_F(SchedulerTest, StoppedAnimationRunsNothingAndQueuedWorkWaits) {
    int ticks = 0, delivered = 0;
    node->schedule([&](float) { ++ticks; }, 0.0f, "t");
    Director::getInstance()->stopAnimation();
    MainThreadQueue::instance().post([&] { ++delivered; });
    int64_t before = Clock::nowMillis();
    advance(1.0);
    EXPECT_EQ(ticks, 0);
    EXPECT_EQ(delivered, 0);
    EXPECT_EQ(Clock::nowMillis() - before, 1000);  // "now" still moves
    Director::getInstance()->startAnimation();
    runFrames(1);
    // The second spent stopped is not replayed; the tick and the queued work each run once on the
    // first frame after the restart.
    EXPECT_EQ(ticks, 1);
    EXPECT_EQ(delivered, 1);
}

TEST_F(SchedulerTest, FrameToDesignStretchesEachAxis) {
    // 400x600 has another shape than the 720x1280 design, so its axes scale by 1.8 and about 2.13,
    // while 1080x1920 scales evenly. The frame's y grows downwards and the design's upwards, so
    // frame y 0 maps to 1280.
    for (Size frame : {Size(400, 600), Size(1080, 1920)}) {
        View view("Slot", frame);
        view.setDesignResolutionSize(720, 1280, ResolutionPolicy::ExactFit);
        Vec2 topLeft = view.frameToDesign({0, 0});
        Vec2 bottomRight = view.frameToDesign({frame.width, frame.height});
        EXPECT_FLOAT_EQ(topLeft.x, 0);
        EXPECT_FLOAT_EQ(topLeft.y, 1280);
        EXPECT_FLOAT_EQ(bottomRight.x, 720);
        EXPECT_FLOAT_EQ(bottomRight.y, 0);
    }
}

} // namespace
