// Offer purchase verification on the root scene, against a scripted transport.
#include <cmath>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "engine/core/Director.h"
#include "engine/core/Log.h"
#include "engine/input/InputSimulator.h"
#include "engine/net/HttpClient.h"
#include "engine/net/ScriptedHttpTransport.h"
#include "game/framework/GameScene.h"
#include "game/framework/ZQMData.h"
#include "game/framework/host/NativeEntries.h"
#include "game/ui/Loading.h"
#include "testserver/Form.h"
#include "tests/game/framework/pay/PayTestSupport.h"
#include "tests/support/EngineTest.h"
#include "tests/support/TestHost.h"

namespace {

using engine::ScriptedHttpTransport;
using paytest::dialogs;
using paytest::pressOk;
using Strings = std::vector<std::string>;

// The amounts are JSON text, not numbers. A success stores totalMoney as the number 225000, keeps
// VIPLevel and telphoneSum as text, and posts AdProp as a boxed int.
const char* kOk = R"({"code":"0001","msg":"Purchase complete","param":[{"totalMoney":"225000","VIPLevel":"2","telphoneSum":"12","AdProp":"3"}]})";

class GamePayTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        transport = ScriptedHttpTransport::make();
        // Set before the root scene exists, so each request in these tests goes to the scripted
        // transport.
        engine::HttpClient::getInstance()->setTransport(transport);
        root = GameScene::create();
        engine::Director::getInstance()->runWithScene(root);
        ZQMData::getInstance()->userCode = "100234";
        notices = new paytest::Notices;
        // The RefPtr holds its own reference, so the one from new is given back. The reset in
        // TearDown then destroys the observer.
        notices->release();
        host = std::make_unique<TestHost>();
    }
    void TearDown() override {
        // The observer removes itself from the notification center when destroyed, so it goes
        // before the engine is torn down.
        notices.reset();
        host.reset();
        EngineTest::TearDown();
    }
    // Returns positions in the transport's list of all requests, not a count of verifications.
    // Other requests may lie between them, so tests must index the transport through this list.
    std::vector<size_t> payRecords() const {
        std::vector<size_t> out;
        for (size_t i = 0; i < transport->count(); ++i)
            if (transport->at(i).exchange.url.find("goolgepay/servlet/paygoole") != std::string::npos)
                out.push_back(i);
        return out;
    }
    // Here n counts verifications from 0. Both lookups of a missing one throw through at, instead
    // of reading past the end of the list.
    std::string payBody(size_t n) const { return transport->at(payRecords().at(n)).exchange.body; }
    engine::Node* overlay() const { return root->getChildByTag(GameScene::kPayOverlayTag); }
    // Runs frames until the n-th verification post has started; the virtual seconds it took.
    double secondsUntilPost(size_t n, double limit = 20) {
        double waited = 0;
        // Returns 0 when the n-th post has already started. On a timeout it returns roughly the
        // limit without failing, so the caller has to check the time or the count.
        while (payRecords().size() < n && waited < limit) {
            runFrames(1);
            waited += kFrame;
        }
        return waited;
    }

    std::shared_ptr<ScriptedHttpTransport> transport;
    GameScene* root = nullptr;
    engine::RefPtr<paytest::Notices> notices;
    std::unique_ptr<TestHost> host;
};

// The extra text is seeded with an old value to show that it is replaced, not appended to. The
// host gets the user code, the kind and the product, in that order.
TEST_F(GamePayTest, GamePayReplacesTheExtraTextAndAsksTheHost) {
    root->purchaseExtra = "&AdProp=9&purchaseData=old";
    root->GamePay("offer_499", 2, "&AdProp=-1");
    EXPECT_EQ(root->purchaseExtra, "&AdProp=-1");
    auto buys = host->callsTo("OtherPay");
    ASSERT_EQ(buys.size(), 1u);
    EXPECT_EQ(buys[0].text(0), "100234");
    EXPECT_EQ(buys[0].integer(1), 2);
    EXPECT_EQ(buys[0].text(2), "offer_499");
}

