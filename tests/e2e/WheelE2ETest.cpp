// The bonus wheel end to end: guest login against the in-process test server,
// the lobby wheel with its result screen and a bought spin through the store,
// and the slot wheel's requests after a spin that awards a bonus, over real
// HTTP and the room socket on loopback.
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/input/InputSimulator.h"
#include "engine/services/Settings.h"
#include "engine/widgets/Text.h"
#include "game/framework/SlotFunction.h"
#include "game/framework/ZQNotification.h"
#include "game/lobby/CustomsScene.h"
#include "game/slot/Slot.h"
#include "game/slot/bonus/Fruit.h"
#include "game/slot/bonus/Fruit_End.h"
#include "game/ui/csDialog.h"
#include "testserver/BonusPages.h"
#include "testserver/SpinHandlers.h"
#include "tests/e2e/PayE2ESupport.h"
#include "tests/e2e/TableE2ESupport.h"

namespace {

using engine::InputSimulator;
using testserver::BonusPages;
using testserver::SpinHandlers;

class WheelE2E : public TableE2E {
protected:
    WheelE2E() : TableE2E("e2e-wheel") {}
    void installMore() override {
        spins = SpinHandlers::install(server);
        bonus = BonusPages::install(server);
        spins->setBonusAward([b = bonus](const std::string& user, const std::string& level, long long bet,
                                         long long lines, int n) { b->award(user, level, bet, lines, n); });
        accounts->setLobbySpinGrant([b = bonus](const std::string& user, int n) { b->grantLobbySpins(user, n); });
    }
    void SetUp() override {
        TableE2E::SetUp();
        user = ZQMData::getInstance()->userCode;
        host = std::make_unique<TestHost>();
        store = std::make_unique<e2e::TestStore>(*host, engine::Settings::get().storeKey());
        engine::Ref* me = probe.get();
        for (const char* name : {"N_SETTIME", "N_SLOTFINISHCALLBACK", "N_TOFURIT", "N_FRUITAGAIN"})
            ZQNotification::add(me, [this, n = std::string(name)](engine::Ref*) { posts.push_back(n); }, name);
    }
    void TearDown() override {
        ZQNotification::removeAll(probe.get());
        store.reset();
        host.reset();
        TableE2E::TearDown();
    }
    size_t posted(const std::string& name) const {
        size_t n = 0;
        for (const auto& p : posts) n += p == name;
        return n;
    }
    std::vector<testserver::RecordedRequest> wheelRequests() const {
        std::vector<testserver::RecordedRequest> out;
        for (const auto& r : server.requests())
            if (r.route == "roulette.asp") out.push_back(r);
        return out;
    }
    static std::vector<std::string> keys(const testserver::RecordedRequest& r) {
        std::vector<std::string> out;
        for (const auto& p : r.form) out.push_back(p.key);
        return out;
    }
    CustomsScene* lobby() const { return dynamic_cast<CustomsScene*>(root->getCurrentScreen()); }
    void tapSpin(Slot* slot) {
        InputSimulator::tapAt(InputSimulator::centreOf(SlotFunction::seekNodeByName(slot, "btn_start")));
        runFrames(1);
    }
    bool pressOk(engine::Node* dialogParent) {
        csDialog* d = childOf<csDialog>(dialogParent);
        engine::Node* ok = d ? SlotFunction::seekNodeByName(d, "btn_ok") : nullptr;
        if (!ok) return false;
        InputSimulator::tapAt(InputSimulator::centreOf(ok));
        runFrames(2);
        return true;
    }

