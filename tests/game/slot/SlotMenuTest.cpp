// The table's menu and the screens its notifications open, on a scripted
// room socket: each comes from its seam with the table's values, at its z;
// a seam that gives null adds nothing, logs once and holds nothing up.
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/Log.h"
#include "engine/input/InputSimulator.h"
#include "engine/services/BoxedBool.h"
#include "engine/services/BoxedString.h"
#include "engine/widgets/Widget.h"
#include "game/framework/ZQNotification.h"
#include "game/slot/SlotScreens.h"
#include "game/ui/suspMenu.h"
#include "tests/game/slot/SlotSpinSupport.h"

namespace {

using engine::InputSimulator;
using Screen = SlotScreens::Screen;

class SlotMenuTest : public slottest::SlotSpinTest {
protected:
    void TearDown() override {
        for (Screen s : {Screen::InviteFriends, Screen::ChatPanel, Screen::Menu_layer, Screen::ZQSetting,
                         Screen::csGameHelp, Screen::Act_Winner, Screen::Act_Winner_Lose})
            SlotScreens::setFactory(s, nullptr);
        slottest::SlotSpinTest::TearDown();
    }
    // A seam whose screen could not be made.
    void empty(Screen screen) {
        SlotScreens::setFactory(screen, [](const SlotScreens::Args&) -> engine::Node* { return nullptr; });
    }
    // A seam that hands out a fresh node each time and keeps what it was given.
    void fill(Screen screen) {
        SlotScreens::setFactory(screen, [this, screen](const SlotScreens::Args& a) {
            given[screen].push_back(a);
            engine::Node* n = engine::Node::create();
            made[screen].push_back(n);
            return n;
        });
    }
    void tap(engine::Node* n) {
        ASSERT_NE(n, nullptr);
        InputSimulator::tapAt(InputSimulator::centreOf(n));
        runFrames(1);
    }
    std::map<Screen, std::vector<SlotScreens::Args>> given;
    std::map<Screen, std::vector<engine::RefPtr<engine::Node>>> made;
};

TEST_F(SlotMenuTest, TheNotificationsOpenTheirScreensOnceEachAndANullSeamAddsNothing) {
    slot = table();
    ASSERT_NE(slot, nullptr);
    const size_t children = slot->getChildren().size();
    // A screen that could not be made: nothing added, however often asked.
    for (Screen s : {Screen::ZQSetting, Screen::csGameHelp, Screen::InviteFriends}) empty(s);
    for (int i = 0; i < 2; ++i)
        for (const char* name : {"N_TOSETTING", "N_TOHELP", "N_INVITEFRIENDS"}) ZQNotification::post(name);
    EXPECT_EQ(slot->getChildren().size(), children);
    fill(Screen::ZQSetting);
    fill(Screen::csGameHelp);
    fill(Screen::InviteFriends);
    // Whatever object comes with them (none, a wrong type) is not read.
    ZQNotification::post("N_TOSETTING", engine::BoxedBool::create(true));
    ZQNotification::post("N_TOHELP", engine::BoxedString::create("x"));
    ZQNotification::post("N_INVITEFRIENDS");
    ZQNotification::post("N_INVITEFRIENDS");
    ASSERT_EQ(made[Screen::ZQSetting].size(), 1u);
    EXPECT_EQ(given[Screen::ZQSetting][0].number, 0);
    EXPECT_EQ(made[Screen::ZQSetting][0]->getLocalZOrder(), Slot::kSettingZ);
    ASSERT_EQ(made[Screen::csGameHelp].size(), 1u);
    EXPECT_EQ(given[Screen::csGameHelp][0].numbers, (std::vector<int>{1, static_cast<int>(ZQMData::Multi)}));
    EXPECT_EQ(made[Screen::csGameHelp][0]->getLocalZOrder(), Slot::kHelpZ);
    // Two invitations in a row: one panel.
    ASSERT_EQ(made[Screen::InviteFriends].size(), 1u);
    EXPECT_EQ(made[Screen::InviteFriends][0]->getTag(), Slot::kInviteTag);
    EXPECT_EQ(made[Screen::InviteFriends][0]->getLocalZOrder(), Slot::kInviteZ);
    for (Screen s : {Screen::ZQSetting, Screen::csGameHelp, Screen::InviteFriends})
        EXPECT_EQ(made[s][0]->getParent(), slot);
    // Gone: the next invitation opens a new one.
    made[Screen::InviteFriends][0]->removeFromParent();
    ZQNotification::post("N_INVITEFRIENDS");
    EXPECT_EQ(made[Screen::InviteFriends].size(), 2u);
}

TEST_F(SlotMenuTest, TheMenuButtonOpensTheLevelsMenuOrThePopOutWhoseButtonsLeadOn) {
    // Level 1 has a "Menu": its own menu from the seam, never the pop-out.
    slot = table();
    ASSERT_NE(slot, nullptr);
    empty(Screen::Menu_layer);
    tap(node("btn_menu_btn"));
    EXPECT_EQ(slot->getChildByName(Slot::kMenuName), nullptr);
    fill(Screen::Menu_layer);
    tap(node("btn_menu_btn"));
    ASSERT_EQ(made[Screen::Menu_layer].size(), 1u);
    EXPECT_EQ(made[Screen::Menu_layer][0]->getParent(), slot);
    EXPECT_EQ(made[Screen::Menu_layer][0]->getLocalZOrder(), Slot::kMenuZ);
    EXPECT_EQ(slot->getChildByName(Slot::kMenuName), nullptr);
    root->showScreen(nullptr, GameScene::ModeLevelLoader, true);
    runFrames(2);
    newSocketTransport();

    // Level 3 has none: the pop-out under the button with exit, help and setting.
    ZQMData::getInstance()->setCurrentLevels(3, ZQMData::Multi);
    slot = table(roomState(), 3);
    ASSERT_NE(slot, nullptr);
    fill(Screen::csGameHelp);
    fill(Screen::ZQSetting);
    tap(node("btn_menu_btn"));
    auto* menu = dynamic_cast<suspMenu*>(slot->getChildByName(Slot::kMenuName));
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->getLocalZOrder(), Slot::kMenuZ);
    std::vector<std::string> names;
    for (const auto& b : menu->getButtons()) names.push_back(b->getName());
    EXPECT_EQ(names, (std::vector<std::string>{"exit", "help", "setting"}));
    const engine::Node* button = node("btn_menu_btn");
    const engine::Vec2 at = slot->convertToNodeSpace(button->getParent()->convertToWorldSpace(button->getPosition()));
    EXPECT_FLOAT_EQ(menu->getPositionX(), at.x - button->getContentSize().width / 2);
    EXPECT_FLOAT_EQ(menu->getPositionY(), at.y - button->getContentSize().height);
    slot->MenuBtnClick(menu->getButtons()[1].get());
    slot->MenuBtnClick(menu->getButtons()[2].get());
    EXPECT_EQ(made[Screen::csGameHelp].size(), 1u);
    EXPECT_EQ(made[Screen::ZQSetting].size(), 1u);
    // "exit" leaves the level: the lobby's entry asks for the login page.
    const size_t entries = lobbyEntries();
    slot->MenuBtnClick(menu->getButtons()[0].get());
    EXPECT_TRUE(pumpUntil([&] { return lobbyEntries() > entries; }, 5));
}

