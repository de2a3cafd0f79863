// The pirate chests end to end: a spin at the "Pirates" level awards a bonus,
// the chests ask the in-process server once, a tapped chest counts up the win
// the server paid, and the table's queue goes on; over real HTTP and the room
// socket on loopback.
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/input/InputSimulator.h"
#include "game/framework/SlotFunction.h"
#include "game/framework/ZQNotification.h"
#include "game/slot/Slot.h"
#include "game/slot/bonus/BonusGame.h"
#include "game/ui/csDialog.h"
#include "testserver/BonusPages.h"
#include "testserver/SpinHandlers.h"
#include "tests/e2e/TableE2ESupport.h"

namespace {

using engine::InputSimulator;
using testserver::BonusPages;
using testserver::SpinHandlers;

// The level joined by both tests. Turned to text, it is also the key for asking the bonus page
// whether an award is still pending, so the two uses must stay the same number.
constexpr int kPiratesLevel = 13;

// Looks through the direct children only and returns the first whose runtime type fits. A null
// parent or no match gives null. A deeper node needs one call per step, as with the dialog inside
// the chests.
template <class T>
T* childOf(engine::Node* parent) {
    if (!parent) return nullptr;
    for (engine::Node* c : parent->getChildren())
        if (auto* t = dynamic_cast<T*>(c)) return t;
    return nullptr;
}

class PiratesE2E : public TableE2E {
protected:
    PiratesE2E() : TableE2E("e2e-pirates") {}
    void installMore() override {
        // The two page handlers are joined by the callback: an award reported by the spin page is
        // recorded in the bonus page. The lambda holds its own shared pointer, so the bonus page
        // lives as long as the callback does.
        spins = SpinHandlers::install(server);
        bonus = BonusPages::install(server);
        spins->setBonusAward([b = bonus](const std::string& user, const std::string& level, long long bet,
                                         long long lines, int n) { b->award(user, level, bet, lines, n); });
    }
    void SetUp() override {
        TableE2E::SetUp();
        user = ZQMData::getInstance()->userCode;
        // The probe node serves as the observer's key; each post of the notification raises the
        // count.
        ZQNotification::add(probe.get(), [this](engine::Ref*) { ++stepEnds; }, "N_SLOTFINISHCALLBACK");
    }
    void TearDown() override {
        // The observer captures this fixture, so it goes before the base starts taking things
        // down.
        ZQNotification::removeAll(probe.get());
        TableE2E::TearDown();
    }
    int chestRequests() const { return server.count("roulette.asp"); }
    void tapSpin(Slot* slot) {
        InputSimulator::tapAt(InputSimulator::centreOf(SlotFunction::seekNodeByName(slot, "btn_start")));
        runFrames(1);
    }
    // A bonus spin, up to the chests' answer.
    BonusGame* openChests(Slot* slot) {
        // The result is queued before the tap, so that it is waiting when the spin request
        // arrives.
        spins->push(SpinHandlers::Result::bonus(1));
        tapSpin(slot);
        if (!pumpUntil([&] { return childOf<BonusGame>(slot) != nullptr; }, 15)) return nullptr;
        // The chests ask by themselves, with no tap on a chest. The lookup is repeated afterwards
        // because the pump runs frames in which the child could go, so callers must check for
        // null.
        if (!pumpUntil([&] { return chestRequests() == 1; }, 10)) return nullptr;
        return childOf<BonusGame>(slot);
    }
    void nextSpinIsAnswered(Slot* slot) {
        // An enabled button alone is not enough: the queue must also stand at its last step before
        // the next spin is tried.
        ASSERT_TRUE(pumpUntil([&] { return slot->isSpinButtonEnabled() && slot->getQueue().current() == "TypeFinish"; }));
        spins->push({SpinHandlers::Result::Kind::Loss});
        // Counted before the tap, so that the wait is for this spin and not an earlier one.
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

TEST_F(PiratesE2E, AChestCountsUpTheWinTheServerPaidAndTheQueueGoesOn) {
    Slot* slot = join(kPiratesLevel);
    ASSERT_NE(slot, nullptr);
    BonusGame* game = openChests(slot);
    ASSERT_NE(game, nullptr);
    EXPECT_EQ(game->getLocalZOrder(), Slot::kBonusGameZ);
    EXPECT_EQ(slot->getQueue().current(), "fruit");
    ASSERT_TRUE(pumpUntil([&] { return game->isLoaded(); }, 10));
    // The balance is read before any chest is tapped. The award is no longer pending by now, so
    // the tap only shows a win already settled, and the client's money must end at this figure.
    const long long paid = server.balance(user);
    EXPECT_FALSE(bonus->pending(user, std::to_string(kPiratesLevel)));
    advance(1.0);  // the enter fade
    // Starts the count afresh, so that only the step ended by closing the chests is measured.
    stepEnds = 0;
    InputSimulator::tapAt(InputSimulator::centreOf(SlotFunction::seekNodeByName(game, "Btn_2")));
    runFrames(1);
    ASSERT_TRUE(pumpUntil([&] { return childOf<BonusGame>(slot) == nullptr; }, 10));
    EXPECT_EQ(stepEnds, 1);
    EXPECT_EQ(chestRequests(), 1);
    EXPECT_EQ(ZQMData::getInstance()->money, paid);
    nextSpinIsAnswered(slot);
}

TEST_F(PiratesE2E, ARefusalsOkClosesTheChestsAndTheQueueGoesOn) {
    Slot* slot = join(kPiratesLevel);
    ASSERT_NE(slot, nullptr);
    // Set before the chests open, since their request follows without further input.
    server.setPageFault("roulette.asp", testserver::Fault::replyCode("0003", "Try later"));
    BonusGame* game = openChests(slot);
    ASSERT_NE(game, nullptr);
    ASSERT_TRUE(pumpUntil([&] { return childOf<csDialog>(game) != nullptr; }, 10));
    EXPECT_FALSE(game->isLoaded());
    stepEnds = 0;
    // The search starts at the dialog, so a button of the same name elsewhere in the scene cannot
    // be picked.
    engine::Node* ok = SlotFunction::seekNodeByName(childOf<csDialog>(game), "btn_ok");
    ASSERT_NE(ok, nullptr);
    InputSimulator::tapAt(InputSimulator::centreOf(ok));
    ASSERT_TRUE(pumpUntil([&] { return childOf<BonusGame>(slot) == nullptr; }, 10));
    EXPECT_EQ(stepEnds, 1);
    // Still one request: OK on a refusal closes the chests without asking again.
    EXPECT_EQ(chestRequests(), 1);
    nextSpinIsAnswered(slot);
}

} // namespace
