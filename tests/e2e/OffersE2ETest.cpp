// The offers at a table, end to end: a spin's prop offer bought through the
// store and verified with its first reply lost, and a refused spin's
// out-of-chips offer leaving the level for the lobby's shop.
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "engine/input/InputSimulator.h"
#include "engine/services/BoxedInt.h"
#include "engine/services/Settings.h"
#include "game/economy/Act_Props_Buy.h"
#include "game/economy/Moneyless.h"
#include "game/framework/SlotFunction.h"
#include "game/framework/ZQNotification.h"
#include "game/slot/Slot.h"
#include "testserver/EconomyPages.h"
#include "testserver/SpinHandlers.h"
#include "tests/e2e/PayE2ESupport.h"
#include "tests/e2e/TableE2ESupport.h"
#include "tests/game/framework/pay/PayTestSupport.h"

namespace {

using engine::InputSimulator;
using Kind = testserver::SpinHandlers::Result::Kind;

// Plays spins whose replies carry an offer and follows each offer through the popup, the store or
// the lobby, and the server. Queued spin results decide what the next tap on the start button
// brings. The test host and store stand in for the platform's payment side, while the economy
// pages record the prop messages that the game sends. This empty object is the owner under which
// the tests register their listeners, so that TearDown can remove them together.
struct Watch : engine::Ref {
    ~Watch() override = default;
};

class OffersE2E : public TableE2E {
protected:
    OffersE2E() : TableE2E("e2e-offers") {}
    // The host is made before the store, which is built on a reference to it.
    void installMore() override {
        spins = testserver::SpinHandlers::install(server);
        economy = testserver::EconomyPages::install(server);
        host = std::make_unique<TestHost>();
        host->answer("GetMacId", std::string("linux-dev-offers"));
        store = std::make_unique<e2e::TestStore>(*host, engine::Settings::get().storeKey());
    }
    // The listeners capture locals of a test body that has already returned, so they go before
    // anything else can post to them. The store is released before the host it refers to.
    void TearDown() override {
        ZQNotification::removeAll(&watch);
        TableE2E::TearDown();
        store.reset();
        host.reset();
    }
    // The quotes are part of the search, so a type is not found inside a longer name that merely
    // ends or begins with it.
    size_t frames(const char* type) const {
        size_t n = 0;
        for (const auto& f : server.frames())
            if (f.text.find(std::string("\"") + type + "\"") != std::string::npos) ++n;
        return n;
    }
    void tapNode(engine::Node* root, const char* name) {
        InputSimulator::tapAt(InputSimulator::centreOf(SlotFunction::seekNodeByName(root, name)));
        runFrames(1);
    }
    // The button being enabled is not enough: the spin must have no reply outstanding and the
    // queue must have come to its finishing step.
    bool atRest(Slot* slot) const {
        return slot->isSpinAllowed() && slot->isSpinButtonEnabled() && !slot->getSpin().outstanding &&
               slot->getQueue().current() == "TypeFinish";
    }

