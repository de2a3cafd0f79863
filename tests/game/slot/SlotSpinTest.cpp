// The table's spin on a scripted room socket: the spin button, the request,
// answers and faults, free spins, a cascade chain and the card-level tip.
#include <string>

#include <gtest/gtest.h>

#include "engine/core/Log.h"
#include "engine/input/InputSimulator.h"
#include "game/framework/SlotFunction.h"
#include "game/framework/ZQNotification.h"
#include "game/slot/Card.h"
#include "game/slot/Slot.h"
#include "game/slot/SlotMachine.h"
#include "game/slot/SlotScene.h"
#include "tests/game/slot/SlotSpinSupport.h"

namespace {

using namespace slottest;

TEST_F(SlotSpinTest, ASpinDebitsSendsLandsAndGivesTheControlsBack) {
    slot = table();
    ZQMData* data = ZQMData::getInstance();
    ASSERT_EQ(data->money, 125000);
    tapSpin();
    // The stake leaves the balance at the start of the spin, before a request exists: 100 per line
    // on 25 lines is 2500, leaving 122500.
    EXPECT_EQ(data->money, 125000 - 2500);
    EXPECT_FALSE(slot->isSpinButtonEnabled());
    // The request goes out about half a second after the tap; the two advances bracket that
    // moment.
    advance(0.45);
    EXPECT_TRUE(requests().empty());
    advance(0.1);
    ASSERT_EQ(requests(), std::vector<std::string>{R"({"WebType":"gameStart","lineNum":25,"betNum":100})"});
    // The total of 130000 is 122500 plus the win of 7500, so it already contains the win, which
    // must not be added again.
    answer(gameEnd("0001", R"({"totalMoney":130000,"getMoney":7500,"viewSet":)" + view(15, 3) +
                               R"(,"viewLine":[{"lineNo":1,"areaArray":"5,6,7"}]})"));
    settle(5.0);  // the reels land, then the win counts for its count time
    EXPECT_EQ(data->money, 130000);
    SlotMachine* m = slot->getMachine();
    // view(15, 3) put code 4 at position 0 and code 8 at position 14; the reels must rest on
    // exactly those.
    for (int p = 0; p < 15; ++p) EXPECT_EQ(m->getCardByPos(p)->getCode(), 1 + (3 + p) % 10) << p;
    EXPECT_TRUE(slot->isSpinButtonEnabled());
    EXPECT_TRUE(slot->isSpinAllowed());
    EXPECT_EQ(slot->getQueue().current(), "TypeFinish");
    EXPECT_FALSE(slot->isAutoBtn());
    // No watchdog is left: ten quiet seconds open nothing.
    advance(11);
    EXPECT_EQ(tagged(Slot::kLeftTableTag), 0u);
    // A late duplicate answer changes nothing.
    answer(gameEnd("0001", R"({"totalMoney":1,"getMoney":9,"viewSet":)" + view(15, 0) + "}"));
    advance(1);
    // The duplicate carried a total of 1 and code 1 at position 0, so 130000 and code 4 show that
    // it was dropped.
    EXPECT_EQ(data->money, 130000);
    EXPECT_EQ(m->getCardByPos(0)->getCode(), 4);
}

// The hold threshold lies between 0.9 and 1.1 seconds. Auto-spin starts its first spin while the
// button is still held, so the later release has to pass without effect.
TEST_F(SlotSpinTest, HoldingOneSecondSwitchesAutoSpinOnAndStartsAtOnce) {
    slot = table();
    press();
    advance(0.9);
    EXPECT_FALSE(slot->isAutoSpin());
    advance(0.2);
    EXPECT_TRUE(slot->isAutoSpin());
    EXPECT_TRUE(slot->isAutoBtn());
    EXPECT_FALSE(slot->isSpinAllowed());  // started
    release();
    advance(0.6);
    EXPECT_EQ(requests().size(), 1u);  // the release started no second spin
    // Auto-spin: the next spin follows 1 s after the result, until "btn_stop".
    answer(gameEnd("0001", R"({"totalMoney":122500,"getMoney":0,"viewSet":)" + view(15, 0) + "}"));
    advance(4);
    EXPECT_EQ(requests().size(), 2u);
    // The second spin is still waiting for its answer here. Stopping changes the button at once,
    // while the spin in flight still takes its result and no third one follows.
    InputSimulator::tapAt(InputSimulator::centreOf(node("btn_stop")));
    runFrames(1);
    EXPECT_FALSE(slot->isAutoBtn());
    answer(gameEnd("0001", R"({"totalMoney":120000,"getMoney":0,"viewSet":)" + view(15, 0) + "}"));
    advance(4);
    EXPECT_EQ(requests().size(), 2u);
}

TEST_F(SlotSpinTest, AShortPressStartsOnlyOnAReleaseInside) {
    slot = table();
    press();
    runFrames(2);
    release(false);
    advance(1);
    EXPECT_TRUE(requests().empty());
    // The debit belongs to the start of a spin and not to the press, so an abandoned press costs
    // nothing.
    EXPECT_EQ(ZQMData::getInstance()->money, 125000);
    tapSpin();
    advance(0.6);
    EXPECT_EQ(requests().size(), 1u);
}

// Each case brings a table to one auto-spin with a request in flight, then applies one answer or
// fault. The answers keep the socket and give the controls back; silence and socket faults drop
// the socket and open the left-table dialog.
TEST_F(SlotSpinTest, AnswersAndFaults) {
    struct Case {
        const char* name;
        std::string answer;  // empty: none; "ERROR", "CLOSE": socket faults
        double wait;
        size_t failureDialogs, leftTableDialogs;
        // The debit left 122500. A final 125000 means the stake was returned, 1000 that the
        // server's total replaced the balance, and 122500 that the stake stayed spent.
        int money;  // after
        bool socketHeld;
    } cases[] = {
        {"0002", gameEnd("0002", "{}"), 3, 0, 0, 125000, true},
        {"0003 with totalMoney", gameEnd("0003", R"({"totalMoney":1000})"), 3, 0, 0, 1000, true},
        {"9999", gameEnd("9999", "{}"), 3, 1, 0, 125000, true},
        {"no code", R"({"WebType":"gameEnd","msg":"","param":{}})", 3, 1, 0, 125000, true},
        {"silence", "", 10.5, 0, 1, 122500, false},
        {"error", "ERROR", 1, 0, 1, 122500, false},
        {"close", "CLOSE", 1, 0, 1, 122500, false},
    };
    bool first = true;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // gtest has already run SetUp for the first case and runs TearDown after the last, so the
        // manual pair belongs between cases.
        if (!first) {  // a fresh engine and table per case
            SlotSceneTest::TearDown();
            SlotSceneTest::SetUp();
        }
        first = false;
        slot = table();
        press();
        advance(1.1);  // auto-spin on and started
        ASSERT_TRUE(slot->isAutoBtn());
        release();
        advance(0.5);
        ASSERT_EQ(requests().size(), 1u);
        if (c.answer == "ERROR") socket->error(conn, 2);
        else if (c.answer == "CLOSE") socket->serverClose(conn);
        else if (!c.answer.empty()) answer(c.answer);
        advance(c.wait);
        EXPECT_EQ(tagged(Slot::kFailureTag), c.failureDialogs);
        EXPECT_EQ(tagged(Slot::kLeftTableTag), c.leftTableDialogs);
        EXPECT_EQ(ZQMData::getInstance()->money, c.money);
        EXPECT_EQ(wsController::getInstance()->getSocket() != nullptr, c.socketHeld);
        // A table showing the left-table dialog has lost its socket, so the controls are checked
        // just for the answered cases.
        if (c.leftTableDialogs == 0) {
            EXPECT_FALSE(slot->isAutoBtn());  // auto-spin ends
            EXPECT_TRUE(slot->isSpinButtonEnabled());
            advance(2);
            EXPECT_EQ(requests().size(), 1u);
        }
    }
}

