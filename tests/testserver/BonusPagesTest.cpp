// The wheel page of the local server, over real HTTP on loopback.
#include <string>

#include <gtest/gtest.h>
#include <rapidjson/document.h>

#include "engine/net/HttpClient.h"
#include "engine/net/WebSocket.h"
#include "game/framework/net/ZQNetWorking.h"
#include "testserver/BonusPages.h"
#include "testserver/Form.h"
#include "testserver/GamePages.h"
#include "testserver/Server.h"
#include "tests/engine/net/NetTestSupport.h"
#include "tests/support/EngineTest.h"
#include "tests/testserver/GamePagesTestSupport.h"

namespace {

using testserver::AccountPages;
using testserver::BonusPages;
using Shape = BonusPages::Shape;

// Sends wheel requests as one player and compares the answers with what the server holds. award()
// leaves a pending record for a player and a level; later requests use that record up, and the bet
// they carry plays no part in the prize. start serves as the balance before any win.
class BonusPagesTest : public pagestest::GamePagesTest {
protected:
    BonusPagesTest() : GamePagesTest("dev-wheel") {}
    // The slot wheel's body; `bet` is what the client claims.
    rapidjson::Document slot(bool list, const std::string& level = "1", const std::string& bet = "100") {
        // isFrist selects the request: 1 asks for the list of sectors, 0 for a spin. The level
        // travels as checkpoint, and a record made for one level does not answer for another.
        return post("roulette.asp", "md5=" + server.signatureFor(user) + "&userCode=" + user +
                                        "&rouletteType=1&betNum=" + bet + "&lineNum=25&checkpoint=" + level +
                                        "&checkType=0&isFrist=" + (list ? "1" : "0"));
    }
    // The lobby wheel is chosen by rouletteType=0 and needs neither a bet nor a level.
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
    // stoll throws on those markers, so an answer without winMoney ends the test with a failure.
    static long long win(const rapidjson::Document& d) { return std::stoll(text(d, "winMoney")); }

};

TEST_F(BonusPagesTest, ASlotBonusListsSpinsFromItsRecordAndEndsAfterItsLastSpin) {
    EXPECT_EQ(code(slot(true)), "0002");  // nothing pending
    // This record is worth two answers: the list, which already carries the first prize, and one
    // spin.
    pages.bonus->award(user, "1", 100, 25, 2);
    EXPECT_EQ(code(post("roulette.asp", "md5=00&userCode=" + user + "&rouletteType=1&isFrist=1")), "0005");
    EXPECT_EQ(code(slot(true, "2")), "0002");  // another level

    rapidjson::Document list = slot(true, "1", "999999");
    ASSERT_EQ(code(list), "0001");
    const rapidjson::Value& e = list["param"][0];
    ASSERT_EQ(e["result"].Size(), 12u);
    for (const auto& s : e["result"].GetArray())
        for (const char* key : {"money", "area", "type", "isGot"}) EXPECT_TRUE(s[key].IsString()) << key;
    // Every field outside an array has to be a string, amounts included, so one sent as a JSON
    // number is caught here.
    for (const auto& m : e.GetObject())
        if (!m.value.IsArray()) {
            EXPECT_TRUE(m.value.IsString()) << m.name.GetString();
        }
    // isHadRoul tells how many spins are left after this answer: 1 now, 0 after the next.
    EXPECT_EQ(text(list, "isHadRoul"), "1");
    const int index = std::stoi(text(list, "winArrayIndex"));
    // The prize is the record's sector, whatever bet the client names.
    EXPECT_EQ(win(list), std::stoll(BonusPages::sectorMoney()[static_cast<size_t>(index)]) * 2);
    // The list answer credits its prize at once; no separate request collects it.
    EXPECT_EQ(text(list, "totalMoney"), std::to_string(start + win(list)));
    EXPECT_EQ(server.balance(user), start + win(list));

    // The client's retry of the list: the same answer, nothing more credited.
    rapidjson::Document again = slot(true);
    // This request claimed a bet of 100 and the one before it 999999, yet the sector is the same.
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
    // One lobby spin is available here without any award() call.
    rapidjson::Document first = lobby();
    ASSERT_EQ(code(first), "0001");
    EXPECT_EQ(text(first, "prizeDir"), "fruit_099");
    EXPECT_EQ(text(first, "surplusTime"), "86400");
    // The lobby answer carries no isHadRoul, so a used-up wheel shows as code 0002 on the next
    // request.
    EXPECT_EQ(text(first, "isHadRoul"), "<none>");
    EXPECT_EQ(server.balance(user), start + win(first));
    EXPECT_EQ(code(lobby()), "0002");

    // A verified "fruit_099" order adds one spin, once per order.
    const std::string data = R"({"orderId":"GPA.1","productId":"fruit_099","purchaseToken":"t","purchaseState":0})";
    const std::string signature = AccountPages::signPurchase(data, pages.accounts->storeKey());
    // The values are encoded with the game's own routine, and after signing: the signature and the
    // md5 cover the raw text.
    auto encode = [](const std::string& v) { return ZQNetWorking::UrlEncode(v); };
    const std::string body = "userCode=" + user + "&AdProp=-1&purchaseData=" + encode(data) +
                             "&dataSignature=" + encode(signature) +
                             "&md5=" + testserver::md5Hex(user + signature + server.signingKey());
    // The same order goes out twice. Each pass has its own completion and waits for it, so the
    // second post is sent after the first was answered.
    for (int i = 0; i < 2; ++i) {
        nettest::Completion c;
        engine::HttpClient::getInstance()->sendImmediate(nettest::makeRequest(
            engine::HttpRequest::Type::Post, server.serviceBase() + "goolgepay/servlet/paygoole", body, &c));
        ASSERT_TRUE(pumpUntil([&] { return c.called; }, 10));
    }
    // One spin, not two: the first lobby() below uses it and the second is refused.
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
    // A shape alters one answer, so it is set again for each case. The record must survive all
    // six, which is why the balance and pending() are checked in every pass.
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.shape));
        pages.bonus->setShape(c.shape);
        rapidjson::Document d = slot(c.list);
        // The code stays 0001 in every case, so the client cannot tell a malformed answer by its
        // code.
        ASSERT_EQ(code(d), "0001");
        ASSERT_EQ(d["param"].Size(), c.elements);
        // An empty string means there is no key to check. EmptyParam depends on this, because it
        // has no element 0 to look into.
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

