// The shop's purchase and the offline chips, end to end: the lobby from a real
// login against the in-process test server over loopback, the store played by
// e2e::TestStore from its own thread.
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "engine/core/Director.h"
#include "engine/input/InputSimulator.h"
#include "engine/services/Settings.h"
#include "engine/widgets/ListView.h"
#include "engine/widgets/Text.h"
#include "game/economy/Offline_Chips.h"
#include "game/economy/Shop.h"
#include "game/framework/GameScene.h"
#include "game/framework/SlotFunction.h"
#include "game/framework/ZQMData.h"
#include "game/framework/host/ZQPlatform.h"
#include "game/lobby/CustomsScene.h"
#include "game/lobby/Customs_level.h"
#include "game/ui/csDialog.h"
#include "testserver/GamePages.h"
#include "tests/e2e/PayE2ESupport.h"
#include "tests/game/framework/pay/PayTestSupport.h"

namespace {

using engine::InputSimulator;

// Fixture that starts the whole game scene against a local server. A test host answers the
// platform calls and a test store delivers purchase results, so a payment runs from the tap to the
// server's credit.
class EconomyE2E : public EngineTest {
protected:
    // The pages are installed before the server starts, and the server runs before the game is
    // pointed at it. Host and store must exist before the scene, whose first frames may call the
    // platform.
    void SetUp() override {
        EngineTest::SetUp();
        pages = testserver::installGamePages(server);
        // A day without promotions: the start-up ads, which take every touch, close at once.
        pages.ads->setBody(testserver::AdPages::bodyWith("[]"));
        ASSERT_TRUE(server.start());
        ASSERT_TRUE(pointGameAt(server));
        host = std::make_unique<TestHost>();
        host->answer("GetMacId", std::string("linux-dev-0001"));
        store = std::make_unique<e2e::TestStore>(*host, engine::Settings::get().storeKey());
        root = GameScene::create();
        engine::Director::getInstance()->runWithScene(root);
        runFrames(1);
    }
    // The engine goes down first so that no scene still talks to the server or host. The store
    // goes before the host because it was built on a reference to it.
    void TearDown() override {
        EngineTest::TearDown();
        server.stop();
        store.reset();
        host.reset();
    }
    CustomsScene* lobby() const { return dynamic_cast<CustomsScene*>(root->getCurrentScreen()); }
    // Waits for more than the screen mode: the room panel must have its tiles and the advertising
    // node must be gone, or it would take the test's touches.
    bool enterLobby() {
        root->switchToMain(0);
        return pumpUntil(
            [this] {
                return root->getScreenMode() == GameScene::ModeLobby && lobby() && lobby()->getRoomPanel() &&
                       !lobby()->getRoomPanel()->getTileNames().empty() && !lobby()->getChildByName("Advertising");
            },
            10.0);
    }
    std::string user() const { return ZQMData::getInstance()->userCode; }
    // Counts the payment checks that reached the server, which shows when a purchase was sent and
    // when it was repeated.
    size_t verifications() const { return static_cast<size_t>(server.count("goolgepay/servlet/paygoole")); }

