// The paged carousel, the scroll-tolerant menu, the label holder and the
// roulette icon, each on a bare scene.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/Director.h"
#include "engine/input/EventDispatcher.h"
#include "engine/input/EventListener.h"
#include "engine/input/InputSimulator.h"
#include "engine/scene/Label.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"
#include "engine/widgets/Menu.h"
#include "game/ui/Effect_Clip_Roulette.h"
#include "game/ui/MLabel.h"
#include "game/ui/RQPageView.h"
#include "game/ui/ScrollMenu.h"
#include "tests/game/ui/UiTestSupport.h"

namespace {

using engine::InputSimulator;
using engine::Vec2;

using uitest::BareSceneTest;

class SmallWidgetsTest : public BareSceneTest {};

// Pages of 200 x 150 in a view of one page.
struct Pages : RQPageViewDelegate {
    int scrolled = 0;
    engine::Size sizeForPerPage() override { return {200, 150}; }
    void pageViewDidScroll(RQPageView*) override { ++scrolled; }
};

// Holds a carousel of four pages, so the container's x runs from 0 on page 0 to -600 on page 3.
// Page changes reach the callback's list, and finished scrolls reach the delegate's counter.
class RQPageViewTest : public BareSceneTest {
protected:
    void SetUp() override {
        BareSceneTest::SetUp();
        view = RQPageView::create({200, 150}, &pages);
        ASSERT_NE(view, nullptr);
        for (int i = 0; i < 4; ++i) view->addPage(engine::Sprite::create("btn2.png"));
        view->setPageChangeCallback([this](RQPageView*, int page) { changes.push_back(page); });
        scene->addChild(view);
    }
    // A drag by `dx` starting on the view, then the snap's time.
    void dragBy(float dx) {
        // A drag to the left starts near the right edge and one to the right near the left edge,
        // so the press lands inside the 200-wide view however long the drag is.
        const Vec2 from(dx < 0 ? 190.0f : 10.0f, 75);
        InputSimulator::drag(from, {from.x + dx, 75}, 8);
        advance(0.2);
    }
    float containerX() const { return view->getInnerContainerPosition().x; }
    Pages pages;
    RQPageView* view = nullptr;
    std::vector<int> changes;
};

TEST_F(RQPageViewTest, ReleasesTurnByTheDragsLengthClampedToThePages) {
    struct Row {
        const char* what;
        int startPage;
        float dx;
        int page;
    };
    // 50 is a quarter of a page and the shortest drag here that turns one. 320 is 1.6 pages and
    // turns two. From page 1, 700 is 3.5 pages either way, so the target is held to the last page,
    // 3, or the first, 0.
    const std::vector<Row> rows = {
        {"49 snaps back", 0, -49, 0},
        {"50 turns one", 0, -50, 1},
        {"1.6 widths turn two", 0, -320, 2},
        {"back by 50", 2, 50, 1},
        {"past the last page", 1, -700, 3},
        {"past the first page", 1, 700, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        view->scrollToPage(row.startPage, 0);
        // The records are cleared after the jump to the start page, so that only what the drag
        // causes is counted.
        changes.clear();
        pages.scrolled = 0;
        dragBy(row.dx);
        EXPECT_EQ(view->getCurrentPage(), row.page);
        EXPECT_FLOAT_EQ(containerX(), -200.0f * static_cast<float>(row.page));
        // Even the drag of 49 that falls back to page 0 is reported: the callback tells where a
        // snap ended, not that the page differs from before.
        EXPECT_EQ(changes, std::vector<int>{row.page});
        EXPECT_EQ(pages.scrolled, 1);
    }
}

TEST_F(RQPageViewTest, ASnapTakesAFractionOfASecondAndNotifiesOnce) {
    InputSimulator::drag({190, 75}, {100, 75}, 8);
    const float released = containerX();
    EXPECT_FLOAT_EQ(released, -90.0f);  // the content followed the finger
    advance(0.1);
    EXPECT_LT(containerX(), released);
    EXPECT_GT(containerX(), -200.0f);
    // The delegate hears nothing while the snap is under way; it is told once, when the content
    // has arrived.
    EXPECT_EQ(pages.scrolled, 0);
    advance(0.075);
    EXPECT_FLOAT_EQ(containerX(), -200.0f);
    EXPECT_EQ(pages.scrolled, 1);
    // Still under the three seconds after which the view turns by itself, so a second count here
    // could only come from the snap.
    advance(1.0);
    EXPECT_EQ(pages.scrolled, 1);
}

TEST_F(RQPageViewTest, TurnsByItselfEveryThreeSecondsWithoutATouch) {
    advance(2.9);
    EXPECT_EQ(containerX(), 0.0f);
    advance(0.2);
    EXPECT_LT(containerX(), 0.0f);  // under way, in 0.5 s
    EXPECT_GT(containerX(), -200.0f);
    // 3.5 s in all: the turn that began at 3 s has had its half second.
    advance(0.4);
    EXPECT_EQ(view->getCurrentPage(), 1);  // forwards from the first page
    // 6.5 s in all, so the turn due at 6 s is over as well.
    advance(3.0);
    EXPECT_EQ(view->getCurrentPage(), 0);  // backwards from any other
    view->scrollToPage(3, 0);
    changes.clear();
    advance(3.0);
    EXPECT_EQ(view->getCurrentPage(), 2);
    EXPECT_EQ(changes, std::vector<int>{2});

    // A touch holds it off: the count starts again at the release.
    advance(2.0);
    InputSimulator::press({100, 75});
    // The next turn would be due during this hold. After the release the test waits 2.9 s, just
    // short of a new count of three seconds, then 0.7 s more, which covers the last 0.1 s and the
    // turn's 0.5 s.
    advance(2.0);
    InputSimulator::release({100, 75});
    advance(2.9);
    EXPECT_EQ(view->getCurrentPage(), 2);
    advance(0.7);
    EXPECT_EQ(view->getCurrentPage(), 1);
}

TEST_F(RQPageViewTest, PagesAreTaggedAndLaidOutOnePageApart) {
    EXPECT_EQ(view->getPageCount(), 4);
    // An index outside 0 to 3 gives null, so callers can probe past either end.
    EXPECT_EQ(view->getPageAtIndex(-1), nullptr);
    EXPECT_EQ(view->getPageAtIndex(4), nullptr);
    for (int i = 0; i < 4; ++i) {
        engine::Node* page = view->getPageAtIndex(i);
        ASSERT_NE(page, nullptr);
        EXPECT_EQ(page->getTag(), 10086 + i);
        // Pages are placed by their centres: half a page, then one page width for each step, so
        // 100, 300, 500 and 700.
        EXPECT_FLOAT_EQ(page->getPositionX(), 100.0f + 200.0f * static_cast<float>(i));
    }
    EXPECT_EQ(view->getInnerContainerSize(), engine::Size(800, 150));
}

class ScrollMenuTest : public BareSceneTest {
protected:
    void SetUp() override {
        BareSceneTest::SetUp();
        item = engine::MenuItemSprite::create(engine::Sprite::create("btn2.png"), nullptr, nullptr,
                                              [this](engine::Ref*) { ++activated; });
        ASSERT_NE(item, nullptr);
        menu = ScrollMenu::create();
        menu->addChild(item);  // at the menu's origin, the window's centre
        scene->addChild(menu);
        // Taken once the item is in the scene, because its place on screen depends on the menu it
        // belongs to.
        centre = InputSimulator::centreOf(item);
    }
    ScrollMenu* menu = nullptr;
    engine::MenuItem* item = nullptr;
    Vec2 centre;
    int activated = 0;
};

TEST_F(ScrollMenuTest, OnlyATouchThatStaysPutActivates) {
    struct Row {
        Vec2 by;
        bool activates;
    };
    // The limit is 10 on either axis: 9 still counts as a tap, 10 as the start of a scroll.
    // Sideways and vertical moves are tried separately.
    for (const Row& row : std::vector<Row>{{{9, 0}, true}, {{0, -9}, true}, {{10, 0}, false}, {{0, 10}, false}}) {
        SCOPED_TRACE(testing::Message() << row.by.x << "," << row.by.y);
        activated = 0;
        InputSimulator::press(centre);
        EXPECT_TRUE(item->isSelected());
        InputSimulator::move(centre + row.by);
        // The selection goes during the move already, so the item stops looking pressed before the
        // finger lifts.
        EXPECT_EQ(item->isSelected(), row.activates);
        InputSimulator::release(centre + row.by);
        EXPECT_EQ(activated, row.activates ? 1 : 0);
    }
    // Unselected for good: coming back to the start does not bring it back.
    activated = 0;
    InputSimulator::press(centre);
    InputSimulator::move(centre + Vec2(20, 0));
    InputSimulator::move(centre);
    EXPECT_FALSE(item->isSelected());
    InputSimulator::release(centre);
    EXPECT_EQ(activated, 0);
}

TEST_F(ScrollMenuTest, ATouchBeginningOutsideTheTouchRectIsLeftToOthers) {
    int behind = 0;
    auto* back = engine::Node::create();
    // The lower z-order puts this node behind the menu, so its listener sees only touches that the
    // menu has declined.
    scene->addChild(back, -1);
    auto* listener = engine::TouchListener::create();
    listener->onTouchBegan = [&](engine::Touch*) {
        ++behind;
        return true;
    };
    engine::Director::getInstance()->getEventDispatcher()->addListenerWithSceneGraphPriority(listener, back);
    // The rect ends 5 below the item's centre, so the tap hits the item but lies outside the rect.
    // The menu declines it and the node behind gets it.
    menu->setTouchRect(engine::Rect(0, 0, 720, centre.y - 5));
    InputSimulator::tapAt(centre);
    EXPECT_EQ(activated, 0);
    EXPECT_EQ(behind, 1);
    menu->setTouchRect(engine::Rect(0, 0, 720, 1280));
    InputSimulator::tapAt(centre);
    EXPECT_EQ(activated, 1);
    // With the rect covering the whole window the menu claims the touch and swallows it, so the
    // count behind stays at 1.
    EXPECT_EQ(behind, 1);
}

// The same calls run on a system font, a bitmap font and a character map, so the wrapper has to
// pass text on alike whichever label it holds.
TEST_F(SmallWidgetsTest, MLabelSetsTheTextOfEachKind) {
    struct Row {
        MLabelType kind;
        const char* font;
        engine::Label::Kind labelKind;
    };
    for (const Row& row : std::vector<Row>{{MLabelSystem, "Arial", engine::Label::Kind::SystemFont},
                                           {MLabelBMFont, "Nub_level.fnt", engine::Label::Kind::BitmapFont},
                                           {MLabelAtlas, "quorvel/scratch_digits.png", engine::Label::Kind::CharMap}}) {
        SCOPED_TRACE(row.kind);
        MLabel* label = MLabel::create(row.kind, "1", row.font, 24, 20, 28, '0');
        ASSERT_NE(label, nullptr);
        scene->addChild(label);
        EXPECT_EQ(label->getLabel()->getKind(), row.labelKind);
        EXPECT_EQ(label->getLabel()->getString(), "1");
        label->setLabelString("250");
        EXPECT_EQ(label->getLabel()->getString(), "250");
        label->setNumber(-42);
        EXPECT_EQ(label->getLabelString(), "-42");
        // The value is above the 32-bit limit of 2147483647, hence the long long literal; it is
        // shown in whole billions.
        label->setShortNumber(3456789012LL);
        EXPECT_EQ(label->getLabelString(), "3B");
    }
    // The last number written out in full; one more brings the short form.
    EXPECT_EQ(MLabel::shortText(999999999), "999999999");
    EXPECT_EQ(MLabel::shortText(1000000000), "1B");
}

TEST_F(SmallWidgetsTest, TheRouletteTurnsTwoRoundsThenRestsASecond) {
    Effect_Clip_Roulette* icon = Effect_Clip_Roulette::create();
    ASSERT_NE(icon, nullptr);
    scene->addChild(icon);
    EXPECT_FLOAT_EQ(icon->getAlphaThreshold(), 0.6f);
    ASSERT_NE(icon->getPointer(), nullptr);
    EXPECT_FLOAT_EQ(icon->getPointer()->getRotation(), 45.0f);
    EXPECT_FLOAT_EQ(icon->getWheel()->getParent()->getScale(), 0.71f);
    advance(0.6);
    const float midway = icon->getWheel()->getRotation();
    EXPECT_GT(midway, 0.0f);
    EXPECT_LT(midway, 720.0f);
    advance(0.6);
    // 1.2 s in, both rounds are done: 2 x 360 = 720. The tolerance of one degree leaves room for
    // frame timing.
    EXPECT_NEAR(icon->getWheel()->getRotation(), 720.0f, 1.0f);
    // 2.15 s in all, near the end of the rest, and the wheel has not moved.
    advance(0.95);
    EXPECT_NEAR(icon->getWheel()->getRotation(), 720.0f, 1.0f);
    advance(0.3);
    // 2.45 s in all: the next turn has begun. The angle goes on from 720 instead of starting at 0
    // again, which is what this comparison relies on.
    EXPECT_GT(icon->getWheel()->getRotation(), 720.0f);
}

} // namespace
