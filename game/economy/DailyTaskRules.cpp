/*
 * Turns the raw task reply into tiers, tasks and banner texts, keeping no state between calls.
 * tierKey names a tier's array, readTier splits it into tasks and reward, and openingTier runs
 * readTier tier by tier. The banner functions work from their arguments alone.
 */
#include "game/economy/DailyTaskRules.h"

#include "game/framework/SlotFunction.h"
#include "game/framework/net/ReplyRead.h"

const char* DailyTaskRules::tierKey(int tier) {
    switch (tier) {
    case 0: return "bronzeStr";
    case 1: return "silverStr";
    case 2: return "goldStr";
    default: return "";
    }
}

DailyTaskRules::Tier DailyTaskRules::readTier(const rapidjson::Value& param, int tier) {
    Tier out;
    const rapidjson::Value& list = ReplyRead::getArray(param, tierKey(tier));
    const rapidjson::SizeType n = list.Size();
    for (rapidjson::SizeType i = 0; i < n; ++i) {
        const rapidjson::Value& e = list[i];
        // Of four elements, 0 to 2 become tasks and 3 the reward. A single element gives a reward
        // without tasks; an empty array skips the loop and leaves hasReward false.
        if (i + 1 == n) {
            out.hasReward = true;
            out.rewardPropType = ReplyRead::getText(e, "rewardPropType");
            out.rewardChips = ReplyRead::getText(e, "rewardChips");
            out.isReceive = ReplyRead::getInt(e, "isReceive");
            break;
        }
        // Filled in the order Task declares its fields, so "gearNum" becomes reached.
        out.tasks.push_back({ReplyRead::getText(e, "taskname"), ReplyRead::getInt(e, "type"),
                             ReplyRead::getInt(e, "ask"), ReplyRead::getInt(e, "gearNum"),
                             ReplyRead::getInt(e, "otherNum")});
    }
    return out;
}

int DailyTaskRules::openingTier(const rapidjson::Value& param) {
    // Gold needs no test, being the answer once the other two are received. A tier without a
    // reward counts as open, so an empty reply opens on bronze.
    for (int tier = 0; tier < 2; ++tier) {
        const Tier t = readTier(param, tier);
        if (!t.hasReward || t.isReceive != 1) return tier;
    }
    return 2;
}

int DailyTaskRules::joinLevel(const Task& task) {
    if (task.done() || task.otherNum <= 0) return 0;
    return task.type == 2 || task.type == 4 || task.type == 6 ? task.otherNum : 0;
}

std::string DailyTaskRules::taskBannerText(const std::string& name, int reached, int ask, bool finished) {
    if (finished) return name;
    // "Spin" with 3 of 10 reached gives "Spin(3/10)".
    return name + "(" + std::to_string(reached) + "/" + std::to_string(ask) + ")";
}

std::string DailyTaskRules::rewardBannerText(int chips, int propType, const std::string& propName) {
    std::string text = "Completion of the above quests";
    const std::string amount = SlotFunction::convertEnNub(chips);
    if (chips > 0 && propType > 0) text += ",get " + amount + " chips and a props \"" + propName + "\"";
    else if (chips > 0) text += ",get " + amount + " chips.";
    else if (propType >= 0) text += ",get a props \"" + propName + "\"";
    return text;
}
