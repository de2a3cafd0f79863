/*
 * Runs the login and purchase pages of a local test server over HTTP and checks both the JSON
 * answers and the balances the server keeps. The fixture installs the pages, starts the server and
 * offers helpers that build a request body, post it and parse the answer. A test first logs a
 * device in, which makes the account, then signs a purchase with the store key and posts it for
 * that account. A second fixture puts the full set of game pages on the server in place of the
 * account pages alone and reuses the same helpers.
 */
#include <string>

#include <gtest/gtest.h>
#include <rapidjson/document.h>

#include "engine/net/HttpClient.h"
#include "engine/services/Settings.h"
#include "testserver/AccountPages.h"
#include "testserver/Form.h"
#include "testserver/GamePages.h"
#include "testserver/Server.h"
#include "tests/engine/net/NetTestSupport.h"
#include "tests/support/EngineTest.h"

namespace {

using testserver::AccountPages;
using testserver::Fault;

// Percent-encodes the bytes of a form value, leaving letters, digits and - _ . ~ as they are. The
// login name "a b&c+é" goes out as a%20b%26c%2B%C3%A9, so its "&" does not end the field and its
// "+" does not turn into a space.
std::string encode(const std::string& v) {
    static const char* hex = "0123456789ABCDEF";
    std::string out;
    // The byte is read as unsigned: a negative char would be invalid for isalnum and would index
    // hex below zero. For 0xC3 the high half gives C and the low half gives 3.
    for (unsigned char c : v) {
        if (isalnum(c) || c == '-' || c == '_' || c == '.' || c == '~') {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    return out;
}

class AccountPagesTest : public EngineTest {
protected:
    // The pages are installed before the server starts, so they are in place for the first
    // request. install() is virtual and called here, not from a constructor, so a derived
    // fixture's version runs.
    void SetUp() override {
        EngineTest::SetUp();
        install();
        ASSERT_TRUE(server.start());
    }
    virtual void install() { pages = AccountPages::install(server); }
    void TearDown() override {
        EngineTest::TearDown();
        server.stop();
    }
    // Sends one request and pumps the engine until its completion is called. The request is given
    // the address of the local c, so the wait has to come before the return. The check is an
    // EXPECT because ASSERT cannot be used in a function that returns a value.
    nettest::Completion post(const std::string& url, const std::string& body) {
        nettest::Completion c;
        engine::HttpClient::getInstance()->sendImmediate(
            nettest::makeRequest(engine::HttpRequest::Type::Post, url, body, &c));
        EXPECT_TRUE(pumpUntil([&] { return c.called; }, 10)) << url;
        return c;
    }
    // The device id goes out as both mobileCode and MacId. Parse copies the strings it reads into
    // the document, so the result stays valid after the completion and its body are gone.
    rapidjson::Document login(const std::string& device, const std::string& name = "player") {
        auto c = post(server.pageBase() + "userender.asp",
                      "mobileCode=" + encode(device) + "&channelCode=1000&iscustmos=0&MacId=" + encode(device) +
                          "&userName=" + encode(name));
        rapidjson::Document d;
        d.Parse(c.body.c_str());
        return d;
    }
    // Logs the device in, so calling it for an unknown device creates the account. It reads the
    // first param element, which is another account once setTwoLoginElements is on.
    std::string userOf(const std::string& device) {
        rapidjson::Document d = login(device);
        return d["param"][0]["userCode"].GetString();
    }
    static std::string purchase(const std::string& order, const std::string& product) {
        return R"({"orderId":")" + order + R"(","productId":")" + product +
               R"(","purchaseToken":"tok","purchaseState":0})";
    }
    // A verification body as the game sends it, every value encoded.
    std::string payBody(const std::string& user, const std::string& data, std::string signature = "",
                        std::string md5 = "", const std::string& adProp = "-1") {
        // An empty argument means the right value is computed. The md5 is made from whichever
        // signature is in use, so a test that passes a wrong signature still gets a matching md5.
        // Both cover the raw values; encoding comes after.
        if (signature.empty()) signature = AccountPages::signPurchase(data, pages->storeKey());
        if (md5.empty()) md5 = testserver::md5Hex(user + signature + server.signingKey());
        return "userCode=" + encode(user) + "&AdProp=" + encode(adProp) + "&purchaseData=" + encode(data) +
               "&dataSignature=" + encode(signature) + "&md5=" + md5;
    }
    // An empty or unreadable body leaves the result a null value, and reading a member from that
    // would trip an assertion in rapidjson. Check IsObject() first where the answer may be
    // missing.
    rapidjson::Document verify(const std::string& body) {
        auto c = post(server.serviceBase() + "goolgepay/servlet/paygoole", body);
        rapidjson::Document d;
        d.Parse(c.body.c_str());
        return d;
    }

    // Being declared first, the server is destroyed last, after pages has given up its reference.
    testserver::Server server;
    std::shared_ptr<AccountPages> pages;
};

