/*
 * Builds the signed request body for the tournament kinds and turns a row's remaining seconds into
 * a bar percentage and a clock text.
 */
#include "game/lobby/ActivityRules.h"

#include <cstdio>

#include "game/framework/ZQMData.h"
#include "game/framework/net/FormBody.h"

namespace ActivityRules {

std::string rankBody(RankKind kind, int checkpoint) {
    FormBody body;
    body.add("userCode", ZQMData::getInstance()->userCode).add("bigType", static_cast<int>(kind));
    if (kind == SidebarPoll || kind == RewardTable) body.add("checkpoint", checkpoint);
    // The page names the player, so it is signed like every other such page.
    return body.add("md5", ZQMData::getInstance()->md5key()).str();
}

float LiveTimes::percent() const {
    // Also keeps the division below from a zero length. With continueTime 200 and residualTime 50
    // the result is 150 / 200 * 100 = 75.
    if (continueTime <= 0) return 100.0f;
    return static_cast<float>(continueTime - residualTime) / static_cast<float>(continueTime) * 100.0f;
}

std::string LiveTimes::clock() const {
    // A negative rest reads 00:00, while 3725 seconds give 62:05.
    const int left = residualTime > 0 ? residualTime : 0;
    char text[32];
    std::snprintf(text, sizeof text, "%02d:%02d", left / 60, left % 60);
    return text;
}

} // namespace ActivityRules
