// The shop's rows, pages and purchases against a scripted transport, and the
// goods-row rules alone.
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/Director.h"
#include "engine/core/Log.h"
#include "engine/net/HttpClient.h"
#include "engine/net/ScriptedHttpTransport.h"
#include "engine/scene/DrawNode.h"
#include "engine/widgets/ListView.h"
#include "engine/widgets/Text.h"
#include "game/economy/Shop.h"
#include "game/economy/ShopRows.h"
#include "game/framework/GameScene.h"
#include "game/framework/ZQMData.h"
#include "game/framework/host/NativeEntries.h"
#include "tests/game/economy/EconomyTestSupport.h"
#include "tests/game/framework/pay/PayTestSupport.h"
#include "tests/support/EngineTest.h"
#include "tests/support/TestHost.h"

namespace {

using engine::InputSimulator;
using engine::ScriptedHttpTransport;

rapidjson::Document json(const std::string& text) {
    rapidjson::Document d;
    d.Parse(text.c_str());
    return d;
}

// Checks flags, texts and stored keys for single records, then the limits of the whole list. An
// empty `bonusText` in a case means that the text is not compared.
TEST(ShopRows, TheRowRules) {
    struct Case {
        const char* record;
        bool bonus;
        std::string bonusText;
        bool coins;
        // Expected keys in stored order. "shopMore" appears just for rows with a bonus and "coins"
        // just for rows that show coins; the other five are stored even when the record lacks
        // them, as the second case shows with no "money".
        std::vector<std::string> keys;
    } cases[] = {
        {R"({"money":"9.99","goldMoney":"300000","shopMore":"0","coins":"0","mmCode":"chips_999"})", false, "", false,
         {"money", "goldMoney", "nowGoldMoney", "vipIntegral", "mmCode"}},
        {R"({"shopMore":"1","coins":"5"})", true, "100% more chips!", true,
         {"money", "goldMoney", "nowGoldMoney", "shopMore", "vipIntegral", "coins", "mmCode"}},
        {R"({"shopMore":"2"})", true, "200% more chips!", false,
         {"money", "goldMoney", "nowGoldMoney", "shopMore", "vipIntegral", "mmCode"}},
        {R"({"shopMore":"99999999"})", true, "9999999900% more chips!", false,
         {"money", "goldMoney", "nowGoldMoney", "shopMore", "vipIntegral", "mmCode"}},
    };
    // The bonus percentage is shopMore times 100. For 99999999 that gives 9999999900, which is
    // more than 32 bits hold, so the multiplication needs a wider type.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.record);
        rapidjson::Document d = json(c.record);
        GoodsRow row = ShopRows::read(d);
        EXPECT_EQ(row.bonus(), c.bonus);
        EXPECT_EQ(row.bonusText(), c.bonusText.empty() ? row.bonusText() : c.bonusText);
        EXPECT_EQ(row.showCoins(), c.coins);
        std::vector<std::string> keys;
        for (const auto& kv : row.stored()) keys.push_back(kv.first);
        EXPECT_EQ(keys, c.keys);
    }
    rapidjson::Document nine = json(R"([{},{},{},{},{},{},{},{},{}])");
    // Nine records are cut to seven, the number of rows the shop's list has. An object in place of
    // the array gives an empty list.
    EXPECT_EQ(ShopRows::readAll(nine).size(), 7u);
    EXPECT_TRUE(ShopRows::readAll(json(R"({"a":1})")).empty());
}

// Three packs for the three row layouts: a bonus without coins, a bonus with coins, and neither.
// The last has no "mmCode", so that row has nothing to buy.
const char* kGoods = R"({"code":"0001","msg":"","param":[{"totalMoney":"125000","recharge":[
 {"money":"0.99","goldMoney":"20000","nowGoldMoney":"40000","shopMore":"1","vipIntegral":"10","coins":"0","mmCode":"chips_099"},
 {"money":"4.99","goldMoney":"60000","nowGoldMoney":"180000","shopMore":"2","vipIntegral":"50","coins":"5","mmCode":"chips_499"},
 {"money":"9.99","goldMoney":"300000","nowGoldMoney":"300000","shopMore":"0","vipIntegral":"100","coins":"0"}]}]})";