// A "0004" answer makes the table post a step report over HTTP and leaves the spin waiting for its
// real result.
TEST_F(SlotSpinTest, StepReportKeepsTheSpinOpenUnderTheWatchdog) {
    slot = table();
    engine::LogCapture log;
    tapSpin();
    advance(0.6);
    answer(gameEnd("0004", "{}"));
    size_t reports = 0;
    for (const auto& r : http->records())
        if (r.exchange.url.find("serviceStep.asp") != std::string::npos) {
            ++reports;
            EXPECT_EQ(r.exchange.body, "userCode=100234&md5=" + ZQMData::getInstance()->md5key());
        }
    EXPECT_EQ(reports, 1u);
    EXPECT_FALSE(log.contains(ZQMData::getInstance()->md5key()));
    advance(9.5);  // the watchdog was armed again at the "0004"
    EXPECT_EQ(tagged(Slot::kLeftTableTag), 0u);
    answer(gameEnd("0001", R"({"totalMoney":99,"getMoney":0,"viewSet":)" + view(15, 1) + "}"));
    advance(3);
    EXPECT_EQ(ZQMData::getInstance()->money, 99);
    EXPECT_TRUE(slot->isSpinButtonEnabled());
    // Eleven seconds exceed the watchdog's wait, so a timer left over from either answer would
    // open its dialog here.
    advance(11);
    EXPECT_EQ(tagged(Slot::kLeftTableTag), 0u);
}