TEST_F(GamePayTest, SuccessSetsBalancesBeforeTheDialogAndPostsOnlyOnOk) {
    transport->when("paygoole", ScriptedHttpTransport::reply(200, kOk));
    root->GamePay("offer_prop_199", 2, "&AdProp=-1");
    root->GamePayBack(2, 1, "{\"orderId\":\"TEST.0001\"}", "c2ln");
    // Checked before any frame has run, so GamePayBack itself must put up the overlay and its key
    // listener.
    ASSERT_NE(overlay(), nullptr);
    EXPECT_NE(dynamic_cast<Loading*>(overlay()), nullptr);
    EXPECT_EQ(overlay()->getLocalZOrder(), GameScene::kPayOverlayZ);
    EXPECT_EQ(root->getKeyListenerCount(), 1u);
    runFrames(2);
    EXPECT_EQ(overlay(), nullptr);
    EXPECT_EQ(root->getKeyListenerCount(), 0u);
    EXPECT_EQ(ZQMData::getInstance()->money, 225000);
    EXPECT_EQ(ZQMData::getInstance()->vipLevel, "2");
    EXPECT_EQ(ZQMData::getInstance()->chip, "12");
    // None of these entries ends in "(dialog up)", which the recorder adds once a dialog is on
    // screen. That is the proof that balances are announced first.
    EXPECT_EQ(notices->posts, (Strings{"N_SETMONEY", "N_SETVIPLEVEL", "N_SETCHIP", "N_ADDPROPICON int 3"}));
    auto shown = dialogs();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0]->getType(), DialogTips);
    EXPECT_EQ(shown[0]->getLocalZOrder(), GameScene::kPayDialogZ);
    EXPECT_EQ(paytest::dialogText(shown[0]), "Purchase complete");
    EXPECT_EQ(root->getPendingPayCount(), 0u);

    ASSERT_TRUE(pressOk());
    EXPECT_TRUE(dialogs().empty());
    // The finishing notice waits for OK and is posted while the dialog is still among the root's
    // children. The dialog is gone by the time pressOk returns.
    EXPECT_EQ(notices->posts.back(), "N_PAYFINISHED text (dialog up)");
    // The notice carries the server's reply unchanged, as text.
    EXPECT_EQ(notices->texts, Strings{kOk});
}

TEST_F(GamePayTest, DefinitiveAnswersThatPostNothing) {
    struct Case {
        const char* name;
        int kind;
        std::string reply;
        const char* text;
        // Compared after OK has been pressed, so a finishing notice would show up as an extra
        // entry. Kind 3 still updates the balances but has no such notice.
        Strings posts;
    };
    const Case cases[] = {
        {"refusal", 2, R"({"code":"0008","msg":"Purchase could not be verified","param":[]})",
         "Purchase could not be verified", {}},
        {"accepted with an empty param", 2, R"({"code":"0001","msg":"Nothing","param":[]})", "Nothing", {}},
        {"a kind other than 1 or 2", 3, kOk, "Purchase complete",
         {"N_SETMONEY", "N_SETVIPLEVEL", "N_SETCHIP", "N_ADDPROPICON int 3"}},
    };
    int order = 0;
    for (const Case& c : cases) {
        transport->clearRules();
        transport->when("paygoole", ScriptedHttpTransport::reply(200, c.reply));
        notices->posts.clear();
        root->GamePay("offer_499", c.kind, "&AdProp=-1");
        // Each row gets its own order id, R1 to R3, so that no row hands over the purchase of
        // another.
        std::string data = "{\"orderId\":\"R" + std::to_string(++order) + "\"}";
        root->GamePayBack(c.kind, 1, data.c_str(), "sig");
        runFrames(2);
        ASSERT_EQ(dialogs().size(), 1u) << c.name;
        EXPECT_EQ(paytest::dialogText(dialogs()[0]), c.text) << c.name;
        // A refusal is a final answer, just like a success, so the record is dropped and not sent
        // again.
        EXPECT_EQ(root->getPendingPayCount(), 0u) << c.name;
        ASSERT_TRUE(pressOk());
        EXPECT_EQ(notices->posts, c.posts) << c.name;
        EXPECT_TRUE(dialogs().empty());
    }
}

