// The themes' own bonus games end to end, over real HTTP and the room socket
// on loopback: a spin awards a bonus, the game plays what the in-process
// server holds, and the table's queue goes on. The egypt jugs burst on the
// prizes the list fixed; the pirate chests ask once and count up the win the
// server paid; the GWTW hero pick wins free spins over the room socket; the
// dragon lanterns open the wheel inside.
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/input/InputSimulator.h"
#include "engine/widgets/Text.h"
#include "engine/widgets/Widget.h"
#include "game/framework/SlotFunction.h"
#include "game/framework/ZQNotification.h"
#include "game/slot/Slot.h"
#include "game/framework/net/wsController.h"
#include "game/slot/bonus/BonusGame.h"
#include "game/slot/bonus/Bonus_select_hero.h"
#include "game/slot/bonus/JugGame.h"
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

// Each level opens a different game: jugs (JugGame), chests (BonusGame), the hero pick
// (Bonus_select_hero) and lanterns (LanternGame). The number also travels to the server: the
// lantern test expects the wheel's "checkpoint" to be the literal "5", so a change to kDragonLevel
// must be made there too.
constexpr int kEgyptLevel = 6;
constexpr int kPiratesLevel = 13;
constexpr int kHeroLevel = 14;
constexpr int kDragonLevel = 5;

// The tests share one course: join a table, push the spin's result, tap spin, wait for the bonus
// game to appear as a child of the slot, play it, and wait until it is gone. They then check that
// stepEnds is 1, that the expected requests went out, and mostly that one more ordinary spin
// works.
class PickGamesE2E : public TableE2E {
protected:
    PickGamesE2E() : TableE2E("e2e-picks") {}
    // Ties the two server parts together in both directions: a bonus spin makes BonusPages hold an
    // award for that user and level, and a finished hero pick makes SpinHandlers hold free spins.
    // Both must be installed before either callback is set.
    void installMore() override {
        spins = SpinHandlers::install(server);
        bonus = BonusPages::install(server);
        spins->setBonusAward([b = bonus](const std::string& user, const std::string& level, long long bet,
                                         long long lines, int n) { b->award(user, level, bet, lines, n); });
        // The award callback above already owns bonus. If this one owned spins in turn, the two
        // objects would keep each other alive for ever, so it holds a weak pointer and does
        // nothing once spins is gone.
        std::weak_ptr<SpinHandlers> weak = spins;
        bonus->setFreeSpinGrant([weak](const std::string& user, int n) {
            if (auto s = weak.lock()) s->setFreeSpins(user, n);
        });
    }
    void SetUp() override {
        TableE2E::SetUp();
        user = ZQMData::getInstance()->userCode;
        // Counts the notices that tell the table its bonus step is over. A game that posts none
        // would leave the queue stuck on "fruit", and one that posts two would end a step too
        // many, hence the checks for exactly 1.
        ZQNotification::add(probe.get(), [this](engine::Ref*) { ++stepEnds; }, "N_SLOTFINISHCALLBACK");
    }
    void TearDown() override {
        // The callback captures this fixture, so it is taken off before the base class takes the
        // table and the rest apart.
        ZQNotification::removeAll(probe.get());
        TableE2E::TearDown();
    }
    // Counts from the start of the test and never goes back. Chests, jugs and the lantern's wheel
    // all use this route, so tests that play several rounds compare with a count taken before the
    // round.
    int chestRequests() const { return server.count("roulette.asp"); }
    // Returns copies in the order the server recorded them, so an index is the position of the
    // request in the test: [0] is the first list asked for. A request dropped by a fault is in
    // here as well.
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
        // The result is queued before the tap, so that it is there when the spin reaches the
        // server. Returns nullptr on a timeout, because ASSERT macros work only in void functions;
        // callers must check the result.
        spins->push(SpinHandlers::Result::bonus(1));
        tapSpin(slot);
        if (!pumpUntil([&] { return childOf<BonusGame>(slot) != nullptr; }, 15)) return nullptr;
        // Waits for a total of exactly 1, so this helper works once per test. On a second call the
        // count would already be past 1 and the wait would time out.
        if (!pumpUntil([&] { return chestRequests() == 1; }, 10)) return nullptr;
        return childOf<BonusGame>(slot);
    }
    void tapIn(engine::Node* under, const std::string& name) {
        engine::Node* n = SlotFunction::seekNodeByName(under, name);
        // A failed ASSERT returns from this helper only. The test is marked as failed but runs on,
        // so the steps after a tapIn must cope with a tap that did not happen.
        ASSERT_NE(n, nullptr) << name;
        InputSimulator::tapAt(InputSimulator::centreOf(n));
        runFrames(1);
    }
    // The jugs use the same button name, so the search starts at the one jug's own node.
    void tapJug(JugGame* game, int i) { tapIn(game->getJug(i), "btn_get"); }
    // Proves that the table is usable again after a bonus. It waits for an idle table, plays one
    // losing spin, and waits for idle again, since the server counts the spin before the game has
    // dealt with the answer. Only then can the shown money be compared with the server's balance.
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
    // Tests set this to 0 just before the action they measure, so notices from joining or from the
    // spin itself do not count.
    int stepEnds = 0;
    // Serves only as the identity under which the observer is added and removed. The RefPtr keeps
    // it alive for the whole test.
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
    // Read once the game has loaded: by then the server has paid and no longer holds the bonus.
    // The tap on a chest therefore only reveals the win, and the final money must equal this value
    // with the request count still at 1.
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
    // Set before the spin, because the chests send their request as they open, without waiting for
    // a tap.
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
    // Still one request: OK on a refusal closes the chests and does not ask again, unlike the
    // jugs, where OK repeats the lost request.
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
    // Nothing is tapped after the lantern, so the wheel has to play to its end by itself, and the
    // long limit covers that.
    ASSERT_TRUE(pumpUntil([&] { return childOf<LanternGame>(slot) == nullptr; }, 40));
    // Two games are nested here, the wheel inside the lanterns, yet the table must hear of only
    // one end.
    EXPECT_EQ(stepEnds, 1);
    EXPECT_EQ(wheelRequests().size(), 2u);
    EXPECT_FALSE(bonus->pending(user, std::to_string(kDragonLevel)));
    EXPECT_EQ(ZQMData::getInstance()->money, server.balance(user));
    nextSpinIsAnswered(slot);
}

