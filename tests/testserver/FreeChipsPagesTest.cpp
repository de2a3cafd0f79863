// The free-chips pages of the local server, over real HTTP on loopback: each
// take signed and paid once, the sign-in's two access types, gift codes once
// per account.
#include <string>

#include <gtest/gtest.h>
#include <rapidjson/document.h>

#include "tests/testserver/GamePagesTestSupport.h"

namespace {

using testserver::FreeChipsPages;

// Gives an empty text for an answer that did not parse or has no text code, which matches none of
// the expected codes.
std::string code(const rapidjson::Document& d) {
    return d.IsObject() && d.HasMember("code") && d["code"].IsString() ? d["code"].GetString() : "";
}
// Reads a text member of the first param entry. A missing member gives "", and so does a number,
// so comparing with "3000" also checks that the value was sent as text.
std::string firstText(const rapidjson::Document& d, const char* key) {
    if (!d.IsObject() || !d.HasMember("param") || !d["param"].IsArray() || d["param"].Empty()) return "";
    const rapidjson::Value& o = d["param"][0];
    return o.HasMember(key) && o[key].IsString() ? o[key].GetString() : "";
}

// Fixture on top of the game's full set of pages. The base opens the account and keeps its first
// balance in start, from which the expected totals are counted.
class FreeChipsPagesTest : public pagestest::GamePagesTest {
protected:
    FreeChipsPagesTest() : GamePagesTest("dev-freechips") {}
    // Worked out at each call because user is empty until SetUp has opened the account.
    std::string signature() const { return server.signatureFor(user); }
    // The game's bodies: signature first, then the user code, then the page's own pairs.
    std::string body(const std::string& rest = "") const { return "md5=" + signature() + "&userCode=" + user + rest; }
};

// One page name serves two handlers: a body without "type" gets the free-chips list, and one with
// it reaches the offline chips.
TEST_F(FreeChipsPagesTest, TheListAnswersWithoutTypeAndTheOfflineBodiesStillReachTheirHandler) {
    rapidjson::Document list = post("freeMoney.asp", body());
    ASSERT_EQ(code(list), "0001");
    EXPECT_EQ(firstText(list, "userNameType"), "2");
    EXPECT_EQ(firstText(list, "isgetreliefMoney"), "0");
    EXPECT_EQ(firstText(list, "shareType"), "2");
    EXPECT_EQ(firstText(list, "sharePrize"), "3000");
    // With "type" the offline chips answer, numbers and all.
    rapidjson::Document offline = post("freeMoney.asp", "userCode=" + user + "&type=0&md5=" + signature());
    ASSERT_EQ(code(offline), "0001");
    EXPECT_TRUE(offline["param"][0].HasMember("offlineMoney"));
    EXPECT_EQ(code(post("freeMoney.asp", "userCode=" + user)), "0005");
}

TEST_F(FreeChipsPagesTest, EachTakeNeedsItsSignatureAndPaysOnceADay) {
    // The pages that follow the same rule: what each needs besides signature and user code, and
    // what it pays.
    const struct {
        const char* page;
        std::string rest;
        long long prize;
    } takes[] = {
        {"getReliefMoney.asp", "", FreeChipsPages::kReliefPrize},
        {"freeMoneyShare.asp", "", FreeChipsPages::kSharePrize},
        {"getWeekPrize.asp", "&weekType=0", FreeChipsPages::kWeekPrize},
        {"nickname.asp", "", FreeChipsPages::kNicknamePrize},
    };
    // Runs on across the pages, so a prize paid twice or not at all shows in the next total as
    // well.
    long long balance = start;
    for (const auto& t : takes) {
        SCOPED_TRACE(t.page);
        // The nickname page also needs a name. Its encoded space and "&" must arrive as "a b&c",
        // which is checked after the loop.
        const std::string rest = std::string(t.page) == "nickname.asp" ? "&userName=a%20b%26c" : t.rest;
        // The refused requests come before the good one on purpose: they must neither pay nor use
        // up the take that follows.
        EXPECT_EQ(code(post(t.page, "userCode=" + user + rest)), "0005");
        EXPECT_EQ(code(post(t.page, "md5=bad&userCode=" + user + rest)), "0005");
        EXPECT_EQ(server.balance(user), balance);
        rapidjson::Document first = post(t.page, body(rest));
        ASSERT_EQ(code(first), "0001");
        balance += t.prize;
        EXPECT_EQ(firstText(first, "totalMoney"), std::to_string(balance));
        // The same signed body again is refused with the code a bad signature gets, this time with
        // a message to show.
        rapidjson::Document again = post(t.page, body(rest));
        EXPECT_EQ(code(again), "0005");
        EXPECT_FALSE(again["msg"].GetString()[0] == '\0');
        EXPECT_EQ(server.balance(user), balance);
    }
    EXPECT_EQ(pages.freeChips->nameOf(user), "a b&c");
    // The week prize was taken with weekType=0 in the loop; another week type does not open a
    // second payment.
    EXPECT_EQ(code(post("getWeekPrize.asp", body("&weekType=1"))), "0005");
    // The list shows what was taken.
    rapidjson::Document list = post("freeMoney.asp", body());
    // The flags have moved from their first values: relief from "0" to "1", nickname and share
    // from "2" to "1".
    EXPECT_EQ(firstText(list, "isgetreliefMoney"), "1");
    EXPECT_EQ(firstText(list, "userNameType"), "1");
    EXPECT_EQ(firstText(list, "shareType"), "1");
    // A new day opens the relief take again for the same account.
    pages.freeChips->newDay();
    EXPECT_EQ(code(post("getReliefMoney.asp", body())), "0001");
}

// Access type 0 lists the days and type 1 takes today's prize. Both need the signature.
TEST_F(FreeChipsPagesTest, SignInListsSevenDaysAndPaysTodayOnce) {
    rapidjson::Document days = post("SignIn.asp", body("&AccessTpye=0"));
    ASSERT_EQ(code(days), "0001");
    EXPECT_EQ(firstText(days, "ContinuousDays"), "3");
    EXPECT_EQ(firstText(days, "isSignInYorN"), "0");
    // The days count from 1 while the array counts from 0, so record[2] is day 3. Its values are
    // texts, the day number included.
    const rapidjson::Value& record = days["param"][0]["isContinuousSignIn"];
    ASSERT_EQ(record.Size(), 7u);
    EXPECT_STREQ(record[2]["i"].GetString(), "3");
    EXPECT_STREQ(record[2]["PrizeType"].GetString(), "0");
    EXPECT_STREQ(record[2]["Prize"].GetString(), "5");
    EXPECT_EQ(code(post("SignIn.asp", "userCode=" + user + "&AccessTpye=0")), "0005");
    // Day 2 is a chips day: its take moves the balance, once.
    pages.freeChips->set({"2", "2", 2});
    // The refusal leaves the day open, as the take with the right kind on the next line shows.
    EXPECT_EQ(code(post("SignIn.asp", body("&AccessTpye=1&PrizeType=0"))), "0005");  // not day 2's kind
    rapidjson::Document take = post("SignIn.asp", body("&AccessTpye=1&PrizeType=1"));
    ASSERT_EQ(code(take), "0001");
    // The total is the starting balance plus day 2's 3000 chips, and the repeat below must leave
    // it there.
    EXPECT_EQ(firstText(take, "totalMoney"), std::to_string(start + 3000));
    rapidjson::Document again = post("SignIn.asp", body("&AccessTpye=1&PrizeType=1"));
    EXPECT_EQ(code(again), "0005");
    EXPECT_EQ(server.balance(user), start + 3000);
    // The list now marks today as taken, where it said "0" at the start.
    EXPECT_EQ(firstText(post("SignIn.asp", body("&AccessTpye=0")), "isSignInYorN"), "1");
}

TEST_F(FreeChipsPagesTest, AGiftCodeCreditsOncePerAccountAndIsKeptAsData) {
    // Takes the code already encoded and the signature as an argument, so a good code can be sent
    // with a bad signature.
    auto gift = [&](const std::string& encoded, const std::string& signature) {
        return post("getGift.asp", "giftCode=" + encoded + "&md5=" + signature + "&userCode=" + user);
    };
    EXPECT_EQ(code(gift("WELCOME1", "bad")), "0005");
    // Decodes to "a b&c", a single value although it holds an "&". It is no known code, so it is
    // refused with a message and pays nothing.
    rapidjson::Document unknown = gift("a%20b%26c", signature());
    EXPECT_EQ(code(unknown), "0005");
    EXPECT_FALSE(std::string(unknown["msg"].GetString()).empty());
    EXPECT_EQ(server.balance(user), start);
    // The same code failed above with a bad signature; that attempt did not use it up.
    rapidjson::Document first = gift("WELCOME1", signature());
    ASSERT_EQ(code(first), "0001");
    EXPECT_FALSE(std::string(first["msg"].GetString()).empty());
    EXPECT_EQ(server.balance(user), start + FreeChipsPages::kGiftPrize);
    pages.freeChips->newDay();  // once per account, not per day
    EXPECT_EQ(code(gift("WELCOME1", signature())), "0005");
    EXPECT_EQ(server.balance(user), start + FreeChipsPages::kGiftPrize);
    // The refused code is not recorded, and the repeated one appears once.
    EXPECT_EQ(pages.freeChips->giftsOf(user), std::set<std::string>{"WELCOME1"});
}

} // namespace
