// The points activity's panel at a table on a scripted room socket: added
// with "isOpenFbActivity" 1, its one "CheckFbActivity", the rows and gift
// cards of the answer, the clock, the points, the tabs, the open and close
// gates and the help dialog.
#include <string>

#include <gtest/gtest.h>

#include "engine/input/InputSimulator.h"
#include "engine/services/BoxedInt.h"
#include "engine/widgets/Text.h"
#include "engine/widgets/Timeline.h"
#include "engine/widgets/Widget.h"
#include "game/framework/SlotFunction.h"
#include "game/framework/ZQNotification.h"
#include "game/framework/net/wsController.h"
#include "game/lobby/Level_vip_act.h"
#include "game/lobby/VipActRules.h"
#include "game/slot/Slot.h"
#include "game/slot/SlotScene.h"
#include "tests/game/slot/SlotTestSupport.h"

namespace {

// The answer used by most tests. 3725 seconds are 1 h 2 min 5 s. A row's "number" counts from 0
// and the nodes from "pel_1", so number 1 lands in "pel_2"; "VipType" 1 picks the table kVipRows
// and 0 picks kNormalRows.
const std::string kAnswer =
    R"({"WebType":"CheckFbActivity","code":"0001","msg":"","param":{"activityIntegra":1200,"activityEndTime":3725,)"
    R"("isOpenOrdinary":1,"fbstr":[{"VipType":1,"number":0,"Requirement":0,"RewardName":"0","RewardAmazon":"0"},)"
    R"({"VipType":1,"number":1,"Requirement":500,"RewardName":"50000","RewardAmazon":"0"},)"
    R"({"VipType":0,"number":1,"Requirement":800,"RewardName":"20000","RewardAmazon":"25"}]}})";

// Builds an accepted answer around `rows`, which must be the text of a whole JSON array because it
// goes in unquoted. `ordinary` becomes "isOpenOrdinary", which decides whether "btn_normal" shows.
std::string answerWith(const std::string& rows, int ordinary = 1) {
    return R"({"WebType":"CheckFbActivity","code":"0001","msg":"","param":{"activityIntegra":50,)"
           R"("activityEndTime":7200,"isOpenOrdinary":)" +
           std::to_string(ordinary) + R"(,"fbstr":)" + rows + "}}";
}

class VipActTest : public SlotSceneTest {
protected:
    // Logs in, accepts the connection, enters the table and returns its panel, or null when the
    // table has none. `extra` is appended to the room state, so a non-empty one starts with a
    // comma. Call it before asked() or push(), which read the connection index it stores.
    Level_vip_act* open(const std::string& extra = R"(,"isOpenFbActivity":1)") {
        EXPECT_TRUE(wsController::getInstance()->wsLogin("100234/9/-1/0/abc", nullptr));
        // The login's connection is the newest one, hence the last index.
        conn = socket->count() - 1;
        socket->accept(conn);
        runFrames(1);
        rapidjson::Document doc = parse(roomState(extra));
        ZQMData::getInstance()->setCurrentLevels(9, ZQMData::Multi);
        SlotScene* scene = SlotScene::create(9, doc, ZQMData::Multi);
        root->showScreen(scene, GameScene::ModeSlot, false);
        runFrames(1);
        slot = scene->getSlot();
        // Null also comes back when there is no table at all, so a test that expects no panel has
        // to check `slot` as well.
        if (!slot) return nullptr;
        for (engine::Node* c : slot->getChildren())
            if (auto* p = dynamic_cast<Level_vip_act*>(c)) return p;
        return nullptr;
    }
    // Counts the frames sent on the current connection that contain the request's name anywhere;
    // it does not check the rest of the frame.
    size_t asked() const {
        size_t n = 0;
        for (const auto& f : socket->at(conn).sent) n += f.find("CheckFbActivity") != std::string::npos;
        return n;
    }
    void push(const std::string& text) {
        // A failed assertion leaves only this helper, not the test that called it.
        ASSERT_TRUE(socket->message(conn, text));
        runFrames(1);
    }
    static engine::Node* node(engine::Node* root, const std::string& name) {
        return SlotFunction::seekNodeByName(root, name);
    }
    static std::string text(engine::Node* root, const std::string& name) {
        auto* t = dynamic_cast<engine::LabelWidget*>(node(root, name));
        return t ? t->getString() : "<none>";
    }
    // The row "pel_<i>" of a table.
    engine::Node* row(Level_vip_act* p, const char* table, int i) const {
        return node(node(p->getRoot(), table), "pel_" + std::to_string(i));
    }
    // Takes a node's right edge, with its anchor and scale counted in, from VipActRules::Span, so
    // the expected card and plus positions follow the layout's own sizes and need no fixed
    // numbers.
    static float rightEdge(engine::Node* n) {
        return VipActRules::Span{n->getPositionX(), n->getContentSize().width, n->getAnchorPoint().x, n->getScaleX()}
            .rightEdge();
    }
    // The frame run after the tap is part of the elapsed time, which matters where a test measures
    // the opening animation.
    void tapNode(engine::Node* n) {
        ASSERT_NE(n, nullptr);
        engine::InputSimulator::tapAt(engine::InputSimulator::centreOf(n));
        runFrames(1);
    }
    // A tab counts as selected only when both signs agree: the button is disabled and its
    // "vip_act_up" picture is visible. A missing picture gives false.
    static bool selected(engine::Node* tab) {
        auto* w = dynamic_cast<engine::Widget*>(tab);
        engine::Node* up = node(tab, "vip_act_up");
        return w && !w->isEnabled() && up && up->isVisible();
    }

