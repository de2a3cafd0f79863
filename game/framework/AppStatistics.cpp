/*
 * Turns event numbers into the names the host's analytics receives, and forwards each with its
 * detail text.
 */
#include "game/framework/AppStatistics.h"

#include <array>

#include "game/framework/host/ZQPlatform.h"

namespace {
// The position in this table is the event number, so its order must match StatisticsType: index 17
// gives "stts_slot".
constexpr std::array<const char*, 18> kNames{
    "stts_logo",          "stts_ad",          "stts_adto",          "stts_logo_rotary",  "stts_Main",
    "stts_netwarning",    "stts_main_activity", "stts_main_rotary", "stts_main_free",    "stts_main_friend",
    "stts_main_detai",    "stts_main_scratch", "stts_main_shop",    "stts_main_generalize", "stts_main_setting",
    "stts_main_select",   "stts_main_customs", "stts_slot",
};
} // namespace

std::string AppStatistics::eventName(int type) {
    if (type >= 0 && type < static_cast<int>(kNames.size())) return kNames[static_cast<size_t>(type)];
    // Out-of-range numbers still get sent: 18 becomes "18" and -1 becomes "-1".
    return std::to_string(type);
}

void AppStatistics::send(StatisticsType type, const char* detail) {
    ZQPlatform::SendAppStatistucs(eventName(type).c_str(), detail ? detail : "");
}