TEST_F(PickGamesE2E, ThreeJugsBurstOnTheListsPrizesAndALostSpinIsSentAgainOnOk) {
    Slot* slot = join(kEgyptLevel);
    ASSERT_NE(slot, nullptr);
    spins->push(SpinHandlers::Result::bonus(3));
    tapSpin(slot);
    ASSERT_TRUE(pumpUntil([&] { return childOf<JugGame>(slot) != nullptr; }, 15));
    JugGame* game = childOf<JugGame>(slot);
    EXPECT_EQ(game->getLocalZOrder(), Slot::kBonusGameZ);
    EXPECT_EQ(slot->getQueue().current(), "fruit");
    ASSERT_TRUE(pumpUntil([&] { return game->isLoaded(); }, 10));
    EXPECT_EQ(value(wheelRequests()[0], "isFrist"), "1");
    EXPECT_EQ(ZQMData::getInstance()->money, server.balance(user));  // the whole bonus, credited at the list
    EXPECT_EQ(game->getModel().prizes(), BonusPages::jugPrizes());
    advance(1.7);  // the fade in and the drop
    stepEnds = 0;
    tapJug(game, 0);
    // After the first of three picks this reads 1, and after the second 0, although one jug can
    // still be tapped. It thus counts the picks that still have to ask the server, and the last
    // pick is not among them.
    ASSERT_TRUE(pumpUntil([&] { return game->getModel().picksLeft() == 1; }, 10));
    // The second spin request is lost on the way: the dialog's OK sends it again, not the list.
    testserver::Fault drop = testserver::Fault::of(testserver::Fault::Kind::Close);
    // Only one request is dropped, so the one sent by the dialog's OK gets through. The fault is
    // set after the first pick is answered, so that it meets the second.
    drop.times = 1;
    server.setPageFault("roulette.asp", drop);
    tapJug(game, 1);
    ASSERT_TRUE(pumpUntil([&] { return childOf<csDialog>(game) != nullptr; }, 10));
    tapIn(childOf<csDialog>(game), "btn_ok");
    ASSERT_TRUE(pumpUntil([&] { return game->getModel().picksLeft() == 0; }, 10));
    const auto asked = wheelRequests();
    // The four are the list, the first pick, the second pick that was lost, and the second pick
    // again. Had OK asked for the list instead, the last would carry "1" in isFrist.
    ASSERT_EQ(asked.size(), 4u);
    EXPECT_EQ(value(asked[2], "isFrist"), "0");
    EXPECT_EQ(value(asked[3], "isFrist"), "0");
    advance(1.0);
    auto reward = [&](int jug) {
        auto* l = dynamic_cast<engine::LabelWidget*>(game->getJug(jug)->getChildByName("font_reward"));
        return l ? l->getString() : "<none>";
    };
    // jugIndex gives a position in the prize list, and the label on the jug must show the entry at
    // that position.
    EXPECT_EQ(reward(0), BonusPages::jugPrizes()[static_cast<size_t>(BonusPages::jugIndex(0))]);
    EXPECT_EQ(reward(1), BonusPages::jugPrizes()[static_cast<size_t>(BonusPages::jugIndex(1))]);
    tapJug(game, 2);  // the last pick asks nothing
    ASSERT_TRUE(pumpUntil([&] { return childOf<JugGame>(slot) == nullptr; }, 10));
    EXPECT_EQ(stepEnds, 1);
    EXPECT_EQ(wheelRequests().size(), 4u);
    EXPECT_FALSE(bonus->pending(user, std::to_string(kEgyptLevel)));
    EXPECT_EQ(ZQMData::getInstance()->money, server.balance(user));
    nextSpinIsAnswered(slot);
}

