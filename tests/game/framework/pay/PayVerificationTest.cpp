/*
 * Checks how a store purchase is put into a request and how the server's reply is turned into
 * balances. The first tests build PayVerification objects and decode their bodies with the test
 * server's own form reader, so the encoding is judged from the receiving side. The later ones take
 * the retry count, the verdict on a reply and the crediting one at a time, on replies written in
 * place. Crediting works through shared state, the ZQMData singleton and the notification centre,
 * so its test has to remove its observers before it ends.
 */
#include <string>
#include <vector>

#include <rapidjson/document.h>

#include "engine/services/BoxedInt.h"
#include "engine/services/NotificationCenter.h"
#include "engine/services/Settings.h"
#include "game/framework/Md5.h"
#include "game/framework/PayVerification.h"
#include "game/framework/ZQMData.h"
#include "game/framework/ZQNotification.h"
#include "testserver/Form.h"
#include "tests/support/EngineTest.h"

namespace {

// Has no behaviour of its own; it is the target under which the credit test registers its
// callbacks and later removes them.
struct Observer : engine::Ref {};

class PayVerificationTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        ZQMData::getInstance()->userCode = "100234";
    }
    // A parse error is not reported here, it only stays in the returned document, so callers must
    // pass well-formed text.
    static rapidjson::Document parse(const std::string& text) {
        rapidjson::Document d;
        d.Parse(text.c_str());
        return d;
    }
};

TEST_F(PayVerificationTest, BodyIsBuiltOnceWithEveryValueEncoded) {
    const std::string data = R"({"orderId":"TEST.0001","note":"a&b=c"})";
    // Holds "+", "/" and "=" on purpose: a "+" sent raw would be decoded as a space, so it has to
    // leave as %2B.
    const std::string signature = "ab+c/d==";
    PayVerification pay(2, "&AdProp=-1", "100234", data, signature, "Judge1");
    // Over the raw texts, not the encoded ones.
    const std::string expectedMd5 = Md5::hex("100234" + signature + engine::Settings::get().signingKey());
    // The md5 is the last pair. It covers user code, signature and signing key joined without
    // separators; the purchase data is not part of it.
    EXPECT_EQ(pay.body(),
              "userCode=100234&AdProp=-1&purchaseData=%7B%22orderId%22%3A%22TEST.0001%22%2C%22note%22%3A%22a%26b%3Dc%22%7D"
              "&dataSignature=ab%2Bc%2Fd%3D%3D&md5=" +
                  expectedMd5);
    // What a server decodes is exactly what the store gave.
    auto pairs = testserver::decodeForm(pay.body());
    // Has to stop the test on a wrong count, because the lines below index the pairs up to 4.
    ASSERT_EQ(pairs.size(), 5u);
    const char* keys[] = {"userCode", "AdProp", "purchaseData", "dataSignature", "md5"};
    for (size_t i = 0; i < 5; ++i) EXPECT_EQ(pairs[i].key, keys[i]);
    EXPECT_EQ(pairs[2].value, data);
    EXPECT_EQ(pairs[3].value, signature);
    EXPECT_EQ(pay.tag(), "Judge1");
    EXPECT_EQ(pay.kind(), 2);

    // The shop's kind carries no "AdProp".
    PayVerification shop(0, "&AdProp=7", "100234", data, signature, "Shop1");
    // The extra text does hold an "AdProp" of 7, so it is kind 0 that keeps it out and leaves four
    // pairs instead of five.
    EXPECT_FALSE(shop.adProp());
    EXPECT_EQ(testserver::decodeForm(shop.body()).size(), 4u);
    EXPECT_EQ(shop.body().find("AdProp"), std::string::npos);
}

TEST_F(PayVerificationTest, AdPropComesFromTheExtraText) {
    struct Case {
        const char* extra;
        const char* expected;  // null: none
    };
    // Only the whole key matches, and its value ends at the next "&": "&x=1&AdProp=4&y=2" gives
    // "4", while "AdPropX" and "NotAdProp" give nothing. "&AdProp=" counts as found with an empty
    // value, which differs from no key.
    const Case cases[] = {
        {"&AdProp=-1", "-1"},   {"&AdProp=3", "3"},        {"AdProp=12", "12"},
        {"&x=1&AdProp=4&y=2", "4"}, {"", nullptr},        {"&AdPropX=4", nullptr},
        {"&NotAdProp=4", nullptr},  {"&AdProp=", ""},
    };
    for (const Case& c : cases) {
        auto v = PayVerification::adPropFromExtra(c.extra);
        if (c.expected) {
            ASSERT_TRUE(v) << c.extra;
            EXPECT_EQ(*v, c.expected) << c.extra;
        } else {
            EXPECT_FALSE(v) << c.extra;
        }
    }
    // Without an "AdProp" in the extra text the key is left out, not invented.
    PayVerification pay(2, "", "100234", "d", "s", "Judge1");
    EXPECT_EQ(testserver::decodeForm(pay.body()).size(), 4u);
}

