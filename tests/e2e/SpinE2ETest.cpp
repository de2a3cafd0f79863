// Spins end to end: guest login, a room tap, spins on the room socket over the
// Beast client against the in-process test server (normal, auto, free and
// cascade spins), faults mid-spin with the rejoin, and back to the lobby.
#include <algorithm>
#include <fstream>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "engine/core/Director.h"
#include "engine/core/Log.h"
#include "engine/input/InputSimulator.h"
#include "engine/services/Settings.h"
#include "engine/widgets/Text.h"
#include "game/framework/GameScene.h"
#include "game/framework/SlotFunction.h"
#include "game/framework/ZQMData.h"
#include "game/framework/net/wsController.h"
#include "game/slot/Card.h"
#include "game/economy/Moneyless.h"
#include "game/slot/Slot.h"
#include "game/slot/SlotMachine.h"
#include "game/slot/SlotScene.h"
#include "testserver/AccountPages.h"
#include "testserver/Server.h"
#include "testserver/SlotRoom.h"
#include "testserver/SpinHandlers.h"
#include "tests/e2e/TableE2ESupport.h"

namespace {

using engine::InputSimulator;
using testserver::SpinHandlers;
using Kind = SpinHandlers::Result::Kind;

class SpinE2E : public TableE2E {
protected:
    SpinE2E() : TableE2E("e2e-spin") {}
    void SetUp() override {
        TableE2E::SetUp();
        user = ZQMData::getInstance()->userCode;
    }
    void installMore() override { spins = SpinHandlers::install(server); }
    int money() const { return ZQMData::getInstance()->money; }
    long long serverMoney() const { return server.balance(user); }
    size_t requests(const char* type) const {
        size_t n = 0;
        for (const auto& f : server.frames())
            if (f.text.find(std::string("\"") + type + "\"") != std::string::npos) ++n;
        return n;
    }
    std::string lastRequest() const {
        std::string last;
        for (const auto& f : server.frames())
            if (f.text.find("\"WebType\":\"game") != std::string::npos) last = f.text;
        return last;
    }
    engine::Node* node(Slot* slot, const char* name) { return SlotFunction::seekNodeByName(slot, name); }
    void tap(Slot* slot, const char* name) {
        InputSimulator::tapAt(InputSimulator::centreOf(node(slot, name)));
        runFrames(1);
    }
    // The spin has ended: the reels rest and the queue gave the button back.
    bool atRest(Slot* slot) const {
        return slot->isSpinAllowed() && slot->isSpinButtonEnabled() && !slot->getSpin().outstanding &&
               slot->getQueue().current() == "TypeFinish";
    }
    void expectCellsOnTheStopSymbols(Slot* slot) {
        SlotMachine* m = slot->getMachine();
        for (int p = 0; p < 15; ++p) {
            EXPECT_EQ(m->getCardByPos(p)->getCode(), m->getCodeByindex(p)) << p;
            EXPECT_GE(m->getCodeByindex(p), 1) << p;
        }
    }
    // One tapped spin: the debit at once, the request 0.5 s later, the answer's balance.
    void spinOnce(Slot* slot, bool debited = true) {
        const int before = money();
        const size_t sent = requests("gameStart");
        tap(slot, "btn_start");
        EXPECT_EQ(money(), debited ? before - 2500 : before);
        runFrames(17);  // under 0.5 s
        EXPECT_EQ(requests("gameStart"), sent);
        ASSERT_TRUE(pumpUntil([&] { return requests("gameStart") == sent + 1; }));
        EXPECT_EQ(lastRequest(), R"({"WebType":"gameStart","lineNum":25,"betNum":100})");
        ASSERT_TRUE(pumpUntil([&] { return atRest(slot); }, 10));
    }