TEST_F(SlotSpinTest, FreeSpinsFromTheRoomStatePlayByThemselves) {
    slot = table(with(roomState(), "\"freeCount\":0", "\"freeCount\":3"));
    advance(0.2);  // the resumed "TypeFinish"
    EXPECT_TRUE(slot->isFreeMode());
    EXPECT_TRUE(slot->isAutoBtn());
    InputSimulator::tapAt(InputSimulator::centreOf(node("btn_stop")));  // changes nothing in free mode
    runFrames(1);
    EXPECT_TRUE(slot->isAutoBtn());
    advance(1.5);
    ASSERT_EQ(requests().size(), 1u);
    EXPECT_EQ(ZQMData::getInstance()->money, 125000);  // no debit
    // The first request is already out. The answers with 2 and 1 left each bring another and the
    // one with 0 does not, which makes three requests in all.
    for (int left : {2, 1, 0}) {
        answer(gameEnd("0001", R"({"totalMoney":125000,"getMoney":0,"freeCount":)" + std::to_string(left) +
                                   R"(,"viewSet":)" + view(15, left) + "}"));
        advance(4.0);
    }
    EXPECT_EQ(requests().size(), 3u);
    EXPECT_FALSE(slot->isFreeMode());
    EXPECT_FALSE(slot->isAutoBtn());  // the player's own choice was off
    EXPECT_EQ(ZQMData::getInstance()->money, 125000);
}

// A "gameCalculation" answer keeps the chain going: the table credits the win, plays it out and
// asks for the next step by itself. A "gameEnd" answer closes the chain.
TEST_F(SlotSpinTest, ACascadeChainSendsOneRequestPerAnswer) {
    slot = table(roomState(), 9);  // "vampire"
    ZQMData* data = ZQMData::getInstance();
    tapSpin();
    advance(0.6);
    std::vector<int> balances;
    for (int step = 0; step < 3; ++step) {
        // totalMoney stays at 122500 in all three answers while the expected balance climbs by
        // 100, so a step adds getMoney to the running balance instead of taking the total.
        answer(R"({"WebType":"gameCalculation","msg":"","param":{"totalMoney":122500,"getMoney":100,"viewSet":)" +
               view(20, step) + R"(,"viewLine":[{"lineNo":1,"areaArray":"5,6,7"}],"newView":[{"Point":5,"value":2}]}})");
        // Read one frame after the answer: the credit does not wait for the reels.
        balances.push_back(data->money);
        advance(4.6);  // landing, the count, one pass of the line display and the pop
        // Step 0 expects 2 requests: the opening one and the one this answer caused.
        EXPECT_EQ(requests().size(), static_cast<size_t>(step + 2)) << step;
        EXPECT_FALSE(slot->isSpinButtonEnabled());
    }
    EXPECT_EQ(balances, (std::vector<int>{122600, 122700, 122800}));
    for (size_t i = 1; i < requests().size(); ++i)
        EXPECT_EQ(requests()[i], R"({"WebType":"gameCalculation","lineNum":25,"betNum":100})");
    answer(gameEnd("0001", R"({"totalMoney":122800,"getMoney":0,"viewSet":)" + view(20, 9) + "}"));
    advance(2.5);
    EXPECT_EQ(data->money, 122800);
    EXPECT_TRUE(slot->isSpinButtonEnabled());
    EXPECT_EQ(requests().size(), 4u);
    EXPECT_EQ(slot->getSpin().messageType, "gameStart");
}

TEST_F(SlotSpinTest, CardLevelTipClosesOnATapOrAfterFiveSeconds) {
    // Zero marks the tip as not shown yet. It has to be set before the spin, and it reads 1 once
    // the tip is open.
    ZQMData::getInstance()->setFirstCardLevTip(0);
    slot = table();
    tapSpin();
    advance(0.6);
    answer(gameEnd("0001", R"({"totalMoney":1,"getMoney":100,"goldcardMoney":40,"viewSet":)" + view(15, 0) +
                               R"(,"viewLine":[{"lineNo":1,"areaArray":"5,6,7"}]})"));
    // The tip follows the two count-ups ("TypeGoldShow", "TypeGetCardLevRew").
    engine::Node* tip = nullptr;
    // Polls in steps of 0.1 up to ten seconds, so the test does not depend on the exact length of
    // the count-ups.
    for (int i = 0; i < 100 && !tip; ++i) {
        advance(0.1);
        tip = SlotFunction::seekNodeByName(slot, "Panel_1");
    }
    ASSERT_NE(tip, nullptr);
    EXPECT_EQ(ZQMData::getInstance()->getFirstCardLevTip(), 1);
    EXPECT_FALSE(slot->isSpinButtonEnabled());  // waits for the tip
    InputSimulator::tapAt(InputSimulator::centreOf(tip));
    advance(0.5);
    // Looked up by name again, because tip may point to a removed node by now.
    EXPECT_EQ(SlotFunction::seekNodeByName(slot, "Panel_1"), nullptr);
    EXPECT_TRUE(slot->isSpinButtonEnabled());
    engine::LogCapture log;
    advance(6);  // the cancelled timer runs no second step
    EXPECT_FALSE(log.contains("roll end list finish error"));
    EXPECT_FALSE(log.contains("ignored"));
}

} // namespace
