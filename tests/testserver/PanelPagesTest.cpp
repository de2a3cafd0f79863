// The test server's panel pages over loopback: signatures, the seeded players,
// friendship requests and answers, paging and the room messages.
#include <string>

#include <gtest/gtest.h>
#include <rapidjson/document.h>

#include "testserver/PanelPages.h"
#include "testserver/Server.h"
#include "tests/testserver/GamePagesTestSupport.h"

namespace {

using testserver::PanelPages;

// Fixture for the panel pages. The player is 100234, and the tests rely on the players, friends
// and requests that the pages are seeded with.
class PanelPagesTest : public pagestest::PageServerTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        // Has to be set before the panel pages are installed: they take over the same page name
        // and pass on to this handler what they do not answer themselves.
        server.setPageHandler("friendInteractive.asp", [](const testserver::Request&) {
            return testserver::Reply::envelope("0001", "gift shop");
        });
        pages = PanelPages::install(server);
        ASSERT_TRUE(server.start());
    }
    // POSTs `body` (already encoded) to `page`, signed as "100234" when `sign`.
    rapidjson::Document post(const std::string& page, std::string body, bool sign = true) {
        // The signature is for 100234 whatever user code the body names. A request from another
        // player needs sign = false and its own md5 pair.
        if (sign) body += "&md5=" + server.signatureFor(kUser);
        // Named with its class because the post above hides the one in the base.
        return PageServerTest::post(page, body);
    }
    static std::string code(const rapidjson::Document& d) {
        return d.IsObject() && d.HasMember("code") && d["code"].IsString() ? d["code"].GetString() : "<none>";
    }
    static constexpr const char* kUser = "100234";
    std::shared_ptr<PanelPages> pages;
};

TEST_F(PanelPagesTest, SignedPagesRefuseAMissingSignature) {
    for (const char* page : {"friendInformation.asp", "onlinePeople.asp", "checkFriendsList.asp", "userbaseinfo.asp"}) {
        SCOPED_TRACE(page);
        // One body carries the pairs of the four pages together, so the same text can be sent to
        // each of them.
        EXPECT_EQ(code(post(page, "userCode=100234&AccessTpye=0&seeUserCode=100235&bigType=3", false)), "0005");
    }
    EXPECT_EQ(code(post("friendInteractive.asp", "userCode=100234&AccessTpye=0&seeUserCode=100235", false)), "0005");
    // Other kinds of the page go to the handler installed before.
    EXPECT_EQ(code(post("friendInteractive.asp", "userCode=100234&AccessTpye=1&seeUserCode=100235&chanel=1")),
              "0001");
}

// The steps build on each other: a request sent or accepted early decides what a later one
// answers, so their order matters.
TEST_F(PanelPagesTest, RecordsFriendsRequestsAndJoin) {
    rapidjson::Document alice = post("friendInformation.asp", "userCode=100234&AccessTpye=0&seeUserCode=100235");
    ASSERT_EQ(code(alice), "0001");
    const auto& r = alice["param"][0];
    // Every value of the record is a text, the numbers too; the failure names the member that is
    // not.
    for (const auto& m : r.GetObject()) EXPECT_TRUE(m.value.IsString()) << m.name.GetString();
    EXPECT_STREQ(r["level"].GetString(), "12");
    EXPECT_STREQ(r["ifFriend"].GetString(), "0");
    EXPECT_STREQ(r["isJoin"].GetString(), "0");
    EXPECT_STREQ(post("friendInformation.asp", "userCode=100234&AccessTpye=0&seeUserCode=100236")["param"][0]["isJoin"]
                     .GetString(),
                 "1");
    // Join: a friend at a table, or "0006".
    rapidjson::Document join = post("friendInformation.asp", "userCode=100234&AccessTpye=4&seeUserCode=100236");
    EXPECT_STREQ(join["param"][0]["tablesize"].GetString(), "3");
    EXPECT_STREQ(join["param"][0]["checkpoint"].GetString(), "1");
    // This player is not at a table, as the isJoin of "0" above says, so there is nothing to join.
    EXPECT_EQ(code(post("friendInformation.asp", "userCode=100234&AccessTpye=4&seeUserCode=100235")), "0006");
    // Add by an invitation code; an unknown one is refused.
    EXPECT_EQ(code(post("friendInformation.asp", "userCode=100234&AccessTpye=1&username=P8KX41")), "0001");
    // Shows that the code was matched to a player and that the request is now waiting.
    EXPECT_TRUE(pages->requestPending(kUser, PanelPages::kFirstOnline));
    // Decodes to the single name "x&AccessTpye=3". If its "&" split the body, a second AccessTpye
    // would appear, and 3 is the value that removes a friend.
    EXPECT_EQ(code(post("friendInformation.asp", "userCode=100234&AccessTpye=1&username=x%26AccessTpye%3D3")),
              "0012");
    // Accept only what is pending; remove leaves the rest.
    EXPECT_EQ(code(post("friendInformation.asp", "userCode=100234&AccessTpye=2&seeUserCode=100235")), "0007");
    EXPECT_EQ(code(post("friendInformation.asp", "userCode=100234&AccessTpye=2&seeUserCode=100237")), "0001");
    // Accepting used up the request, so a second answer to it finds nothing pending.
    EXPECT_EQ(code(post("friendInformation.asp", "userCode=100234&AccessTpye=5&seeUserCode=100237")), "0007");
    rapidjson::Document removed = post("friendInformation.asp", "userCode=100234&AccessTpye=3&seeUserCode=100236");
    ASSERT_EQ(code(removed), "0001");
    // One friend at the start, one accepted and one removed: 1 + 1 - 1 = 1. The one left is the
    // player accepted above.
    ASSERT_EQ(removed["param"][0]["myFriend"].Size(), 1u);
    EXPECT_STREQ(removed["param"][0]["myFriend"][0]["userCode"].GetString(), PanelPages::kDave);
}

