#pragma once
#include <string>

// Usage events reported to the host's analytics service. 0 to 17 travel under
// a fixed name; any other number travels as its decimal text.
enum StatisticsType : int {
    stts_logo = 0,
    stts_ad = 1,
    stts_adto = 2,
    stts_logo_rotary = 3,
    stts_Main = 4,
    stts_netwarning = 5,  // a request failed in transport; the detail names the screen
    stts_main_activity = 6,
    stts_main_rotary = 7,
    stts_main_free = 8,
    stts_main_friend = 9,
    stts_main_detai = 10,
    stts_main_scratch = 11,
    stts_main_shop = 12,
    stts_main_generalize = 13,
    stts_main_setting = 14,
    stts_main_select = 15,
    stts_main_customs = 16,
    stts_slot = 17,
};

class AppStatistics {
public:
    AppStatistics() = delete;

    // The name an event number is sent under.
    static std::string eventName(int type);
    // Sends the event and its detail (null reads as empty) to the host.
    static void send(StatisticsType type, const char* detail);
    static void send(int type, const char* detail) { send(static_cast<StatisticsType>(type), detail); }
};
