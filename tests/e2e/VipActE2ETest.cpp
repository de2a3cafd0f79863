// The points activity's panel against the local test server over real
// sockets: the vampire room's state adds it, it asks "CheckFbActivity" once
// and fills its rows and cards, the cascade answers keep points and clock
// current, and its help opens as a table dialog.
#include <string>

#include <gtest/gtest.h>

#include "engine/input/InputSimulator.h"
#include "engine/widgets/Text.h"
#include "game/framework/SlotFunction.h"
#include "game/lobby/Level_vip_act.h"
#include "game/lobby/VipActRules.h"
#include "game/slot/Slot.h"
#include "testserver/GamePages.h"
#include "tests/e2e/TableE2ESupport.h"

namespace {

using engine::InputSimulator;
using Kind = testserver::SpinHandlers::Result::Kind;

// Fixture for the panel tests. Each test joins a room and then looks up the panel under the table.
// It compares the labels with what the server's activity handler holds, and counts the recorded
// frames to show that later updates needed no second request.
class VipActE2ETest : public TableE2E {
protected:
    VipActE2ETest() : TableE2E("vip-act-e2e") {}
    void installMore() override {
        installTableWorld(pages);
        // Taken after installTableWorld has set up the pages, so the tests steer the same handler
        // that answers the panel.
        fb = pages.fbActivity;
    }
    // Null means either no table or a table without the panel, so a test for absence has to check
    // the joined slot first.
    Level_vip_act* panel() const { return table() ? childOf<Level_vip_act>(table()) : nullptr; }
    int asked() const {
        int n = 0;
        // The quotes are part of the search, so a longer name that merely contains this one is not
        // counted.
        for (const auto& f : server.frames()) n += f.text.find("\"CheckFbActivity\"") != std::string::npos;
        return n;
    }
    static std::string text(engine::Node* n, const std::string& name) {
        auto* t = dynamic_cast<engine::LabelWidget*>(SlotFunction::seekNodeByName(n, name));
        return t ? t->getString() : "<none>";
    }
    // The button alone is not enough: the request must be answered and the queue must have reached
    // its last step too.
    bool atRest(Slot* slot) const {
        return slot->isSpinAllowed() && slot->isSpinButtonEnabled() && !slot->getSpin().outstanding &&
               slot->getQueue().current() == "TypeFinish";
    }

    testserver::GamePages pages;
    std::shared_ptr<testserver::FbActivityHandlers> fb;
};

TEST_F(VipActE2ETest, TheVampireRoomShowsThePanelFilledFromItsOneRequest) {
    Slot* slot = join(9);
    ASSERT_NE(slot, nullptr);
    Level_vip_act* p = panel();
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->getLocalZOrder(), Slot::kVipActZ);
    ASSERT_TRUE(pumpUntil([&] { return text(p->getRoot(), "txt_coins") == "1,200"; }, 10));
    EXPECT_EQ(asked(), 1);
    // asked() matches a substring; this checks the whole frame, so an extra field would fail.
    bool exact = false;
    for (const auto& f : server.frames()) exact |= f.text == R"({"WebType":"CheckFbActivity"})";
    EXPECT_TRUE(exact);
    EXPECT_EQ(text(p->getRoot(), "txt_clock"), "01:02");
    engine::Node* vip = SlotFunction::seekNodeByName(p->getRoot(), VipActRules::kVipRows);
    engine::Node* normal = SlotFunction::seekNodeByName(p->getRoot(), VipActRules::kNormalRows);
    // Both row groups contain a "pel_2", so the search starts from the group and not from the
    // panel's root.
    engine::Node* chips = SlotFunction::seekNodeByName(vip, "pel_2");
    engine::Node* gift = SlotFunction::seekNodeByName(normal, "pel_2");
    EXPECT_EQ(text(chips, "txt_req"), "500");
    EXPECT_EQ(text(chips, "txt_rew"), "50K");
    EXPECT_EQ(chips->getChildByName(Level_vip_act::kCardName), nullptr);
    engine::Node* card = gift->getChildByName(Level_vip_act::kCardName);
    ASSERT_NE(card, nullptr);
    EXPECT_EQ(text(card, "txt_value"), "$25");
    EXPECT_TRUE(SlotFunction::seekNodeByName(p->getRoot(), "btn_normal")->isVisible());

