// The panel's node-free rules: the player record, the like cool-down, the
// request bodies and the friends grid's geometry.
#include <cmath>

#include <gtest/gtest.h>
#include <rapidjson/document.h>

#include "game/framework/ZQMData.h"
#include "game/social/FriendsLayer.h"
#include "game/social/LikeCooldown.h"
#include "game/social/PanelPaging.h"
#include "game/social/PlayerRecord.h"
#include "game/social/SocialRequests.h"
#include "testserver/Form.h"
#include "tests/support/EngineTest.h"

namespace {

// The parsed document dies on return, so a PlayerRecord must not keep pointers into it.
PlayerRecord record(const char* json) {
    rapidjson::Document d;
    d.Parse(json);
    return PlayerRecord::read(d);
}

// Each row pairs one JSON record with everything read from it. Percentages are value / total *
// 100: 340 of 1000 gives 34, and 20 of 80 gives 25. The text keeps the raw pair even where the
// percentage is clamped, so 500 of 100 reads "500/100" at 100 %. The friend state is kept as sent,
// "x" included, but of these rows just "1" makes a friend.
TEST(PlayerRecord, ReadsEveryKindOfRecord) {
    struct Case {
        const char* name;
        const char* json;
        bool hasExperience;
        std::string experienceText;
        float experiencePercent, vipPercent;
        std::string friendState;
        bool isFriend, joinable;
        std::string onlineKey;
        bool hasCooldown;
    };
    const Case cases[] = {
        {"full",
         R"({"empiricValue":"340","totalEmpiricValue":"1000","VIPExperience":"20","totalVIPExperience":"80",)"
         R"("level":"12","vipLevel":"2","totalmoney":"150000","ifFriend":"1","isJoin":"1","isOnling":"1",)"
         R"("timeLimit":"30","surplusTime":"60"})",
         true, "340/1000", 34, 25, "1", true, true, "ONLINE", true},
        {"all keys missing", "{}", false, "", 0, 0, "", false, false, "OFF ONLION", false},
        {"numbers in place of strings",
         R"({"empiricValue":50,"totalEmpiricValue":200,"VIPExperience":1,"totalVIPExperience":4,"ifFriend":0,)"
         R"("isJoin":1,"isOnling":0,"timeLimit":2.5,"surplusTime":60})",
         true, "50/200", 25, 25, "0", false, true, "OFF ONLION", true},
        {"totals of 0 give 0 %",
         R"({"empiricValue":"5","totalEmpiricValue":"0","VIPExperience":"5","totalVIPExperience":"0"})", true, "5/0",
         0, 0, "", false, false, "OFF ONLION", false},
        {"over the total is clamped", R"({"empiricValue":"500","totalEmpiricValue":"100","ifFriend":"2"})", true,
         "500/100", 100, 0, "2", false, false, "OFF ONLION", false},
        {"a cool-down needs both keys", R"({"timeLimit":"30","ifFriend":"x","isJoin":"0"})", false, "", 0, 0, "x",
         false, false, "OFF ONLION", false},
    };
    for (const Case& c : cases) {
        // Names the row in a failure message, since all rows share the same assertions.
        SCOPED_TRACE(c.name);
        PlayerRecord r = record(c.json);
        EXPECT_EQ(r.hasExperience, c.hasExperience);
        EXPECT_EQ(r.experienceText, c.experienceText);
        EXPECT_FLOAT_EQ(r.experiencePercent, c.experiencePercent);
        EXPECT_FLOAT_EQ(r.vipPercent, c.vipPercent);
        EXPECT_EQ(r.friendState, c.friendState);
        EXPECT_EQ(r.isFriend, c.isFriend);
        EXPECT_EQ(r.joinable, c.joinable);
        EXPECT_EQ(r.onlineKey, c.onlineKey);
        EXPECT_EQ(r.hasCooldown, c.hasCooldown);
        // Dividing 0 by 0 would give NaN, so the rule that a percentage is a real number is stated
        // for every row.
        EXPECT_FALSE(std::isnan(r.experiencePercent) || std::isnan(r.vipPercent));
    }
    // The two times may arrive as different JSON kinds in one record, and the fraction survives:
    // 2.5 is not cut to 2.
    EXPECT_FLOAT_EQ(record(R"({"timeLimit":2.5,"surplusTime":"60"})").timeLimit, 2.5f);
    // A numeric amount becomes plain digits here, without thousands separators.
    EXPECT_EQ(record(R"({"totalmoney":150000,"level":"12"})").chips, "150000");
}

// Any text outside the three known states hides the buttons. A record without "ifFriend" reads as
// "", so it offers neither adding nor removing.
TEST(PlayerRecord, FriendStateSelectsTheButtons) {
    using B = PlayerRecord::FriendButtons;
    EXPECT_EQ(PlayerRecord::friendButtons("0"), B::Add);
    EXPECT_EQ(PlayerRecord::friendButtons("1"), B::Remove);
    EXPECT_EQ(PlayerRecord::friendButtons("2"), B::Dim);
    EXPECT_EQ(PlayerRecord::friendButtons("x"), B::Hidden);
    EXPECT_EQ(PlayerRecord::friendButtons(""), B::Hidden);
}

// start() takes the time left and the full length, and percent() is their ratio: 30 of 60 is 50.
// tick() returns true while time remains, and the like stays disabled until it returns false.
TEST(LikeCooldown, RunsOutOnItsTicks) {
    LikeCooldown c;
    EXPECT_TRUE(c.start(30, 60));
    EXPECT_FLOAT_EQ(c.percent(), 50);
    EXPECT_FALSE(c.enabled());
    // After 29 ticks 1 of 60 is left, about 1.67 %; the thirtieth reaches 0 and ends the run.
    for (int i = 0; i < 29; ++i) EXPECT_TRUE(c.tick(1));
    EXPECT_FLOAT_EQ(c.percent(), 1.0f / 60 * 100);
    EXPECT_FALSE(c.tick(1));
    EXPECT_TRUE(c.enabled());
    EXPECT_FLOAT_EQ(c.percent(), 0);

    // With no time left nothing starts, so start() returns false and the like stays enabled.
    EXPECT_FALSE(c.start(0, 60));  // "timeLimit" "0"
    EXPECT_TRUE(c.enabled());
    EXPECT_TRUE(c.start(2.5f, 60));  // a fractional time from the socket
    // 2.5 - 2 leaves 0.5, still running; the next tick goes past 0 and must end the run just as an
    // exact 0 does.
    EXPECT_TRUE(c.tick(2));
    EXPECT_FALSE(c.tick(1));
    // The cool-down itself still starts, and percent() gives 0 instead of dividing by 0.
    EXPECT_TRUE(c.start(10, 0));  // a full length of 0 shows no overlay
    EXPECT_FLOAT_EQ(c.percent(), 0);
}

// request() is the gate: once it has returned true it refuses until answered() is called. Moving
// to the next page is a separate step, and one advance() puts the first row at 10.
TEST(PanelPaging, OneRequestOutAtATime) {
    PanelPaging p;
    EXPECT_TRUE(p.request());
    EXPECT_FALSE(p.request());
    p.answered();
    p.advance();
    EXPECT_EQ(p.firstRow(), 10);
    EXPECT_TRUE(p.request());
}

// Cells are 180 wide and high, four to a row, and the height is rows * 180 + 90, or the view's
// height if that is larger. 13 cells need 4 rows, so 810. y counts up from the bottom: cell 12 is
// in row 3, column 0, at 810 - 4 * 180 = 90.
TEST(FriendsGrid, ResetPosGeometry) {
    EXPECT_FLOAT_EQ(FriendsLayer::gridHeight(0, 720), 720);   // never below the view
    EXPECT_FLOAT_EQ(FriendsLayer::gridHeight(4, 100), 270);   // one row + 90
    EXPECT_FLOAT_EQ(FriendsLayer::gridHeight(13, 720), 810);  // 4 x 180 + 90
    EXPECT_EQ(FriendsLayer::cellPosition(0, 810), engine::Vec2(0, 630));
    EXPECT_EQ(FriendsLayer::cellPosition(3, 810), engine::Vec2(540, 630));
    EXPECT_EQ(FriendsLayer::cellPosition(12, 810), engine::Vec2(0, 90));  // alone at the left of the last row
}

class SocialRequestsTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        ZQMData::getInstance()->userCode = "100234";
        // Taken from ZQMData instead of written out, so the tests pin where the key stands in a
        // body, not its value.
        md5 = ZQMData::getInstance()->md5key();
    }
    std::string md5;
};

