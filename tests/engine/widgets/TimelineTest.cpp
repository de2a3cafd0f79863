// Layout timelines: frame ranges once and looping, callbacks at the right
// virtual time, events, and driving a tree built elsewhere.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/widgets/LayoutLoader.h"
#include "engine/widgets/Timeline.h"
#include "tests/engine/widgets/WidgetFixture.h"

using namespace engine;

namespace {

// Plays the timeline of one layout file on a tree built from the same file and checks frame
// numbers, the position of a node and the callbacks after exact stretches of virtual time. A
// timeline frame lasts 1/60 s and an engine frame 0.025 s, so each engine frame moves the timeline
// on by 1.5 frames. The moving node travels 10 points per timeline frame, so its x shows which
// frame was applied. The fixture attaches the timeline with runAction but starts nothing; each
// test picks its own range.
constexpr const char* kFile = "widgets/anim.csb";

class TimelineTest : public WidgetTest {
protected:
    // A failed ASSERT in SetUp keeps the test body from running, so the tests may use root and
    // timeline without checking them again.
    void SetUp() override {
        WidgetTest::SetUp();
        root = LayoutLoader::loadNode(kFile);
        ASSERT_NE(root, nullptr);
        scene->addChild(root);
        mover = LayoutLoader::seekNodeByName(root, "mover");
        timeline = LayoutLoader::loadTimeline(kFile);
        ASSERT_NE(timeline, nullptr);
        timeline->setLastFrameCallFunc([this] { ++lastFrameCalls; });
        root->runAction(timeline);
    }
    Node* root = nullptr;
    Node* mover = nullptr;
    Timeline* timeline = nullptr;
    int lastFrameCalls = 0;
};

TEST_F(TimelineTest, LengthInFramesAndSecondsAndTag) {
    EXPECT_EQ(timeline->getDuration(), 90);
    EXPECT_FLOAT_EQ(timeline->getDurationInSeconds(), 1.5f);
    EXPECT_FLOAT_EQ(timeline->getFrameInterval(), 1.0f / 60);
    EXPECT_EQ(timeline->getTag(), 7);
    // The tag comes from the file, and the node finds the running timeline by it like any other
    // action.
    EXPECT_EQ(root->getActionByTag(7), timeline);
}

TEST_F(TimelineTest, RangeOnceCallsBackOnItsLastFrameAfterItsLength) {
    timeline->gotoFrameAndPlay(30, 60, false);
    EXPECT_FLOAT_EQ(mover->getPositionX(), 300);  // frame 30 shown at once
    // 30 frames of 1/60 s = 0.5 s = 20 engine frames of 0.025 s.
    runFrames(19);
    EXPECT_EQ(lastFrameCalls, 0);
    // After 19 engine frames the timeline stands at 30 + 28.5 = 58.5, just short of the end; the
    // twentieth brings it to exactly 60.
    EXPECT_LT(timeline->getCurrentFrame(), 60);
    runFrames(1);
    EXPECT_EQ(lastFrameCalls, 1);
    EXPECT_EQ(timeline->getCurrentFrame(), 60);
    EXPECT_FLOAT_EQ(mover->getPositionX(), 600);
    runFrames(40);
    EXPECT_EQ(lastFrameCalls, 1);
    EXPECT_FALSE(timeline->isPlaying());
    EXPECT_FLOAT_EQ(mover->getPositionX(), 600);
}

TEST_F(TimelineTest, LoopingRangeKeepsLooping) {
    timeline->gotoFrameAndPlay(30, 60, true);
    for (int pass = 1; pass <= 4; ++pass) {
        runFrames(20);
        // Each pass takes 20 engine frames and calls back once at its end, so the count equals the
        // number of finished passes.
        EXPECT_EQ(lastFrameCalls, pass);
    }
    EXPECT_TRUE(timeline->isPlaying());
    runFrames(10);  // a quarter second into the fifth pass
    EXPECT_EQ(timeline->getCurrentFrame(), 45);
    EXPECT_FLOAT_EQ(mover->getPositionX(), 450);
}

TEST_F(TimelineTest, PlayFromAStartFrameRunsToTheEnd) {
    // Without an end frame the range runs to the last frame of the timeline: 60 to 90 is 30
    // frames, again 20 engine frames.
    timeline->gotoFrameAndPlay(60, false);
    runFrames(19);
    EXPECT_EQ(lastFrameCalls, 0);
    runFrames(1);
    EXPECT_EQ(lastFrameCalls, 1);
    EXPECT_EQ(timeline->getCurrentFrame(), 90);
}

TEST_F(TimelineTest, NamedAnimationPlaysItsRange) {
    EXPECT_TRUE(timeline->isAnimationInfoExists("middle"));
    // An unknown name gives false, and the range checked below is that of the later call that
    // succeeded.
    EXPECT_FALSE(timeline->play("nothing", false));
    ASSERT_TRUE(timeline->play("middle", false));
    EXPECT_EQ(timeline->getStartFrame(), 30);
    EXPECT_EQ(timeline->getEndFrame(), 60);
    advance(0.5);
    EXPECT_EQ(lastFrameCalls, 1);
}

TEST_F(TimelineTest, PauseHoldsTheFrameAndResumeGoesOn) {
    timeline->play(false);
    runFrames(6);  // 0.15 s = frame 9
    EXPECT_EQ(timeline->getCurrentFrame(), 9);
    timeline->pause();
    runFrames(20);
    EXPECT_EQ(timeline->getCurrentFrame(), 9);
    timeline->resume();
    runFrames(2);
    // Time spent paused isn't made up: two engine frames add 3 to the held 9.
    EXPECT_EQ(timeline->getCurrentFrame(), 12);
    timeline->gotoFrameAndPause(80);
    // Jumping to a frame applies it at once, with no engine frame in between.
    EXPECT_FLOAT_EQ(mover->getPositionX(), 800);
    EXPECT_FALSE(timeline->isPlaying());
}

TEST_F(TimelineTest, FrameEventsFireOnceWithTheirNode) {
    std::vector<std::string> names;
    Node* eventNode = nullptr;
    timeline->setFrameEventCallFunc([&](const FrameEvent& e) {
        names.push_back(e.name);
        eventNode = e.node;
    });
    auto* star = LayoutLoader::seekNodeByName(root, "star");
    timeline->play(false);
    advance(0.7);  // frame 42
    EXPECT_TRUE(names.empty());
    advance(0.05);  // frame 45 at 0.75 s
    EXPECT_EQ(names, std::vector<std::string>{"halfway"});
    EXPECT_EQ(eventNode, mover);
    EXPECT_FALSE(star->isVisible());
    advance(1.0);
    // The rest of the timeline, up to frame 90, must not report the event at frame 45 again.
    EXPECT_EQ(names.size(), 1u);
}

TEST_F(TimelineTest, DrivesAnotherTreeBuiltFromTheSameFile) {
    Node* other = LayoutLoader::loadNode(kFile);
    ASSERT_NE(other, nullptr);
    scene->addChild(other);
    Timeline* second = LayoutLoader::loadTimeline(kFile);
    // The timeline acts on the node that runs it, so it has to be started on the new tree before
    // the jump.
    other->runAction(second);
    second->gotoFrameAndPause(45);
    EXPECT_FLOAT_EQ(LayoutLoader::seekNodeByName(other, "mover")->getPositionX(), 450);
    EXPECT_FLOAT_EQ(mover->getPositionX(), 0);  // the first tree is untouched
}

TEST_F(TimelineTest, CallbackMayRemoveTheTree) {
    timeline->setLastFrameCallFunc([this] {
        ++lastFrameCalls;
        root->removeFromParent();
    });
    timeline->gotoFrameAndPlay(80, 90, true);
    runFrames(30);
    // The range of 10 frames would end four times within these 30 engine frames (45 timeline
    // frames). Taking the tree out of the scene inside the first callback stops it, so the count
    // stays at 1.
    EXPECT_EQ(lastFrameCalls, 1);
}

} // namespace