// Paging goes by the first position asked for, and a start past the end gives an empty list, not a
// refusal.
TEST_F(PanelPagesTest, ListsPageAndNeverShowTheAsker) {
    rapidjson::Document first = post("onlinePeople.asp", "userCode=100234&AccessTpye=1&peopleNumMin=0");
    ASSERT_EQ(code(first), "0001");
    // The first page holds 12 people and the page from 12 holds 1, so 13 are listed in all. The
    // friends come with the first page and are left out of the next.
    EXPECT_EQ(first["param"][0]["peopleNum"].Size(), 12u);
    EXPECT_TRUE(first["param"][0].HasMember("myFriend"));
    rapidjson::Document more = post("onlinePeople.asp", "userCode=100234&AccessTpye=1&peopleNumMin=12&peopleNumMax=23");
    EXPECT_EQ(more["param"][0]["peopleNum"].Size(), 1u);
    EXPECT_FALSE(more["param"][0].HasMember("myFriend"));
    // Asked as 100235 with that player's own signature; sign = false keeps post from adding a
    // second one for 100234.
    rapidjson::Document asAlice = post("onlinePeople.asp",
                                       "userCode=100235&AccessTpye=1&peopleNumMin=0&md5=" + server.signatureFor("100235"),
                                       false);
    for (const auto& p : asAlice["param"][0]["peopleNum"].GetArray()) EXPECT_STRNE(p["userCode"].GetString(), "100235");
    // Access type 2 lists the requests still waiting for an answer.
    rapidjson::Document requests = post("onlinePeople.asp", "userCode=100234&AccessTpye=2");
    ASSERT_EQ(requests["param"][0]["notHandleMsg_Array"].Size(), 1u);
    EXPECT_STREQ(requests["param"][0]["notHandleMsg_Array"][0]["userName"].GetString(), "Dave");

    EXPECT_EQ(post("checkFriendsList.asp", "seeUserCode=100234&userCode=100234&friendNumMin=0")["param"][0]["myFriend"]
                  .Size(),
              1u);
    EXPECT_EQ(post("checkFriendsList.asp", "seeUserCode=100234&userCode=100234&friendNumMin=10")["param"][0]["myFriend"]
                  .Size(),
              0u);
    // The gift list and the cards are answered without a signature, unlike the friends list above.
    EXPECT_EQ(post("chectGiftList.asp", "seeUserCode=100234&giftNumMin=0", false)["param"].Size(), 1u);
    EXPECT_EQ(post("chectGiftList.asp", "seeUserCode=100234&giftNumMin=10", false)["param"].Size(), 0u);
    // Here param is an object and not an array, and cardNum is a number, while the player records
    // send theirs as text.
    rapidjson::Document cards = post("goldCardList.asp", "userCode=100236", false);
    ASSERT_TRUE(cards["param"]["goldCardArray"].IsArray());
    EXPECT_TRUE(cards["param"]["goldCardArray"][0]["cardNum"].IsInt());
}

// Both actions change what the server stores: a like is counted and starts a wait, and a mood is
// kept for its player.
TEST_F(PanelPagesTest, LikesCoolDownAndMoodsAreStored) {
    rapidjson::Document like = post("friendInteractive.asp", "userCode=100234&AccessTpye=0&seeUserCode=100235");
    ASSERT_EQ(code(like), "0001");
    EXPECT_STREQ(like["param"][0]["timeLimit"].GetString(), "30");
    EXPECT_STREQ(like["param"][0]["nowlikeNum"].GetString(), "8");
    // The same like again falls within the wait of the first and is refused with its own code.
    EXPECT_EQ(code(post("friendInteractive.asp", "userCode=100234&AccessTpye=0&seeUserCode=100235")), "0008");
    // bigType=3 sets the mood. The text is stored decoded, with its "&" as part of the value.
    EXPECT_EQ(code(post("userbaseinfo.asp", "userCode=100234&concise=a%20b%26c&bigType=3")), "0001");
    EXPECT_EQ(pages->mood(kUser), "a b&c");
}

} // namespace
