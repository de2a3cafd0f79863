// The themes' own bonus games end to end, over real HTTP and the room socket
// on loopback: a spin awards a bonus, the game plays what the in-process
// server holds, and the table's queue goes on. The pirate chests ask once and
// count up the win the server paid; the dragon lanterns open the wheel inside.
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/input/InputSimulator.h"
#include "game/framework/SlotFunction.h"
#include "game/framework/ZQNotification.h"
#include "game/slot/Slot.h"
#include "game/slot/bonus/BonusGame.h"
#include "game/slot/bonus/Fruit.h"
#include "game/slot/bonus/LanternGame.h"
#include "game/ui/csDialog.h"
#include "testserver/BonusPages.h"
#include "testserver/SpinHandlers.h"
#include "tests/e2e/TableE2ESupport.h"

namespace {

using engine::InputSimulator;
using testserver::BonusPages;
using testserver::SpinHandlers;

constexpr int kPiratesLevel = 13;
constexpr int kDragonLevel = 5;

class PickGamesE2E : public TableE2E {
protected:
    PickGamesE2E() : TableE2E("e2e-picks") {}
    void installMore() override {
        spins = SpinHandlers::install(server);
        bonus = BonusPages::install(server);
        spins->setBonusAward([b = bonus](const std::string& user, const std::string& level, long long bet,
                                         long long lines, int n) { b->award(user, level, bet, lines, n); });
    }
    void SetUp() override {
        TableE2E::SetUp();
        user = ZQMData::getInstance()->userCode;
        ZQNotification::add(probe.get(), [this](engine::Ref*) { ++stepEnds; }, "N_SLOTFINISHCALLBACK");
    }
    void TearDown() override {
        ZQNotification::removeAll(probe.get());
        TableE2E::TearDown();
    }
    int chestRequests() const { return server.count("roulette.asp"); }
    std::vector<testserver::RecordedRequest> wheelRequests() const {
        std::vector<testserver::RecordedRequest> out;
        for (const auto& r : server.requests())
            if (r.route == "roulette.asp") out.push_back(r);
        return out;
    }
    static std::string value(const testserver::RecordedRequest& r, const std::string& key) {
        for (const auto& p : r.form)
            if (p.key == key) return p.value;
        return "<none>";
    }
    void tapSpin(Slot* slot) {
        InputSimulator::tapAt(InputSimulator::centreOf(SlotFunction::seekNodeByName(slot, "btn_start")));
        runFrames(1);
    }
    // A bonus spin, up to the chests' answer.
    BonusGame* openChests(Slot* slot) {
        spins->push(SpinHandlers::Result::bonus(1));
        tapSpin(slot);
        if (!pumpUntil([&] { return childOf<BonusGame>(slot) != nullptr; }, 15)) return nullptr;
        if (!pumpUntil([&] { return chestRequests() == 1; }, 10)) return nullptr;
        return childOf<BonusGame>(slot);
    }
    void nextSpinIsAnswered(Slot* slot) {
        ASSERT_TRUE(pumpUntil([&] { return slot->isSpinButtonEnabled() && slot->getQueue().current() == "TypeFinish"; }));
        spins->push({SpinHandlers::Result::Kind::Loss});
        const int before = spins->spins();
        tapSpin(slot);
        ASSERT_TRUE(pumpUntil([&] { return spins->spins() == before + 1; }, 10));
        ASSERT_TRUE(pumpUntil([&] { return slot->isSpinButtonEnabled() && slot->getQueue().current() == "TypeFinish"; }));
        EXPECT_EQ(ZQMData::getInstance()->money, server.balance(user));
    }

