// The own panel at the table on a scripted room socket: opened by the own
// seat, which leaves the queue alone, and by the "PromptedToChange" step,
// which waits for the panel to close.
#include <string>

#include <gtest/gtest.h>

#include "engine/core/Log.h"
#include "engine/input/InputSimulator.h"
#include "engine/services/BoxedBool.h"
#include "game/framework/ZQNotification.h"
#include "game/slot/SlotScreens.h"
#include "game/slot/SlotUserPel.h"
#include "game/social/UserInfo_Main.h"
#include "game/ui/csDialog.h"
#include "tests/game/slot/SlotSpinSupport.h"

namespace {

using engine::InputSimulator;
using slottest::gameEnd;
using slottest::view;

class SlotSelfDetailTest : public slottest::SlotSpinTest {
protected:
    void TearDown() override {
        SlotScreens::setFactory(SlotScreens::Screen::UserInfo_Main, nullptr);
        slottest::SlotSpinTest::TearDown();
    }
    template <class T>
    T* childOf() const {
        for (engine::Node* c : slot->getChildren())
            if (auto* t = dynamic_cast<T*>(c)) return t;
        return nullptr;
    }
    UserInfo_Main* panel() const { return childOf<UserInfo_Main>(); }
    csDialog* prompt() const {
        auto* d = childOf<csDialog>();
        return d && d->getType() == DialogToPopular ? d : nullptr;
    }
    // A losing spin whose answer asks the player to change; runs until the prompt shows.
    void promptedSpin() {
        tapSpin();
        advance(0.6);
        answer(gameEnd("0001", R"({"totalMoney":122500,"getMoney":0,"isPromptedToChange":1,"viewSet":)" +
                                   view(15, 3) + "}"));
        for (int i = 0; i < 100 && !prompt(); ++i) advance(0.1);
    }
    void tap(engine::Node* n) {
        ASSERT_NE(n, nullptr);
        InputSimulator::tapAt(InputSimulator::centreOf(n));
        runFrames(1);
    }
    void closePanel() {
        ASSERT_NE(panel(), nullptr);
        panel()->ReturnClose();
        advance(1.0);
        EXPECT_EQ(panel(), nullptr);
    }
};

TEST_F(SlotSelfDetailTest, TheOwnSeatOpensTheOwnPanelWhoseCloseLeavesTheQueueAlone) {
    slot = table();
    ASSERT_NE(slot, nullptr);
    ASSERT_NE(slot->getOwnSeat(), nullptr);
    engine::LogCapture log;
    tap(slot->getOwnSeat()->getTarget());
    UserInfo_Main* own = panel();
    ASSERT_NE(own, nullptr);
    EXPECT_EQ(own->getLocalZOrder(), Slot::kSelfDetailZ);
    EXPECT_EQ(own->getSeeUserCode(), "100234");
    EXPECT_EQ(own->getRoomCode(), std::to_string(slot->getTableCode()));
    EXPECT_EQ(own->getCurrentKind(), Profile);
    EXPECT_TRUE(own->isOwn());
    // At rest: a close that went on would run an empty queue.
    closePanel();
    advance(1.0);
    EXPECT_EQ(slot->getQueue().current(), "TypeFinish");
    EXPECT_TRUE(slot->isSpinButtonEnabled());
    EXPECT_FALSE(log.contains("roll end list finish error")) << log.text();

    // Mid-step: the panel of a tap comes and goes while the prompt holds its step.
    promptedSpin();
    ASSERT_NE(prompt(), nullptr);
    ZQNotification::post("N_SLOTSHOWSELFDETAIL", engine::BoxedBool::create(false));
    closePanel();
    advance(1.0);
    EXPECT_EQ(slot->getQueue().current(), "PromptedToChange");
    EXPECT_NE(prompt(), nullptr);
    EXPECT_FALSE(slot->isSpinButtonEnabled());
}

TEST_F(SlotSelfDetailTest, ThePromptStepWaitsForThePanelOrGoesOnWhenDeclined) {
    struct Case {
        const char* button;
        bool nullFactory;
        bool opens;  // a panel holds the step until it closes
    };
    const Case cases[] = {
        {"btn_ok", false, true},
        {"btn_no", false, false},
        {"btn_close", false, false},
        // No panel to wait for: the step goes on at once.
        {"btn_ok", true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.button) + (c.nullFactory ? " null factory" : ""));
        if (c.nullFactory)
            SlotScreens::setFactory(SlotScreens::Screen::UserInfo_Main,
                                    [](const SlotScreens::Args&) -> engine::Node* { return nullptr; });
        engine::LogCapture log;
        slot = table();
        ASSERT_NE(slot, nullptr);
        promptedSpin();
        csDialog* dialog = prompt();
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->getLocalZOrder(), Slot::kPromptZ);
        EXPECT_EQ(slot->getSpin().promptedToChange, 0);
        EXPECT_EQ(slot->getQueue().current(), "PromptedToChange");
        advance(3.0);  // the dialog holds the step
        EXPECT_EQ(slot->getQueue().current(), "PromptedToChange");
        tap(dialog->safeGetChildByName(c.button));
        EXPECT_EQ(prompt(), nullptr);
        if (c.opens) {
            UserInfo_Main* own = panel();
            ASSERT_NE(own, nullptr);
            EXPECT_EQ(own->getLocalZOrder(), Slot::kSelfDetailZ);
            EXPECT_EQ(own->getSeeUserCode(), "100234");
            advance(3.0);
            EXPECT_EQ(slot->getQueue().current(), "PromptedToChange");
            EXPECT_FALSE(slot->isSpinButtonEnabled());
            closePanel();
        } else {
            EXPECT_EQ(panel(), nullptr);
        }
        advance(1.0);
        EXPECT_EQ(slot->getQueue().current(), "TypeFinish");
        EXPECT_TRUE(slot->isSpinButtonEnabled());
        EXPECT_FALSE(log.contains("roll end list finish error")) << log.text();
        EXPECT_FALSE(log.contains("ignored")) << log.text();
        SlotScreens::setFactory(SlotScreens::Screen::UserInfo_Main, nullptr);
        root->showScreen(nullptr, GameScene::ModeLevelLoader, true);
        runFrames(2);
        newSocketTransport();
    }
}

// The table goes while the prompt's panel is open: its close runs into no gone table.
TEST_F(SlotSelfDetailTest, APanelOpenWhenTheTableGoesContinuesNothing) {
    slot = table();
    ASSERT_NE(slot, nullptr);
    promptedSpin();
    ASSERT_NE(prompt(), nullptr);
    tap(prompt()->safeGetChildByName("btn_ok"));
    ASSERT_NE(panel(), nullptr);
    engine::LogCapture log;
    root->showScreen(nullptr, GameScene::ModeLevelLoader, true);
    slot = nullptr;
    runFrames(2);
    advance(1.0);
    EXPECT_FALSE(log.contains("roll end list finish error")) << log.text();
}

} // namespace