// One reply for both kinds (the scripted transport matches by URL): the goods
// handler reads the packs, the VIP handler the standing.
const std::string kBoth = std::string(kGoods).substr(0, std::string(kGoods).size() - 2) +
                          R"(,{"VIPLevel":"3","VIPExperience":"1200"}]})";
// The amounts differ from those in the goods reply, so a test can tell that the balance came from
// a verified purchase. "telphoneSum" ends up in ZQMData's `chip`.
const char* kCredit = R"({"code":"0001","msg":"Chips added","param":[{"totalMoney":"305000","VIPLevel":"2","telphoneSum":"17"}]})";

class ShopTest : public economytest::RootTest {
protected:
    // The route is connected here and not in open(), because some tests deliver a store result
    // without opening a shop at all.
    void SetUp() override {
        RootTest::SetUp();
        Shop::connectRoute();
    }
    // Gives the shop to root and lets one second pass, so replies and re-posts due in that time
    // have already happened when it returns. The returned pointer holds no reference of its own;
    // don't use it after the shop is removed from its parent.
    Shop* open() {
        auto* shop = new Shop();
        EXPECT_TRUE(shop->init());
        shop->autorelease();
        root->addChild(shop, 1);
        advance(1);  // faded in
        return shop;
    }
    // Request bodies in the order they were recorded, picked by a part of the URL. Clearing the
    // transport's rules does not clear its records, so the counts in a test add up from its start.
    std::vector<std::string> bodies(const std::string& part) const {
        std::vector<std::string> out;
        for (const auto& r : http->records())
            if (r.exchange.url.find(part) != std::string::npos) out.push_back(r.exchange.body);
        return out;
    }
    // Counts posts to the shop page by the "shoptype" in their body: "0" asks for the goods, "1"
    // for the VIP standing.
    size_t shopPosts(const char* type) const {
        size_t n = 0;
        for (const auto& b : bodies("rollQianShu.asp"))
            if (b.find(std::string("shoptype=") + type) != std::string::npos) ++n;
        return n;
    }
    // The cast gives null for a node that is not a Text, which is why the coin picture is looked
    // up without this helper.
    static engine::Text* label(Shop* shop, const std::string& name) {
        return dynamic_cast<engine::Text*>(SlotFunction::seekNodeByName(shop, name));
    }
};

TEST_F(ShopTest, TheRowsShowTheGoods) {
    http->when("rollQianShu", ScriptedHttpTransport::reply(200, kGoods));
    Shop* shop = open();
    runFrames(2);
    EXPECT_EQ(ZQMData::getInstance()->money, 125000);
    const auto rows = shop->getGoodsView()->getItems();
    ASSERT_EQ(rows.size(), 7u);
    // The list keeps seven rows whatever the reply holds. With three packs, rows 0 to 2 are shown
    // and the other four are hidden.
    for (size_t i = 0; i < 7; ++i) EXPECT_EQ(rows[i]->isVisible(), i < 3) << i;
    EXPECT_EQ(label(shop, "lbl_money2")->getString(), "$4.99");
    EXPECT_EQ(label(shop, "lbl_goldMoney2")->getString(), "60,000");
    EXPECT_EQ(label(shop, "lbl_shopMore2")->getString(), "200% more chips!");
    EXPECT_EQ(label(shop, "lbl_coins2")->getString(), "5");
    bool struck = false;
    // With a bonus the old amount is struck out by a DrawNode under its label, so finding such a
    // child is the proof of the line.
    for (engine::Node* c : label(shop, "lbl_goldMoney2")->getChildren()) struck |= dynamic_cast<engine::DrawNode*>(c) != nullptr;
    EXPECT_TRUE(struck);
    // "coins" 0 hides the coin picture and amount.
    EXPECT_FALSE(label(shop, "lbl_coins1")->isVisible());
    EXPECT_FALSE(SlotFunction::seekNodeByName(shop, "img_coins1")->isVisible());
    // "shopMore" 0: one enlarged, moved amount.
    engine::Text* plain = label(shop, "lbl_goldMoney3");
    EXPECT_FALSE(label(shop, "lbl_shopMore3")->isVisible());
    EXPECT_FALSE(label(shop, "lbl_nowGoldMoney3")->isVisible());
    EXPECT_FLOAT_EQ(plain->getFontSize(), ShopRows::kPlainFontSize);
    // A row buys its product, kind 0; a row without "mmCode" buys nothing.
    InputSimulator::tapAt(InputSimulator::centreOf(rows[1]));
    // Both taps happen before the calls are counted. The single call must therefore come from the
    // second row, and the third row's tap must have made none.
    InputSimulator::tapAt(InputSimulator::centreOf(rows[2]));
    auto buys = host->callsTo("OtherPay");
    ASSERT_EQ(buys.size(), 1u);
    EXPECT_EQ(buys[0].text(2), "chips_499");
    EXPECT_EQ(buys[0].integer(1), 0);
}