TEST_F(AccountPagesTest, LoginFindsOrMakesTheAccountOfTheDevice) {
    rapidjson::Document d = login("linux-dev-0001", "a b&c+\xC3\xA9");
    ASSERT_TRUE(d.IsObject());
    EXPECT_STREQ(d["code"].GetString(), "0001");
    ASSERT_EQ(d["param"].Size(), 1u);
    const rapidjson::Value& p = d["param"][0];
    // Types exactly as the game reads them.
    for (const char* key : {"userCode", "userName", "touxingCode", "invitationCode"})
        EXPECT_TRUE(p[key].IsString()) << key;
    for (const char* key : {"level", "totalMoney", "telphoneSum", "vipLevel", "lastEmpiricValue", "totalLevelValue",
                            "isFirst", "isFristFeedback", "offlineMoney", "isShwoSign"})
        EXPECT_TRUE(p[key].IsNumber()) << key;
    EXPECT_EQ(p["totalMoney"].GetInt64(), AccountPages::kStartingChips);
    EXPECT_STREQ(p["userName"].GetString(), "a b&c+\xC3\xA9");
    ASSERT_TRUE(p["checkpoint"].IsArray());
    EXPECT_EQ(p["checkpoint"].Size(), static_cast<unsigned>(AccountPages::kRoomLevels));
    for (const auto& room : p["checkpoint"].GetArray())
        for (const char* key : {"needMoney", "isVip", "isLock", "freeNum", "minBase", "lineNum"})
            EXPECT_TRUE(room[key].IsNumber()) << key;

    const std::string user = p["userCode"].GetString();
    EXPECT_EQ(pages->userCodeFor("linux-dev-0001"), user);
    EXPECT_EQ(userOf("linux-dev-0001"), user) << "the same device finds its account";
    EXPECT_NE(userOf("other-device"), user);

    // With this on, the device's own account moves to param[1] and a different one takes param[0].
    pages->setTwoLoginElements(true);
    d = login("linux-dev-0001");
    ASSERT_EQ(d["param"].Size(), 2u);
    EXPECT_STRNE(d["param"][0]["userCode"].GetString(), user.c_str());
    EXPECT_EQ(d["param"][1]["userCode"].GetString(), user);
}

TEST_F(AccountPagesTest, CreditsTheSignedProductOncePerOrder) {
    const std::string user = userOf("dev-a");
    // The client's "AdProp" does not choose the credit: the signed product does.
    rapidjson::Document d = verify(payBody(user, purchase("TEST.0001", "offer_499"), "", "", "3"));
    ASSERT_TRUE(d.IsObject());
    EXPECT_STREQ(d["code"].GetString(), "0001");
    EXPECT_STREQ(d["msg"].GetString(), "Purchase complete");
    const rapidjson::Value& p = d["param"][0];
    // The purchase page sends its numbers as strings, while the login page sends totalMoney as a
    // number, so the two need different accessors.
    EXPECT_STREQ(p["totalMoney"].GetString(), "225000");
    EXPECT_STREQ(p["VIPLevel"].GetString(), "2");
    EXPECT_STREQ(p["telphoneSum"].GetString(), "12");
    // The client sent AdProp "3", but offer_499 grants no prop, so the answer leaves the key out.
    EXPECT_FALSE(p.HasMember("AdProp"));
    EXPECT_EQ(server.balance(user), 225000);

    // The same order again: current balances, nothing credited.
    d = verify(payBody(user, purchase("TEST.0001", "offer_499")));
    EXPECT_STREQ(d["code"].GetString(), "0001");
    EXPECT_STREQ(d["param"][0]["totalMoney"].GetString(), "225000");
    EXPECT_EQ(server.balance(user), 225000);
    EXPECT_EQ(pages->creditedOrders(), 1);

    // offer_prop_199 adds 50000 chips, from 225000 to 275000, and its prop 3 comes back although
    // the body carried the default AdProp of -1.
    d = verify(payBody(user, purchase("TEST.0002", "offer_prop_199")));
    EXPECT_STREQ(d["param"][0]["totalMoney"].GetString(), "275000");
    EXPECT_STREQ(d["param"][0]["AdProp"].GetString(), "3");
    EXPECT_EQ(pages->vipLevel(user), 2);
}

TEST_F(AccountPagesTest, AGrantedPropIsAddedOncePerOrderFromTheSignedProduct) {
    const std::string user = userOf("dev-prop");
    std::vector<std::pair<std::string, int>> grants;
    // The callback holds a reference to the local vector, so no purchase may reach the server
    // after this body ends.
    pages->setPropGrant([&grants](const std::string& u, int type) { grants.emplace_back(u, type); });
    verify(payBody(user, purchase("TEST.0101", "offer_499"), "", "", "0"));  // no prop, whatever "AdProp" says
    verify(payBody(user, purchase("TEST.0102", "offer_prop_199")));
    verify(payBody(user, purchase("TEST.0102", "offer_prop_199")));  // the same order again
    EXPECT_EQ(grants, (std::vector<std::pair<std::string, int>>{{user, 3}}));
}

