// The daily tasks' node-free rules.
#include <string>

#include <gtest/gtest.h>
#include <rapidjson/document.h>

#include "game/economy/DailyTaskRules.h"
#include "game/framework/net/ReplyRead.h"

namespace {

using Task = DailyTaskRules::Task;

// The boundary is checked from both sides: 229 is below 230 and becomes 229 + 5 = 234, while 230
// comes back as it went in. So 229 yields a later start than 230 does.
TEST(DailyTaskRulesTest, CountdownStartsFiveSecondsLaterBelow230) {
    EXPECT_EQ(DailyTaskRules::countdownStart(229), 234);
    EXPECT_EQ(DailyTaskRules::countdownStart(230), 230);
    EXPECT_EQ(DailyTaskRules::countdownStart(0), 5);
}

// The lambda builds a reply with one record per tier, so the three flags alone decide the result.
// A 1 means that the tier's reward was received.
TEST(DailyTaskRulesTest, TheOpeningTierIsTheFirstNotReceived) {
    auto tier = [](int b, int s, int g) {
        char json[256];
        std::snprintf(json, sizeof json,
                      R"({"bronzeStr":[{"isReceive":%d}],"silverStr":[{"isReceive":%d}],"goldStr":[{"isReceive":%d}]})",
                      b, s, g);
        rapidjson::Document doc;
        EXPECT_TRUE(ReplyRead::parse(doc, std::string(json)));
        return DailyTaskRules::openingTier(doc);
    };
    EXPECT_EQ(tier(0, 0, 0), 0);
    // The search stops at the first 0 and ignores what follows: (0, 1, 1) still opens tier 0, and
    // (1, 0, 1) opens tier 1.
    EXPECT_EQ(tier(0, 1, 1), 0);
    EXPECT_EQ(tier(1, 0, 0), 1);
    EXPECT_EQ(tier(1, 0, 1), 1);
    EXPECT_EQ(tier(1, 1, 0), 2);
    // With everything received there is no tier left to find, and the last one, 2, is opened
    // instead of an index past the end.
    EXPECT_EQ(tier(1, 1, 1), 2);
}

TEST(DailyTaskRulesTest, ATierReadsItsTasksThenItsReward) {
    rapidjson::Document doc;
    ASSERT_TRUE(ReplyRead::parse(doc, std::string(R"({"bronzeStr":[{"taskname":"a","type":4,"ask":10000,
        "gearNum":2500,"otherNum":5},{"taskname":"b","type":1,"ask":10,"gearNum":10},
        {"rewardPropType":"","rewardChips":"2000","isReceive":1}],"silverStr":[]})")));
    // Three records give two tasks: the third has no taskname and carries the reward, so it fills
    // the reward fields and is not counted as a task.
    auto bronze = DailyTaskRules::readTier(doc, 0);
    ASSERT_EQ(bronze.tasks.size(), 2u);
    EXPECT_TRUE(bronze.hasReward);
    EXPECT_EQ(bronze.rewardChips, "2000");
    EXPECT_EQ(bronze.rewardPropType, "");
    EXPECT_EQ(bronze.isReceive, 1);
    // A task is done once gearNum reaches ask: 2500 of 10000 is not, 10 of 10 is.
    EXPECT_FALSE(bronze.tasks[0].done());
    EXPECT_TRUE(bronze.tasks[1].done());
    for (int t : {1, 2}) {
        auto empty = DailyTaskRules::readTier(doc, t);  // empty, then missing
        EXPECT_TRUE(empty.tasks.empty());
        EXPECT_FALSE(empty.hasReward);
    }
}

TEST(DailyTaskRulesTest, OnlyOpenLevelTasksWithALevelJoin) {
    struct Case {
        Task task;
        int level;
    };
    // The expected level is the task's last value, or 0 for no join. It is 0 when that value is 0,
    // for type 1, and when the progress has reached the goal (10 of 10).
    const Case cases[] = {
        {{"", 4, 10000, 2500, 5}, 5}, {{"", 4, 10000, 2500, 0}, 0}, {{"", 1, 10, 2, 5}, 0},
        {{"", 2, 30, 3, 6}, 6},       {{"", 6, 3, 1, 9}, 9},        {{"", 4, 10, 10, 5}, 0},
    };
    for (const Case& c : cases) EXPECT_EQ(DailyTaskRules::joinLevel(c.task), c.level) << c.task.type;
}

TEST(DailyTaskRulesTest, BannerTexts) {
    EXPECT_EQ(DailyTaskRules::taskBannerText("Spin 10 times", 3, 10, false), "Spin 10 times(3/10)");
    EXPECT_EQ(DailyTaskRules::taskBannerText("Spin 10 times", 10, 10, true), "Spin 10 times");
    const std::string head = "Completion of the above quests";
    // Chips get a thousands separator and win over the prop when the second argument is 0. With no
    // chips the prop's name is used, and with neither only the head remains.
    EXPECT_EQ(DailyTaskRules::rewardBannerText(2000, 0, "Chips bonus"), head + ",get 2,000 chips.");
    EXPECT_EQ(DailyTaskRules::rewardBannerText(0, 0, "Chips bonus"), head + ",get a props \"Chips bonus\"");
    EXPECT_EQ(DailyTaskRules::rewardBannerText(0, -1, ""), head);
    EXPECT_EQ(DailyTaskRules::rewardBannerText(2000, 4, "Jackpot multiplier"),
              head + ",get 2,000 chips and a props \"Jackpot multiplier\"");
}

} // namespace
