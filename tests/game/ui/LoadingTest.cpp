/*
 * Puts a loading overlay on a UI test root and checks when its parts appear, what it does to
 * touches and how its icon moves. A test creates the overlay with a dimming flag and a delay in
 * seconds, usually adds it above the root's other content, then steps simulated frames or seconds
 * and looks up the icon and the dimming by tag. Frames are counted at 40 to the second, so a delay
 * of 1.5 s ends on frame 60. Where an overlay or its parent is inspected while off the stage, the
 * test holds its own reference to it.
 */
#include <cmath>

#include "engine/input/InputSimulator.h"
#include "game/ui/Loading.h"
#include "tests/game/ui/UiTestSupport.h"

namespace {

using engine::InputSimulator;
using engine::Vec2;

class LoadingTest : public uitest::UiTest {
protected:
    // Neither part of the overlay is visible (a missing dimming counts as hidden).
    static bool nothingShown(Loading* overlay) {
        // A tag without a child is skipped, so an overlay created without dimming is judged by its
        // icon alone.
        for (int tag : {Loading::kTagIcon, Loading::kTagDim})
            if (engine::Node* n = overlay->getChildByTag(tag); n && n->isVisible()) return false;
        return true;
    }
};

TEST_F(LoadingTest, RemovedBeforeItsDelayShowsNothingYetTakesEveryTouch) {
    uitest::ProbePtr below = uitest::probe();
    root->addChild(uitest::makeButton("below_btn", {0, 0}, {720, 1280}, below));
    Loading* overlay = Loading::create(true, 1.5f);
    engine::RefPtr<Loading> hold(overlay);
    root->addChild(overlay, 1);
    // Both parts must exist from the start: the helper takes a missing part for a hidden one, and
    // the loop below would then pass without proving anything.
    ASSERT_NE(overlay->getChildByTag(Loading::kTagDim), nullptr);
    ASSERT_NE(overlay->getChildByTag(Loading::kTagIcon), nullptr);

    for (int frame = 1; frame <= 40; ++frame) {  // the reply comes after 1.0 s
        runFrames(1);
        ASSERT_TRUE(nothingShown(overlay)) << "frame " << frame;
        // Half a second in, with nothing visible yet, the tap must already be caught by the
        // overlay; the click count is checked after the loop.
        if (frame == 20) InputSimulator::tap("below_btn");
    }
    EXPECT_EQ(below->clicks, 0);

    overlay->removeFromParent();
    // 1.0 s has passed and 2.0 s more goes well beyond the delay of 1.5 s, so a show still
    // scheduled would have fired by now.
    advance(2.0);  // the pending show went with the overlay
    EXPECT_TRUE(nothingShown(overlay));
    InputSimulator::tap("below_btn");
    EXPECT_EQ(below->clicks, 1);
}

TEST_F(LoadingTest, DelayCountsFromEnteringTheStage) {
    Loading* overlay = Loading::create(true, 1.5f);
    engine::RefPtr<Loading> hold(overlay);
    // If this second counted, the overlay would appear 0.5 s after being added, at frame 20, and
    // the check after 59 frames would fail.
    advance(1.0);  // off stage: nothing counts
    root->addChild(overlay, 1);
    runFrames(59);
    EXPECT_TRUE(nothingShown(overlay));
    runFrames(1);  // 1.5 s on stage
    EXPECT_TRUE(overlay->getChildByTag(Loading::kTagDim)->isVisible());
    EXPECT_TRUE(overlay->getChildByTag(Loading::kTagIcon)->isVisible());
}

TEST_F(LoadingTest, NoDelayShowsAtOnce) {
    Loading* overlay = Loading::create(true, 0);
    root->addChild(overlay, 1);
    // No frame has run since the overlay was added, so a zero delay has to take effect without
    // waiting for the scheduler.
    EXPECT_TRUE(overlay->getChildByTag(Loading::kTagDim)->isVisible());
    EXPECT_TRUE(overlay->getChildByTag(Loading::kTagIcon)->isVisible());
    runFrames(1);
    EXPECT_TRUE(overlay->getChildByTag(Loading::kTagDim)->isVisible());
}

TEST_F(LoadingTest, DimmingCoversTheWindowAndMore) {
    Loading* overlay = Loading::create(true, 0);
    engine::Node* dim = overlay->getChildByTag(Loading::kTagDim);
    ASSERT_NE(dim, nullptr);
    // The layer is 200 taller than the 720 by 1280 used elsewhere for a full-screen button; its
    // opacity of 128 out of 255 is about half.
    EXPECT_EQ(dim->getContentSize(), engine::Size(720, 1480));
    EXPECT_EQ(dim->getPosition(), Vec2(0, 0));
    EXPECT_EQ(dim->getAnchorPoint(), Vec2(0, 0));
    EXPECT_EQ(dim->getOpacity(), 128);
    EXPECT_EQ(dim->getColor(), engine::Color3B(0, 0, 0));
}

TEST_F(LoadingTest, WithoutDimmingThereIsNeverADimLayer) {
    Loading* overlay = Loading::create(false, 1.5f);
    root->addChild(overlay, 1);
    advance(2.0);
    // An explicit show after the delay has run out covers the second way in: it must not create
    // the dimming either.
    overlay->show(0);
    EXPECT_EQ(overlay->getChildByTag(Loading::kTagDim), nullptr);
    EXPECT_TRUE(overlay->getChildByTag(Loading::kTagIcon)->isVisible());
}

TEST_F(LoadingTest, IconTurnsAndHopsAlongItsPath) {
    Loading* overlay = Loading::create(false, 0);
    root->addChild(overlay, 1);
    engine::Node* icon = overlay->getChildByTag(Loading::kTagIcon);
    ASSERT_NE(icon, nullptr);
    EXPECT_EQ(icon->getPosition(), Vec2(100, 880));
    EXPECT_FLOAT_EQ(icon->getScale(), 0.4f);

    // 0.625 of 360 degrees is 225, and the hop goes 100 right and 200 down. The remainder is
    // compared because the rotation may keep growing past a full turn.
    advance(0.5);  // end of the first hop, 0.625 of a turn
    EXPECT_NEAR(icon->getPositionX(), 200, 1e-3);
    EXPECT_NEAR(icon->getPositionY(), 680, 1e-3);
    EXPECT_NEAR(std::fmod(icon->getRotation(), 360.0f), 225, 1e-2);

    advance(2.0);  // the path's end puts it back home
    EXPECT_NEAR(icon->getPositionX(), 100, 1e-3);
    EXPECT_NEAR(icon->getPositionY(), 880, 1e-3);
}

TEST_F(LoadingTest, BackRemovesTheParent) {
    engine::Node* host = engine::Node::create();
    root->addChild(host);
    engine::RefPtr<engine::Node> hold(host);
    Loading* overlay = Loading::create(false, 0);
    host->addChild(overlay);
    // The overlay takes its parent off the stage, not just itself, so whoever adds it must give it
    // a parent that may go with it. A null sender is accepted.
    overlay->Back(nullptr);
    EXPECT_EQ(host->getParent(), nullptr);
}

} // namespace