TEST_F(AccountPagesTest, RefusesWhatDoesNotCheck) {
    const std::string user = userOf("dev-b");
    // An order whose signature holds a "+", which a raw body would turn into a space.
    std::string data, good;
    // good starts empty, so the loop runs at least once; it goes on through TEST.91, TEST.92 and
    // so on until a signature contains "+". data and good then belong to the same order.
    for (int n = 1; good.find('+') == std::string::npos; ++n) {
        data = purchase("TEST.9" + std::to_string(n), "offer_499");
        good = AccountPages::signPurchase(data, pages->storeKey());
    }
    struct Case {
        const char* name;
        std::string body;
        const char* code;
    };
    // The bad md5 comes with a correct signature, and the unknown product with a correct signature
    // and md5, so each is refused for its own reason. The "other data" differs by a single
    // trailing space.
    const Case cases[] = {
        {"bad md5", payBody(user, data, "", std::string(32, '0')), "0008"},
        {"signature of other data", payBody(user, data, AccountPages::signPurchase(data + " ", pages->storeKey())),
         "0008"},
        {"signature with another key", payBody(user, data, AccountPages::signPurchase(data, "other key")), "0008"},
        {"unknown product", payBody(user, purchase("TEST.0009", "nothing")), "0008"},
        {"unknown account", payBody("999999", data), "0007"},
        // "+" sent raw reads as a space, so a signature holding one fails.
        {"unencoded signature", "userCode=" + user + "&purchaseData=" + encode(data) + "&dataSignature=" + good +
                                    "&md5=" + testserver::md5Hex(user + good + server.signingKey()),
         "0008"},
    };
    for (const Case& c : cases) {
        rapidjson::Document d = verify(c.body);
        ASSERT_TRUE(d.IsObject()) << c.name;
        EXPECT_STREQ(d["code"].GetString(), c.code) << c.name;
        // Refusals with code 0008 share one message and an empty param whatever the cause. For the
        // unknown account, 0007, just the code is compared.
        if (std::string(c.code) == "0008") {
            EXPECT_STREQ(d["msg"].GetString(), "Purchase could not be verified");
            EXPECT_TRUE(d["param"].IsArray() && d["param"].Empty());
        }
    }
}

TEST_F(AccountPagesTest, AReplyLostAfterTheCredit) {
    const std::string user = userOf("dev-c");
    // The drop hits one request: the next post is credited but gets no answer, and the later retry
    // is answered normally.
    pages->dropAfterCredit();
    // Kept in a variable so the retry is the same order, TEST.0003, byte for byte.
    const std::string body = payBody(user, purchase("TEST.0003", "offer_499"));
    auto lost = post(server.serviceBase() + "goolgepay/servlet/paygoole", body);
    EXPECT_FALSE(lost.succeeded);
    EXPECT_EQ(lost.code, 0);
    EXPECT_EQ(server.balance(user), 225000) << "credited before the drop";
    rapidjson::Document d = verify(body);
    EXPECT_STREQ(d["code"].GetString(), "0001");
    EXPECT_STREQ(d["param"][0]["totalMoney"].GetString(), "225000");
    EXPECT_EQ(pages->creditedOrders(), 1);

    // Dropping before the handler runs credits nothing.
    server.setPageFault("goolgepay/servlet/paygoole", Fault::of(Fault::Kind::Close));
    // The result is ignored, since the unchanged balance is what shows that TEST.0004 was not
    // credited.
    post(server.serviceBase() + "goolgepay/servlet/paygoole", payBody(user, purchase("TEST.0004", "offer_499")));
    EXPECT_EQ(server.balance(user), 225000);
}

} // namespace

namespace {

// All game pages on one server, as the demo runs them: the lobby's login page
// makes its accounts through the account pages, so purchases reach them.
class GamePagesTest : public AccountPagesTest {
protected:
    // pages points at the account pages inside the full set, so the inherited helpers work
    // unchanged.
    void install() override {
        all = testserver::installGamePages(server);
        pages = all.accounts;
    }
    testserver::GamePages all;
};

TEST_F(GamePagesTest, APlayerWhoLoggedInThroughTheLobbyPageCanBuy) {
    rapidjson::Document first = login("device-7");
    const std::string user = first["param"][0]["userCode"].GetString();
    ASSERT_TRUE(first["param"][0]["checkpoint"].IsArray());  // the lobby's answer
    EXPECT_EQ(first["param"][0]["checkpoint"].Size(), 14u);
    // The gain is measured against the balance at login, so the test does not depend on how many
    // chips the lobby gives a new player.
    const long long before = first["param"][0]["totalMoney"].GetInt64();

    rapidjson::Document paid = verify(payBody(user, purchase("GPA.7", "chips_999")));
    EXPECT_STREQ(paid["code"].GetString(), "0001");

    rapidjson::Document next = login("device-7");
    EXPECT_EQ(std::string(next["param"][0]["userCode"].GetString()), user);
    EXPECT_EQ(next["param"][0]["totalMoney"].GetInt64(), before + 300000);
    EXPECT_EQ(next["param"][0]["vipLevel"].GetInt(), AccountPages::kStartingVip + 1);
}

} // namespace