    std::shared_ptr<SpinHandlers> spins;
    std::shared_ptr<BonusPages> bonus;
    std::string user;
    int stepEnds = 0;
    engine::RefPtr<engine::Node> probe{engine::Node::create()};
};

TEST_F(PickGamesE2E, AChestCountsUpTheWinTheServerPaidAndTheQueueGoesOn) {
    Slot* slot = join(kPiratesLevel);
    ASSERT_NE(slot, nullptr);
    BonusGame* game = openChests(slot);
    ASSERT_NE(game, nullptr);
    EXPECT_EQ(game->getLocalZOrder(), Slot::kBonusGameZ);
    EXPECT_EQ(slot->getQueue().current(), "fruit");
    ASSERT_TRUE(pumpUntil([&] { return game->isLoaded(); }, 10));
    const long long paid = server.balance(user);
    EXPECT_FALSE(bonus->pending(user, std::to_string(kPiratesLevel)));
    advance(1.0);  // the enter fade
    stepEnds = 0;
    InputSimulator::tapAt(InputSimulator::centreOf(SlotFunction::seekNodeByName(game, "Btn_2")));
    runFrames(1);
    ASSERT_TRUE(pumpUntil([&] { return childOf<BonusGame>(slot) == nullptr; }, 10));
    EXPECT_EQ(stepEnds, 1);
    EXPECT_EQ(chestRequests(), 1);
    EXPECT_EQ(ZQMData::getInstance()->money, paid);
    nextSpinIsAnswered(slot);
}

TEST_F(PickGamesE2E, ARefusalsOkClosesTheChestsAndTheQueueGoesOn) {
    Slot* slot = join(kPiratesLevel);
    ASSERT_NE(slot, nullptr);
    server.setPageFault("roulette.asp", testserver::Fault::replyCode("0003", "Try later"));
    BonusGame* game = openChests(slot);
    ASSERT_NE(game, nullptr);
    ASSERT_TRUE(pumpUntil([&] { return childOf<csDialog>(game) != nullptr; }, 10));
    EXPECT_FALSE(game->isLoaded());
    stepEnds = 0;
    engine::Node* ok = SlotFunction::seekNodeByName(childOf<csDialog>(game), "btn_ok");
    ASSERT_NE(ok, nullptr);
    InputSimulator::tapAt(InputSimulator::centreOf(ok));
    ASSERT_TRUE(pumpUntil([&] { return childOf<BonusGame>(slot) == nullptr; }, 10));
    EXPECT_EQ(stepEnds, 1);
    EXPECT_EQ(chestRequests(), 1);
    nextSpinIsAnswered(slot);
}

TEST_F(PickGamesE2E, TheLanternOpensTheWheelInsideAndOneStepEndReachesTheTable) {
    Slot* slot = join(kDragonLevel);
    ASSERT_NE(slot, nullptr);
    spins->push(SpinHandlers::Result::bonus(2));
    tapSpin(slot);
    ASSERT_TRUE(pumpUntil([&] { return childOf<LanternGame>(slot) != nullptr; }, 15));
    LanternGame* lanterns = childOf<LanternGame>(slot);
    EXPECT_EQ(lanterns->getLocalZOrder(), 5);
    EXPECT_EQ(slot->getQueue().current(), "fruit");
    advance(1.0);  // the rise in from below
    stepEnds = 0;
    InputSimulator::tapAt(InputSimulator::centreOf(SlotFunction::seekNodeByName(lanterns, "lantern_1")));
    runFrames(1);
    engine::Node* roll = SlotFunction::seekNodeByName(lanterns, "panel_roll");
    ASSERT_NE(roll, nullptr);
    ASSERT_TRUE(pumpUntil([&] { return childOf<Fruit>(roll) != nullptr; }, 5));
    ASSERT_TRUE(pumpUntil([&] { return wheelRequests().size() == 1; }, 10));
    const auto list = wheelRequests()[0];
    EXPECT_EQ(value(list, "lineNum"), "");
    EXPECT_EQ(value(list, "checkpoint"), "5");
    EXPECT_EQ(value(list, "betNum"), slot->getCurrentBet());
    ASSERT_TRUE(pumpUntil([&] { return childOf<LanternGame>(slot) == nullptr; }, 40));
    EXPECT_EQ(stepEnds, 1);
    EXPECT_EQ(wheelRequests().size(), 2u);
    EXPECT_FALSE(bonus->pending(user, std::to_string(kDragonLevel)));
    EXPECT_EQ(ZQMData::getInstance()->money, server.balance(user));
    nextSpinIsAnswered(slot);
}

} // namespace