    size_t conn = 0;
    Slot* slot = nullptr;
};

TEST_F(VipActTest, OtherRoomsHaveNoPanel) {
    // The field missing, the number 0 and the string "2" must all leave the table without a panel.
    for (const char* extra : {"", R"(,"isOpenFbActivity":0)", R"(,"isOpenFbActivity":"2")"}) {
        SCOPED_TRACE(extra);
        EXPECT_EQ(open(extra), nullptr);
        ASSERT_NE(slot, nullptr);
        EXPECT_EQ(asked(), 0u);
        // Gives the next pass a fresh transport to log in on.
        newSocketTransport();
    }
}

TEST_F(VipActTest, AnActivityRoomAddsThePanelWhichAsksOnce) {
    Level_vip_act* p = open();
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->getLocalZOrder(), Slot::kVipActZ);
    EXPECT_TRUE(wsController::getInstance()->checkExists("CheckFbActivity"));
    ASSERT_EQ(asked(), 1u);
    // asked() accepts any frame holding the name; this looks for the exact text, so an extra field
    // in the request would fail here.
    bool exact = false;
    for (const auto& f : socket->at(conn).sent) exact |= f == R"({"WebType":"CheckFbActivity"})";
    EXPECT_TRUE(exact);
    EXPECT_TRUE(p->isIdle());
    EXPECT_EQ(p->getSecondsLeft(), 0);
    // Three seconds without an answer must not bring a second request.
    advance(3.0);
    EXPECT_EQ(asked(), 1u);
}

