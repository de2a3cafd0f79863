/*
 * Follows a popup from loading through its entry to its leave, with positions checked half-way and
 * on the last frame. _LoadScene loads the content once and starts the entry chosen beforehand;
 * onClose starts the leave, whose end removes the popup and fires the close callback. A frame
 * lasts 0.025 s, so frame counts stand for durations. Two tables of rows cover the animation
 * types, and the remaining tests cover interruption, repeated calls, the pinned background and
 * touches. Results that must outlive the popup are kept in a shared probe.
 */
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "engine/actions/Action.h"
#include "engine/core/Log.h"
#include "engine/input/InputSimulator.h"
#include "engine/scene/Sprite.h"
#include "game/ui/Loading.h"
#include "game/ui/ZQShowLayer.h"
#include "tests/game/ui/UiTestSupport.h"

namespace {

using engine::Vec2;
using engine::InputSimulator;
using uitest::Probe;
using uitest::ProbePtr;

// A popup whose content is one button, 200 x 100 at (260, 590).
class TestPopup : public ZQShowLayer {
public:
    // The destructor and the hooks use the probe without a check, so popups have to be made
    // through here.
    static TestPopup* create(ProbePtr p) {
        auto* popup = engine::createAutoreleased<TestPopup>();
        popup->probe_ = std::move(p);
        return popup;
    }
    ~TestPopup() override { probe_->destroyed = true; }

protected:
    // Called from _LoadScene, so the count tells whether the content was built more than once. The
    // button shares the probe and adds its clicks there.
    void _Load() override {
        ++probe_->loads;
        addChild(uitest::makeButton("popup_btn", {260, 590}, {200, 100}, probe_));
    }
    void ActionCallBack() override { ++probe_->entered; }
    // Counts touches that reach the popup itself because its button did not take them. Returning
    // true claims the touch.
    bool onShowTouchBegan(engine::Touch*) override {
        ++probe_->showTouches;
        return true;
    }

private:
    ProbePtr probe_;
};

int countOf(const std::string& text, const std::string& needle) {
    int n = 0;
    // The search resumes one character further on, so overlapping matches count too: "aa" is found
    // twice in "aaa".
    for (size_t at = text.find(needle); at != std::string::npos; at = text.find(needle, at + 1)) ++n;
    return n;
}

// The bounding box includes the scale, so its middle shows which point a scaling popup shrinks or
// grows about. The position alone would not.
Vec2 centreOfBox(engine::Node* n) {
    engine::Rect box = n->getBoundingBox();
    return {box.getMidX(), box.getMidY()};
}

class ZQShowLayerTest : public uitest::UiTest {
protected:
    // A popup on the root scene, closing into `out` and reporting to `p`.
    TestPopup* addPopup(ProbePtr p, int into, int out = ActionNoneOut) {
        // The popup is added but not loaded; the test picks the moment. The types are plain ints
        // so that a number such as 42 can be passed as well.
        TestPopup* popup = TestPopup::create(p);
        popup->setIntoActionByType(static_cast<actionType>(into));
        popup->setOutActionByType(static_cast<actionType>(out));
        // The probe is captured by value because this can run while the popup is being destroyed.
        // closedWith is kept for comparing addresses and is not dereferenced.
        popup->setCloseCallback([p](engine::Ref* gone) {
            ++p->closed;
            p->closedWith = gone;
        });
        root->addChild(popup, 1);
        return popup;
    }
};

// Sine and power curves at half time.
constexpr float kSineOutHalf = 0.70710678f;
// A sine-in curve has covered 1 - cos 45°, about 29%, at half time, against 71% for sine-out. The
// rate-2 curve has covered 0.5 * 0.5 = 25%.
constexpr float kSineInHalf = 1 - 0.70710678f;
constexpr float kInRate2Half = 0.25f;

TEST_F(ZQShowLayerTest, EnterAnimations) {
    // Both frame counts run from _LoadScene, not from the previous checkpoint.
    struct Row {
        int type;
        std::function<void(TestPopup*)> start;  // right after _LoadScene
        int halfFrames;
        std::function<void(TestPopup*)> half;
        int endFrames;  // 0: nothing to wait for
        std::function<void(TestPopup*)> end;
        int callbacks;  // ActionCallBack after the end
    };
    const Vec2 centre(360, 640);
    std::vector<Row> rows = {
        {ActionFadeIn,
         [](TestPopup* p) {
             EXPECT_FALSE(p->isVisible());
             EXPECT_EQ(p->getOpacity(), 0);
             // Without cascading, the popup's own opacity would change while its children stayed
             // fully visible.
             EXPECT_TRUE(p->isCascadeOpacityEnabled());
         },
         24,  // 0.6 s: 0.2 s into the 0.4 s fade
         [](TestPopup* p) {
             EXPECT_TRUE(p->isVisible());
             // 255 * 0.25 = 63.75; the tolerance of 1 allows for opacity being stored as a whole
             // number.
             EXPECT_NEAR(p->getOpacity(), 255 * kInRate2Half, 1.0);
         },
         32, [](TestPopup* p) { EXPECT_EQ(p->getOpacity(), 255); }, 1},
        {ActionMoveInLeft, [](TestPopup* p) { EXPECT_FLOAT_EQ(p->getPositionX(), -720); }, 4,
         [](TestPopup* p) { EXPECT_NEAR(p->getPositionX(), -720 * (1 - kSineOutHalf), 0.5); }, 8,
         [](TestPopup* p) { EXPECT_EQ(p->getPosition(), Vec2(0, 0)); }, 1},
        {ActionScaleIn, [](TestPopup* p) { EXPECT_FLOAT_EQ(p->getScale(), 0.1f); }, 7,
         [centre](TestPopup* p) {
             // 0.1 + 0.9 * 0.25 = 0.325, with the middle of the box still at the window's centre.
             EXPECT_NEAR(p->getScale(), 0.1f + 0.9f * kInRate2Half, 1e-3);
             Vec2 c = centreOfBox(p);
             EXPECT_NEAR(c.x, centre.x, 1e-3);
             EXPECT_NEAR(c.y, centre.y, 1e-3);
         },
         14, [](TestPopup* p) { EXPECT_FLOAT_EQ(p->getScale(), 1); }, 1},
        {ActionMoveInTop, [](TestPopup* p) { EXPECT_FLOAT_EQ(p->getPositionY(), 1280); }, 12,
         [](TestPopup* p) { EXPECT_NEAR(p->getPositionY(), 1280 * (1 - kInRate2Half), 0.5); }, 24,
         [](TestPopup* p) { EXPECT_EQ(p->getPosition(), Vec2(0, 0)); }, 1},
        {ActionMoveInBottom,
         [](TestPopup* p) {
             EXPECT_FLOAT_EQ(p->getPositionY(), -1280);
             EXPECT_NE(p->getActionByTag(ZQShowLayer::kActionTag), nullptr);
         },
         12, [](TestPopup* p) { EXPECT_NEAR(p->getPositionY(), -1280 * (1 - kSineInHalf), 0.5); }, 24,
         [](TestPopup* p) { EXPECT_EQ(p->getPosition(), Vec2(0, 0)); }, 1},
        {ActionNoneIn, [](TestPopup* p) { EXPECT_EQ(p->getNumberOfRunningActions(), 0u); }, 0, nullptr, 0, nullptr,
         1},
        // A leave number plays that leave: no entry callback, and the popup goes.
        {ActionScaleOut, [](TestPopup* p) { EXPECT_FLOAT_EQ(p->getScale(), 1); }, 7,
         [](TestPopup* p) { EXPECT_NEAR(p->getScale(), 1 - 0.9f * kInRate2Half, 1e-3); }, 14, nullptr, 0},
        // Unknown: nothing plays.
        {42, [](TestPopup* p) { EXPECT_EQ(p->getNumberOfRunningActions(), 0u); }, 0, nullptr, 40,
         [](TestPopup* p) {
             // An unknown type has to leave the popup at rest and fully visible, so that its
             // content is not lost off screen or at opacity 0.
             EXPECT_EQ(p->getPosition(), Vec2(0, 0));
             EXPECT_FLOAT_EQ(p->getScale(), 1);
             EXPECT_TRUE(p->isVisible());
             EXPECT_EQ(p->getOpacity(), 255);
         },
         0},
    };

    for (const Row& row : rows) {
        SCOPED_TRACE("enter type " + std::to_string(row.type));
        ProbePtr probe = uitest::probe();
        engine::LogCapture log;
        TestPopup* popup = addPopup(probe, row.type);
        // The leave row takes the popup off the root, and this reference keeps it readable for the
        // checks that follow.
        engine::RefPtr<TestPopup> hold(popup);
        popup->_LoadScene();
        EXPECT_EQ(probe->loads, 1);
        row.start(popup);
        // ActionCallBack only ever runs at the end (type 10: during _LoadScene).
        EXPECT_EQ(probe->entered, row.type == ActionNoneIn ? 1 : 0);
        EXPECT_EQ(countOf(log.text(), "unknown animation type"), row.type == 42 ? 1 : 0);
        int ran = 0;
        if (row.type == ActionFadeIn) {
            runFrames(15);  // 0.375 s: still waiting
            ran = 15;
            EXPECT_FALSE(popup->isVisible());
        }
        if (row.half) {
            // The fade row has already run 15 frames, so 24 - 15 = 9 are left; the other rows
            // start from 0.
            runFrames(row.halfFrames - ran);
            ran = row.halfFrames;
            row.half(popup);
        }
        if (row.endFrames) {
            // Stops one frame short of the end, for the fade 32 - 1 - 24 = 7 more frames. The
            // callback must not have run yet, and the next frame completes the animation.
            runFrames(row.endFrames - 1 - ran);
            EXPECT_EQ(probe->entered, 0);
            runFrames(1);
            if (row.end) row.end(popup);
        }
        // Extra frames would expose a callback that comes late or runs twice.
        runFrames(20);
        EXPECT_EQ(probe->entered, row.callbacks);
        EXPECT_EQ(popup->getParent() != nullptr, row.type != ActionScaleOut);
        popup->removeFromParent();
    }
}

TEST_F(ZQShowLayerTest, LeaveAnimations) {
    struct Row {
        int type;
        int halfFrames;
        std::function<void(TestPopup*)> half;
        int endFrames;  // 0: removed at once (11) or never (unknown)
    };
    std::vector<Row> rows = {
        {ActionFadeOut, 8, [](TestPopup* p) { EXPECT_NEAR(p->getOpacity(), 255 * (1 - kSineInHalf), 1.0); }, 16},
        {ActionMoveOutRight, 4, [](TestPopup* p) { EXPECT_NEAR(p->getPositionX(), 720 * kSineInHalf, 0.5); }, 8},
        {ActionScaleOut, 7,
         [](TestPopup* p) {
             // 1 - 0.9 * 0.25 = 0.775: the shrink mirrors the entry and keeps the same centre.
             EXPECT_NEAR(p->getScale(), 1 - 0.9f * kInRate2Half, 1e-3);
             Vec2 c = centreOfBox(p);
             EXPECT_NEAR(c.x, 360, 1e-3);
             EXPECT_NEAR(c.y, 640, 1e-3);
         },
         14},
        {ActionMoveOutTop, 12, [](TestPopup* p) { EXPECT_NEAR(p->getPositionY(), 1280 * kSineInHalf, 0.5); }, 24},
        {ActionMoveOutBottom, 12, [](TestPopup* p) { EXPECT_NEAR(p->getPositionY(), -1280 * kInRate2Half, 0.5); },
         24},
        {ActionNoneOut, 0, nullptr, 0},
        {42, 0, nullptr, 0},
    };

    for (const Row& row : rows) {
        SCOPED_TRACE("leave type " + std::to_string(row.type));
        ProbePtr probe = uitest::probe();
        // Entering without an animation leaves the popup at rest with its entry callback already
        // counted, so what follows comes from the leave.
        TestPopup* popup = addPopup(probe, ActionNoneIn, row.type);
        popup->_LoadScene();
        runFrames(1);  // the pool lets go: the root scene holds the only reference
        // After the leave, popup points to a destroyed object, so its address is saved now for the
        // comparison with closedWith.
        const void* address = popup;
        engine::LogCapture log;
        popup->onClose(popup);

        if (row.type == ActionNoneOut) {
            EXPECT_TRUE(probe->destroyed);  // in the same frame
        } else if (row.type == 42) {
            EXPECT_EQ(countOf(log.text(), "unknown animation type 42"), 1);
            // 60 frames are 1.5 s, well past the longest leave in the table, 24 frames.
            runFrames(60);
            EXPECT_FALSE(probe->destroyed);
            EXPECT_EQ(popup->getParent(), root);
            EXPECT_EQ(popup->getNumberOfRunningActions(), 0u);
            // An unknown leave type keeps the popup on stage. Removing it by hand brings this row
            // to the shared checks below: destroyed, and reported closed once.
            popup->removeFromParent();
        } else {
            EXPECT_NE(popup->getActionByTag(ZQShowLayer::kActionTag), nullptr);
            runFrames(row.halfFrames);
            row.half(popup);
            // For the fade, 16 - 1 - 8 = 7 frames lead to the one before the end, where the popup
            // must still be on the root and not yet reported closed.
            runFrames(row.endFrames - 1 - row.halfFrames);
            EXPECT_EQ(popup->getParent(), root);
            EXPECT_FALSE(probe->destroyed);
            EXPECT_EQ(probe->closed, 0);
            runFrames(1);
            EXPECT_TRUE(probe->destroyed);
        }
        EXPECT_TRUE(probe->destroyed);
        EXPECT_EQ(probe->closed, 1);
        EXPECT_EQ(probe->closedWith, address);
        EXPECT_EQ(probe->entered, 1);  // from the entrance only
        EXPECT_EQ(countOf(log.text(), "unknown animation type"), row.type == 42 ? 1 : 0);
    }
}

TEST_F(ZQShowLayerTest, CloseDuringRiseStartsFromReachedHeight) {
    ProbePtr probe = uitest::probe();
    TestPopup* popup = addPopup(probe, ActionMoveInBottom, ActionMoveOutTop);
    popup->_LoadScene();
    runFrames(12);  // 0.3 s of 0.6
    // About -1280 * 0.707 = -905, the height from which the leave has to carry on.
    const float reached = popup->getPositionY();
    ASSERT_NEAR(reached, -1280 * (1 - kSineInHalf), 0.5);

    popup->onClose(nullptr);
    // A single action means the rise was stopped; left running, it would compete with the leave
    // for the position.
    EXPECT_EQ(popup->getNumberOfRunningActions(), 1u);
    runFrames(12);
    // From -905 the way to 1280 is 2185; 29% of it is 640, which gives about -265. A leave that
    // first jumped to 0 would be at 375 here.
    EXPECT_NEAR(popup->getPositionY(), reached + (1280 - reached) * kSineInHalf, 0.5);
    // 12 + 11 + 1 = 24 frames: the leave keeps its 0.6 s although the way is longer.
    runFrames(11);
    EXPECT_FALSE(probe->destroyed);
    runFrames(1);
    EXPECT_TRUE(probe->destroyed);
    // The rise did not reach its end, so its callback is dropped.
    EXPECT_EQ(probe->entered, 0);
    EXPECT_EQ(probe->closed, 1);
}

TEST_F(ZQShowLayerTest, LoadsOnceAndClosesOnce) {
    ProbePtr probe = uitest::probe();
    TestPopup* popup = addPopup(probe, ActionNoneIn, ActionMoveOutRight);
    popup->_LoadScene();
    // The second call has to change nothing: no second button and no second entry callback.
    popup->_LoadScene();
    EXPECT_EQ(probe->loads, 1);
    EXPECT_EQ(probe->entered, 1);

    popup->onClose(nullptr);
    runFrames(4);
    popup->onClose(nullptr);  // a second tap half-way must not restart the curve
    runFrames(4);             // 0.2 s after the first
    // 4 + 4 = 8 frames is the full length of this leave. Had the second close restarted it, the
    // popup would live until frame 12.
    EXPECT_TRUE(probe->destroyed);
    EXPECT_EQ(probe->closed, 1);
}

TEST_F(ZQShowLayerTest, ReleasedWithoutClosingStillReportsOnce) {
    ProbePtr probe = uitest::probe();
    TestPopup* popup = addPopup(probe, ActionNoneIn);
    popup->_LoadScene();
    runFrames(1);
    // Taken away without onClose, as when its parent clears its children. The owner still gets its
    // close callback, once.
    popup->removeFromParent();
    EXPECT_TRUE(probe->destroyed);
    EXPECT_EQ(probe->closed, 1);
}

TEST_F(ZQShowLayerTest, BackgroundStaysPinnedToTheScreen) {
    ProbePtr probe = uitest::probe();
    TestPopup* popup = TestPopup::create(probe);
    popup->showBack(true);
    EXPECT_EQ(popup->getBackGround(), nullptr);  // made on entering the stage
    root->addChild(popup, 1);
    engine::Sprite* bg = popup->getBackGround();
    ASSERT_NE(bg, nullptr);
    // Below 0, so the picture is drawn behind the popup's own content.
    EXPECT_EQ(bg->getLocalZOrder(), -1);
    EXPECT_EQ(bg->getAnchorPoint(), Vec2(0, 0));

    popup->setPosition(100, 0);
    // The picture is a child and moves with the popup, so it has to be shifted by the opposite
    // amount to stay put on screen. The call with two floats and the one with a Vec2 both have to
    // do this.
    EXPECT_EQ(bg->getPosition(), Vec2(-100, 0));
    popup->setPosition(Vec2(30, -40));
    EXPECT_EQ(bg->getPosition(), Vec2(-30, 40));
    popup->setPosition(0, 0);

    popup->showBack(false);
    // showBack(false) hides the sprite and keeps it, so bg stays usable; HideBackGround below
    // drops it, and bg is not touched after that.
    EXPECT_FALSE(bg->isVisible());
    popup->showBack(true);
    EXPECT_TRUE(bg->isVisible());
    popup->HideBackGround();
    EXPECT_EQ(popup->getBackGround(), nullptr);
    popup->removeFromParent();

    // Mid-slide the picture sits where it started: the move actions go through setPosition.
    for (int type : {ActionMoveInLeft, ActionMoveInTop}) {
        SCOPED_TRACE("enter type " + std::to_string(type));
        TestPopup* sliding = addPopup(uitest::probe(), type);
        sliding->ShowBackGround();
        sliding->_LoadScene();
        runFrames(type == ActionMoveInLeft ? 4 : 12);
        Vec2 layer = sliding->getPosition();
        // Guards the next check: with the popup at rest, the sum would be zero without any
        // correction.
        EXPECT_NE(layer, Vec2(0, 0));
        EXPECT_EQ(layer + sliding->getBackGround()->getPosition(), Vec2(0, 0));
        sliding->removeFromParent();
    }
}

TEST_F(ZQShowLayerTest, TouchesStopAtThePopup) {
    ProbePtr below = uitest::probe();
    // This button covers the whole window, so a touch the popup lets through shows up as a click.
    root->addChild(uitest::makeButton("below_btn", {0, 0}, {720, 1280}, below));
    ProbePtr probe = uitest::probe();
    TestPopup* popup = addPopup(probe, ActionNoneIn);
    runFrames(1);

    // Before the content: the popup's own overlay takes the tap.
    InputSimulator::tapAt({100, 100});
    EXPECT_EQ(below->clicks, 0);
    EXPECT_EQ(probe->showTouches, 0);

    // Its dimming and icon show after 1.5 s.
    Loading* overlay = popup->getLoading();
    ASSERT_NE(overlay, nullptr);
    // With the frame run earlier this makes 59, one short of the 60 that are 1.5 s.
    runFrames(58);
    EXPECT_FALSE(overlay->getChildByTag(Loading::kTagDim)->isVisible());
    runFrames(1);
    EXPECT_TRUE(overlay->getChildByTag(Loading::kTagDim)->isVisible());
    EXPECT_TRUE(overlay->getChildByTag(Loading::kTagIcon)->isVisible());

    popup->_LoadScene();
    // Loading the content takes the overlay away. It must be gone from the children too, since one
    // left behind would go on taking touches.
    EXPECT_EQ(popup->getLoading(), nullptr);
    for (engine::Node* child : popup->getChildren()) EXPECT_EQ(dynamic_cast<Loading*>(child), nullptr);

    // Outside the popup's widgets: the popup claims it, the screen below gets nothing.
    InputSimulator::tapAt({100, 100});
    EXPECT_EQ(below->clicks, 0);
    // (100, 100) lies outside the button, which starts at (260, 590), so the touch falls to the
    // popup itself.
    EXPECT_EQ(probe->showTouches, 1);

    // The popup's own button, drawn above it, is asked first.
    ASSERT_TRUE(InputSimulator::tap("popup_btn"));
    EXPECT_EQ(probe->clicks, 1);
    EXPECT_EQ(probe->showTouches, 1);

    popup->removeFromParent();
    InputSimulator::tapAt({100, 100});
    // With the popup gone the lower button gets the tap, which shows that the zeros above were the
    // popup's doing.
    EXPECT_EQ(below->clicks, 1);
}

TEST_F(ZQShowLayerTest, IsAWindowSizedLayerScaledAboutTheCentre) {
    TestPopup* popup = addPopup(uitest::probe(), ActionNoneIn);
    EXPECT_EQ(popup->getContentSize(), engine::Size(720, 1280));
    EXPECT_EQ(popup->getAnchorPoint(), Vec2(0.5f, 0.5f));
    // Position (0, 0) therefore means the lower left corner, and slides can use plain offsets,
    // while scaling still works about the middle anchor.
    EXPECT_TRUE(popup->isIgnoreAnchorPointForPosition());
    popup->setScale(0.5f);
    // At half scale the box runs from (180, 320) to (540, 960), whose middle is still (360, 640).
    EXPECT_EQ(centreOfBox(popup), Vec2(360, 640));
}

} // namespace
