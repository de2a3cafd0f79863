#pragma once
#include <functional>
#include <string>

#include <rapidjson/document.h>

#include "engine/core/Ref.h"

namespace engine {
class Node;
}

// Builders of the banners the lobby's queue and the slot table slide in: a
// task's progress (or its finish) and a tier's reward. A tap on the banner
// runs the caller's callback. Null when the layout cannot be loaded.
class DailyTaskTips {
public:
    using Tap = std::function<void(engine::Ref*)>;
    static constexpr const char* kTaskLayout = "BannerTips/DailyTaskTips.csb";
    static constexpr const char* kRewardLayout = "BannerTips/BannerTips.csb";
    static constexpr const char* kSheet = "BannerTips/DailyTaskTips.plist";

    static engine::Node* create(const std::string& taskname, int type, int gearNum, int ask, int otherNum, int gear,
                                int number, bool finished, const Tap& onTap);
    // The third argument is not used.
    static engine::Node* createReward(int chips, int propType, int, const Tap& onTap);
    // A banner task record: "isFinished", "type", "gearNum", "ask", "otherNum",
    // "gear", "number", "taskname".
    static engine::Node* create(const rapidjson::Value& task, const Tap& onTap);
};