TEST_F(VipActTest, TheAnswerFillsPointsClockRowsAndGiftCards) {
    Level_vip_act* p = open();
    ASSERT_NE(p, nullptr);
    push(kAnswer);
    // The points get a thousands separator. The clock shows hours and minutes and drops the rest,
    // so 3725 seconds read "01:02".
    EXPECT_EQ(text(p->getRoot(), "txt_coins"), "1,200");
    EXPECT_EQ(text(p->getRoot(), "txt_clock"), "01:02");
    EXPECT_EQ(p->getSecondsLeft(), 3725);
    EXPECT_TRUE(node(p->getRoot(), "btn_normal")->isVisible());

    engine::Node* start = row(p, VipActRules::kVipRows, 1);
    ASSERT_NE(start, nullptr);
    EXPECT_EQ(text(start, "txt_1"), "Welcome gift");  // the starting row keeps its texts
    EXPECT_EQ(start->getChildByName(Level_vip_act::kCardName), nullptr);

    engine::Node* chips = row(p, VipActRules::kVipRows, 2);
    // A requirement is shown as it came, while a reward of 50000 is shortened to "50K".
    EXPECT_EQ(text(chips, "txt_req"), "500");
    EXPECT_EQ(text(chips, "txt_rew"), "50K");
    EXPECT_EQ(chips->getChildByName(Level_vip_act::kCardName), nullptr);  // "RewardAmazon" "0"
    // Without a gift card there is nothing to join to the reward, so the plus sign stays hidden.
    EXPECT_FALSE(node(chips, "txt_n")->isVisible());

    engine::Node* gift = row(p, VipActRules::kNormalRows, 2);
    EXPECT_EQ(text(gift, "txt_req"), "800");
    EXPECT_EQ(text(gift, "txt_rew"), "20K");
    engine::Node* reward = node(gift, "txt_rew");
    engine::Node* plus = node(gift, "txt_n");
    ASSERT_TRUE(plus->isVisible());
    // The row is laid out from left to right: the plus is set half its width past the reward's
    // right edge and the card at the plus's right edge. The reward's new text has to be set before
    // either is placed, or they would follow the old width.
    EXPECT_FLOAT_EQ(plus->getPositionX(), rightEdge(reward) + plus->getContentSize().width / 2);
    engine::Node* card = gift->getChildByName(Level_vip_act::kCardName);
    ASSERT_NE(card, nullptr);
    EXPECT_EQ(text(card, "txt_value"), "$25");
    EXPECT_FLOAT_EQ(card->getPositionX(), rightEdge(plus));
    EXPECT_FLOAT_EQ(card->getPositionY(), plus->getPositionY());
    // The untouched rows keep the layout's texts.
    EXPECT_EQ(text(row(p, VipActRules::kNormalRows, 3), "txt_req"), "0");

    push(kAnswer);  // a second answer replaces the card
    // Counting by name catches a card added beside the old one, which getChildByName alone would
    // not show.
    int cards = 0;
    for (engine::Node* c : gift->getChildren()) cards += c->getName() == Level_vip_act::kCardName;
    EXPECT_EQ(cards, 1);
}

TEST_F(VipActTest, StartingRowCardMissingRowsAndNoNormalTable) {
    Level_vip_act* p = open();
    ASSERT_NE(p, nullptr);
    // The first row leaves out "Requirement" and "RewardName", the second is numbered past the
    // table's end and the third is negative. With "number" plus one as the node's index, the last
    // two would be "pel_8" and "pel_0".
    push(answerWith(R"([{"VipType":1,"number":0,"RewardAmazon":"10"},{"VipType":1,"number":7,"Requirement":9,)"
                    R"("RewardName":"5","RewardAmazon":"5"},{"VipType":0,"number":-1,"RewardAmazon":"5"}])",
                    0));
    engine::Node* start = row(p, VipActRules::kVipRows, 1);
    engine::Node* card = start->getChildByName(Level_vip_act::kCardName);
    ASSERT_NE(card, nullptr);
    EXPECT_EQ(text(card, "txt_value"), "$10");
    engine::Node* first = node(start, "txt_1");
    // In the starting row the card hangs directly on "txt_1", at its right edge and height, and
    // not after a plus sign.
    EXPECT_FLOAT_EQ(card->getPositionX(), rightEdge(first));
    EXPECT_FLOAT_EQ(card->getPositionY(), first->getPositionY());
    EXPECT_EQ(text(start, "txt_req"), "0");
    // "isOpenOrdinary" 0 hides the button to the normal table; 7200 seconds are exactly two hours
    // on the clock.
    EXPECT_FALSE(node(p->getRoot(), "btn_normal")->isVisible());
    EXPECT_EQ(text(p->getRoot(), "txt_clock"), "02:00");
    // Rows 7 and -1 have no node: nothing else of the tables changed.
    for (const char* table : {VipActRules::kVipRows, VipActRules::kNormalRows})
        for (int i = 2; i <= 4; ++i) {
            EXPECT_EQ(row(p, table, i)->getChildByName(Level_vip_act::kCardName), nullptr) << table << i;
            EXPECT_EQ(text(row(p, table, i), "txt_req"), "0") << table << i;
        }
}

TEST_F(VipActTest, AnotherCodeChangesNothing) {
    Level_vip_act* p = open();
    ASSERT_NE(p, nullptr);
    // Each value here differs from what the panel shows at first, so one that was applied despite
    // the code "0003" would be seen: points 9, 99 seconds, a hidden "btn_normal" or a requirement
    // of 5.
    push(R"({"WebType":"CheckFbActivity","code":"0003","msg":"over","param":{"activityIntegra":9,"activityEndTime":99,)"
         R"("isOpenOrdinary":0,"fbstr":[{"VipType":1,"number":1,"Requirement":5,"RewardName":"5","RewardAmazon":"5"}]}})");
    EXPECT_EQ(text(p->getRoot(), "txt_coins"), "0");
    EXPECT_EQ(p->getSecondsLeft(), 0);
    EXPECT_TRUE(node(p->getRoot(), "btn_normal")->isVisible());
    EXPECT_EQ(text(row(p, VipActRules::kVipRows, 2), "txt_req"), "0");
}