TEST_F(PickGamesE2E, FaultyJugAnswersStillEndTheGameAndTheQueueGoesOn) {
    struct Case {
        const char* name;
        BonusPages::Shape shape;
        bool atSpin;       // the first spin's answer takes the shape, else the list's
        // With two picks awarded, a normal game sends 2: the list and the first pick, as the last
        // pick asks nothing. Without isHadRoul the first pick is already the last, giving 1; an
        // empty param costs a second list, giving 3.
        size_t requests;   // roulette requests the game sends in all
        bool dialog;
    };
    const Case cases[] = {
        {"a list without isHadRoul: the first pick is the last", BonusPages::Shape::ListWithoutSpins, false, 1, false},
        {"two elements in the list", BonusPages::Shape::TwoElements, false, 2, false},
        {"an empty param: the OK asks for the list again", BonusPages::Shape::EmptyParam, false, 3, true},
        {"an index 9 at a spin: that pick shows nothing", BonusPages::Shape::IndexOutOfRange, true, 2, false},
    };
    Slot* slot = join(kEgyptLevel);
    ASSERT_NE(slot, nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const size_t before = wheelRequests().size();
        if (!c.atSpin) bonus->setShape(c.shape);
        spins->push(SpinHandlers::Result::bonus(2));
        tapSpin(slot);
        ASSERT_TRUE(pumpUntil([&] { return childOf<JugGame>(slot) != nullptr; }, 15));
        JugGame* game = childOf<JugGame>(slot);
        stepEnds = 0;
        // When the list takes the shape it was set before the spin, so shaped starts true.
        // Otherwise it is set just before the first tap, as setting it earlier would spoil the
        // list's answer instead.
        bool sawDialog = false, shaped = !c.atSpin;
        // Play as a player would: OK a dialog, else tap a jug that takes a tap.
        pumpUntil([&] {
            // This check must come first: once the game has left the slot, the game pointer may no
            // longer be used.
            if (!childOf<JugGame>(slot)) return true;
            if (csDialog* d = childOf<csDialog>(game)) {
                sawDialog = true;
                tapIn(d, "btn_ok");
                return false;
            }
            if (!game->isLoaded()) return false;
            for (int i = 0; i < game->getJugCount(); ++i) {
                engine::Node* jug = game->getJug(i);
                auto* b = dynamic_cast<engine::Widget*>(jug->getChildByName("btn_get"));
                // Passes over a jug that is hidden, still moving or already used, since a tap on
                // it would do nothing.
                if (!jug->isVisible() || jug->getNumberOfRunningActions() > 0 || !b || !b->isEnabled() ||
                    !b->isVisible() || b->getNumberOfRunningActions() > 0)
                    continue;
                if (!shaped) {
                    bonus->setShape(c.shape);
                    shaped = true;
                }
                tapJug(game, i);
                // tapJug runs a frame, which may change or end the game, so the loop stops after
                // one tap and the next poll looks at everything afresh.
                break;
            }
            return false;
        }, 30);
        // The result of pumpUntil is not used above, so this is where a game that never ended
        // within the 30 seconds is caught.
        ASSERT_EQ(childOf<JugGame>(slot), nullptr);
        EXPECT_EQ(stepEnds, 1);
        EXPECT_EQ(sawDialog, c.dialog);
        EXPECT_EQ(wheelRequests().size() - before, c.requests);
        nextSpinIsAnswered(slot);
    }
}