TEST_F(ShopTest, PagesAndRequests) {
    // The VIP page posts to the same URL as the goods page, so the one scripted reply has to
    // satisfy both handlers.
    http->when("rollQianShu", ScriptedHttpTransport::reply(200, kBoth));
    Shop* shop = open();
    runFrames(2);
    InputSimulator::tap("btn_vip");
    runFrames(2);
    EXPECT_TRUE(shop->getVipPanel()->isVisible());
    EXPECT_FALSE(shop->getGoodsView()->isVisible());
    EXPECT_EQ(label(shop, "lbl_shop_viplevel")->getString(), "3");
    EXPECT_EQ(ZQMData::getInstance()->vipLevel, "3");
    InputSimulator::tap("btn_chips");
    runFrames(2);
    EXPECT_TRUE(shop->getGoodsView()->isVisible());
    InputSimulator::tap("btn_vip");
    runFrames(2);
    // The VIP page was opened twice and asked twice. Going back to the chips page sent nothing
    // new, so the goods stay at one request.
    EXPECT_EQ(shopPosts("1"), 2u);
    EXPECT_EQ(shopPosts("0"), 1u);
}

TEST_F(ShopTest, TransportFailuresAreBoundedAndRepostTheRequestThatFailed) {
    http->when("rollQianShu", ScriptedHttpTransport::failure("refused"));
    Shop* shop = open();
    advance(1);
    // The limit is three posts in total. The extra second leaves time for a fourth, so an
    // unbounded retry would be noticed.
    EXPECT_EQ(shopPosts("0"), 3u);  // the first and two re-posts
    size_t lost = 0;
    // The comparison adds 0 or 1, so this counts the connection-lost nodes. There must be one for
    // the whole round, not one per failed post, and the busy node has to be gone.
    for (engine::Node* c : shop->getChildren()) lost += c->getTag() == Shop::kLostTag;
    EXPECT_EQ(lost, 1u);
    EXPECT_EQ(shop->getChildByTag(Shop::kBusyTag), nullptr);
    // A VIP failure re-posts the VIP request.
    http->clearRules();
    http->when("rollQianShu", ScriptedHttpTransport::failure("refused", 0));
    shop->ShowVIP();
    advance(1);
    EXPECT_EQ(shopPosts("1"), 3u);
    // Still the three goods posts from before. A retry that fell back to the goods request would
    // raise this count and leave the VIP count short.
    EXPECT_EQ(shopPosts("0"), 3u);
}

TEST_F(ShopTest, ARefusalShowsItsMessage) {
    http->when("rollQianShu", ScriptedHttpTransport::reply(200, R"({"code":"0009","msg":"Shop closed"})"));
    Shop* shop = open();
    runFrames(2);
    csDialog* dialog = nullptr;
    // The dialog is searched among the shop's direct children, since the refusal belongs to the
    // shop and not to the root scene.
    for (engine::Node* c : shop->getChildren())
        if (auto* d = dynamic_cast<csDialog*>(c)) dialog = d;
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->getLocalZOrder(), Shop::kDialogZ);
    EXPECT_EQ(paytest::dialogText(dialog), "Shop closed");
}