    // Open it and read the help over the table.
    InputSimulator::tapAt(InputSimulator::centreOf(SlotFunction::seekNodeByName(p->getRoot(), "btn_icon")));
    // Gives the opening time to finish; the help button is tapped once the panel is idle.
    advance(0.6);
    ASSERT_TRUE(p->isIdle());
    InputSimulator::tapAt(InputSimulator::centreOf(SlotFunction::seekNodeByName(p->getRoot(), "vip_act_remind")));
    runFrames(1);
    engine::Node* help = slot->getChildByName("level_act_help");
    ASSERT_NE(help, nullptr);
    EXPECT_EQ(help->getLocalZOrder(), 9);
    InputSimulator::tapAt(InputSimulator::centreOf(SlotFunction::seekNodeByName(help, "btn_close")));
    runFrames(1);
    EXPECT_EQ(slot->getChildByName("level_act_help"), nullptr);
    EXPECT_EQ(asked(), 1);
}

TEST_F(VipActE2ETest, CascadeAnswersCarryThePointsAndTheClock) {
    Slot* slot = join(9);
    ASSERT_NE(slot, nullptr);
    Level_vip_act* p = panel();
    ASSERT_NE(p, nullptr);
    ASSERT_TRUE(pumpUntil([&] { return text(p->getRoot(), "txt_coins") == "1,200"; }, 10));
    // Changed after the first fill, so 7260 can reach the panel only through a later answer.
    fb->setSecondsLeft(7260);
    pages.spins->push({Kind::Cascade, "", false, 2});
    InputSimulator::tapAt(InputSimulator::centreOf(SlotFunction::seekNodeByName(slot, "btn_start")));
    // The table may still look at rest right after the tap; these frames let the spin begin before
    // the wait tests for its end.
    runFrames(2);
    ASSERT_TRUE(pumpUntil([&] { return atRest(slot); }, 20));
    const int points = fb->points(ZQMData::getInstance()->userCode);
    EXPECT_GT(points, testserver::FbActivityHandlers::kStartPoints);
    ASSERT_TRUE(pumpUntil([&] { return text(p->getRoot(), "txt_coins") == VipActRules::pointsText(points); }, 10));
    // The clock came with the cascade answers and has run on since: 7260 s less the seconds since.
    const int left = p->getSecondsLeft();
    EXPECT_LE(left, 7260);
    EXPECT_GT(left, 7260 - 60);
    const std::string clock = text(p->getRoot(), "txt_clock");
    // The label may trail the counter by one second: with 7255 left, the text for 7255 or 7256
    // passes.
    EXPECT_TRUE(clock == VipActRules::clockText(left) || clock == VipActRules::clockText(left + 1)) << clock << left;
    EXPECT_EQ(asked(), 1);
}

TEST_F(VipActE2ETest, ARefusedAnswerLeavesThePanelAsLaidOut) {
    // Set before joining, because the panel sends its request on entering the room.
    fb->setCode("0003");
    Slot* slot = join(9);
    ASSERT_NE(slot, nullptr);
    Level_vip_act* p = panel();
    ASSERT_NE(p, nullptr);
    ASSERT_TRUE(pumpUntil([&] { return fb->answered() == 1; }, 10));
    // answered() counts on the server's side; the frames give the client time to receive and
    // handle the refusal.
    runFrames(5);
    EXPECT_EQ(text(p->getRoot(), "txt_coins"), "0");
    EXPECT_EQ(text(p->getRoot(), "txt_clock"), "00:00");
    engine::Node* normal = SlotFunction::seekNodeByName(p->getRoot(), VipActRules::kNormalRows);
    EXPECT_EQ(SlotFunction::seekNodeByName(normal, "pel_2")->getChildByName(Level_vip_act::kCardName), nullptr);
}

TEST_F(VipActE2ETest, ARoomWithoutTheActivityHasNoPanel) {
    Slot* slot = join(1);
    ASSERT_NE(slot, nullptr);
    // Absence cannot be waited for, so a few frames give a late panel or request the chance to
    // show up.
    runFrames(10);
    EXPECT_EQ(panel(), nullptr);
    EXPECT_EQ(asked(), 0);
}

} // namespace
