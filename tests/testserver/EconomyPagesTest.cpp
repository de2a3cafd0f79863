// The test server's shop list and offline chips over loopback: signatures, the
// packs as every value a text, the per-type faults and the one-time credit.
#include <string>

#include <gtest/gtest.h>
#include <rapidjson/document.h>

#include "testserver/EconomyPages.h"
#include "testserver/Server.h"
#include "tests/testserver/GamePagesTestSupport.h"

namespace {

// Fixture for the shop and offline chips tests. The pages are installed and given their offline
// amount before the server starts, and the player then gets a balance of 100000, which the totals
// below build on.
class EconomyPagesTest : public pagestest::PageServerTest {
protected:
    void SetUp() override {
        // Calls the engine's set-up by name because the base page fixture has none of its own; an
        // override without this call would skip it.
        EngineTest::SetUp();
        pages = testserver::EconomyPages::install(server);
        pages->setOfflineAmount([] { return 25000; });
        ASSERT_TRUE(server.start());
        server.setBalance(kUser, 100000);
    }
    // Hides the two-argument post of the base. The signature goes on as a last pair, so the body
    // has to be encoded already; sign = false sends the same request without it, for the refusals.
    rapidjson::Document post(const std::string& page, std::string body, bool sign = true) {
        if (sign) body += "&md5=" + server.signatureFor(kUser);
        return PageServerTest::post(page, body);
    }
    static std::string code(const rapidjson::Document& d) {
        return d.IsObject() && d.HasMember("code") && d["code"].IsString() ? d["code"].GetString() : "<none>";
    }
    static constexpr const char* kUser = "100234";
    std::shared_ptr<testserver::EconomyPages> pages;
};

TEST_F(EconomyPagesTest, TheShopList) {
    EXPECT_EQ(code(post("rollQianShu.asp", "userCode=100234&shoptype=0", false)), "0005");
    rapidjson::Document goods = post("rollQianShu.asp", "userCode=100234&shoptype=0");
    ASSERT_EQ(code(goods), "0001");
    const auto& packs = goods["param"][0]["recharge"];
    ASSERT_EQ(packs.Size(), 3u);
    EXPECT_STREQ(packs[1]["mmCode"].GetString(), "chips_499");
    // A value sent as a JSON number would fail here, and the failure prints the member's name.
    for (const auto& p : packs.GetArray())
        for (const auto& m : p.GetObject()) EXPECT_TRUE(m.value.IsString()) << m.name.GetString();
    EXPECT_STREQ(goods["param"][0]["totalMoney"].GetString(), "100000");
    rapidjson::Document vip = post("rollQianShu.asp", "userCode=100234&shoptype=1");
    EXPECT_STREQ(vip["param"][0]["VIPExperience"].GetString(), "1200");

    // One set of options covers two shop types: type 0 still answers, now with nine packs, while
    // the listed type 1 is refused.
    testserver::EconomyPages::Options o;
    o.refuseShopTypes = {"1"};
    o.nineGoods = true;
    pages->set(o);
    EXPECT_EQ(post("rollQianShu.asp", "userCode=100234&shoptype=0")["param"][0]["recharge"].Size(), 9u);
    EXPECT_EQ(code(post("rollQianShu.asp", "userCode=100234&shoptype=1")), "0009");
}

TEST_F(EconomyPagesTest, OfflineChipsAreCreditedOnce) {
    // Type 0 asks and type 1 takes. Asking leaves the total at 100000; taking adds the 25000 and
    // answers 100000 + 25000 = 125000.
    rapidjson::Document amount = post("freeMoney.asp", "userCode=100234&type=0");
    ASSERT_EQ(code(amount), "0001");
    EXPECT_EQ(amount["param"][0]["totalMoney"].GetInt64(), 100000);
    EXPECT_EQ(amount["param"][0]["offlineMoney"].GetInt64(), 25000);
    rapidjson::Document credit = post("freeMoney.asp", "userCode=100234&type=1");
    EXPECT_EQ(credit["param"][0]["totalMoney"].GetInt64(), 125000);
    EXPECT_EQ(credit["param"][0]["offlineMoney"].GetInt64(), 25000);
    // The amount callback from SetUp still returns 25000, so the 0 here depends on the earlier
    // credit being remembered.
    rapidjson::Document again = post("freeMoney.asp", "userCode=100234&type=1");
    EXPECT_EQ(again["param"][0]["totalMoney"].GetInt64(), 125000);
    EXPECT_EQ(again["param"][0]["offlineMoney"].GetInt64(), 0);
    EXPECT_EQ(server.balance(kUser), 125000);
    testserver::EconomyPages::Options o;
    o.offlineWithoutCode = true;
    pages->set(o);
    rapidjson::Document noCode = post("freeMoney.asp", "userCode=100234&type=0");
    // Checked first because HasMember may be called on an object and nothing else.
    EXPECT_TRUE(noCode.IsObject());
    EXPECT_FALSE(noCode.HasMember("code"));
}

} // namespace