    std::shared_ptr<testserver::SpinHandlers> spins;
    std::shared_ptr<testserver::EconomyPages> economy;
    std::unique_ptr<TestHost> host;
    std::unique_ptr<e2e::TestStore> store;
    Watch watch;
};

// The lost reply is the heart of this test: the purchase is verified twice with the same body but
// credited once.
TEST_F(OffersE2E, APropOfferBoughtAndVerifiedLetsTheSpinEnd) {
    Slot* slot = join(1);
    ASSERT_NE(slot, nullptr);
    const std::string user = ZQMData::getInstance()->userCode;
    std::vector<int> icons;
    int finished = 0;
    ZQNotification::add(&watch, [&](engine::Ref* o) {
        if (auto* i = dynamic_cast<engine::BoxedInt*>(o)) icons.push_back(i->getValue());
    }, "N_ADDPROPICON");
    testserver::SpinHandlers::Result offer(Kind::Loss);
    // The 5 in adProp is followed all the way through: into the purchase's extra text, the
    // verification body and the icon notification.
    offer.extraParam = R"({"AdPropList":{"adProp":5,"goldMoney":1234567,"huaFeiNum":10,"vipIntegral":2500,)"
                       R"("money":"4.99","payCode":"prop_offer_5"}})";
    spins->push(offer);
    tapNode(slot, "btn_start");
    ASSERT_TRUE(pumpUntil([&] { return slot->getChildByTag(Act_Props_Buy::kTag) != nullptr; }, 10));
    engine::Node* popup = slot->getChildByTag(Act_Props_Buy::kTag);
    EXPECT_EQ(popup->getLocalZOrder(), Act_Props_Buy::kZ);
    EXPECT_FALSE(slot->isSpinButtonEnabled());

    // Armed before the tap, so that the first verification is credited by the server and its reply
    // is then lost.
    accounts->dropAfterCredit();
    tapNode(popup, "btn_buy");
    auto buys = host->callsTo("OtherPay");
    ASSERT_EQ(buys.size(), 1u);
    EXPECT_EQ(buys[0].text(2), "prop_offer_5");
    EXPECT_EQ(buys[0].integer(1), 2);
    EXPECT_EQ(root->purchaseExtra.substr(0, 9), "&AdProp=5");
    ASSERT_TRUE(pumpUntil([&] { return server.count("goolgepay/servlet/paygoole") == 1; }));
    const std::string body = server.requests().back().body;
    EXPECT_NE(body.find("AdProp=5"), std::string::npos);
    // While the lost reply is sent again: the overlay, and the back key does nothing.
    EXPECT_NE(root->getChildByTag(GameScene::kPayOverlayTag), nullptr);
    root->onKeyReleased(engine::KeyCode::Back);
    runFrames(1);
    EXPECT_EQ(table(), slot);
    ASSERT_TRUE(pumpUntil([&] { return !paytest::dialogs().empty(); }, 10));
    EXPECT_EQ(server.count("goolgepay/servlet/paygoole"), 2);
    // The second attempt repeats the body exactly, and the single credited order at the end shows
    // that it was not booked twice.
    EXPECT_EQ(server.requests().back().body, body);
    EXPECT_EQ(icons, std::vector<int>{5});
    EXPECT_EQ(ZQMData::getInstance()->money, server.balance(user));

    // Registered only now, so the count covers what pressing OK sets off and nothing before it.
    ZQNotification::add(&watch, [&](engine::Ref*) { ++finished; }, "N_SLOTFINISHCALLBACK");
    ASSERT_TRUE(paytest::pressOk());
    runFrames(1);
    EXPECT_EQ(slot->getChildByTag(Act_Props_Buy::kTag), nullptr);
    EXPECT_EQ(finished, 1);
    ASSERT_TRUE(pumpUntil([&] { return frames("OtherOpenProp") == 1 && atRest(slot); }, 10));
    EXPECT_EQ(economy->propMessages().size(), frames("OtherOpenProp") + frames("SetOpenProp"));
    EXPECT_EQ(accounts->creditedOrders(), 1);
}

// A spin refused with "0003" brings the offer, and its more button must end in the lobby's shop
// with the table's socket closed.
TEST_F(OffersE2E, OutOfChipsMoreLeavesTheLevelForTheShop) {
    Slot* slot = join(1);
    ASSERT_NE(slot, nullptr);
    spins->push({Kind::Code, "0003", true});
    tapNode(slot, "btn_start");
    Moneyless* offer = nullptr;
    ASSERT_TRUE(pumpUntil([&] { return (offer = childOf<Moneyless>(slot)) != nullptr; }, 10));
    EXPECT_EQ(offer->getKind(), 0);
    EXPECT_EQ(offer->getLocalZOrder(), 8);
    // The button moves while the offer slides in, so its centre is read after the slide has ended.
    advance(Moneyless::kSlideIn);
    // Taken before the tap, so that sockets closed earlier are not mistaken for leaving this
    // table.
    const size_t closed = server.socketsClosedByClient();
    tapNode(offer, "btn_more");
    ASSERT_TRUE(pumpUntil([&] { return inLobby(); }, 10));
    EXPECT_EQ(root->getLobbyTab(), 1);
    EXPECT_TRUE(pumpUntil([&] { return server.socketsClosedByClient() > closed; }));
}

} // namespace
