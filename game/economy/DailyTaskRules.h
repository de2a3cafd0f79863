#pragma once
#include <string>
#include <vector>

#include <rapidjson/document.h>

// The daily tasks' decisions that need no scene: reading a tier of the task
// list, the countdown, the tier the panel opens on, the join level of a task
// and the banner texts.
class DailyTaskRules {
public:
    struct Task {
        std::string name;
        int type = 0, ask = 0, reached = 0, otherNum = 0;
        bool done() const { return reached >= ask; }
    };
    struct Tier {
        std::vector<Task> tasks;
        bool hasReward = false;  // the tier had a last element
        std::string rewardPropType, rewardChips;
        int isReceive = 0;
    };
    // The array of a tier (0 "bronzeStr", 1 "silverStr", 2 "goldStr"): every
    // element but the last a task, the last the reward. Missing or not an
    // array: an empty tier.
    static const char* tierKey(int tier);
    static Tier readTier(const rapidjson::Value& param, int tier);

    // The countdown shown first: "taskTime" below 230 gets 5 s more.
    static int countdownStart(int taskTime) { return taskTime < 230 ? taskTime + 5 : taskTime; }
    // The first of bronze, silver and gold whose reward is not received; gold
    // when all are.
    static int openingTier(const rapidjson::Value& param);
    // The level an open task of kind 2, 4 or 6 enters; 0 for none.
    static int joinLevel(const Task& task);

    // The task banner's text: the name, then "(reached/ask)" unless finished.
    static std::string taskBannerText(const std::string& name, int reached, int ask, bool finished);
    // The tier banner's text, `propName` the name of `propType`.
    static std::string rewardBannerText(int chips, int propType, const std::string& propName);
};
