// suspMenu: column heights and separators of both skins, and which taps close it.
#include <gtest/gtest.h>

#include <memory>

#include "engine/input/InputSimulator.h"
#include "engine/scene/NineSliceSprite.h"
#include "engine/widgets/Widget.h"
#include "game/ui/suspMenu.h"
#include "tests/game/ui/LblTestSupport.h"

using engine::RefPtr;
using engine::Size;
using engine::Vec2;
using engine::Widget;

namespace {

class Menu : public lbltest::SceneTest {
protected:
    // The listener captures the shared pointer by value, so the counter lives as long as the
    // button does, even if the test's own pointer goes first. Several buttons may share one
    // counter.
    Widget* button(Size size, std::shared_ptr<int> clicks) {
        Widget* w = Widget::create();
        w->setContentSize(size);
        w->setTouchEnabled(true);
        w->addClickEventListener([clicks](engine::Ref*) { ++*clicks; });
        return w;
    }
    // Scaled width of a separator.
    static float widthOf(engine::Node* n) { return n->getContentSize().width * n->getScaleX(); }
};

TEST_F(Menu, FirstSkinStacksButtonsWithSeparatorsBetween) {
    auto clicks = std::make_shared<int>(0);
    suspMenu* menu = suspMenu::create(0);
    const float bg = menu->getBackground()->getOriginalSize().width;
    ASSERT_EQ(bg, 200);  // menu_bg.png
    EXPECT_EQ(menu->getContentSize(), Size(bg, 0)) << "the width is there before any layout";
    for (int i = 0; i < 3; ++i) menu->addBtnChild(button({150, 60}, clicks));
    scene->addChild(menu);
    runFrames(1);  // the layout pass
    // From the bottom: 12 of margin, three buttons of 60 up to 192, then 29 of margin at the top,
    // which makes 221. The width stays that of the background picture.
    EXPECT_EQ(menu->getContentSize(), Size(200, 221));
    EXPECT_EQ(menu->getBackground()->getContentSize(), Size(200, 221));
    EXPECT_EQ(menu->getAnchorPoint(), Vec2(0.769f, 1));
    ASSERT_EQ(menu->getSeparators().size(), 2u);
    // In this skin the buttons touch, so each separator lies on a shared edge: 12 + 60 = 72 and 72
    // + 60 = 132. Three buttons need two lines.
    EXPECT_FLOAT_EQ(menu->getSeparators()[0]->getPositionY(), 72);
    EXPECT_FLOAT_EQ(menu->getSeparators()[1]->getPositionY(), 132);
    for (auto& line : menu->getSeparators()) {
        EXPECT_NEAR(widthOf(line.get()), 0.9f * bg, 1e-3);
        EXPECT_EQ(line->getLocalZOrder(), 1);
    }
    const auto& buttons = menu->getButtons();
    EXPECT_EQ(buttons[0]->getPosition(), Vec2(0, 12));
    EXPECT_EQ(buttons[2]->getPosition(), Vec2(0, 132));
    EXPECT_EQ(buttons[2]->getAnchorPoint(), Vec2(0, 0));
}

TEST_F(Menu, SecondSkinCentresAndSpacesItsButtons) {
    auto clicks = std::make_shared<int>(0);
    suspMenu* menu = suspMenu::create(1);
    const float bg = menu->getBackground()->getOriginalSize().width;
    ASSERT_EQ(bg, 160);  // give_menu_bg.png
    menu->addBtnChild(button({100, 50}, clicks));
    menu->addBtnChild(button({100, 50}, clicks));
    scene->addChild(menu);
    runFrames(1);
    // 12 below, 50 for the first button, a gap of 5, 50 for the second and 31 above add up to 148.
    EXPECT_EQ(menu->getContentSize(), Size(160, 148));
    ASSERT_EQ(menu->getSeparators().size(), 1u);
    // The gap runs from 62 to 67, and the separator sits in its middle at 64.5.
    EXPECT_FLOAT_EQ(menu->getSeparators()[0]->getPositionY(), 64.5f);
    EXPECT_NEAR(widthOf(menu->getSeparators()[0].get()), 0.9f * 160, 1e-3);
    // The x of 80 is half the width of 160; with the anchor at the bottom centre this centres a
    // button of any width.
    EXPECT_EQ(menu->getButtons()[1]->getPosition(), Vec2(80, 67));
    EXPECT_EQ(menu->getButtons()[1]->getAnchorPoint(), Vec2(0.5f, 0));
    // The stretchable middle is 137 by 27, which leaves fixed borders of 9 and 14 across and 27
    // and 10 down in the 160 by 64 picture.
    EXPECT_EQ(menu->getBackground()->getCapInsets(), engine::Rect(9, 27, 160 - 23, 64 - 37));
}

TEST_F(Menu, OtherSkinsHaveNoBackground) {
    suspMenu* menu = suspMenu::create(7);
    EXPECT_EQ(menu->getBackground(), nullptr);
    EXPECT_EQ(menu->getContentSize(), Size(0, 0));
}

// Places a two-button menu of the second skin over a full-screen button, with a separate click
// counter for each layer, so a test can tell which of them a tap reached.
class MenuTaps : public Menu {
protected:
    void SetUp() override {
        Menu::SetUp();
        // Something under the menu that must not see the closing tap.
        below = button({720, 1280}, belowClicks);
        below->setAnchorPoint({0, 0});
        // Added before the menu at the same z-order, so the menu lies on top and is offered
        // touches first.
        scene->addChild(below);
        // The fixture keeps its own reference because a closing tap detaches the menu, and the
        // tests still ask for its parent afterwards.
        menu.reset(suspMenu::create(1));
        menu->addBtnChild(button({100, 50}, buttonClicks));
        menu->addBtnChild(button({100, 50}, buttonClicks));
        menu->setPosition(360, 900);  // anchor (0.5, 1): lower left at (280, 752)
        scene->addChild(menu.get());
        // The buttons get their places in the layout pass; without this frame the taps would be
        // aimed at positions that do not hold yet.
        runFrames(1);
    }
    std::shared_ptr<int> belowClicks = std::make_shared<int>(0);
    std::shared_ptr<int> buttonClicks = std::make_shared<int>(0);
    Widget* below = nullptr;
    RefPtr<suspMenu> menu;
};

TEST_F(MenuTaps, ButtonTapFiresAndKeepsTheMenu) {
    // The lower button covers y 764 to 814 on screen, so 789 is its middle; x 360 is the middle of
    // the menu.
    engine::InputSimulator::tapAt({360, 752 + 12 + 25});
    EXPECT_EQ(*buttonClicks, 1);
    EXPECT_EQ(menu->getParent(), scene);
    EXPECT_EQ(*belowClicks, 0);
}

TEST_F(MenuTaps, TapBetweenButtonsClosesAndReachesNothingBelow) {
    // 816.5 falls on the separator, between the lower button's top at 814 and the upper one's
    // bottom at 819.
    engine::InputSimulator::tapAt({360, 752 + 64.5f});
    EXPECT_EQ(menu->getParent(), nullptr);
    EXPECT_EQ(*buttonClicks, 0);
    EXPECT_EQ(*belowClicks, 0);
    // Gone: the next tap reaches the screen.
    runFrames(1);
    engine::InputSimulator::tapAt({360, 752 + 64.5f});
    EXPECT_EQ(*belowClicks, 1);
}

TEST_F(MenuTaps, TapOutsideClosesToo) {
    // The menu covers x 280 to 440 and y 752 to 900, so this point is far outside it, yet the tap
    // is still consumed rather than passed to the button below.
    engine::InputSimulator::tapAt({50, 100});
    EXPECT_EQ(menu->getParent(), nullptr);
    EXPECT_EQ(*belowClicks, 0);
}

} // namespace
