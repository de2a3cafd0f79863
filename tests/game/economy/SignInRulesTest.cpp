// The sign-in calendar's node-free rules.
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <rapidjson/document.h>

#include "game/economy/SignInRules.h"
#include "game/framework/net/ReplyRead.h"

namespace {

using Day = SignInRules::Day;
using Reward = SignInRules::Reward;

SignInRules::Names names() {
    SignInRules::Names n;
    n.level = [](int level) { return "L" + std::to_string(level); };
    n.levelPicture = [](int level) { return "Level" + std::to_string(level) + ".png"; };
    n.prop = [](int type) { return "P" + std::to_string(type); };
    return n;
}

// Reports the JSON text itself when it does not parse, which tells the many inline replies apart.
rapidjson::Document parse(const std::string& json) {
    rapidjson::Document doc;
    EXPECT_TRUE(ReplyRead::parse(doc, json)) << json;
    return doc;
}

// The codes arrive as 10, 9, 10, 2 and must come out as 2, 9, 10. Sorted as strings, "10" would
// come first. The two rewards of day 10 keep the order in which they arrived, and a missing
// "rewardOther" reads as empty.
TEST(SignInRulesTest, DaysGroupByCodeInFirstSeenOrderAndSortByTheirIntegerValue) {
    auto doc = parse(R"([{"rewardCode":"10","rewardType":"0","rewardNumber":"1"},
        {"rewardCode":"9","rewardType":"0","rewardNumber":"2"},
        {"rewardCode":"10","rewardType":"2","rewardNumber":"3","rewardOther":"x"},
        {"rewardCode":"2","rewardType":"3","rewardNumber":"4"}])");
    std::vector<Day> days = SignInRules::groupDays(doc);
    ASSERT_EQ(days.size(), 3u);
    EXPECT_EQ(days[0].code, "2");
    EXPECT_EQ(days[1].code, "9");
    EXPECT_EQ(days[2].code, "10");
    ASSERT_EQ(days[2].rewards.size(), 2u);
    EXPECT_EQ(days[2].rewards[0].number, "1");
    EXPECT_EQ(days[2].rewards[1].type, "2");
    EXPECT_EQ(days[2].rewards[1].other, "x");
    EXPECT_EQ(days[0].rewards[0].other, "");
}

TEST(SignInRulesTest, ACalendarNeedsSuccessAndAnArrayAndFindsTodaysRow) {
    auto good = parse(R"({"code":"0001","param":[{"signNum":"3","isCanReceive":"1","signedReward_Array":[
        {"rewardCode":"1","rewardType":"0","rewardNumber":"5"},{"rewardCode":"3","rewardType":"0","rewardNumber":"5"},
        {"rewardCode":"2","rewardType":"0","rewardNumber":"5"}]}]})");
    // The result is empty for a reply that is no calendar, so it must be tested before use. The
    // rewards arrive as 1, 3, 2, and the index refers to the sorted days.
    auto c = SignInRules::readCalendar(good);
    ASSERT_TRUE(c);
    EXPECT_EQ(c->today, 3);
    EXPECT_TRUE(c->canTake);
    EXPECT_EQ(c->todayIndex, 2);  // codes 1, 2, 3: today is the third row
    for (const char* bad : {R"({"param":[]})", R"({"code":"0001","param":{}})", R"({"code":"0005","param":[]})"})
        EXPECT_FALSE(SignInRules::readCalendar(parse(bad))) << bad;
    // A today without a matching day is still a readable calendar. Callers have to handle the
    // index -1 themselves.
    auto noToday = SignInRules::readCalendar(parse(R"({"code":"0001","param":[{"signNum":"9","isCanReceive":"1",
        "signedReward_Array":[{"rewardCode":"1","rewardType":"0","rewardNumber":"5"}]}]})"));
    ASSERT_TRUE(noToday);
    EXPECT_EQ(noToday->todayIndex, -1);
}

// Covers the known reward types and one unknown. Type 9 adds no text but keeps its place in the
// join, which explains the doubled "and and". For type 1, `number` is the level and `other` the
// count of spins.
TEST(SignInRulesTest, TipsAreJoinedWithAnd) {
    Day day{"2", {{"0", "5000", ""}, {"2", "3", ""}, {"9", "1", ""}, {"1", "2", "10"}, {"3", "2", ""},
                  {"4", "5", "1"}}};
    EXPECT_EQ(SignInRules::dayTip(day, names()),
              "Get 5000 Chips.and Unlock L3.and and Get 10 Free Spin for L2.and Get 2 free Ticket.and Get a \"P5\" "
              "props.");
    // The short value groups its digits, while the tip above writes 5000 without a comma. Free
    // spins show `other`, here 1000, and not the level in `number`.
    EXPECT_EQ(SignInRules::valueText({"0", "50000", ""}, names()), "50,000");
    EXPECT_EQ(SignInRules::valueText({"1", "2", "1000"}, names()), "1,000");
    EXPECT_EQ(SignInRules::valueText({"2", "3", ""}, names()), "L3");
}