TEST_F(PickGamesE2E, TheHeroPickWinsFreeSpinsThatPlayWithoutADebit) {
    Slot* slot = join(kHeroLevel);
    ASSERT_NE(slot, nullptr);
    spins->push(SpinHandlers::Result::bonus(1));
    tapSpin(slot);
    ASSERT_TRUE(pumpUntil([&] { return childOf<Bonus_select_hero>(slot) != nullptr; }, 15));
    Bonus_select_hero* game = childOf<Bonus_select_hero>(slot);
    EXPECT_EQ(game->getLocalZOrder(), Slot::kBonusGameZ);
    stepEnds = 0;
    // The free spins start by themselves once the hero is picked, so their three losing results
    // must be queued before the tap.
    for (int i = 0; i < 3; ++i) spins->push({SpinHandlers::Result::Kind::Loss});
    const int spun = spins->spins();
    tapIn(SlotFunction::seekNodeByName(game, "BONUS_L_1"), "btn");
    ASSERT_TRUE(pumpUntil([&] { return !bonus->choices().empty(); }, 10));
    EXPECT_EQ(bonus->choices(), std::vector<int>{2});  // the tag of the picked hero's "BONUS_show"
    ASSERT_TRUE(pumpUntil([&] { return childOf<Bonus_select_hero>(slot) == nullptr; }, 10));
    EXPECT_EQ(stepEnds, 1);
    EXPECT_FALSE(bonus->pending(user, std::to_string(kHeroLevel)));
    // Taken after the pick is settled. The three spins all lose, so an unchanged balance means
    // that no bet was taken for them.
    const long long balance = server.balance(user);
    // Three free spins play by themselves, and none is debited.
    ASSERT_TRUE(pumpUntil([&] { return spins->spins() == spun + 3 && spins->freeSpins(user) == 0; }, 30));
    ASSERT_TRUE(pumpUntil([&] { return slot->isSpinButtonEnabled() && slot->getQueue().current() == "TypeFinish"; }, 15));
    // Checked again with the table idle, to see that no fourth spin followed by itself.
    EXPECT_EQ(spins->spins(), spun + 3);
    EXPECT_EQ(server.balance(user), balance);
    EXPECT_EQ(ZQMData::getInstance()->money, balance);
    nextSpinIsAnswered(slot);
}