TEST_F(PayVerificationTest, FiveAttemptsARoundWithDoublingWaits) {
    PayVerification pay(2, "&AdProp=-1", "100234", "d", "s", "Judge1");
    std::vector<float> waits;
    // The first attempt is counted before the loop, so a wait is read only between attempts: 1, 2,
    // 4 and 8 after attempts one to four. The fifth exhausts the round before another wait is
    // asked for.
    pay.countAttempt();
    while (!pay.roundExhausted()) {
        waits.push_back(pay.retryDelay());
        pay.countAttempt();
    }
    EXPECT_EQ(pay.attempts(), 5);
    EXPECT_EQ(waits, (std::vector<float>{1, 2, 4, 8}));
    pay.startNewRound();
    EXPECT_EQ(pay.attempts(), 0);
    EXPECT_FALSE(pay.roundExhausted());
}

TEST_F(PayVerificationTest, OnlyAnObjectWithATextCodeIsAnAnswer) {
    using V = PayVerification::Verdict;
    struct Case {
        const char* name;
        bool succeeded;
        std::string body;
        V verdict;
    };
    // A failed request outweighs its body, so "0001" with succeeded false is still a Failure.
    // After a successful one the root must be an object whose "code" is a string; then "0001" is
    // accepted and "0008" refused.
    const Case cases[] = {
        {"no response", false, "", V::Failure},
        {"HTTP error with a JSON body", false, R"({"code":"0001","msg":""})", V::Failure},
        {"HTML with status 200", true, "<html>busy</html>", V::Failure},
        {"empty body", true, "", V::Failure},
        {"truncated JSON", true, R"({"code":"0001")", V::Failure},
        {"an array", true, R"([{"code":"0001"}])", V::Failure},
        {"no code", true, R"({"msg":"hi"})", V::Failure},
        {"numeric code", true, R"({"code":1,"msg":""})", V::Failure},
        {"accepted", true, R"({"code":"0001","msg":"ok","param":[]})", V::Accepted},
        {"refused", true, R"({"code":"0008","msg":"no","param":[]})", V::Refused},
    };
    for (const Case& c : cases) {
        rapidjson::Document d;
        EXPECT_EQ(PayVerification::judge(c.succeeded, c.body.data(), c.body.size(), d), c.verdict) << c.name;
    }
}

TEST_F(PayVerificationTest, CreditSetsAbsoluteBalancesAndPostsTheProp) {
    ZQMData* data = ZQMData::getInstance();
    // Not zero, so that setting and adding give different results: adding 225000 would leave
    // 225999.
    data->money = 999;
    std::vector<std::string> posts;
    std::vector<int> props;
    engine::RefPtr<Observer> o(new Observer);
    o->release();
    for (const char* n : {"N_SETMONEY", "N_SETVIPLEVEL", "N_SETCHIP"})
        ZQNotification::add(o.get(), [&posts, n](engine::Ref*) { posts.push_back(n); }, n);
    // A missing or differently typed object is noted as -999, so a wrong payload fails the
    // comparison below.
    ZQNotification::add(o.get(), [&props](engine::Ref* obj) {
        auto* boxed = dynamic_cast<engine::BoxedInt*>(obj);
        props.push_back(boxed ? boxed->getValue() : -999);
    }, "N_ADDPROPICON");

    EXPECT_TRUE(PayVerification::applyCredit(
        parse(R"({"code":"0001","param":[{"totalMoney":"225000","VIPLevel":"2","telphoneSum":"12","AdProp":"3"}]})")));
    EXPECT_EQ(data->money, 225000) << "set, never added";
    EXPECT_EQ(data->vipLevel, "2");
    EXPECT_EQ(data->chip, "12");
    EXPECT_EQ(posts, (std::vector<std::string>{"N_SETMONEY", "N_SETVIPLEVEL", "N_SETCHIP"}));
    EXPECT_EQ(props, std::vector<int>{3});

    // A prop that is not a whole integer posts nothing; the money key is skipped when it is not a number.
    posts.clear();
    props.clear();
    // These go into the JSON as they stand, quotes included: four strings and one boolean. An
    // element in "param" is enough for a true result even when none of its values can be used.
    for (const char* prop : {"\"x\"", "\"3.5\"", "\"\"", "\" 3\"", "true"}) {
        EXPECT_TRUE(PayVerification::applyCredit(
            parse(std::string(R"({"code":"0001","param":[{"totalMoney":"12abc","AdProp":)") + prop + "}]}")));
    }
    EXPECT_TRUE(props.empty());
    EXPECT_TRUE(posts.empty());
    EXPECT_EQ(data->money, 225000);

    EXPECT_FALSE(PayVerification::applyCredit(parse(R"({"code":"0001","msg":"","param":[]})")));
    EXPECT_FALSE(PayVerification::applyCredit(parse(R"({"code":"0001","msg":""})")));
    EXPECT_TRUE(posts.empty());
    // The callbacks refer to the local vectors, so they must be gone before those are destroyed.
    engine::NotificationCenter::instance().removeAllObservers(o.get());
}

} // namespace