    testserver::Server server;
    testserver::GamePages pages;
    std::unique_ptr<TestHost> host;
    std::unique_ptr<e2e::TestStore> store;
    GameScene* root = nullptr;
};

// Drops the server's reply after the credit. The game must send the same order again, and the
// server must still credit it once only.
TEST_F(EconomyE2E, AShopPurchaseIsCreditedOnceThoughTheReplyIsLost) {
    ASSERT_TRUE(enterLobby());
    InputSimulator::tap("btn_sale");
    // The static pointer is tested first, because it may still be null while the shop opens; after
    // that the busy marker has to go.
    ASSERT_TRUE(pumpUntil([] { return Shop::_shop && Shop::_shop->getChildByTag(Shop::kBusyTag) == nullptr; }));
    advance(1);  // faded in
    Shop* shop = Shop::_shop;
    ASSERT_NE(shop->getGoodsView(), nullptr);
    const auto rows = shop->getGoodsView()->getItems();
    // Only the first three rows are offered; rows from index 3 on must be hidden.
    for (size_t i = 0; i < rows.size(); ++i) EXPECT_EQ(rows[i]->isVisible(), i < 3) << i;
    auto* price = dynamic_cast<engine::Text*>(SlotFunction::seekNodeByName(shop, "lbl_money2"));
    ASSERT_NE(price, nullptr);
    EXPECT_EQ(price->getString(), "$4.99");

    // Armed before the tap, so that the first verification is credited but its answer never
    // arrives.
    pages.accounts->dropAfterCredit();
    InputSimulator::tapAt(InputSimulator::centreOf(rows[1]));
    auto buys = host->callsTo("OtherPay");
    // One tap must lead to one store call; the second row, priced $4.99, asks for "chips_499".
    ASSERT_EQ(buys.size(), 1u);
    EXPECT_EQ(buys[0].text(2), "chips_499");
    EXPECT_EQ(buys[0].integer(1), 0);
    // The store's PayFinish came from its thread; the verification goes 0.5 s later.
    runFrames(2);
    // Two frames are too short for the delay, so a verification already counted here would have
    // gone out too early.
    EXPECT_EQ(verifications(), 0u);
    ASSERT_TRUE(pumpUntil([&] { return verifications() == 1; }));
    // Kept as a copy, so that the repeated request can be compared with it byte for byte.
    const auto first = server.requests().back();
    EXPECT_EQ(first.body.find("AdProp"), std::string::npos);
    EXPECT_EQ(root->getChildByTag(GameScene::kPayOverlayTag), nullptr);
    // The credited reply was lost: the same bytes go again, and the repeated
    // order's answer shows in a dialog on the root scene.
    ASSERT_TRUE(pumpUntil([&] { return verifications() == 2; }, 10));
    EXPECT_EQ(server.requests().back().body, first.body);
    ASSERT_TRUE(pumpUntil([] { return !paytest::dialogs().empty(); }, 10));
    csDialog* dialog = paytest::dialogs().back();
    EXPECT_EQ(dialog->getType(), DialogTips);
    EXPECT_EQ(dialog->getLocalZOrder(), GameScene::kPayDialogZ);
    EXPECT_EQ(paytest::dialogText(dialog), "Purchase complete");
    EXPECT_EQ(ZQMData::getInstance()->money, server.balance(user()));
    EXPECT_EQ(ZQMData::getInstance()->chip, std::to_string(pages.accounts->secondBalance(user())));
    EXPECT_EQ(ZQMData::getInstance()->vipLevel, std::to_string(pages.accounts->vipLevel(user())));
    // Two verifications were received but one order was credited. The second balance rises by 5
    // once, where a double credit would make it 10.
    EXPECT_EQ(pages.accounts->creditedOrders(), 1);
    EXPECT_EQ(pages.accounts->secondBalance(user()), testserver::AccountPages::kStartingSecondBalance + 5);
}

// Two store results within half a second: each is verified and credited.
TEST_F(EconomyE2E, TwoShopPurchasesAtOnceAreBothCredited) {
    // The amount is noted before the purchase so that the sum of both credits can be checked
    // exactly.
    ASSERT_TRUE(enterLobby());
    const long long before = server.balance(user());
    // The mode must be set before the call, since the store answers it from its own thread with
    // two results.
    store->mode = e2e::TestStore::Mode::TwoPurchases;
    ZQPlatform::OtherPay("chips_999", Buytype_Shop);  // as a goods row does
    // Waiting for both dialogs as well as both verifications makes sure the replies have been
    // handled, not just the requests sent.
    ASSERT_TRUE(pumpUntil([&] { return verifications() == 2 && paytest::dialogs().size() == 2; }, 10));
    EXPECT_EQ(pages.accounts->creditedOrders(), 2);
    EXPECT_EQ(server.balance(user()), before + 2 * testserver::AccountPages::catalogue().at("chips_999").chips);
    EXPECT_EQ(ZQMData::getInstance()->money, server.balance(user()));
}

// Collects 25,000 offline chips and separates two moments: the server credits them at once, and
// the game's own figure follows when the coins have landed.
TEST_F(EconomyE2E, OfflineChipsAreCollectedAtTheServersBalance) {
    testserver::LobbyPages::Overrides o;
    // The overrides are set before the lobby is entered, because the lobby reads both amounts when
    // it loads.
    o.offlineMoney = 25000;
    o.balance = 100000;
    pages.lobby->set(o);
    ASSERT_TRUE(enterLobby());
    EXPECT_EQ(lobby()->getOfflineChips(), 25000);
    InputSimulator::tap("btn_chip");
    Offline_Chips* popup = nullptr;
    // The popup is found among the lobby's children by its type, and counts as ready only when its
    // amount has arrived.
    ASSERT_TRUE(pumpUntil([&] {
        for (engine::Node* c : lobby()->getChildren())
            if (auto* p = dynamic_cast<Offline_Chips*>(c)) popup = p;
        return popup && popup->getAmount() == 25000;
    }));
    // Keeps the popup valid after it removes itself, as the last wait still asks for its parent.
    engine::RefPtr<Offline_Chips> held(popup);
    auto* amount = dynamic_cast<engine::Text*>(SlotFunction::seekNodeByName(popup, "txt_chips"));
    ASSERT_NE(amount, nullptr);
    EXPECT_EQ(amount->getString(), "25,000");
    EXPECT_EQ(ZQMData::getInstance()->money, 100000);
    InputSimulator::tapAt(InputSimulator::centreOf(SlotFunction::seekNodeByName(popup, "Offline_btn")));
    ASSERT_TRUE(pumpUntil([&] { return popup->isCollected(); }));
    // The server is already at 100000 + 25000 = 125000 while the game still shows the old amount.
    EXPECT_EQ(server.balance(user()), 125000);
    EXPECT_EQ(ZQMData::getInstance()->money, 100000);  // until the coins land
    ASSERT_TRUE(pumpUntil([&] { return popup->getParent() == nullptr; }, 15));
    EXPECT_EQ(ZQMData::getInstance()->money, server.balance(user()));
    // With the chips collected, the lobby must have none left to offer.
    EXPECT_EQ(lobby()->getOfflineChips(), 0);
}

} // namespace