TEST_F(PickGamesE2E, AgainstASilentServerTheHeroWaitsAndTheBackKeyLeavesTheLevel) {
    Slot* slot = join(kHeroLevel);
    ASSERT_NE(slot, nullptr);
    server.setMessageFault("ChoiceLSSmallGame", testserver::Fault::of(testserver::Fault::Kind::NoAnswer));
    spins->push(SpinHandlers::Result::bonus(1));
    tapSpin(slot);
    ASSERT_TRUE(pumpUntil([&] { return childOf<Bonus_select_hero>(slot) != nullptr; }, 15));
    tapIn(SlotFunction::seekNodeByName(childOf<Bonus_select_hero>(slot), "BONUS_L_0"), "btn");
    ASSERT_TRUE(pumpUntil([&] { return wsController::getInstance()->sentCount("ChoiceLSSmallGame") == 1; }, 10));
    // The game has no time limit of its own for the answer: after 30 seconds it is still open and
    // the queue still stands at its step.
    advance(30);
    EXPECT_NE(childOf<Bonus_select_hero>(slot), nullptr);
    EXPECT_EQ(slot->getQueue().current(), "fruit");
    InputSimulator::backKey();
    runFrames(1);
    ASSERT_TRUE(pumpUntil([this] { return inLobby(); }, 10));
    EXPECT_EQ(wsController::getInstance()->clientCount(), 0u);
    // The game drops its sockets at once, but the server notices only a little later, so this side
    // is waited for.
    EXPECT_TRUE(pumpUntil([this] { return server.openSockets() == 0; }));
}

TEST_F(PickGamesE2E, AHeroAnswerTwelveSecondsLateIsAppliedAsUsual) {
    Slot* slot = join(kHeroLevel);
    ASSERT_NE(slot, nullptr);
    // The server records the choice but keeps back the answer until releaseHeldChoice, which lets
    // the test decide how late it comes.
    bonus->setChoice(BonusPages::Choice::Held);
    spins->push(SpinHandlers::Result::bonus(1));
    tapSpin(slot);
    ASSERT_TRUE(pumpUntil([&] { return childOf<Bonus_select_hero>(slot) != nullptr; }, 15));
    stepEnds = 0;
    tapIn(SlotFunction::seekNodeByName(childOf<Bonus_select_hero>(slot), "BONUS_L_2"), "btn");
    ASSERT_TRUE(pumpUntil([&] { return bonus->choices().size() == 1; }, 10));
    EXPECT_EQ(bonus->choices(), std::vector<int>{3});
    advance(12);
    ASSERT_NE(childOf<Bonus_select_hero>(slot), nullptr);
    for (int i = 0; i < 3; ++i) spins->push({SpinHandlers::Result::Kind::Loss});
    const int spun = spins->spins();
    bonus->releaseHeldChoice();
    ASSERT_TRUE(pumpUntil([&] { return childOf<Bonus_select_hero>(slot) == nullptr; }, 10));
    EXPECT_EQ(stepEnds, 1);
    ASSERT_TRUE(pumpUntil([&] { return spins->spins() == spun + 3 && spins->freeSpins(user) == 0; }, 30));
    nextSpinIsAnswered(slot);
}