namespace {

// Level 13 pays its whole bonus in one spin request, although award() is given 3 as its last
// argument. The answer holds just winMoney and totalMoney.
TEST_F(BonusPagesTest, APirateBonusIsPaidOnceByItsOneRequest) {
    struct Case {
        Shape shape;
        long long win;
    };
    for (const Case c : {Case{Shape::Normal, BonusPages::kPiratesWin}, Case{Shape::NoWin, 0}}) {
        SCOPED_TRACE(c.win);
        // Read again in each pass, because the first pass leaves kPiratesWin in the balance.
        const long long before = server.balance(user);
        pages.bonus->award(user, "13", 100, 25, 3);
        EXPECT_EQ(code(slot(true, "13")), "0002");  // the chests ask for no list
        EXPECT_TRUE(pages.bonus->pending(user, "13"));
        // NoWin is a real outcome, unlike the shapes that spare the record: it pays 0 and still
        // uses the bonus up.
        if (c.shape != Shape::Normal) pages.bonus->setShape(c.shape);
        // The client's bet chooses nothing.
        rapidjson::Document d = slot(false, "13", "999999");
        ASSERT_EQ(code(d), "0001");
        ASSERT_EQ(d["param"].Size(), 1u);
        EXPECT_EQ(d["param"][0].MemberCount(), 2u);
        EXPECT_EQ(win(d), c.win);
        EXPECT_EQ(text(d, "totalMoney"), std::to_string(before + c.win));
        EXPECT_EQ(server.balance(user), before + c.win);
        EXPECT_FALSE(pages.bonus->pending(user, "13"));
        EXPECT_EQ(code(slot(false, "13")), "0002");  // used up
        EXPECT_EQ(server.balance(user), before + c.win);
    }
}

// On level 6 the list request settles everything: it credits the sum of three prizes, and the two
// spins after it leave the balance alone.
TEST_F(BonusPagesTest, AJugListFixesEveryPrizeAndCreditsTheBonusOnce) {
    EXPECT_EQ(code(slot(true, "6")), "0002");
    pages.bonus->award(user, "6", 100, 25, 3);
    EXPECT_EQ(code(slot(false, "6")), "0002");  // no spin before the list
    long long total = 0;
    // The expected sum comes from the server's own table: jugIndex(k) gives the entry for k = 0, 1
    // and 2.
    for (int k = 0; k < 3; ++k) total += std::stoll(BonusPages::jugPrizes()[static_cast<size_t>(BonusPages::jugIndex(k))]);
    for (int round = 0; round < 2; ++round) {  // a repeated list credits nothing more
        rapidjson::Document d = slot(true, "6", "999999");
        ASSERT_EQ(code(d), "0001");
        ASSERT_EQ(d["param"][0]["result"].Size(), 4u);
        EXPECT_STREQ(d["param"][0]["result"][3]["money"].GetString(), "8000");
        EXPECT_EQ(text(d, "winArrayIndex"), "1");
        EXPECT_EQ(text(d, "getMultiSum"), "3");
        // winMoney is 0 here although the balance already holds the full total; totalMoney is the
        // field that shows the credit.
        EXPECT_EQ(text(d, "winMoney"), "0");
        EXPECT_EQ(text(d, "isHadRoul"), "2");
        EXPECT_EQ(text(d, "totalMoney"), std::to_string(start + total));
        EXPECT_EQ(server.balance(user), start + total);
    }
    // EmptyParam uses nothing up, so the next normal spin still gives index 2 with one spin left.
    pages.bonus->setShape(Shape::EmptyParam);
    EXPECT_EQ(slot(false, "6")["param"].Size(), 0u);  // shaped: the record stays
    rapidjson::Document first = slot(false, "6");
    EXPECT_EQ(text(first, "winArrayIndex"), "2");
    EXPECT_EQ(text(first, "isHadRoul"), "1");
    EXPECT_EQ(text(first, "winMoney"), "5000");
    // The list has 4 entries, so index 9 is out of range. Unlike the same shape on level 1, this
    // one uses up the spin: isHadRoul drops to 0 and the record goes.
    pages.bonus->setShape(Shape::IndexOutOfRange);  // still the answer: the bonus moves on
    rapidjson::Document second = slot(false, "6");
    EXPECT_EQ(text(second, "winArrayIndex"), "9");
    EXPECT_EQ(text(second, "isHadRoul"), "0");
    EXPECT_EQ(text(second, "winMoney"), "7000");
    EXPECT_FALSE(pages.bonus->pending(user, "6"));
    EXPECT_EQ(code(slot(false, "6")), "0002");
    // The spins reported 5000 and 7000, yet the balance is still the one the list left.
    EXPECT_EQ(server.balance(user), start + total);
}

TEST_F(BonusPagesTest, TheHeroPickGivesFreeSpinsOnceWhateverHeroItNames) {
    // log is declared before ws, so it is destroyed after it and outlives the socket that reports
    // to it.
    nettest::SocketLog log;
    engine::RefPtr<engine::WebSocket> ws(new engine::WebSocket());
    ws->release();
    ASSERT_TRUE(ws->init(log, server.socketBase() + user + "/14/-1/0/" + server.signatureFor(user)));
    // The server speaks first; waiting for its message makes sure the connection is up before a
    // pick is sent.
    ASSERT_TRUE(pumpUntil([&] { return !log.messages.empty(); }, 5));
    // Picks the hero answers out of the other socket traffic. The list is rebuilt from the whole
    // log at each call, so its size is a running total for the test.
    auto answers = [&log] {
        std::vector<std::string> out;
        for (const auto& m : log.messages)
            if (m.find("ChoiceLSSmallGame") != std::string::npos) out.push_back(m);
        return out;
    };
    // Answers are compared as whole strings, so key order matters, and so does the type of
    // freespin: 3 and "3" are different answers.
    const std::string won = R"({"WebType":"ChoiceLSSmallGame","code":"0001","msg":"","param":{"freespin":3}})";
    const std::string none = R"({"WebType":"ChoiceLSSmallGame","code":"0002","msg":"No bonus","param":{}})";
    // answersExpected is the running total to wait for, not the number of new answers; a total
    // already reached would end the wait at once.
    auto pick = [&](int prize, size_t answersExpected) {
        ws->send(R"({"WebType":"ChoiceLSSmallGame","prizeNumber":)" + std::to_string(prize) + "}");
        EXPECT_TRUE(pumpUntil([&] { return answers().size() >= answersExpected; }, 5));
    };
    pick(1, 1);
    EXPECT_EQ(answers().back(), none);  // nothing pending
    pages.bonus->award(user, "14", 100, 25, 1);
    EXPECT_EQ(code(slot(true, "14")), "0002");  // not a wheel's to pay
    pick(3, 2);
    EXPECT_EQ(answers().back(), won);
    EXPECT_EQ(pages.spins->freeSpins(user), BonusPages::kHeroSpins);
    EXPECT_FALSE(pages.bonus->pending(user, "14"));
    pick(2, 3);
    EXPECT_EQ(answers().back(), none);  // a repeat
    // The server notes the number named in each pick, refused ones included.
    EXPECT_EQ(pages.bonus->choices(), (std::vector<int>{1, 3, 2}));

    struct Case {
        BonusPages::Choice choice;
        std::vector<std::string> heard;
    };
    const Case cases[] = {
        {BonusPages::Choice::FreespinText,
         {R"({"WebType":"ChoiceLSSmallGame","code":"0001","msg":"","param":{"freespin":"3"}})"}},
        {BonusPages::Choice::NoFreespin, {R"({"WebType":"ChoiceLSSmallGame","code":"0001","msg":"","param":{}})"}},
        {BonusPages::Choice::Duplicate, {won, won}},
        {BonusPages::Choice::Held, {won}},
    };
    for (const Case& c : cases) {
        // Spins are cleared first, so finding kHeroSpins at the end means exactly one grant, even
        // when the answer is sent twice.
        pages.spins->setFreeSpins(user, 0);
        pages.bonus->award(user, "14", 100, 25, 1);
        pages.bonus->setChoice(c.choice);
        const size_t before = answers().size();
        if (c.choice == BonusPages::Choice::Held) {
            // pick() would not do here, since it waits for an answer and this one is held back.
            ws->send(R"({"WebType":"ChoiceLSSmallGame","prizeNumber":1})");
            // The condition is never true, so this pumps until the time limit and gives a wrongly
            // sent answer the chance to arrive.
            pumpUntil([] { return false; }, 0.3);
            EXPECT_EQ(answers().size(), before);  // kept back
            // The spins are granted when the pick is handled, not when its answer is let go.
            EXPECT_EQ(pages.spins->freeSpins(user), BonusPages::kHeroSpins);
            pages.bonus->releaseHeldChoice();
            ASSERT_TRUE(pumpUntil([&] { return answers().size() == before + 1; }, 5));
        } else {
            pick(1, before + c.heard.size());
        }
        // Both iterators below must come from one vector, and answers() builds a new one per call,
        // hence the copy.
        const auto all = answers();
        EXPECT_EQ(std::vector<std::string>(all.begin() + static_cast<long>(before), all.end()), c.heard);
        EXPECT_EQ(pages.spins->freeSpins(user), BonusPages::kHeroSpins);
    }
    pages.bonus->pushChoiceAnswer(user);  // unasked
    // The first picks gave 3 answers and the cases 1, 1, 2 and 1, which makes 8; the unasked one
    // is the ninth.
    ASSERT_TRUE(pumpUntil([&] { return answers().size() == 9; }, 5));
    EXPECT_EQ(answers().back(), won);
}

} // namespace