TEST_F(VipActTest, ClockRunsDownFromTheSpinsTimeAndStopsAtZero) {
    Level_vip_act* p = open();
    ASSERT_NE(p, nullptr);
    push(kAnswer);
    ZQNotification::post("N_FBACTTIME", engine::BoxedInt::create(3725));
    EXPECT_EQ(text(p->getRoot(), "txt_clock"), "01:02");
    // 3601 seconds are one hour and one second, close enough to the hour for the minute change to
    // be reached in a few steps.
    ZQNotification::post("N_FBACTTIME", engine::BoxedInt::create(3601));
    EXPECT_EQ(text(p->getRoot(), "txt_clock"), "01:00");
    advance(2.0);  // shown, then one less: 3601 and 3600 are one hour
    EXPECT_EQ(text(p->getRoot(), "txt_clock"), "01:00");
    // The third second brings the time to 3599, which is 59 min 59 s and so reads "00:59".
    advance(1.0);
    EXPECT_EQ(text(p->getRoot(), "txt_clock"), "00:59");
    // Five seconds are run on a time of two: the count must stay at 0 and not go negative.
    ZQNotification::post("N_FBACTTIME", engine::BoxedInt::create(2));
    advance(5.0);
    EXPECT_EQ(p->getSecondsLeft(), 0);
    EXPECT_EQ(text(p->getRoot(), "txt_clock"), "00:00");
    ZQNotification::post("N_FBACCOINS", engine::BoxedInt::create(2500));
    EXPECT_EQ(text(p->getRoot(), "txt_coins"), "2,500");
    // The points pulse: up to 1.2 in 0.6 s, back to 1 in 0.4 s; a second pulse starts over.
    engine::Node* coins = node(p->getRoot(), "txt_coins");
    ZQNotification::post("N_FBACCOINSGET");
    advance(0.6);
    EXPECT_NEAR(coins->getScale(), 1.2f, 0.01f);
    // The second pulse is posted at the peak of the first. The scale has to return to 1 at once;
    // growing on from 1.2 would make the label larger with every quick win.
    ZQNotification::post("N_FBACCOINSGET");
    EXPECT_FLOAT_EQ(coins->getScale(), 1.0f);
    advance(1.0);
    EXPECT_FLOAT_EQ(coins->getScale(), 1.0f);
    // The tagged action is gone once the 0.6 s and 0.4 s have passed, so nothing goes on scaling
    // the label.
    EXPECT_EQ(coins->getActionByTag(Level_vip_act::kPulseTag), nullptr);
}