TEST_F(PickGamesE2E, LeavingAndRejoiningWithEachGameWaitingForItsServer) {
    struct Case {
        const char* name;
        int level;
    };
    const Case cases[] = {{"jug list", kEgyptLevel},
                          {"chests", kPiratesLevel},
                          {"hero answer", kHeroLevel},
                          {"lantern wheel", kDragonLevel}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Slot* slot = join(c.level);
        ASSERT_NE(slot, nullptr);
        server.setPageFault("roulette.asp", testserver::Fault::delay(0.5));
        server.setMessageFault("ChoiceLSSmallGame", testserver::Fault::delay(0.5));
        // The slot is a new one in each round, but the server's and the controller's counts run
        // on, so each round measures from its own start.
        const size_t before = wheelRequests().size();
        const int picks = wsController::getInstance()->sentCount("ChoiceLSSmallGame");
        spins->push(SpinHandlers::Result::bonus(2));
        tapSpin(slot);
        if (c.level == kDragonLevel) {
            ASSERT_TRUE(pumpUntil([&] { return childOf<LanternGame>(slot) != nullptr; }, 15));
            advance(1.0);
            tapIn(childOf<LanternGame>(slot), "lantern_0");
            advance(2.5);
        }
        if (c.level == kHeroLevel) {
            ASSERT_TRUE(pumpUntil([&] { return childOf<Bonus_select_hero>(slot) != nullptr; }, 15));
            tapIn(SlotFunction::seekNodeByName(childOf<Bonus_select_hero>(slot), "BONUS_L_2"), "btn");
            ASSERT_EQ(wsController::getInstance()->sentCount("ChoiceLSSmallGame"), picks + 1);
        } else {
            ASSERT_TRUE(pumpUntil([&] { return wheelRequests().size() == before + 1; }, 15));
        }
        // Set to 0 while the game is still waiting, so the single end counted below comes from
        // leaving the table.
        stepEnds = 0;
        slot->MSG_ToCustoms(nullptr);
        ASSERT_TRUE(pumpUntil([this] { return inLobby(); }, 10));
        // The condition is never true, so this pumps for the full second, well past the
        // half-second delay of the answer.
        pumpUntil([] { return false; }, 1.0);  // the delayed answer finds no game
        // The hero pick goes over the room socket, so that round adds no page request.
        EXPECT_EQ(wheelRequests().size(), c.level == kHeroLevel ? before : before + 1);
        EXPECT_EQ(stepEnds, 1);  // the game died with its table
        EXPECT_EQ(wsController::getInstance()->clientCount(), 0u);
        server.clearFaults();
        Slot* again = join(c.level);
        ASSERT_NE(again, nullptr);
        advance(1.0);
        // The bonus that was left behind must not open again on rejoining: no game is up and the
        // queue is idle, ready for an ordinary spin.
        EXPECT_EQ(childOf<JugGame>(again), nullptr);
        EXPECT_EQ(childOf<BonusGame>(again), nullptr);
        EXPECT_EQ(childOf<Bonus_select_hero>(again), nullptr);
        EXPECT_EQ(childOf<LanternGame>(again), nullptr);
        EXPECT_EQ(again->getQueue().current(), "TypeFinish");
        nextSpinIsAnswered(again);
        again->MSG_ToCustoms(nullptr);
        ASSERT_TRUE(pumpUntil([this] { return inLobby(); }, 10));
    }
}

TEST_F(PickGamesE2E, ChestFaultsEachGiveOneDialogWhoseOkGoesOn) {
    struct Case {
        const char* name;
        testserver::Fault fault;
    };
    const Case cases[] = {
        {"a close", testserver::Fault::of(testserver::Fault::Kind::Close)},
        {"a non-JSON body", testserver::Fault::of(testserver::Fault::Kind::NotJson)},
        {"an empty body", testserver::Fault::of(testserver::Fault::Kind::Empty200)},
        {"no code", testserver::Fault::replyCode("", "")},
    };
    Slot* slot = join(kPiratesLevel);
    ASSERT_NE(slot, nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A copy, as the table of cases is const. Limited to one use, the fault hits this round's
        // request and is spent before the next round.
        testserver::Fault once = c.fault;
        once.times = 1;
        server.setPageFault("roulette.asp", once);
        const size_t before = wheelRequests().size();
        spins->push(SpinHandlers::Result::bonus(1));
        tapSpin(slot);
        ASSERT_TRUE(pumpUntil([&] { return childOf<BonusGame>(slot) != nullptr; }, 15));
        BonusGame* game = childOf<BonusGame>(slot);
        ASSERT_TRUE(pumpUntil([&] { return childOf<csDialog>(game) != nullptr; }, 10));
        stepEnds = 0;
        tapIn(childOf<csDialog>(game), "btn_ok");
        ASSERT_TRUE(pumpUntil([&] { return childOf<BonusGame>(slot) == nullptr; }, 10));
        EXPECT_EQ(stepEnds, 1);
        EXPECT_EQ(wheelRequests().size(), before + 1);
        nextSpinIsAnswered(slot);
    }
}

} // namespace