    std::shared_ptr<SpinHandlers> spins;
    std::string user;
};

TEST_F(SpinE2E, LosingWinningAutoAndFreeSpinsThenBackToTheLobby) {
    Slot* slot = join(1);
    ASSERT_NE(slot, nullptr);
    const long long start = serverMoney();
    EXPECT_EQ(money(), start);

    spins->push({Kind::Loss});
    spinOnce(slot);
    EXPECT_EQ(money(), start - 2500);
    EXPECT_EQ(money(), serverMoney());
    EXPECT_EQ(slot->getSpin().win, 0);
    expectCellsOnTheStopSymbols(slot);

    spins->push({Kind::ThreeCells});
    spinOnce(slot);
    EXPECT_EQ(slot->getSpin().win, 5000);
    EXPECT_EQ(money(), serverMoney());
    EXPECT_EQ(money(), start - 2500 - 2500 + 5000);
    expectCellsOnTheStopSymbols(slot);
    EXPECT_EQ(slot->getMachine()->getCardByPos(5)->getCode(), slot->getMachine()->getCardByPos(7)->getCode());

    // Auto-spin: hold 1 s; two spins follow each other; "btn_stop" ends the run.
    const size_t before = requests("gameStart");
    InputSimulator::press(InputSimulator::centreOf(node(slot, "btn_start")));
    advance(1.1);
    InputSimulator::release(InputSimulator::centreOf(node(slot, "btn_start")));
    ASSERT_TRUE(slot->isAutoBtn());
    ASSERT_TRUE(pumpUntil([&] { return requests("gameStart") >= before + 2; }, 15));
    tap(slot, "btn_stop");
    EXPECT_FALSE(slot->isAutoBtn());
    ASSERT_TRUE(pumpUntil([&] { return atRest(slot); }, 10));
    advance(2);
    EXPECT_EQ(requests("gameStart"), before + 2);
    EXPECT_EQ(money(), serverMoney());

    // A free-spin award: three free spins play by themselves without debit.
    spins->push({Kind::FreeSpins});
    spinOnce(slot);
    EXPECT_TRUE(pumpUntil([&] { return slot->isFreeMode(); }));
    const int atAward = money();
    const size_t awarded = requests("gameStart");
    int lowest = atAward;
    ASSERT_TRUE(pumpUntil(
        [&] {
            lowest = std::min(lowest, money());
            return requests("gameStart") == awarded + 3 && atRest(slot) && !slot->isFreeMode();
        },
        20));
    EXPECT_GE(lowest, atAward);  // nothing debited during free spins
    EXPECT_EQ(spins->freeSpins(user), 0);
    EXPECT_EQ(money(), serverMoney());
    EXPECT_FALSE(slot->isAutoBtn());

    // The back key: the lobby header shows the server's balance.
    InputSimulator::backKey();
    ASSERT_TRUE(pumpUntil([this] { return inLobby(); }, 10));
    auto* label = dynamic_cast<engine::Text*>(SlotFunction::seekNodeByName(root->getCurrentScreen(), "lbl_money"));
    ASSERT_NE(label, nullptr);
    const std::string shown = SlotFunction::convertEnNub(static_cast<int>(serverMoney()));
    EXPECT_TRUE(pumpUntil([&] { return label->getString() == shown; }, 10)) << label->getString() << " " << shown;
}

TEST_F(SpinE2E, CascadeChainsToTheirGameEndLeaveTheReelsOnTheLastGrid) {
    for (int level : {9, 13}) {  // "vampire" pops, "Pirates" shifts
        SCOPED_TRACE(level);
        Slot* slot = join(level);
        ASSERT_NE(slot, nullptr);
        const long long start = serverMoney();
        const size_t before = requests("gameCalculation");
        const int chained = spins->cascadeRequests();
        spins->push({Kind::Cascade, "", false, 3});
        tap(slot, "btn_start");
        EXPECT_EQ(money(), start - 2500);
        // After each cascade answer: the balance after the bet plus the spin's wins so far.
        int seen = 0;
        ASSERT_TRUE(pumpUntil(
            [&] {
                const SpinState& s = slot->getSpin();
                if (s.isCascade() && !s.outstanding && s.winSum > seen) {
                    EXPECT_EQ(money(), start - 2500 + s.winSum);
                    seen = s.winSum;
                }
                return requests("gameCalculation") == before + 3 && atRest(slot) &&
                       slot->getSpin().messageType == "gameStart";
            },
            20));
        EXPECT_EQ(spins->cascadeRequests() - chained, 3);
        EXPECT_GT(seen, 0);
        EXPECT_EQ(money(), serverMoney());
        EXPECT_EQ(serverMoney(), start - 2500 + seen);
        EXPECT_TRUE(slot->isSpinButtonEnabled());
        // The animations left every node at rest on the symbol the server's last grid names.
        advance(1);
        SlotMachine* m = slot->getMachine();
        for (int p = 0; p < ReelModel::kCells; ++p) {
            EXPECT_EQ(m->getCardByPos(p)->getCode(), m->getCodeByindex(p)) << p;
            const engine::Vec2 rest = m->model().cellCentre(ReelModel::columnOf(p), ReelModel::rowOf(p));
            EXPECT_LT(m->getCardByPos(p)->getPosition().distance(rest), 0.5f) << p;
        }
        InputSimulator::backKey();
        ASSERT_TRUE(pumpUntil([this] { return inLobby(); }, 10));
    }
}

TEST_F(SpinE2E, FaultsMidSpinOpenTheLeftTableDialogAndOkRejoins) {
    for (Kind fault : {Kind::Silence, Kind::Close, Kind::NotJson}) {
        SCOPED_TRACE(static_cast<int>(fault));
        Slot* slot = table() ? table() : join(1);
        ASSERT_NE(slot, nullptr);
        spins->push({fault});
        tap(slot, "btn_start");
        ASSERT_TRUE(pumpUntil([&] { return slot->getChildByTag(Slot::kLeftTableTag) != nullptr; }, 20));
        EXPECT_EQ(wsController::getInstance()->getSocket(), nullptr);
        InputSimulator::tapAt(InputSimulator::centreOf(
            SlotFunction::seekNodeByName(slot->getChildByTag(Slot::kLeftTableTag), "btn_ok")));
        ASSERT_TRUE(pumpUntil([&] { return table() != nullptr && table() != slot; }, 10));
        Slot* again = table();
        advance(0.5);
        spinOnce(again);
        EXPECT_EQ(money(), serverMoney());
    }
}

// An answer the server sends 0.8 s late is still an answer: the pump's clock may
// not run so far ahead of real time that the 10 s watchdog gives up on it first.
TEST_F(SpinE2E, ASlowAnswerIsNotTakenForSilence) {
    Slot* slot = join(1);
    ASSERT_NE(slot, nullptr);
    server.setMessageFault("gameStart", testserver::Fault::delay(0.8));
    spins->push({Kind::Loss});
    spinOnce(slot);
    EXPECT_EQ(slot->getChildByTag(Slot::kLeftTableTag), nullptr);
    EXPECT_EQ(money(), serverMoney());
}

TEST_F(SpinE2E, AnswerCodes) {
    Slot* slot = join(1);
    ASSERT_NE(slot, nullptr);
    // "0003" ends auto-spin without a dialog and takes "totalMoney".
    spins->push({Kind::Code, "0003", true});
    InputSimulator::press(InputSimulator::centreOf(node(slot, "btn_start")));
    advance(1.1);
    InputSimulator::release(InputSimulator::centreOf(node(slot, "btn_start")));
    ASSERT_TRUE(pumpUntil([&] { return atRest(slot); }, 10));
    EXPECT_FALSE(slot->isAutoBtn());
    EXPECT_EQ(slot->getChildByTag(Slot::kFailureTag), nullptr);
    EXPECT_EQ(money(), serverMoney());
    EXPECT_EQ(requests("gameStart"), 1u);
    // It shows the out-of-chips offer at z 8; its close slides it away.
    Moneyless* offer = nullptr;
    for (engine::Node* c : slot->getChildren())
        if (auto* m = dynamic_cast<Moneyless*>(c)) offer = m;
    ASSERT_NE(offer, nullptr);
    EXPECT_EQ(offer->getKind(), 0);
    EXPECT_TRUE(offer->isInLevel());
    EXPECT_EQ(offer->getLocalZOrder(), 8);
    advance(Moneyless::kSlideIn);
    InputSimulator::tapAt(InputSimulator::centreOf(SlotFunction::seekNodeByName(offer, "btn_close")));
    advance(Moneyless::kSlideOut + 0.1);
    for (engine::Node* c : slot->getChildren()) EXPECT_EQ(dynamic_cast<Moneyless*>(c), nullptr);
    // "0004" then "gameEnd" completes the spin; the step report reaches the server.
    spins->push({Kind::StepReport});
    spinOnce(slot);
    EXPECT_TRUE(pumpUntil([&] { return server.count("serviceStep.asp") == 1; }));
    EXPECT_EQ(money(), serverMoney());
    // "9999": one failure dialog, the local debit given back.
    const int before = money();
    spins->push({Kind::Code, "9999"});
    tap(slot, "btn_start");
    ASSERT_TRUE(pumpUntil([&] { return slot->getChildByTag(Slot::kFailureTag) != nullptr && atRest(slot); }, 10));
    size_t failures = 0;
    for (engine::Node* c : slot->getChildren())
        if (c->getTag() == Slot::kFailureTag) ++failures;
    EXPECT_EQ(failures, 1u);
    EXPECT_EQ(money(), before);
    // Its OK only closes it.
    InputSimulator::tapAt(
        InputSimulator::centreOf(SlotFunction::seekNodeByName(slot->getChildByTag(Slot::kFailureTag), "btn_ok")));
    ASSERT_TRUE(pumpUntil([&] { return slot->getChildByTag(Slot::kFailureTag) == nullptr; }));
    // A duplicate "gameEnd": the second finds no request open and is dropped, so it
    // neither applies the answer again nor restarts the presentation.
    engine::LogCapture log;
    spins->push({Kind::Duplicate});
    spinOnce(slot);
    advance(1);
    EXPECT_TRUE(atRest(slot));
    EXPECT_EQ(money(), serverMoney());
    size_t dropped = 0;
    for (size_t at = 0; (at = log.text().find("spin: gameEnd with no request open, dropped", at)) != std::string::npos;
         ++at)
        ++dropped;
    EXPECT_EQ(dropped, 1u);
}

} // namespace
