// The wheel page of the local server, over real HTTP on loopback.
#include <string>

#include <gtest/gtest.h>
#include <rapidjson/document.h>

#include "engine/net/HttpClient.h"
#include "game/framework/net/ZQNetWorking.h"
#include "testserver/BonusPages.h"
#include "testserver/Form.h"
#include "testserver/GamePages.h"
#include "testserver/Server.h"
#include "tests/engine/net/NetTestSupport.h"
#include "tests/support/EngineTest.h"

namespace {

using testserver::AccountPages;
using testserver::BonusPages;
using Shape = BonusPages::Shape;

class BonusPagesTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        pages = testserver::installGamePages(server);
        ASSERT_TRUE(server.start());
        user = pages.accounts->openAccount("dev-wheel");
        start = server.balance(user);
    }
    void TearDown() override {
        EngineTest::TearDown();
        server.stop();
    }
    rapidjson::Document post(const std::string& page, const std::string& body) {
        nettest::Completion c;
        engine::HttpClient::getInstance()->sendImmediate(
            nettest::makeRequest(engine::HttpRequest::Type::Post, server.pageBase() + page, body, &c));
        EXPECT_TRUE(pumpUntil([&] { return c.called; }, 10));
        rapidjson::Document d;
        d.Parse(c.body.c_str());
        return d;
    }
    // The slot wheel's body; `bet` is what the client claims.
    rapidjson::Document slot(bool list, const std::string& level = "1", const std::string& bet = "100") {
        return post("roulette.asp", "md5=" + server.signatureFor(user) + "&userCode=" + user +
                                        "&rouletteType=1&betNum=" + bet + "&lineNum=25&checkpoint=" + level +
                                        "&checkType=0&isFrist=" + (list ? "1" : "0"));
    }
    rapidjson::Document lobby() {
        return post("roulette.asp",
                    "md5=" + server.signatureFor(user) + "&userCode=" + user + "&isFrist=1&rouletteType=0");
    }
    static std::string text(const rapidjson::Document& d, const char* key) {
        if (!d.IsObject() || !d["param"].IsArray() || d["param"].Empty()) return "<none>";
        const rapidjson::Value& e = d["param"][0];
        if (!e.HasMember(key)) return "<none>";
        return e[key].IsString() ? e[key].GetString() : "<not a string>";
    }
    static std::string code(const rapidjson::Document& d) { return d.IsObject() ? d["code"].GetString() : "<none>"; }
    static long long win(const rapidjson::Document& d) { return std::stoll(text(d, "winMoney")); }

    testserver::Server server;
    testserver::GamePages pages;
    std::string user;
    long long start = 0;
};

TEST_F(BonusPagesTest, ASlotBonusListsSpinsFromItsRecordAndEndsAfterItsLastSpin) {
    EXPECT_EQ(code(slot(true)), "0002");  // nothing pending
    pages.bonus->award(user, "1", 100, 25, 2);
    EXPECT_EQ(code(post("roulette.asp", "md5=00&userCode=" + user + "&rouletteType=1&isFrist=1")), "0005");
    EXPECT_EQ(code(slot(true, "2")), "0002");  // another level

    rapidjson::Document list = slot(true, "1", "999999");
    ASSERT_EQ(code(list), "0001");
    const rapidjson::Value& e = list["param"][0];
    ASSERT_EQ(e["result"].Size(), 12u);
    for (const auto& s : e["result"].GetArray())
        for (const char* key : {"money", "area", "type", "isGot"}) EXPECT_TRUE(s[key].IsString()) << key;
    for (const auto& m : e.GetObject())
        if (!m.value.IsArray()) {
            EXPECT_TRUE(m.value.IsString()) << m.name.GetString();
        }
    EXPECT_EQ(text(list, "isHadRoul"), "1");
    const int index = std::stoi(text(list, "winArrayIndex"));
    // The prize is the record's sector, whatever bet the client names.
    EXPECT_EQ(win(list), std::stoll(BonusPages::sectorMoney()[static_cast<size_t>(index)]) * 2);
    EXPECT_EQ(text(list, "totalMoney"), std::to_string(start + win(list)));
    EXPECT_EQ(server.balance(user), start + win(list));

    // The client's retry of the list: the same answer, nothing more credited.
    rapidjson::Document again = slot(true);
    EXPECT_EQ(text(again, "winArrayIndex"), std::to_string(index));
    EXPECT_EQ(server.balance(user), start + win(list));

    rapidjson::Document spin = slot(false);
    ASSERT_EQ(code(spin), "0001");
    EXPECT_EQ(text(spin, "isHadRoul"), "0");
    EXPECT_FALSE(spin["param"][0].HasMember("result"));
    EXPECT_EQ(text(spin, "totalMoney"), std::to_string(start + win(list) + win(spin)));
    EXPECT_FALSE(pages.bonus->pending(user, "1"));
    EXPECT_EQ(code(slot(false)), "0002");
    EXPECT_EQ(server.balance(user), start + win(list) + win(spin));
}