    std::shared_ptr<SpinHandlers> spins;
    std::shared_ptr<BonusPages> bonus;
    std::unique_ptr<TestHost> host;
    std::unique_ptr<e2e::TestStore> store;
    std::string user;
    std::vector<std::string> posts;
    engine::RefPtr<engine::Node> probe{engine::Node::create()};
};

TEST_F(WheelE2E, LobbyWheelItsResultScreenAndABoughtSpin) {
    CustomsScene* l = lobby();
    ASSERT_NE(l, nullptr);
    // 1. The free wheel turns once and hands over to its result screen.
    ZQNotification::post("N_TOFURIT");
    Fruit* wheel = childOf<Fruit>(l);
    ASSERT_NE(wheel, nullptr);
    EXPECT_EQ(wheel->getLocalZOrder(), 4);
    ASSERT_TRUE(pumpUntil([&] { return childOf<Fruit_End>(l) != nullptr; }, 30));
    EXPECT_EQ(childOf<Fruit>(l), nullptr);
    ASSERT_EQ(wheelRequests().size(), 1u);
    EXPECT_EQ(keys(wheelRequests()[0]), (std::vector<std::string>{"md5", "userCode", "isFrist", "rouletteType"}));
    EXPECT_EQ(posted("N_SETTIME"), 1u);
    EXPECT_EQ(l->getWheelCountdown(), 86400);
    EXPECT_EQ(ZQMData::getInstance()->money, server.balance(user));
    Fruit_End* end = childOf<Fruit_End>(l);
    EXPECT_EQ(end->getLocalZOrder(), 4);
    EXPECT_EQ(end->getProductId(), "fruit_099");

    // 2. Another spin through the store: kind 1, the product of "prizeDir".
    const int before = server.count("goolgepay/servlet/paygoole");
    ASSERT_TRUE(InputSimulator::tap("btn_again"));
    ASSERT_TRUE(pumpUntil([&] { return childOf<csDialog>(root) != nullptr; }, 10));
    EXPECT_EQ(server.count("goolgepay/servlet/paygoole"), before + 1);
    EXPECT_NE(store->lastData.find("\"productId\":\"fruit_099\""), std::string::npos);
    EXPECT_EQ(accounts->creditedOrders(), 1);
    EXPECT_EQ(bonus->lobbySpins(user), 1);

    // 3. The purchase dialog's OK: a new wheel, whose list the server accepts.
    posts.clear();
    ASSERT_TRUE(pressOk(root));
    EXPECT_EQ(posted("N_FRUITAGAIN"), 1u);
    EXPECT_EQ(posted("N_TOFURIT"), 1u);
    EXPECT_EQ(childOf<Fruit_End>(l), nullptr);
    ASSERT_NE(childOf<Fruit>(l), nullptr);
    ASSERT_TRUE(pumpUntil([&] { return childOf<Fruit_End>(l) != nullptr; }, 30));
    EXPECT_EQ(wheelRequests().size(), 2u);
    EXPECT_EQ(bonus->lobbySpins(user), 0);

    // 4. Back to the lobby (the result screen's own button, not the lobby tab of that
    // name): the header counts to the server's balance.
    InputSimulator::tapAt(InputSimulator::centreOf(SlotFunction::seekNodeByName(childOf<Fruit_End>(l), "btn_lobby")));
    runFrames(2);
    EXPECT_EQ(childOf<Fruit_End>(l), nullptr);
    EXPECT_EQ(ZQMData::getInstance()->money, server.balance(user));
    auto* money = dynamic_cast<engine::Text*>(SlotFunction::seekNodeByName(l, "lbl_money"));
    ASSERT_NE(money, nullptr);
    auto shown = [money] {
        std::string digits;
        for (char c : money->getString())
            if (c != ',') digits += c;
        return digits;
    };
    const std::string balance = std::to_string(server.balance(user));
    EXPECT_TRUE(pumpUntil([&] { return shown() == balance; }, 10)) << money->getString() << " " << balance;
    EXPECT_EQ(posted("N_SLOTFINISHCALLBACK"), 0u);
}

// A spin that awards a bonus: the queue's "fruit" step opens the wheel, which
// plays the bonus the server holds; its end lets the queue go on.
TEST_F(WheelE2E, ABonusSpinOpensTheWheelAndTheQueueGoesOnWhenItCloses) {
    Slot* slot = join(1);
    ASSERT_NE(slot, nullptr);
    spins->push(SpinHandlers::Result::bonus(2));
    tapSpin(slot);
    ASSERT_TRUE(pumpUntil([&] { return childOf<Fruit>(slot) != nullptr; }, 15));
    EXPECT_TRUE(slot->getSpin().bonusLines.empty());
    Fruit* wheel = childOf<Fruit>(slot);
    EXPECT_EQ(wheel->getLocalZOrder(), Slot::kBonusGameZ);
    EXPECT_EQ(slot->getQueue().current(), "fruit");
    ASSERT_TRUE(pumpUntil([&] { return wheelRequests().size() == 1; }, 10));
    const auto list = wheelRequests()[0];
    EXPECT_EQ(keys(list), (std::vector<std::string>{"md5", "userCode", "isFrist", "rouletteType", "betNum", "lineNum",
                                                    "checkpoint", "checkType"}));
    EXPECT_EQ(list.form[4].value, slot->getCurrentBet());
    EXPECT_EQ(list.form[5].value, slot->getCurrentLine());
    EXPECT_EQ(list.form[6].value, "1");
    EXPECT_EQ(list.form[7].value, "0");
    // One spin after the list ("isHadRoul" 1), then the end.
    ASSERT_TRUE(pumpUntil([&] { return wheelRequests().size() == 2; }, 20));
    EXPECT_EQ(wheelRequests()[1].form.back().key + "=" + wheelRequests()[1].form.back().value, "isFrist=0");
    posts.clear();
    ASSERT_TRUE(pumpUntil([&] { return childOf<Fruit>(slot) == nullptr; }, 30));
    EXPECT_EQ(posted("N_SLOTFINISHCALLBACK"), 1u);
    EXPECT_EQ(wheelRequests().size(), 2u);
    EXPECT_FALSE(bonus->pending(user, "1"));
    EXPECT_EQ(ZQMData::getInstance()->money, server.balance(user));
    ASSERT_TRUE(pumpUntil([&] { return slot->isSpinButtonEnabled() && slot->getQueue().current() == "TypeFinish"; }));

    // The next spin is answered as usual.
    spins->push({SpinHandlers::Result::Kind::Loss});
    const int before = spins->spins();
    tapSpin(slot);
    ASSERT_TRUE(pumpUntil([&] { return spins->spins() == before + 1; }, 10));
    ASSERT_TRUE(pumpUntil([&] { return slot->isSpinButtonEnabled() && slot->getQueue().current() == "TypeFinish"; }));
    EXPECT_EQ(ZQMData::getInstance()->money, server.balance(user));
}

// The server drops the first spin request: the dialog's OK repeats the same
// body, and the wheel completes.
TEST_F(WheelE2E, ALostSpinRequestIsSentAgainOnOk) {
    Slot* slot = join(1);
    ASSERT_NE(slot, nullptr);
    spins->push(SpinHandlers::Result::bonus(2));
    tapSpin(slot);
    ASSERT_TRUE(pumpUntil([&] { return childOf<Fruit>(slot) && childOf<Fruit>(slot)->isLoaded(); }, 15));
    Fruit* wheel = childOf<Fruit>(slot);
    testserver::Fault drop = testserver::Fault::of(testserver::Fault::Kind::Close);
    drop.times = 1;
    server.setPageFault("roulette.asp", drop);
    ASSERT_TRUE(pumpUntil([&] { return childOf<csDialog>(wheel) != nullptr; }, 20));
    EXPECT_EQ(childOf<csDialog>(wheel)->getType(), DialogConnectionLost);
    EXPECT_EQ(childOf<csDialog>(wheel)->getTag(), 16);
    const std::string spinBody = wheelRequests().back().body;
    ASSERT_TRUE(pressOk(wheel));
    ASSERT_TRUE(pumpUntil([&] { return wheelRequests().size() == 3; }, 10));
    EXPECT_EQ(wheelRequests().back().body, spinBody);
    ASSERT_TRUE(pumpUntil([&] { return childOf<Fruit>(slot) == nullptr; }, 30));
    EXPECT_FALSE(bonus->pending(user, "1"));
    EXPECT_EQ(ZQMData::getInstance()->money, server.balance(user));
    ASSERT_TRUE(pumpUntil([&] { return slot->isSpinButtonEnabled() && slot->getQueue().current() == "TypeFinish"; }));
}

// "vampire": the chain's closing answer carries the bonus and a bonus line; the
// bonus cells light first, then the wheel opens at once.
TEST_F(WheelE2E, AVampireChainLightsTheBonusCellsThenOpensTheWheel) {
    Slot* slot = join(9);
    ASSERT_NE(slot, nullptr);
    spins->push(SpinHandlers::Result::bonusChain(1, 2));
    tapSpin(slot);
    std::vector<std::string> steps;
    ASSERT_TRUE(pumpUntil(
        [&] {
            const std::string& now = slot->getQueue().current();
            if (!now.empty() && (steps.empty() || steps.back() != now)) steps.push_back(now);
            return childOf<Fruit>(slot) != nullptr;
        },
        30));
    ASSERT_GE(steps.size(), 2u);
    EXPECT_EQ(steps[steps.size() - 2], "TypeCardBonus");
    EXPECT_EQ(steps.back(), "fruit");
    EXPECT_TRUE(slot->getSpin().bonusLines.empty());
    ASSERT_TRUE(pumpUntil([&] { return childOf<Fruit>(slot) == nullptr; }, 30));
    EXPECT_EQ(wheelRequests().size(), 1u);  // "isHadRoul" 0: the list was the only spin
    EXPECT_EQ(wheelRequests()[0].form[6].value, "9");
    EXPECT_EQ(ZQMData::getInstance()->money, server.balance(user));
    ASSERT_TRUE(pumpUntil([&] { return slot->isSpinButtonEnabled() && slot->getQueue().current() == "TypeFinish"; }));
}

// Leaving the level with the wheel open and its request pending: the late
// reply reaches nothing, the lobby comes back, and the level entered again
// plays on.
TEST_F(WheelE2E, LeavingAndReenteringTheLevelWithTheWheelWaiting) {
    Slot* slot = join(1);
    ASSERT_NE(slot, nullptr);
    server.setPageFault("roulette.asp", testserver::Fault::delay(0.5));
    spins->push(SpinHandlers::Result::bonus(2));
    tapSpin(slot);
    ASSERT_TRUE(pumpUntil([&] { return childOf<Fruit>(slot) != nullptr && server.count("roulette.asp") == 1; }, 15));
    posts.clear();
    slot->MSG_ToCustoms(nullptr);
    ASSERT_TRUE(pumpUntil([this] { return inLobby(); }, 10));
    // The delayed reply arrives and finds no wheel: nothing turns, nothing more is asked.
    pumpUntil([] { return false; }, 1.5);
    EXPECT_EQ(wheelRequests().size(), 1u);
    EXPECT_TRUE(inLobby());
    EXPECT_EQ(posted("N_SLOTFINISHCALLBACK"), 1u);  // the wheel died with its table

    // Back at the level: the new table runs no step because of the old wheel, and plays on.
    Slot* again = join(1);
    ASSERT_NE(again, nullptr);
    advance(1.0);
    EXPECT_EQ(childOf<Fruit>(again), nullptr);
    EXPECT_EQ(again->getQueue().current(), "TypeFinish");
    EXPECT_TRUE(again->isSpinButtonEnabled());
    spins->push({SpinHandlers::Result::Kind::Loss});
    const int before = spins->spins();
    tapSpin(again);
    ASSERT_TRUE(pumpUntil([&] { return spins->spins() == before + 1; }, 10));
    ASSERT_TRUE(pumpUntil([&] { return again->isSpinButtonEnabled() && again->getQueue().current() == "TypeFinish"; }));
    EXPECT_EQ(ZQMData::getInstance()->money, server.balance(user));
    EXPECT_TRUE(bonus->pending(user, "1"));  // the server still holds the bonus the wheel never played
}

} // namespace