// Whole strings are compared, so the order and spelling of the keys are part of the contract.
// Typed text is percent-encoded in a form body (a space as %20, & as %26) and JSON-escaped in a
// room message. Pages turn into row numbers: friendsPage(…, 2) starts at 20, and onlineMore(1)
// asks for 24 to 35 because the first 12 rows belong to onlineFirst.
TEST_F(SocialRequestsTest, EveryBodyByteForByte) {
    using R = SocialRequests;
    // The ending shared by the signed bodies; giftsPage, cards and the room messages go without
    // it.
    const std::string s = "&md5=" + md5;
    const std::pair<std::string, std::string> cases[] = {
        {R::information(0, "100235"), "userCode=100234&AccessTpye=0&seeUserCode=100235" + s},
        {R::information(3, "100236"), "userCode=100234&AccessTpye=3&seeUserCode=100236" + s},
        {R::addByInvitation("P8KX41"), "userCode=100234&AccessTpye=1&username=P8KX41" + s},
        {R::like("100235", ""), "userCode=100234&AccessTpye=0&seeUserCode=100235" + s},
        {R::like("100235", "3"), "userCode=100234&AccessTpye=0&seeUserCode=100235&tablesize=3" + s},
        {R::give("100235"), "userCode=100234&AccessTpye=1&seeUserCode=100235&chanel=1" + s},
        {R::mood("100234", "a b&c"), "userCode=100234&concise=a%20b%26c&bigType=3" + s},
        {R::friendsPage("100236", 2), "seeUserCode=100236&userCode=100234&friendNumMin=20" + s},
        {R::giftsPage("100236", 1), "seeUserCode=100236&giftNumMin=10"},
        {R::cards("100236"), "userCode=100236"},
        {R::onlineFirst(0), "userCode=100234&AccessTpye=1&peopleNumMin=0" + s},
        {R::onlineMore(0), "userCode=100234&AccessTpye=1&peopleNumMin=12&peopleNumMax=23" + s},
        {R::onlineMore(1), "userCode=100234&AccessTpye=1&peopleNumMin=24&peopleNumMax=35" + s},
        {R::pendingRequests(), "userCode=100234&AccessTpye=2" + s},
        {R::roomMessage("SendUserClickLike", "100235"), R"({"WebType":"SendUserClickLike","seeUserCode":"100235"})"},
        {R::roomMessage("SendUserAddFriend", "a\"b"), R"({"WebType":"SendUserAddFriend","seeUserCode":"a\"b"})"},
    };
    for (const auto& [body, want] : cases) EXPECT_EQ(body, want);
}

// The typed code holds & and = of its own. Encoded, it decodes back to one username among four
// pairs; left raw, it would split the body into six, with a second AccessTpye.
TEST_F(SocialRequestsTest, ATypedCodeStaysOneValue) {
    auto pairs = testserver::decodeForm(SocialRequests::addByInvitation("x&AccessTpye=3&seeUserCode=1"));
    // Fatal, because the checks below index into the pairs.
    ASSERT_EQ(pairs.size(), 4u);
    EXPECT_EQ(pairs[1].key, "AccessTpye");
    EXPECT_EQ(pairs[1].value, "1");
    EXPECT_EQ(pairs[2].key, "username");
    EXPECT_EQ(pairs[2].value, "x&AccessTpye=3&seeUserCode=1");
    EXPECT_EQ(pairs[3].key, "md5");
}

} // namespace
