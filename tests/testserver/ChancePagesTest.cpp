// The double-up and scratch pages of the local server, over real HTTP on
// loopback: the server decides every outcome and amount.
#include <string>

#include <gtest/gtest.h>
#include <rapidjson/document.h>

#include "engine/net/HttpClient.h"
#include "testserver/ChancePages.h"
#include "testserver/GamePages.h"
#include "testserver/Server.h"
#include "tests/engine/net/NetTestSupport.h"
#include "tests/support/EngineTest.h"
#include "tests/testserver/GamePagesTestSupport.h"

namespace {

using testserver::ChancePages;

class ChancePagesTest : public pagestest::GamePagesTest {
protected:
    ChancePagesTest() : GamePagesTest("dev-chances") {}
    // An empty md5 stands for the player's correct signature; any other value is sent as given.
    rapidjson::Document guess(const std::string& md5 = "") {
        return post("guess.asp", "userCode=" + user + "&bigType=0&type=1&md5=" +
                                     (md5.empty() ? server.signatureFor(user) : md5) + "&activeType=0");
    }
    // bigType 0 reads the panel without charging the player; 1 plays a card.
    rapidjson::Document wishing(int bigType) {
        return post("Wishing.asp",
                    "userCode=" + user + "&md5=" + server.signatureFor(user) + "&bigType=" + std::to_string(bigType));
    }
    static std::string text(const rapidjson::Document& d, const char* key) {
        if (!d.IsObject() || !d.HasMember("param") || !d["param"].IsArray() || d["param"].Empty()) return "<none>";
        const rapidjson::Value& e = d["param"][0];
        return e.HasMember(key) && e[key].IsString() ? e[key].GetString() : "<none>";
    }
    static std::string code(const rapidjson::Document& d) {
        return d.IsObject() && d.HasMember("code") ? d["code"].GetString() : "<none>";
    }
};

TEST_F(ChancePagesTest, TheDoubleUpPlaysOnlyTheStakeAWinLeftAndSettlesItsBalance) {
    EXPECT_EQ(code(guess()), "0007");
    // No stake is set yet, but the answer is 0005 and not 0007: the signature is judged before the
    // stake.
    EXPECT_EQ(code(guess("0123456789abcdef0123456789abcdef")), "0005");
    // Winning on 2000 answers 4000, adds 2000 to the balance and leaves 4000 as the next stake.
    // The loss then takes all 4000: start + 2000 - 4000 = start - 2000.
    pages.chances->setStake(user, 2000);
    pages.chances->forceGuess(ChancePages::Force::Win);
    rapidjson::Document won = guess();
    EXPECT_EQ(code(won), "0001");
    EXPECT_EQ(text(won, "getMoney"), "4000");
    EXPECT_EQ(server.balance(user), start + 2000);
    EXPECT_EQ(pages.chances->stake(user), 4000);
    pages.chances->forceGuess(ChancePages::Force::Loss);
    EXPECT_EQ(text(guess(), "getMoney"), "0");
    EXPECT_EQ(server.balance(user), start - 2000);
    // The loss cleared the stake, so there is nothing left to play.
    EXPECT_EQ(code(guess()), "0007");
    pages.chances->setStake(user, 1000);
    // This shape answers an amount too large for 32 bits, whatever the stake.
    pages.chances->setGuessShape(ChancePages::GuessShape::HugeMoney);
    EXPECT_EQ(text(guess(), "getMoney"), "99999999999");
}

TEST_F(ChancePagesTest, ScratchCardsPayIntoThePoolAndAWinTakesItAndNamesTheWinner) {
    rapidjson::Document panel = wishing(0);
    EXPECT_EQ(code(panel), "0001");
    EXPECT_EQ(text(panel, "jaskpot"), "5000000");
    EXPECT_EQ(text(panel, "enterMoney"), "10000");
    EXPECT_EQ(text(panel, "lastWinName"), "Ann");
    pages.chances->forceCard(ChancePages::Force::Loss);
    rapidjson::Document lost = wishing(1);
    EXPECT_EQ(text(lost, "isWin"), "0");
    EXPECT_EQ(text(lost, "totalMoney"), std::to_string(start - 10000));
    EXPECT_EQ(text(lost, "jaskpot"), "5010000");
    pages.chances->forceCard(ChancePages::Force::Win);
    // The card's 10000 goes into the pool before the win is paid, so the pool grows from 5010000
    // to 5020000 and the player gets his own stake back with it. Two cards cost 20000, which
    // leaves start + 5000000.
    rapidjson::Document won = wishing(1);
    EXPECT_EQ(text(won, "isWin"), "1");
    EXPECT_EQ(text(won, "jaskpot"), "5020000");
    EXPECT_EQ(text(won, "totalMoney"), std::to_string(start - 20000 + 5020000));
    EXPECT_EQ(server.balance(user), start - 20000 + 5020000);
    EXPECT_EQ(pages.chances->pool(), ChancePages::kPoolStart);
    EXPECT_EQ(text(wishing(0), "lastJaskPot"), "5020000");
    // 5000 does not cover the 10000 a card costs. The refusal must leave both the balance and the
    // pool as they were.
    server.setBalance(user, 5000);
    EXPECT_EQ(code(wishing(1)), "0002");
    EXPECT_EQ(server.balance(user), 5000);
    EXPECT_EQ(pages.chances->pool(), ChancePages::kPoolStart);
}

} // namespace