TEST_F(GamePayTest, NothingBoughtNothingSent) {
    // Only result 1 means a purchase. Other values must leave no request, overlay, dialog or key
    // listener behind.
    for (int result : {0, 2, -1}) root->GamePayBack(2, result, "{\"orderId\":\"X\"}", "sig");
    runFrames(2);
    EXPECT_TRUE(payRecords().empty());
    EXPECT_EQ(overlay(), nullptr);
    EXPECT_TRUE(dialogs().empty());
    EXPECT_EQ(root->getKeyListenerCount(), 0u);
}

// Each failure is sent again after 1, 2, 4 and 8 s with the same bytes; the
// overlay stays; after the fifth the player sees the connection-lost dialog,
// whose OK starts five fresh attempts.
TEST_F(GamePayTest, FailuresBackOffThenAskThePlayer) {
    transport->when("paygoole", ScriptedHttpTransport::failure("connection refused"));
    root->GamePay("offer_499", 2, "&AdProp=-1");
    // The signature contains plus, slash and equals signs, which need escaping in a form body. A
    // second escaping on a resend would change the bytes compared at the end.
    root->GamePayBack(2, 1, "{\"orderId\":\"TEST.0001\"}", "c2ln+/=");
    // The first attempt goes out inside GamePayBack, without waiting for a frame.
    ASSERT_EQ(payRecords().size(), 1u);
    std::vector<double> waits;
    for (size_t n = 2; n <= 5; ++n) {
        // Each wait is measured from the previous post, so the list holds the single pauses 1, 2,
        // 4 and 8 and not their running total.
        waits.push_back(secondsUntilPost(n));
        EXPECT_NE(overlay(), nullptr) << "attempt " << n;
        EXPECT_EQ(root->getKeyListenerCount(), 1u);
        EXPECT_TRUE(dialogs().empty());
    }
    const double expected[] = {1, 2, 4, 8};
    // Three frames of slack, because a failure is noticed and a timer fires only on frame
    // boundaries.
    for (size_t i = 0; i < 4; ++i) EXPECT_NEAR(waits[i], expected[i], 3 * kFrame) << "wait " << i;
    // Nothing more is sent on its own after the fifth failure.
    advance(30);
    // Thirty seconds is well past the 16 that another doubling would give, so a sixth automatic
    // attempt would have shown up.
    EXPECT_EQ(payRecords().size(), 5u);
    EXPECT_EQ(overlay(), nullptr);
    EXPECT_EQ(root->getKeyListenerCount(), 0u);
    auto shown = dialogs();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0]->getType(), DialogConnectionLost);
    EXPECT_EQ(shown[0]->getLocalZOrder(), GameScene::kPayDialogZ);
    // The record outlives the failed round, which is what lets OK resume the same purchase.
    EXPECT_EQ(root->getPendingPayCount(), 1u) << "never dropped";

    ASSERT_TRUE(pressOk());
    EXPECT_TRUE(dialogs().empty());
    EXPECT_NE(overlay(), nullptr);
    // OK sends at once. The next attempt then follows after 1 second, so the back-off has
    // restarted and did not carry on from 8.
    EXPECT_EQ(payRecords().size(), 6u);
    EXPECT_NEAR(secondsUntilPost(7), 1, 3 * kFrame) << "a fresh round";
    // Covers both rounds, including the post started by OK. The body is compared with the very
    // first one and printed with a count from 1.
    for (size_t n = 1; n < payRecords().size(); ++n) EXPECT_EQ(payBody(n), payBody(0)) << "attempt " << n + 1;
}

