// Touch rules of widgets inside a scroll view loaded from a layout file.
#include <gtest/gtest.h>

#include <vector>

#include "engine/input/InputSimulator.h"
#include "engine/widgets/Button.h"
#include "engine/widgets/LayoutLoader.h"
#include "engine/widgets/ScrollView.h"
#include "tests/engine/widgets/WidgetFixture.h"

using namespace engine;

namespace {

// Loads a panel with a button inside a scroll view and sends simulated touches to find out which
// of the two gets them. Listeners set up before each test record the button's touch events, its
// clicks and the scroll events, and the tests compare these lists in full, order included. The
// button's centre is measured once, after the tree is in the scene, so it is right only until the
// view scrolls. The container starts at y = -600, which shows its top.
class ScrollButtonTest : public WidgetTest {
protected:
    void SetUp() override {
        WidgetTest::SetUp();
        root = LayoutLoader::loadWidget("widgets/scroll_panel.ExportJson");
        ASSERT_NE(root, nullptr);
        scene->addChild(root);
        button = dynamic_cast<Button*>(LayoutLoader::seekWidgetByName(root, "btn_ok"));
        scroll = dynamic_cast<ScrollView*>(LayoutLoader::seekWidgetByName(root, "scroll"));
        ASSERT_NE(button, nullptr);
        ASSERT_NE(scroll, nullptr);
        button->addTouchEventListener([this](Ref*, Widget::TouchEventType t) { events.push_back(t); });
        button->addClickEventListener([this](Ref*) { ++clicks; });
        scroll->addEventListener([this](Ref*, ScrollView::EventType e) { scrollEvents.push_back(e); });
        centre = InputSimulator::centreOf(button);
    }
    Widget* root = nullptr;
    Button* button = nullptr;
    ScrollView* scroll = nullptr;
    Vec2 centre;
    std::vector<Widget::TouchEventType> events;
    std::vector<ScrollView::EventType> scrollEvents;
    int clicks = 0;
};

using T = Widget::TouchEventType;

TEST_F(ScrollButtonTest, LoadedTreeIsFoundByNameAndPlacedInsideTheView) {
    EXPECT_EQ(button->getContentSize(), Size(120, 60));  // from its picture
    EXPECT_EQ(button->getTitleText(), "OK");
    // The view shows the top of its 900-high container: the button is at (100+200, 200+150).
    EXPECT_FLOAT_EQ(centre.x, 300);
    EXPECT_FLOAT_EQ(centre.y, 350);
    EXPECT_EQ(InputSimulator::find("btn_ok"), button);
}

TEST_F(ScrollButtonTest, TapClicksOnceAfterEnded) {
    ASSERT_TRUE(InputSimulator::tap("btn_ok"));
    // A press and release without movement gives no Moved event, and the click is counted apart
    // from the touch events.
    EXPECT_EQ(events, (std::vector<T>{T::Began, T::Ended}));
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(button->getTouchEndPosition(), centre);
}

TEST_F(ScrollButtonTest, PressShowsThePressedPictureAndReleaseRestoresIt) {
    // The finger stays down between the two calls so that the pressed look can be checked.
    InputSimulator::press(centre);
    EXPECT_EQ(button->getShownRenderer(), button->getRendererClicked());
    EXPECT_TRUE(button->isHighlighted());
    InputSimulator::release(centre);
    EXPECT_EQ(button->getShownRenderer(), button->getRendererNormal());
}

TEST_F(ScrollButtonTest, DragScrollsTheViewAndCancelsTheButtonWithoutAClick) {
    Vec2 before = scroll->getInnerContainerPosition();
    InputSimulator::drag(centre, centre + Vec2(0, 100), 10);
    EXPECT_EQ(clicks, 0);
    // The first step (10 points) is still the button's; the next one is the view's.
    EXPECT_EQ(events, (std::vector<T>{T::Began, T::Moved, T::Cancelled}));
    // The view follows the finger for the whole 100 points, so the first step, which still went to
    // the button, isn't lost from the distance.
    EXPECT_FLOAT_EQ(scroll->getInnerContainerPosition().y - before.y, 100);
    EXPECT_FALSE(scrollEvents.empty());
    EXPECT_EQ(scrollEvents.front(), ScrollView::EventType::Scrolling);
}

TEST_F(ScrollButtonTest, SmallWobbleBelowTheThresholdStillClicks) {
    InputSimulator::press(centre);
    // Two points short of the threshold the touch still belongs to the button, so it clicks and
    // the container stays where it was.
    InputSimulator::move(centre + Vec2(0, ScrollView::kDragThreshold - 2));
    InputSimulator::release(centre + Vec2(0, ScrollView::kDragThreshold - 2));
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(scroll->getInnerContainerPosition().y, -600);
}

TEST_F(ScrollButtonTest, ReleaseOutsideCancels) {
    // Sideways: a vertical view does not take it, but the finger leaves the button.
    scroll->setDirection(ScrollView::Direction::None);
    InputSimulator::press(centre);
    // The button is 120 wide, so 90 from its centre is 30 beyond its edge. With scrolling off, the
    // cancel can only come from the release outside.
    InputSimulator::move(centre + Vec2(90, 0));
    InputSimulator::release(centre + Vec2(90, 0));
    EXPECT_EQ(events, (std::vector<T>{T::Began, T::Moved, T::Cancelled}));
    EXPECT_EQ(clicks, 0);
    EXPECT_FALSE(button->isHighlighted());
}

TEST_F(ScrollButtonTest, CancelledTouchCancels) {
    InputSimulator::press(centre);
    // The position is inside the button, yet a cancelled touch never turns into a click.
    InputSimulator::cancel(centre);
    EXPECT_EQ(events, (std::vector<T>{T::Began, T::Cancelled}));
    EXPECT_EQ(clicks, 0);
}

TEST_F(ScrollButtonTest, ChildOutsideTheClipIsNotHit) {
    auto* hidden = LayoutLoader::seekWidgetByName(root, "btn_hidden");
    ASSERT_NE(hidden, nullptr);
    int hiddenClicks = 0;
    hidden->addClickEventListener([&](Ref*) { ++hiddenClicks; });
    InputSimulator::tapAt(InputSimulator::centreOf(hidden));
    EXPECT_EQ(hiddenClicks, 0);
    // Scrolled into view, it takes the tap.
    scroll->jumpToBottom();
    // The centre is worked out again, because jumping to the bottom has moved the button on the
    // screen.
    InputSimulator::tapAt(InputSimulator::centreOf(hidden));
    EXPECT_EQ(hiddenClicks, 1);
}

TEST_F(ScrollButtonTest, EdgeEventsFireWhenTheEdgeIsReached) {
    // The view starts at the top, where jumping to the top does nothing, so it is first moved away
    // from that edge.
    scroll->jumpToBottom();
    EXPECT_EQ(scrollEvents.back(), ScrollView::EventType::ScrolledToBottom);
    scrollEvents.clear();
    scroll->jumpToTop();
    EXPECT_EQ(scrollEvents, (std::vector<ScrollView::EventType>{ScrollView::EventType::Scrolling,
                                                                ScrollView::EventType::ScrolledToTop}));
    scrollEvents.clear();
    scroll->jumpToTop();  // already there: nothing happens
    EXPECT_TRUE(scrollEvents.empty());
}

TEST_F(ScrollButtonTest, BounceSlidesBackAndReportsTheEdge) {
    scroll->setBounceEnabled(true);
    // Finger down at the top: the container goes past the top edge.
    InputSimulator::drag(centre, centre - Vec2(0, 80), 8);
    EXPECT_LT(scroll->getInnerContainerPosition().y, -600);
    EXPECT_EQ(scrollEvents.back(), ScrollView::EventType::BounceTop);
    // The way back is animated, so the clock runs slightly past its length before the position is
    // read.
    advance(ScrollView::kBounceTime + 0.05);
    EXPECT_FLOAT_EQ(scroll->getInnerContainerPosition().y, -600);
}

TEST_F(ScrollButtonTest, SwallowingKeepsTheTouchFromWidgetsBehind) {
    // The scroll view lies behind the button: with swallowing on it never sees the press.
    auto* behind = Button::create();
    // Keeps the size set next; the button has to cover the whole screen to lie under the tap.
    behind->ignoreContentAdaptWithSize(false);
    behind->setContentSize({720, 1280});
    behind->setAnchorPoint({0, 0});
    scene->addChild(behind, -1);
    int behindClicks = 0;
    behind->addClickEventListener([&](Ref*) { ++behindClicks; });
    InputSimulator::tapAt(centre);
    EXPECT_EQ(behindClicks, 0);
    // Both widgets in front have to let the touch through, as either one alone would still keep it
    // from the button behind.
    button->setSwallowTouches(false);
    scroll->setSwallowTouches(false);
    InputSimulator::tapAt(centre);
    EXPECT_EQ(behindClicks, 1);
    // The front button clicks on both taps: letting touches through doesn't stop it from handling
    // them itself.
    EXPECT_EQ(clicks, 2);
}

TEST_F(ScrollButtonTest, PressedZoomScalesAndRestores) {
    struct Case {
        float zoom;
        float pressedScale;
    };
    for (Case c : {Case{0.1f, 1.1f}, Case{-0.2f, 0.8f}}) {
        button->setPressedActionEnabled(true);
        button->setZoomScale(c.zoom);
        InputSimulator::press(centre);
        // The zoom is added to the normal scale: 1 + 0.1 = 1.1 and 1 - 0.2 = 0.8, so a negative
        // value shrinks the button. The second case relies on the first having returned to exactly
        // 1.
        EXPECT_FLOAT_EQ(button->getScaleX(), c.pressedScale);
        InputSimulator::release(centre + Vec2(300, 0));  // outside: cancelled, scale still restored
        EXPECT_FLOAT_EQ(button->getScaleX(), 1.0f);
    }
}

TEST_F(ScrollButtonTest, DisabledButtonTakesNoTouch) {
    button->setEnabled(false);
    InputSimulator::tapAt(centre);
    EXPECT_EQ(clicks, 0);
    // A disabled button doesn't even report Began, so its listeners can't tell that it was
    // touched.
    EXPECT_TRUE(events.empty());
}

} // namespace
