// Offer purchases end to end: the recording host plays the store, the game
// verifies over real sockets with the in-process test server, which credits.
#include <string>
#include <vector>

#include "engine/core/Clock.h"
#include "engine/core/Log.h"
#include "engine/input/InputSimulator.h"
#include "engine/widgets/Widget.h"
#include "game/framework/PayVerification.h"
#include "game/framework/host/ZQPlatform.h"
#include "tests/e2e/PayE2ESupport.h"
#include "tests/game/framework/pay/PayTestSupport.h"

namespace {

using paytest::dialogs;
using paytest::pressOk;
using testserver::AccountPages;
using testserver::Fault;
using Strings = std::vector<std::string>;

const char* kPay = "goolgepay/servlet/paygoole";

class PayE2E : public e2e::GameE2E {
protected:
    void SetUp() override {
        GameE2E::SetUp();
        user = pages->openAccount("linux-dev-0001");
        ZQMData::getInstance()->userCode = user;
        notices = new paytest::Notices;
        notices->release();
    }
    void TearDown() override {
        notices.reset();
        GameE2E::TearDown();
    }
    bool waitForDialog() {
        return pumpUntil([] { return !dialogs().empty(); }, 10);
    }
    engine::Node* overlay() const { return root->getChildByTag(GameScene::kPayOverlayTag); }
    // The secrets of the last purchase must appear nowhere in the game's log or the host's call log.
    void expectNoSecretsIn(const std::string& text) {
        const std::string md5 = ZQMData::getInstance()->md5WithKey(user + store->lastSignature);
        for (const std::string& s : {store->lastData, store->lastSignature, md5}) {
            ASSERT_FALSE(s.empty());
            EXPECT_EQ(text.find(s), std::string::npos) << s;
        }
        EXPECT_EQ(text.find("orderId"), std::string::npos);
    }