TEST_F(SlotMenuTest, ActivityResultsShowUnlessAQueuePopupIsUpAndNeverMoveTheQueue) {
    slot = table();
    ASSERT_NE(slot, nullptr);
    // A seam that gives nothing: nothing, and the queue at rest stays at rest.
    empty(Screen::Act_Winner);
    slot->ShowActivityWin(1, 2, 3, 4);
    EXPECT_EQ(slot->getChildByTag(Slot::kQueuePopupTag), nullptr);
    fill(Screen::Act_Winner);
    fill(Screen::Act_Winner_Lose);
    slot->ShowActivityWin(1, 2, 3, 4);
    ASSERT_EQ(made[Screen::Act_Winner].size(), 1u);
    EXPECT_EQ(given[Screen::Act_Winner][0].numbers, (std::vector<int>{1, 2, 3, 4}));
    EXPECT_EQ(made[Screen::Act_Winner][0]->getTag(), Slot::kQueuePopupTag);
    EXPECT_EQ(made[Screen::Act_Winner][0]->getLocalZOrder(), Slot::kActivityZ);

    // With tag 135 taken, while a step runs: nothing shows and the step holds.
    tapSpin();
    advance(0.6);
    answer(slottest::gameEnd("0001", R"({"totalMoney":122500,"getMoney":0,"isPromptedToChange":1,"viewSet":)" +
                                         slottest::view(15, 3) + "}"));
    for (int i = 0; i < 100 && slot->getQueue().current() != "PromptedToChange"; ++i) advance(0.1);
    ASSERT_EQ(slot->getQueue().current(), "PromptedToChange");
    {
        engine::LogCapture log;
        slot->ShowActivityLose(5, 6);
        slot->ShowActivityWin(1, 2, 3, 4);
        EXPECT_TRUE(log.contains("activity result not shown")) << log.text();
    }
    advance(2);
    EXPECT_TRUE(made[Screen::Act_Winner_Lose].empty());
    EXPECT_EQ(made[Screen::Act_Winner].size(), 1u);
    EXPECT_EQ(slot->getQueue().current(), "PromptedToChange");

    // Free again: the loss shows with its two values.
    made[Screen::Act_Winner][0]->removeFromParent();
    slot->ShowActivityLose(5, 6);
    ASSERT_EQ(made[Screen::Act_Winner_Lose].size(), 1u);
    EXPECT_EQ(given[Screen::Act_Winner_Lose][0].numbers, (std::vector<int>{5, 6}));
    EXPECT_EQ(made[Screen::Act_Winner_Lose][0]->getTag(), Slot::kQueuePopupTag);
    EXPECT_EQ(slot->getQueue().current(), "PromptedToChange");
}

TEST_F(SlotMenuTest, TheChatSitsInTheNoticePanelAtItsSizeAndLoadsIntoTheTable) {
    fill(Screen::ChatPanel);
    slot = table();
    ASSERT_NE(slot, nullptr);
    engine::Node* notice = node("pel_notice");
    ASSERT_NE(notice, nullptr);
    ASSERT_EQ(made[Screen::ChatPanel].size(), 1u);
    const SlotScreens::Args& a = given[Screen::ChatPanel][0];
    EXPECT_EQ(a.host, slot);
    EXPECT_FLOAT_EQ(a.width, notice->getContentSize().width);
    EXPECT_FLOAT_EQ(a.height, notice->getContentSize().height);
    engine::Node* chat = made[Screen::ChatPanel][0].get();
    EXPECT_EQ(chat->getParent(), notice);
    EXPECT_EQ(chat->getContentSize().width, notice->getContentSize().width);
    EXPECT_EQ(chat->getPosition(), engine::Vec2(0, 0));
}

} // namespace