TEST_F(GamePayTest, UnreadableRepliesAreFailuresToo) {
    // Broken markup, a server error, valid JSON without a code and an empty body. None of them
    // settles the purchase, so each must lead to another attempt.
    const std::pair<long, std::string> replies[] = {
        {200, "<html>busy</html>"}, {500, "server error"}, {200, R"({"msg":"no code"})"}, {200, ""}};
    root->GamePay("offer_499", 2, "&AdProp=-1");
    root->GamePayBack(2, 1, "{\"orderId\":\"TEST.0001\"}", "sig");
    for (size_t i = 0; i < 4; ++i) {
        // No rule is set, so each post stays open until it is answered here. The newest post is
        // always the one waiting.
        ASSERT_TRUE(transport->respond(payRecords().back(), replies[i].first, replies[i].second));
        secondsUntilPost(i + 2);
        EXPECT_EQ(payRecords().size(), i + 2) << replies[i].second;
        EXPECT_NE(overlay(), nullptr);
        EXPECT_TRUE(dialogs().empty());
    }
    // Four failures use up the four pauses. This answers the fifth and last attempt of the round,
    // which must still succeed.
    ASSERT_TRUE(transport->respond(payRecords().back(), 200, kOk));
    runFrames(2);
    EXPECT_EQ(ZQMData::getInstance()->money, 225000);
    EXPECT_EQ(root->getPendingPayCount(), 0u);
}

// Two verifications answered in reverse order: each reply lands on its own
// record, so each kind posts its own notice with its own reply.
TEST_F(GamePayTest, EachReplyReachesItsOwnVerification) {
    const std::string first = R"({"code":"0001","msg":"one","param":[{"totalMoney":"1000"}]})";
    const std::string second = R"({"code":"0001","msg":"two","param":[{"totalMoney":"2000"}]})";
    root->GamePay("offer_499", 2, "&AdProp=-1");
    root->GamePayBack(2, 1, "{\"orderId\":\"A\"}", "sigA");
    root->GamePay("fruit_099", 1, "&AdProp=-1");
    root->GamePayBack(1, 1, "{\"orderId\":\"B\"}", "sigB");
    auto posts = payRecords();
    ASSERT_EQ(posts.size(), 2u);
    // Different tags let a reply be matched to its record. Kind or order of arrival would not be
    // enough.
    EXPECT_NE(transport->at(posts[0]).exchange.tag, transport->at(posts[1]).exchange.tag);
    ASSERT_TRUE(transport->respond(posts[1], 200, second));
    ASSERT_TRUE(transport->respond(posts[0], 200, first));
    runFrames(3);
    EXPECT_EQ(root->getPendingPayCount(), 0u);
    ASSERT_EQ(dialogs().size(), 2u);
    // Each press closes the front dialog and posts that purchase's notice, until no dialog is
    // left.
    while (pressOk()) {
    }
    // A multiset, because the order in which the dialogs close is not part of the rule, while a
    // notice posted twice would still be caught. The text after the first space is cut off, so
    // "N_PAYFINISHED text (dialog up)" counts as its bare name.
    std::multiset<std::string> seen;
    for (size_t i = 0; i < notices->posts.size(); ++i)
        if (notices->posts[i].rfind("N_PAYFINISHED", 0) == 0 || notices->posts[i].rfind("N_FRUITAGAIN", 0) == 0)
            seen.insert(notices->posts[i].substr(0, notices->posts[i].find(' ')));
    EXPECT_EQ(seen, (std::multiset<std::string>{"N_FRUITAGAIN", "N_PAYFINISHED"}));
    // N_PAYFINISHED (kind 2, order A) carries the first reply; N_FRUITAGAIN the second.
    Strings expected;
    // Builds the expected replies in the order the notices really came. Swapped replies fail in
    // either order, since each name is tied to one reply.
    for (const std::string& p : notices->posts) {
        if (p.rfind("N_PAYFINISHED", 0) == 0) expected.push_back(first);
        if (p.rfind("N_FRUITAGAIN", 0) == 0) expected.push_back(second);
    }
    EXPECT_EQ(notices->texts, expected);
}