    std::string user;
    engine::RefPtr<paytest::Notices> notices;
};

TEST_F(PayE2E, OfferPurchaseIsCreditedAndReportedOnOk) {
    engine::LogCapture log;
    // A button beneath, to see that the overlay takes the touches.
    int clicks = 0, backs = 0;
    engine::Widget* under = engine::Widget::create();
    under->setContentSize({720, 1280});
    under->setTouchEnabled(true);
    under->addClickEventListener([&](engine::Ref*) { ++clicks; });
    root->addChild(under, 0);
    root->AddKeyListener(under, [&] { ++backs; });
    server.setPageFault(kPay, Fault::delay(0.3));

    root->GamePay("offer_prop_199", Buytype_Offer, "&AdProp=-1");
    EXPECT_EQ(root->getPendingPayCount(), 0u) << "PayFinish waits for the main thread";
    runFrames(1);
    ASSERT_EQ(root->getPendingPayCount(), 1u);
    ASSERT_NE(overlay(), nullptr);
    engine::InputSimulator::tapAt({360, 640});
    engine::InputSimulator::backKey();
    EXPECT_EQ(clicks, 0);
    EXPECT_EQ(backs, 0);

    ASSERT_TRUE(waitForDialog());
    EXPECT_EQ(overlay(), nullptr);
    EXPECT_EQ(ZQMData::getInstance()->money, server.balance(user));
    EXPECT_EQ(ZQMData::getInstance()->money, AccountPages::kStartingChips + 50000);
    EXPECT_EQ(ZQMData::getInstance()->vipLevel, "1");
    EXPECT_EQ(ZQMData::getInstance()->chip, "12");
    EXPECT_EQ(notices->posts, (Strings{"N_SETMONEY", "N_SETVIPLEVEL", "N_SETCHIP", "N_ADDPROPICON int 3"}));
    EXPECT_EQ(paytest::dialogText(dialogs()[0]), "Purchase complete");
    ASSERT_TRUE(pressOk());
    ASSERT_EQ(notices->posts.size(), 5u);
    EXPECT_EQ(notices->posts[4], "N_PAYFINISHED text (dialog up)");
    ASSERT_EQ(notices->texts.size(), 1u);
    EXPECT_NE(notices->texts[0].find("\"Purchase complete\""), std::string::npos);
    engine::InputSimulator::tapAt({360, 640});
    EXPECT_EQ(clicks, 1) << "touches reach the screen again";

    // The store refuses nothing, but a purchase the server cannot verify shows
    // its message and posts nothing.
    notices->posts.clear();
    store->mode = e2e::TestStore::Mode::WrongKey;
    root->GamePay("offer_499", Buytype_Offer, "&AdProp=-1");
    ASSERT_TRUE(waitForDialog());
    EXPECT_EQ(paytest::dialogText(dialogs()[0]), "Purchase could not be verified");
    ASSERT_TRUE(pressOk());
    EXPECT_TRUE(notices->posts.empty());
    EXPECT_EQ(root->getPendingPayCount(), 0u);

    expectNoSecretsIn(log.text());
    expectNoSecretsIn(host->readableLog());
}

// Values that would break an unencoded body arrive intact, and the server's
// md5 over the raw signature matches.
TEST_F(PayE2E, AwkwardDataAndSignatureArriveIntact) {
    store->awkward = true;
    root->GamePay("offer_499", Buytype_Offer, "&AdProp=-1");
    ASSERT_TRUE(waitForDialog());
    ASSERT_NE(store->lastSignature.find('+'), std::string::npos);
    ASSERT_NE(store->lastData.find('&'), std::string::npos);
    auto requests = server.requests();
    const testserver::RecordedRequest* sent = nullptr;
    for (const auto& r : requests)
        if (r.route == kPay) sent = &r;
    ASSERT_NE(sent, nullptr);
    ASSERT_EQ(sent->form.size(), 5u);
    const Strings keys{"userCode", "AdProp", "purchaseData", "dataSignature", "md5"};
    for (size_t i = 0; i < 5; ++i) EXPECT_EQ(sent->form[i].key, keys[i]);
    EXPECT_EQ(sent->form[0].value, user);
    EXPECT_EQ(sent->form[1].value, "-1");
    EXPECT_EQ(sent->form[2].value, store->lastData);
    EXPECT_EQ(sent->form[3].value, store->lastSignature);
    EXPECT_EQ(paytest::dialogText(dialogs()[0]), "Purchase complete") << "md5 and store signature checked";
    EXPECT_EQ(pages->creditedOrders(), 1);
}

// The server credits, then the connection drops: the retry sends the same
// bytes, the server credits once, and the game shows the server's balance.
TEST_F(PayE2E, ReplyLostAfterTheCredit) {
    pages->dropAfterCredit(1);
    root->GamePay("offer_499", Buytype_Offer, "&AdProp=-1");
    ASSERT_TRUE(pumpUntil([&] { return count(kPay) == 1; }, 10));
    ASSERT_TRUE(waitForDialog());
    EXPECT_EQ(count(kPay), 2);
    Strings bodies;
    for (const auto& r : server.requests())
        if (r.route == kPay) bodies.push_back(r.body);
    ASSERT_EQ(bodies.size(), 2u);
    EXPECT_EQ(bodies[0], bodies[1]);
    EXPECT_EQ(pages->creditedOrders(), 1);
    EXPECT_EQ(server.balance(user), AccountPages::kStartingChips + 100000);
    EXPECT_EQ(ZQMData::getInstance()->money, server.balance(user));
    EXPECT_EQ(ZQMData::getInstance()->vipLevel, std::to_string(pages->vipLevel(user)));
}

// The server is down for five attempts: they go out at the back-off times,
// the overlay stays, then the dialog; its OK tries again and the purchase is
// credited once. An HTML page with status 200 is a failure too.
TEST_F(PayE2E, ServerDownThenBack) {
    engine::LogCapture log;
    Fault down = Fault::of(Fault::Kind::Close);
    down.times = 4;
    server.setPageFault(kPay, down);
    // Drop the first four before the handler runs; the fifth gets an HTML page.
    root->GamePay("offer_499", Buytype_Offer, "&AdProp=-1");
    std::vector<int64_t> at;
    int64_t start = engine::Clock::nowMillis();
    for (int n = 1; n <= 5; ++n) {
        if (n == 5) server.setPageFault(kPay, Fault::of(Fault::Kind::NotJson));
        ASSERT_TRUE(pumpUntil([&] { return count(kPay) >= n; }, 10)) << "attempt " << n;
        at.push_back(engine::Clock::nowMillis() - start);
        if (n < 5) {
            EXPECT_NE(overlay(), nullptr);
            EXPECT_TRUE(dialogs().empty());
        }
    }
    const int64_t expected[] = {1000, 3000, 7000, 15000};
    for (size_t i = 0; i < 4; ++i) EXPECT_NEAR(static_cast<double>(at[i + 1]), expected[i], 300) << "attempt " << i + 2;
    ASSERT_TRUE(waitForDialog());
    server.clearFaults();
    EXPECT_EQ(overlay(), nullptr);
    EXPECT_EQ(dialogs()[0]->getType(), DialogConnectionLost);
    EXPECT_EQ(count(kPay), 5);
    EXPECT_EQ(pages->creditedOrders(), 0);

    ASSERT_TRUE(pressOk());
    EXPECT_NE(overlay(), nullptr);
    ASSERT_TRUE(waitForDialog());
    EXPECT_EQ(count(kPay), 6);
    EXPECT_EQ(paytest::dialogText(dialogs()[0]), "Purchase complete");
    EXPECT_EQ(pages->creditedOrders(), 1);
    EXPECT_EQ(ZQMData::getInstance()->money, server.balance(user));
    EXPECT_EQ(server.balance(user), AccountPages::kStartingChips + 100000);
    expectNoSecretsIn(log.text());
}

TEST_F(PayE2E, TheSamePurchaseHandedOverTwiceIsVerifiedOnce) {
    store->mode = e2e::TestStore::Mode::Twice;
    root->GamePay("offer_499", Buytype_Offer, "&AdProp=-1");
    ASSERT_TRUE(waitForDialog());
    advance(0.5);
    EXPECT_EQ(count(kPay), 1);
    EXPECT_EQ(dialogs().size(), 1u);
}

TEST_F(PayE2E, ACancelledPurchaseSendsNothing) {
    store->mode = e2e::TestStore::Mode::Cancel;
    root->GamePay("offer_499", Buytype_Offer, "&AdProp=-1");
    runFrames(5);
    EXPECT_EQ(count(kPay), 0);
    EXPECT_EQ(overlay(), nullptr);
    EXPECT_TRUE(dialogs().empty());
}

} // namespace