TEST(SignInRulesTest, APropTypeThatIsNoIntegerNamesNothing) {
    int type = -1;
    EXPECT_FALSE(SignInRules::propType({"4", "../x", "1"}, type));
    // The refused type gives an empty name between the quotes, so text from the reply never
    // reaches the tip.
    EXPECT_EQ(SignInRules::tipText({"4", "../x", "1"}, names()), "Get a \"\" props.");
    EXPECT_TRUE(SignInRules::propType({"4", "5", "1"}, type));
    EXPECT_EQ(type, 5);
}

TEST(SignInRulesTest, TheCardPictureFollowsTheRewardsInOrder) {
    // One day's rewards in order and the picture they should give. The order matters: chips before
    // a prop keep the chips picture, a prop before chips keeps the prop. Free spins replace
    // earlier chips, and an unlock sets the picture whether it stands before or after free spins.
    struct Case {
        const char* what;
        Day day;
        // `picture` is a file name for chips and levels, but the bare type number for a prop. Both
        // are empty for a day of tickets.
        std::string kind, picture;
        // The marks add up over the rewards, so a day with free spins and an unlock has both,
        // whichever picture wins.
        bool free, lock;
    };
    const Case cases[] = {
        {"chips", {"0", {{"0", "5000", ""}}}, "0", "Sign_chips_icon.png", false, false},
        {"chips with free spins", {"0", {{"0", "5000", ""}, {"1", "2", "10"}}}, "1", "Level2.png", true, false},
        {"chips then a prop", {"0", {{"0", "5000", ""}, {"4", "5", "1"}}}, "0", "Sign_chips_icon.png", false, false},
        {"a prop then chips", {"0", {{"4", "5", "1"}, {"0", "5000", ""}}}, "4", "5", false, false},
        {"free spins then unlock", {"0", {{"1", "2", "10"}, {"2", "3", ""}}}, "2", "Level3.png", true, true},
        {"unlock then free spins", {"0", {{"2", "3", ""}, {"1", "2", "10"}}}, "2", "Level3.png", true, true},
        {"tickets", {"0", {{"3", "2", ""}}}, "", "", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto pic = SignInRules::cardPicture(c.day, names());
        EXPECT_EQ(pic.kind, c.kind);
        EXPECT_EQ(pic.picture, c.picture);
        EXPECT_EQ(pic.freeMark, c.free);
        EXPECT_EQ(pic.lockMark, c.lock);
    }
}

TEST(SignInRulesTest, RowPlacesScrollAndPlaybackOrder) {
    // Row k of n at (w / 2, h (2(n - k) - 1) / 2n): the first on top.
    EXPECT_EQ(SignInRules::rowPosition(0, 2, 170, 160), engine::Vec2(85, 120));
    EXPECT_EQ(SignInRules::rowPosition(1, 2, 170, 160), engine::Vec2(85, 40));
    EXPECT_EQ(SignInRules::rowPosition(0, 1, 170, 160), engine::Vec2(85, 80));
    // Seven rows of 200 in a list of 660: row 2 centred, row 0 needs no jump, row 6 stops at the end.
    EXPECT_FALSE(SignInRules::scrollOffset(0, 7, 1400, 660));
    // Centring puts the row's left edge at (660 - 200) / 2 = 230, and row 2 starts at 400, so the
    // content moves to -170. Row 0 would need +230, which would leave a gap before it.
    EXPECT_FLOAT_EQ(*SignInRules::scrollOffset(2, 7, 1400, 660), 230 - 400);
    // Centring row 6 would give 230 - 1200 = -970. The content ends at 660 - 1400 = -740, so the
    // offset stops there.
    EXPECT_FLOAT_EQ(*SignInRules::scrollOffset(6, 7, 1400, 660), 660 - 1400);
    // Seven rows have the indices 0 to 6; an index past the end gives no offset.
    EXPECT_FALSE(SignInRules::scrollOffset(7, 7, 1400, 660));
    // Rewards play from last to first, so an unlock listed after chips comes before them.
    auto order = SignInRules::playbackOrder({"2", {{"0", "5000", ""}, {"2", "3", ""}}});
    ASSERT_EQ(order.size(), 2u);
    EXPECT_EQ(order[0].type, "2");
    EXPECT_EQ(order[1].type, "0");
}

} // namespace
