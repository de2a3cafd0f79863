// The points activity on the test server: the answer the table reads, the
// rooms whose state opens it and the points its cascade answers carry.
#include <string>

#include <gtest/gtest.h>
#include <rapidjson/document.h>

#include "game/slot/RoomState.h"
#include "testserver/GamePages.h"
#include "testserver/Server.h"

namespace {

using testserver::FbActivityHandlers;

// The answer is compared as whole text, so the order of the members and the choice between number
// and text count as much as the values. A reader that expects "0" as text would break on a plain
// 0.
TEST(FbActivityHandlers, AnswersTheActivityOrARefusal) {
    testserver::Server server;
    // The server is never started in these tests; the handlers are called directly, without HTTP.
    testserver::GamePages pages = testserver::installGamePages(server);
    EXPECT_EQ(pages.fbActivity->answerFor("u1"),
              R"({"WebType":"CheckFbActivity","code":"0001","msg":"","param":{"activityIntegra":1200,)"
              R"("activityEndTime":3725,"isOpenOrdinary":1,"fbstr":[{"VipType":1,"number":0,"Requirement":0,)"
              R"("RewardName":"0","RewardAmazon":"0"},{"VipType":1,"number":1,"Requirement":500,"RewardName":"50000",)"
              R"("RewardAmazon":"0"},{"VipType":0,"number":1,"Requirement":800,"RewardName":"20000",)"
              R"("RewardAmazon":"25"}]}})");
    // With a refusal code the activity's data goes away too: param becomes an empty object.
    pages.fbActivity->setCode("0003");
    EXPECT_EQ(pages.fbActivity->answerFor("u1"), R"({"WebType":"CheckFbActivity","code":"0003","msg":"","param":{}})");
}

TEST(FbActivityHandlers, OnlyTheActivityRoomsOpenItAndEarnPoints) {
    testserver::Server server;
    testserver::GamePages pages = testserver::installGamePages(server);
    // Asks the room page for a level's answer and passes it through the game's own RoomState
    // reader, so the check covers what the game makes of the text.
    auto state = [&](const std::string& level) {
        rapidjson::Document doc;
        doc.Parse(pages.room->answerFor({"u1", level, "-1", "0", ""}, testserver::SlotRoom::Join{}, 1000).c_str());
        return RoomState::read(doc).isOpenFbActivity;
    };
    EXPECT_EQ(state("9"), 1);
    EXPECT_EQ(state("1"), 0);
    // A cascade in a room outside the activity gives no keys and earns nothing, which the total of
    // 1220 further down confirms.
    EXPECT_TRUE(pages.fbActivity->cascadeKeys("u1", "1").empty());
    // One cascade in room 9 adds 20 points: 1200 + 20 = 1220. The keys are checked by position, so
    // their order matters.
    auto keys = pages.fbActivity->cascadeKeys("u1", "9");
    ASSERT_EQ(keys.size(), 2u);
    EXPECT_EQ(keys[0], (std::pair<std::string, long long>{"activityIntegra", 1220}));
    EXPECT_EQ(keys[1], (std::pair<std::string, long long>{"activityEndTime", 3725}));
    EXPECT_EQ(pages.fbActivity->points("u1"), 1220);
    // Points are kept per account, so u1's cascade leaves u2 at the start value.
    EXPECT_EQ(pages.fbActivity->points("u2"), FbActivityHandlers::kStartPoints);
    // The new list replaces the old one: room 9 closes as 13 opens.
    pages.fbActivity->setLevels({"13"});
    EXPECT_EQ(state("9"), 0);
    EXPECT_EQ(state("13"), 1);
}

} // namespace