// Follows store results from PayFinish to the credit: a result of 0, a shop that closes before its
// post, two purchases close together, and a repeated one. The log is captured from the first line,
// so the check at the end covers the whole run.
TEST_F(ShopTest, StoreResultsAreVerifiedOnceEach) {
    engine::LogCapture log;
    http->when("paygoole", ScriptedHttpTransport::reply(200, kCredit));
    // An empty "param" keeps the goods reply from setting the balance, so the money checked later
    // can come from the verification alone.
    http->when("rollQianShu", ScriptedHttpTransport::reply(200, R"({"code":"0001","msg":"","param":[]})"));
    // Result 0: nothing.
    PayFinish(0, R"({"orderId":"A"})", "sigA", 0);
    advance(1);
    EXPECT_TRUE(bodies("paygoole").empty());
    // Result 1 with the shop closed meanwhile: one post 0.5 s later, without "AdProp".
    Shop* shop = open();
    ZQMData::getInstance()->money = 0;
    PayFinish(1, R"({"orderId":"B"})", "sigB", 0);
    runFrames(1);
    // The shop goes away while the post is still waiting for its 0.5 s. The post must still be
    // sent, so the pending purchase cannot live in the Shop node.
    shop->removeFromParent();
    // One frame and 0.4 s lie before the 0.5 s mark, and the next 0.2 s pass it. Together the two
    // checks pin the delay from both sides.
    advance(0.4);
    EXPECT_TRUE(bodies("paygoole").empty());
    advance(0.2);
    ASSERT_EQ(bodies("paygoole").size(), 1u);
    EXPECT_EQ(bodies("paygoole")[0].find("AdProp"), std::string::npos);
    EXPECT_EQ(root->getChildByTag(GameScene::kPayOverlayTag), nullptr);  // no overlay for the shop
    EXPECT_EQ(root->getKeyListenerCount(), 0u);
    runFrames(2);
    EXPECT_EQ(ZQMData::getInstance()->money, 305000);
    EXPECT_EQ(ZQMData::getInstance()->chip, "17");
    ASSERT_EQ(paytest::dialogs().size(), 1u);
    EXPECT_EQ(paytest::dialogText(paytest::dialogs()[0]), "Chips added");
    EXPECT_EQ(paytest::dialogs()[0]->getLocalZOrder(), GameScene::kPayDialogZ);
    // Closes the credit dialog before the next part, which begins with no dialog open.
    ASSERT_TRUE(paytest::pressOk());
    // Two results within 0.5 s: two bodies; the same purchase twice while pending: one.
    http->clearRules();
    // Held requests get no answer, so the purchases stay pending. That is the state in which a
    // repeated result has to be recognised.
    http->when("paygoole", ScriptedHttpTransport::hold());
    PayFinish(1, R"({"orderId":"C"})", "sigC", 0);
    PayFinish(1, R"({"orderId":"D"})", "sigD", 0);
    PayFinish(1, R"({"orderId":"D"})", "sigD", 0);
    advance(1);
    // One body from purchase B, still on record, plus one each for C and D. The repeated D adds
    // none, and two records are left pending.
    EXPECT_EQ(bodies("paygoole").size(), 3u);
    EXPECT_EQ(root->getPendingPayCount(), 2u);
    const std::string body = bodies("paygoole").back();
    // Takes everything after "md5=" up to the end of the body. The length of 32 holds only while
    // the digest is the last field, so a field added behind it breaks this check.
    const std::string md5 = body.substr(body.find("md5=") + 4);
    ASSERT_EQ(md5.size(), 32u);
    // Order data, signatures and the digest must not reach the log. The digest is taken from a
    // real body, so its exact text is what is searched for.
    for (const std::string& secret : {std::string("orderId"), std::string("sigB"), std::string("sigC"),
                                      std::string("sigD"), md5})
        EXPECT_EQ(log.text().find(secret), std::string::npos) << secret;
}

