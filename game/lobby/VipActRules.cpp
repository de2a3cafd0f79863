/*
 * Turns the activity reply into plain values and formats them for display. The clock is stepped by
 * the caller, who passes each tick's `next` into the following call.
 */
#include "game/lobby/VipActRules.h"

#include <cstdio>

#include "game/framework/SlotFunction.h"
#include "game/framework/net/ReplyRead.h"

namespace VipActRules {

std::string clockText(int seconds) {
    if (seconds < 0) seconds = 0;
    char out[32];
    // Leftover seconds are dropped: 3725 gives "01:02".
    std::snprintf(out, sizeof out, "%02d:%02d", seconds / 3600, seconds % 3600 / 60);
    return out;
}

std::string pointsText(int points) { return SlotFunction::convertEnNub(points); }

// Widened before adding 1, so the largest int does not overflow.
std::string Row::nodeName() const { return "pel_" + std::to_string(static_cast<long long>(number) + 1); }

std::string Row::rewardText() const { return SlotFunction::convertStrShot(rewardName, true); }

Answer read(const rapidjson::Value& frame) {
    Answer a;
    if (!ReplyRead::isSuccess(frame)) return a;
    a.ok = true;
    const rapidjson::Value& p = ReplyRead::socketParam(frame);
    a.points = ReplyRead::getInt(p, "activityIntegra");
    a.secondsLeft = ReplyRead::getInt(p, "activityEndTime");
    a.ordinary = ReplyRead::getInt(p, "isOpenOrdinary") == 1;
    for (const auto& e : ReplyRead::getArray(p, "fbstr").GetArray()) {
        // Malformed entries are skipped, so a row's index in `rows` may differ from its place in
        // the reply; `number` decides its node.
        if (!e.IsObject()) continue;
        Row r;
        r.vip = ReplyRead::getInt(e, "VipType") == 1;
        r.number = ReplyRead::getInt(e, "number");
        r.requirement = ReplyRead::getInt(e, "Requirement");
        r.rewardName = ReplyRead::getText(e, "RewardName");
        r.rewardAmazon = ReplyRead::getText(e, "RewardAmazon");
        a.rows.push_back(std::move(r));
    }
    return a;
}

Tick tick(int secondsLeft) {
    Tick t;
    t.show = secondsLeft >= 0;
    t.shown = secondsLeft;
    // From 1 the clock shows 1 and goes on to 0, where it stays visible. A negative value is kept
    // and stays hidden.
    t.next = secondsLeft > 0 ? secondsLeft - 1 : secondsLeft;
    return t;
}

} // namespace VipActRules
