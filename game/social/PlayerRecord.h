#pragma once
#include <string>

#include <rapidjson/document.h>

// One player record of the panel's "init" reply, read into what the profile
// shows. Every key is optional; texts read numbers as decimal text.
struct PlayerRecord {
    // "ifFriend" to the friend buttons.
    enum class FriendButtons { Dim, Remove, Add, Hidden };

    bool hasExperience = false;     // both experience keys present
    std::string experienceText;     // "%s/%s"
    float experiencePercent = 0;
    bool hasVip = false;            // both VIP keys present
    float vipPercent = 0;
    bool hasLevel = false, hasVipLevel = false, hasChips = false, hasSecond = false, hasName = false;
    bool hasHead = false, hasFriendState = false, hasLikes = false, hasJoin = false, hasOnline = false;
    bool hasMood = false;
    std::string level, vipLevel, chips, secondBalance, name, headCode, likes, mood;
    std::string friendState;        // "ifFriend" as sent
    bool isFriend = false;          // "ifFriend" "1"
    bool joinable = false;          // "isJoin" "1"
    std::string onlineKey;          // text key: "ONLINE" or "OFF ONLION"
    bool hasCooldown = false;       // both "timeLimit" and "surplusTime"
    float timeLimit = 0, surplusTime = 0;
    std::string totalSpins, spinsWon, totalWinnings, biggestWin;

    static PlayerRecord read(const rapidjson::Value& record);
    static FriendButtons friendButtons(const std::string& state);
    // part / whole x 100, clamped to 0..100; a whole of 0 or less gives 0.
    static float percent(double part, double whole);
    // A number sent as text or as a JSON number, fractional or not; `fallback`
    // when absent or unreadable.
    static float asSeconds(const rapidjson::Value* value, float fallback = 0);
};
