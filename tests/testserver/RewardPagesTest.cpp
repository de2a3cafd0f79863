// The sign-in, task and poll pages of the local server, over real HTTP on loopback.
#include <string>

#include <gtest/gtest.h>
#include <rapidjson/document.h>

#include "testserver/GamePages.h"
#include "testserver/Server.h"
#include "tests/testserver/GamePagesTestSupport.h"

namespace {

using testserver::RewardPages;

// Posts signed forms to the sign-in, task and poll pages of a server started afresh for each test,
// then checks the JSON reply against the balance the server holds. SetUp installs the pages,
// starts the server and opens one account, whose code signedBody puts into the forms. The tests
// reach the handlers' own state through pages, for instance to queue a poll before posting for it.
class RewardPagesTest : public pagestest::PageServerTest {
protected:
    // The pages go in before the server starts, so no request can arrive ahead of its handler.
    void SetUp() override {
        EngineTest::SetUp();
        pages = testserver::installGamePages(server);
        ASSERT_TRUE(server.start());
        user = pages.accounts->openAccount("dev-rewards");
    }
    // The signature covers the user code alone, so rest can change from call to call without
    // affecting md5.
    std::string signedBody(const std::string& rest = "") const {
        return "userCode=" + user + rest + "&md5=" + server.signatureFor(user);
    }
    // A reply that is not an object, or whose code is missing or not text, gives "", so the
    // comparison fails instead of rapidjson asserting.
    static std::string code(const rapidjson::Document& d) {
        return d.IsObject() && d.HasMember("code") && d["code"].IsString() ? d["code"].GetString() : "";
    }

    testserver::GamePages pages;
    std::string user;
};

TEST_F(RewardPagesTest, EveryPageRefusesAMissingOrWrongSignature) {
    for (const char* page : {"signed.asp", "getTaskList.asp", "scatterinfo.asp"}) {
        SCOPED_TRACE(page);
        EXPECT_EQ(code(post(page, "userCode=" + user + "&accessType=1")), "0005");
        EXPECT_EQ(code(post(page, "userCode=" + user + "&accessType=1&md5=00")), "0005");
        // The signed request differs in its md5, and reads the calendar with accessType=0 so that
        // it takes no chips itself.
        EXPECT_EQ(code(post(page, signedBody("&accessType=0"))), "0001");
    }
    // The refused posts with accessType=1 must not have marked today's chips as taken.
    EXPECT_FALSE(pages.rewards->taken(user));
}

TEST_F(RewardPagesTest, TodaysChipsAreCreditedOnce) {
    const long long start = server.balance(user);
    rapidjson::Document calendar = post("signed.asp", signedBody("&accessType=0"));
    ASSERT_EQ(code(calendar), "0001");
    EXPECT_STREQ(calendar["param"][0]["signNum"].GetString(), "2");
    EXPECT_STREQ(calendar["param"][0]["isCanReceive"].GetString(), "1");
    EXPECT_EQ(calendar["param"][0]["signedReward_Array"].Size(), 8u);
    rapidjson::Document take = post("signed.asp", signedBody("&accessType=1"));
    ASSERT_EQ(code(take), "0001");
    // The page sends totalMoney as text, hence the comparison with a string.
    EXPECT_EQ(take["param"][0]["totalMoney"].GetString(), std::to_string(start + RewardPages::kTodayChips));
    rapidjson::Document again = post("signed.asp", signedBody("&accessType=1"));
    EXPECT_EQ(code(again), "0005");
    // A second take shares code 0005 with a refused signature, so the message tells the two apart.
    EXPECT_STREQ(again["msg"].GetString(), "Already signed in today");
    EXPECT_EQ(server.balance(user), start + RewardPages::kTodayChips);
    EXPECT_STREQ(post("signed.asp", signedBody("&accessType=0"))["param"][0]["isCanReceive"].GetString(), "0");
}

TEST_F(RewardPagesTest, TheTaskListIsAnObjectOfThreeTiersAndThePollCreditsItsTaskReward) {
    rapidjson::Document tasks = post("getTaskList.asp", signedBody());
    ASSERT_EQ(code(tasks), "0001");
    // Here param is an object, while the sign-in and poll pages wrap theirs in an array.
    ASSERT_TRUE(tasks["param"].IsObject());
    EXPECT_EQ(tasks["param"]["taskTime"].GetInt(), RewardPages::kTaskTime);
    EXPECT_EQ(tasks["param"]["bronzeStr"].Size(), 3u);
    EXPECT_TRUE(tasks["param"]["silverStr"].IsArray());
    EXPECT_TRUE(tasks["param"]["goldStr"].IsArray());
    const long long start = server.balance(user);
    // The queued poll is used up by the next post, which also credits the reward.
    pages.lobby->queuePoll(testserver::LobbyPages::Poll::TaskNews);
    rapidjson::Document poll = post("scatterinfo.asp", signedBody());
    ASSERT_EQ(code(poll), "0001");
    const long long after = start + testserver::LobbyPages::kTaskRewardChips;
    EXPECT_EQ(poll["param"][0]["taskStr"][1]["totalMoney"].GetInt64(), after);
    EXPECT_EQ(server.balance(user), after);
    EXPECT_EQ(post("scatterinfo.asp", signedBody())["param"][0]["taskStr"].Size(), 0u);  // one shape, one poll
}

} // namespace