TEST_F(VipActTest, OpensClosesAndSwitchesTabsOnlyWhileIdle) {
    Level_vip_act* p = open();
    ASSERT_NE(p, nullptr);
    engine::Node* main = node(p->getRoot(), "pel_main");
    // Taken before the opening, to show later that the panel moves left of this place and comes
    // back to it exactly.
    const float closedX = main->getPositionX();
    engine::Node* vip = node(main, "btn_vip");
    engine::Node* normal = node(main, "btn_normal");
    tapNode(node(p->getRoot(), "btn_icon"));
    EXPECT_FALSE(p->isIdle());
    EXPECT_EQ(p->getTimeline()->getStartFrame(), 0);
    EXPECT_EQ(p->getTimeline()->getEndFrame(), 30);
    // Calling the handlers directly goes past the buttons' touch handling, so only the panel's own
    // idle check can stop them. An unchanged start frame shows that no other part of the timeline
    // was started.
    p->ToNormal(nullptr);  // pressed while opening: nothing
    p->closePanel(nullptr);
    EXPECT_EQ(p->getTimeline()->getStartFrame(), 0);
    EXPECT_FALSE(selected(normal));
    advance(0.475);  // 0.5 s since the tap: 31 frame times of 1/60 s are 0.517 s
    EXPECT_FALSE(p->isIdle());
    // This carries the time past 0.517 s, when the 31 frames from 0 to 30 are through and the
    // panel is idle again.
    advance(0.05);
    EXPECT_TRUE(p->isIdle());
    EXPECT_LT(main->getPositionX(), closedX);
    EXPECT_TRUE(selected(vip));
    EXPECT_FALSE(selected(normal));
    const engine::Color3B gold{255, 189, 27};
    EXPECT_EQ(node(vip, "txt_vip")->getColor(), gold);
    EXPECT_EQ(node(normal, "txt_normal")->getColor(), engine::Color3B::white());

    tapNode(normal);
    EXPECT_TRUE(p->isIdle());  // a tab change keeps it idle
    // Each move plays its own part of one timeline, and the start frame tells which: 0 opens, 30
    // closes, 65 goes to the vip tab and 105 to the normal tab.
    EXPECT_EQ(p->getTimeline()->getStartFrame(), 105);
    EXPECT_TRUE(selected(normal));
    EXPECT_FALSE(selected(vip));
    EXPECT_EQ(node(normal, "txt_normal")->getColor(), gold);
    EXPECT_EQ(node(vip, "txt_vip")->getColor(), engine::Color3B::white());
    // The buttons change at once, but the tables are checked only after their part of the timeline
    // has had time to run.
    advance(0.6);
    EXPECT_TRUE(node(main, VipActRules::kNormalRows)->isVisible());
    EXPECT_FALSE(node(main, VipActRules::kVipRows)->isVisible());
    tapNode(vip);
    EXPECT_EQ(p->getTimeline()->getStartFrame(), 65);
    EXPECT_TRUE(selected(vip));

    // Closing takes the panel out of idle as opening does, so both another opening and a tab
    // change are refused until it ends.
    tapNode(node(main, "btn_close"));
    EXPECT_FALSE(p->isIdle());
    EXPECT_EQ(p->getTimeline()->getStartFrame(), 30);
    p->openPanel(nullptr);  // while closing: nothing
    p->ToVip(nullptr);
    EXPECT_EQ(p->getTimeline()->getStartFrame(), 30);
    advance(0.6);
    EXPECT_TRUE(p->isIdle());
    EXPECT_FLOAT_EQ(main->getPositionX(), closedX);
}

TEST_F(VipActTest, HelpOpensAsATableDialogAndItsCloseRemovesIt) {
    Level_vip_act* p = open();
    ASSERT_NE(p, nullptr);
    p->openPanel(nullptr);
    // 0.6 s outlast the opening, so the panel stands still in its open place when the help button
    // is tapped.
    advance(0.6);
    tapNode(node(p->getRoot(), "vip_act_remind"));
    engine::Node* help = slot->getChildByName("level_act_help");
    ASSERT_NE(help, nullptr);
    EXPECT_EQ(help->getLocalZOrder(), 9);  // Slot::addDialog kind 2
    tapNode(node(help, "btn_close"));
    // The dialog is already gone after the single frame that tapNode runs.
    EXPECT_EQ(slot->getChildByName("level_act_help"), nullptr);
    EXPECT_NE(node(p->getRoot(), "pel_main"), nullptr);  // the panel stays
}

TEST_F(VipActTest, LeavingTheStageUnregistersAndLateFramesReachNothing) {
    Level_vip_act* p = open();
    ASSERT_NE(p, nullptr);
    // Keeps the panel alive after its removal, so its label can still be read to show that nothing
    // reached it.
    engine::RefPtr<Level_vip_act> hold(p);
    p->removeFromParent();
    // Leaving the stage is enough to unregister; it does not wait for the panel to be destroyed.
    EXPECT_FALSE(wsController::getInstance()->checkExists("CheckFbActivity"));
    ZQNotification::post("N_FBACCOINS", engine::BoxedInt::create(77));
    // Neither the 77 from the notification nor the 1200 from the answer may arrive, so the points
    // stay at "0".
    push(kAnswer);
    EXPECT_EQ(text(p->getRoot(), "txt_coins"), "0");
    // After this the test no longer holds the panel. The events below have no expectation of their
    // own: they must simply run through, where a registration left behind could call into a
    // destroyed object.
    hold.reset();
    runFrames(1);
    ZQNotification::post("N_FBACTTIME", engine::BoxedInt::create(5));
    push(kAnswer);
}

} // namespace
