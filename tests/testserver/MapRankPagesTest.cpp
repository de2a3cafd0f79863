// The test server's adventure progress and rankings over loopback: the
// progress is read-only, a ranking needs the player's signature and each kind
// answers its own rows.
#include <string>

#include <gtest/gtest.h>
#include <rapidjson/document.h>

#include "testserver/AccountPages.h"
#include "testserver/MapRankPages.h"
#include "testserver/Server.h"
#include "tests/testserver/GamePagesTestSupport.h"

namespace {

// Fixture for the adventure progress and the rankings. The post it inherits adds no signature, so
// a test that needs one writes it into the body.
class MapRankPagesTest : public pagestest::PageServerTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        accounts = testserver::AccountPages::install(server);
        pages = testserver::MapRankPages::install(server);
        // The account's user code, which names the player in the requests below.
        ann = accounts->openAccount("ann-device");
        ASSERT_TRUE(server.start());
    }
    static std::string code(const rapidjson::Document& d) {
        return d.IsObject() && d.HasMember("code") && d["code"].IsString() ? d["code"].GetString() : "<none>";
    }
    std::shared_ptr<testserver::AccountPages> accounts;
    std::shared_ptr<testserver::MapRankPages> pages;
    std::string ann;
};

TEST_F(MapRankPagesTest, TheProgressIsFiveLevelsThreeOpenAndReadOnly) {
    // Asked twice with the same result: reading the progress does not change it. The body carries
    // no signature and is still answered.
    for (int i = 0; i < 2; ++i) {
        rapidjson::Document d = post("singledata.asp", "userCode=" + ann);
        ASSERT_EQ(code(d), "0001");
        const auto& p = d["param"][0];
        EXPECT_EQ(p["checkpoint"].GetInt(), 3);
        // The cards are an object with a member for each level, such as "l1", so the levels are
        // counted with MemberCount and the entries of one level with Size.
        EXPECT_EQ(p["goldCardArray"].MemberCount(), 5u);
        EXPECT_EQ(p["goldCardArray"]["l1"].Size(), 2u);
    }
}

TEST_F(MapRankPagesTest, ACompletedLevelOpensTheNextForThatAccountOnly) {
    const std::string bob = accounts->openAccount("bob-device");
    // Gives -1 when the answer has no checkpoint, which keeps a missing one apart from a real
    // level.
    auto checkpoint = [this](const std::string& user) {
        rapidjson::Document d = post("singledata.asp", "userCode=" + user);
        const auto& p = d["param"][0];
        return p.HasMember("checkpoint") ? p["checkpoint"].GetInt() : -1;
    };
    // The higher value wins: 4 and then 2 leaves Ann at 4. Bob had nothing opened and stays at the
    // 3 of the standard progress.
    pages->openLevels(ann, 4);
    pages->openLevels(ann, 2);  // never lowers
    EXPECT_EQ(checkpoint(ann), 4);
    EXPECT_EQ(checkpoint(bob), 3);
    // A progress without "checkpoint" gets the account's; a higher one stays.
    pages->setProgress(R"({"goldCardArray":{"l1":[]}})");
    EXPECT_EQ(checkpoint(ann), 4);
    // Bob has no opened level to fill the gap, so the member stays away. His earlier 3 came from
    // the progress text that was just replaced.
    EXPECT_EQ(checkpoint(bob), -1);
    pages->setProgress(R"({"checkpoint":5,"goldCardArray":{"l1":[]}})");
    // The text says 5 and the account has 4, so the higher 5 is answered.
    EXPECT_EQ(checkpoint(ann), 5);
    // Another code carries the same progress.
    pages->setProgressCode("0003");
    rapidjson::Document d = post("singledata.asp", "userCode=" + ann);
    EXPECT_EQ(code(d), "0003");
    EXPECT_EQ(d["param"][0]["checkpoint"].GetInt(), 5);
}

TEST_F(MapRankPagesTest, ARankingIsSignedAndEachKindHasItsOwnRows) {
    EXPECT_EQ(code(post("rankingList.asp", "md5=bad&userCode=" + ann + "&enterType=1")), "0005");
    // Ends in "enterType=", so the kind can be put right behind it. The signature does not depend
    // on the kind and serves for each of them.
    const std::string signedBy = "md5=" + server.signatureFor(ann) + "&userCode=" + ann + "&enterType=";
    // Collects the first user code of each ranking; three different ones in the expected order
    // show that the kinds do not share their rows.
    std::string firsts;
    for (const char* kind : {"1", "2", "3"}) {
        rapidjson::Document d = post("rankingList.asp", signedBy + kind);
        ASSERT_EQ(code(d), "0001") << kind;
        ASSERT_EQ(d["param"][0]["top"].Size(), 11u);
        EXPECT_TRUE(d["param"][0]["top"][0]["goldmoney"].IsString());
        // The second param entry holds the asker's own place, apart from the top rows in the
        // first.
        EXPECT_STREQ(d["param"][1]["thisRankingCode"].GetString(), "57");
        firsts += std::string(d["param"][0]["top"][0]["userCode"].GetString()) + ";";
    }
    EXPECT_EQ(firsts, "rich1;liked1;giver1;");
    // The signature is good here, so the refusal is about the unknown kind.
    EXPECT_EQ(code(post("rankingList.asp", signedBy + "4")), "0009");
    pages->setRows(0);
    EXPECT_EQ(post("rankingList.asp", signedBy + "1")["param"][0]["top"].Size(), 0u);
    // Six requests were sent and four count: kinds 1 to 3 and the empty list. The bad signature
    // and kind 4 were refused and are left out.
    EXPECT_EQ(pages->rankingRequests(), 4);
}

} // namespace