TEST_F(GamePayTest, OneBodyPerPurchaseFromItsOwnRecord) {
    root->GamePay("offer_499", 2, "&AdProp=5");
    root->GamePayBack(2, 1, "{\"orderId\":\"A\"}", "sigA");
    // A second purchase under the same GamePay call. It takes its extra text from the same field,
    // so both bodies must carry AdProp 5 once.
    root->GamePayBack(2, 1, "{\"orderId\":\"B\"}", "sigB");
    // The same purchase handed over again adds no second verification.
    root->GamePayBack(2, 1, "{\"orderId\":\"A\"}", "sigA");
    EXPECT_EQ(root->getPendingPayCount(), 2u);
    EXPECT_EQ(root->purchaseExtra, "&AdProp=5") << "never appended to";
    // Only the first post is answered. The second record must stay as it was, and three frames are
    // too few for a resend to add a third post.
    ASSERT_TRUE(transport->respond(payRecords()[0], 200, kOk));
    runFrames(3);
    ASSERT_EQ(payRecords().size(), 2u);
    for (size_t n = 0; n < 2; ++n) {
        auto pairs = testserver::decodeForm(payBody(n));
        std::set<std::string> keys;
        // The insert reports false for a key already present, which would mean that extra text had
        // been added to a body twice.
        for (const auto& p : pairs) EXPECT_TRUE(keys.insert(p.key).second) << "key twice: " << p.key;
        ASSERT_EQ(pairs.size(), 5u);
        EXPECT_EQ(pairs[1].value, "5");
        // The two orders differ only in their own data, so neither body has picked up fields from
        // the other record.
        EXPECT_EQ(pairs[2].value, n == 0 ? "{\"orderId\":\"A\"}" : "{\"orderId\":\"B\"}");
    }
}

TEST_F(GamePayTest, TheOverlayBlocksTheBackKeyUntilTheAnswer) {
    int backs = 0;
    engine::RefPtr<engine::Node> screen(engine::Node::create());
    // Registered before the purchase, so the overlay's listener is added on top of it and takes
    // the key first.
    root->AddKeyListener(screen.get(), [&] { ++backs; });
    root->GamePay("offer_499", 2, "&AdProp=-1");
    root->GamePayBack(2, 1, "{\"orderId\":\"A\"}", "sig");
    engine::InputSimulator::backKey();
    EXPECT_EQ(backs, 0);
    ASSERT_TRUE(transport->respond(payRecords()[0], 200, kOk));
    runFrames(2);
    engine::InputSimulator::backKey();
    // The success dialog is still open at this point, yet the key reaches the screen, so only the
    // overlay holds it back.
    EXPECT_EQ(backs, 1);
}

TEST_F(GamePayTest, PurchaseSecretsStayOutOfTheLog) {
    // Capturing starts before the purchase, so lines from handing over, sending and failing are
    // all included.
    engine::LogCapture log;
    const std::string data = "{\"orderId\":\"SECRET-ORDER-77\"}";
    const std::string signature = "SECRET+SIG/77==";
    transport->when("paygoole", ScriptedHttpTransport::failure("down"));
    root->GamePay("offer_499", 2, "&AdProp=-1");
    root->GamePayBack(2, 1, data.c_str(), signature.c_str());
    // The repeated hand-over is included because it takes a different route through GamePayBack,
    // which could log the data as well.
    root->GamePayBack(2, 1, data.c_str(), signature.c_str());
    // Twenty seconds covers the 15 seconds of pauses, so all five failures and the end of the
    // round are in the log.
    advance(20);
    // The keyed digest of user code and signature has to stay out of the log as well, so it is
    // computed here to be searched for.
    const std::string md5 = ZQMData::getInstance()->md5WithKey("100234" + signature);
    // Shows that the purchase did write to the log. Without this, an empty capture would pass the
    // checks below.
    EXPECT_TRUE(log.contains("Judge1")) << log.text();
    // The signature is searched for both as given and with its plus sign percent-encoded, since a
    // logged request body would hold the encoded form.
    for (const std::string& secret : {std::string("SECRET-ORDER-77"), std::string("SECRET+SIG"),
                                      std::string("SECRET%2BSIG"), md5})
        EXPECT_FALSE(log.contains(secret)) << secret << "\n" << log.text();
}

} // namespace