TEST_F(BonusPagesTest, TheLobbySpinIsUsedUpAndEachFruitPurchaseAddsOne) {
    rapidjson::Document first = lobby();
    ASSERT_EQ(code(first), "0001");
    EXPECT_EQ(text(first, "prizeDir"), "fruit_099");
    EXPECT_EQ(text(first, "surplusTime"), "86400");
    EXPECT_EQ(text(first, "isHadRoul"), "<none>");
    EXPECT_EQ(server.balance(user), start + win(first));
    EXPECT_EQ(code(lobby()), "0002");

    // A verified "fruit_099" order adds one spin, once per order.
    const std::string data = R"({"orderId":"GPA.1","productId":"fruit_099","purchaseToken":"t","purchaseState":0})";
    const std::string signature = AccountPages::signPurchase(data, pages.accounts->storeKey());
    auto encode = [](const std::string& v) { return ZQNetWorking::UrlEncode(v); };
    const std::string body = "userCode=" + user + "&AdProp=-1&purchaseData=" + encode(data) +
                             "&dataSignature=" + encode(signature) +
                             "&md5=" + testserver::md5Hex(user + signature + server.signingKey());
    for (int i = 0; i < 2; ++i) {
        nettest::Completion c;
        engine::HttpClient::getInstance()->sendImmediate(nettest::makeRequest(
            engine::HttpRequest::Type::Post, server.serviceBase() + "goolgepay/servlet/paygoole", body, &c));
        ASSERT_TRUE(pumpUntil([&] { return c.called; }, 10));
    }
    EXPECT_EQ(pages.bonus->lobbySpins(user), 1);
    EXPECT_EQ(code(lobby()), "0001");
    EXPECT_EQ(code(lobby()), "0002");
}

TEST_F(BonusPagesTest, ShapedAnswersChangeNothingOnTheServer) {
    pages.bonus->award(user, "1", 100, 25, 2);
    struct Case {
        Shape shape;
        bool list;
        size_t elements;
        const char* missing;   // a key the element lacks, or ""
        std::string index;     // "" when not checked
    };
    const Case cases[] = {
        {Shape::ListWithoutSpins, true, 1, "isHadRoul", ""},
        {Shape::SpinWithoutSpins, false, 1, "isHadRoul", ""},
        {Shape::SpinWithoutIndex, false, 1, "winArrayIndex", ""},
        {Shape::IndexOutOfRange, false, 1, "", "99"},
        {Shape::EmptyParam, true, 0, "", ""},
        {Shape::TwoElements, false, 2, "", ""},
    };
    const std::string before = std::to_string(server.balance(user));
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.shape));
        pages.bonus->setShape(c.shape);
        rapidjson::Document d = slot(c.list);
        ASSERT_EQ(code(d), "0001");
        ASSERT_EQ(d["param"].Size(), c.elements);
        if (*c.missing) {
            EXPECT_FALSE(d["param"][0].HasMember(c.missing));
        }
        if (!c.index.empty()) {
            EXPECT_EQ(text(d, "winArrayIndex"), c.index);
        }
        EXPECT_EQ(std::to_string(server.balance(user)), before);
        EXPECT_TRUE(pages.bonus->pending(user, "1"));
    }
    // The record is as it was: the list still gives its first answer, two spins in all.
    EXPECT_EQ(text(slot(true), "isHadRoul"), "1");
    EXPECT_EQ(text(slot(false), "isHadRoul"), "0");
    EXPECT_FALSE(pages.bonus->pending(user, "1"));
}

} // namespace