// A shop purchase and an offer verified at once each settle their own record:
// the shop's posts nothing, the offer's "N_PAYFINISHED" at OK.
TEST_F(ShopTest, AShopAndAnOfferVerificationSettleTheirOwnRecords) {
    engine::RefPtr<paytest::Notices> notices(new paytest::Notices);
    // `new` starts with one reference and the RefPtr takes another. Dropping the first leaves the
    // RefPtr as the sole owner.
    notices->release();
    http->when("paygoole", ScriptedHttpTransport::hold());
    PayFinish(1, R"({"orderId":"S"})", "sigS", 0);
    // Passes the shop's 0.5 s delay before the offer starts, so the shop's request is first in the
    // waiting list and the offer's second.
    advance(0.6);
    root->GamePay("offer_499", 2, "&AdProp=-1");
    root->GamePayBack(2, 1, R"({"orderId":"O"})", "sigO");
    runFrames(1);
    ASSERT_EQ(http->waiting().size(), 2u);
    EXPECT_NE(root->getChildByTag(GameScene::kPayOverlayTag), nullptr);  // the offer's
    // The shop's reply settles its record only: the offer's overlay stays.
    const auto waiting = http->waiting();
    http->respond(waiting[0], 200, kCredit);
    runFrames(2);
    EXPECT_EQ(root->getPendingPayCount(), 1u);
    EXPECT_NE(root->getChildByTag(GameScene::kPayOverlayTag), nullptr);
    http->respond(waiting[1], 200, kCredit);
    runFrames(2);
    EXPECT_EQ(root->getChildByTag(GameScene::kPayOverlayTag), nullptr);
    EXPECT_EQ(root->getPendingPayCount(), 0u);
    ASSERT_EQ(paytest::dialogs().size(), 2u);
    // Both dialogs must be confirmed, because the offer's notice is sent at OK and not when the
    // reply arrives.
    ASSERT_TRUE(paytest::pressOk());
    ASSERT_TRUE(paytest::pressOk());
    size_t finished = 0;
    // rfind with position 0 matches at the start of the text alone, so this counts the posts that
    // begin with the notice's name. The shop's OK must not add a second.
    for (const auto& p : notices->posts) finished += p.rfind("N_PAYFINISHED", 0) == 0;
    EXPECT_EQ(finished, 1u);
}

TEST_F(ShopTest, FailedShopVerificationsRetryWithTheirOwnDetail) {
    // Status 200 with a body that is not JSON. It has to count as a failed try, neither as a
    // credit nor as a final refusal.
    http->when("paygoole", ScriptedHttpTransport::reply(200, "<html>busy</html>"));
    PayFinish(1, R"({"orderId":"E"})", "sigE", 0);
    advance(0.6);
    EXPECT_EQ(bodies("paygoole").size(), 1u);
    advance(1.1);
    EXPECT_EQ(bodies("paygoole").size(), 2u);  // an HTML page is no answer
    http->clearRules();
    http->when("paygoole", ScriptedHttpTransport::failure("refused"));
    advance(20);
    // The two unreadable replies and the refused connections share one round of five: two posts
    // before the rule changed and three after. The 20 s are ample, so a sixth post would show.
    EXPECT_EQ(bodies("paygoole").size(), 5u);
    auto events = host->callsTo("appStatistics");
    size_t shopEvents = 0;
    for (const auto& e : events) shopEvents += e.text(1) == "Shop onReload";
    EXPECT_GE(shopEvents, 1u);
    // The round is over: the dialog's OK starts five more.
    ASSERT_EQ(paytest::dialogs().size(), 1u);
    EXPECT_EQ(paytest::dialogs()[0]->getType(), DialogConnectionLost);
    // OK starts a new round with a fresh count, hence ten posts in total and not just one more.
    ASSERT_TRUE(paytest::pressOk());
    advance(20);
    EXPECT_EQ(bodies("paygoole").size(), 10u);
}

} // namespace
