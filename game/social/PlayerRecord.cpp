/*
 * Converts one player's JSON object into a PlayerRecord of texts, percentages and flags. The has
 * flags tell a field the server sent from one left at its default, so a caller can update only
 * what arrived. read does the walk, with percent and asSeconds turning loose or extreme values
 * into bounded numbers.
 */
#include "game/social/PlayerRecord.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>

#include "game/framework/net/ReplyRead.h"

float PlayerRecord::percent(double part, double whole) {
    // Written as !(whole > 0) so that NaN is caught along with zero and negatives. Otherwise 30 of
    // 120 gives 25, and 150 of 100 is held at 100.
    if (!(whole > 0) || !std::isfinite(part) || !std::isfinite(whole)) return 0;
    return static_cast<float>(std::clamp(part / whole * 100.0, 0.0, 100.0));
}

float PlayerRecord::asSeconds(const rapidjson::Value* value, float fallback) {
    if (!value) return fallback;
    if (value->IsNumber()) {
        double v = value->GetDouble();
        // The bound keeps the value well inside the range of a float before the cast.
        return std::isfinite(v) ? static_cast<float>(std::clamp(v, -1e9, 1e9)) : fallback;
    }
    if (!value->IsString() || value->GetStringLength() == 0) return fallback;
    const char* text = value->GetString();
    char* end = nullptr;
    errno = 0;
    double v = std::strtod(text, &end);
    // The entire text must be a number: "12.5" passes, "12s" stops at the s and "1e999" sets
    // errno. strtod also accepts "inf" and "nan", which the last test turns away. errno is cleared
    // beforehand because strtod never resets it.
    if (errno != 0 || end == text || *end != '\0' || !std::isfinite(v)) return fallback;
    return static_cast<float>(std::clamp(v, -1e9, 1e9));
}

PlayerRecord::FriendButtons PlayerRecord::friendButtons(const std::string& state) {
    if (state == "2") return FriendButtons::Dim;
    if (state == "1") return FriendButtons::Remove;
    if (state == "0") return FriendButtons::Add;
    // Any other state, an empty one included, hides the buttons.
    return FriendButtons::Hidden;
}

PlayerRecord PlayerRecord::read(const rapidjson::Value& o) {
    PlayerRecord r;
    auto text = [&o](const char* key, bool& has, std::string& out) {
        const rapidjson::Value* v = ReplyRead::find(o, key);
        // A JSON null counts as absent and leaves out untouched.
        has = v != nullptr && !v->IsNull();
        if (has) out = ReplyRead::asText(v);
    };
    const rapidjson::Value* exp = ReplyRead::find(o, "empiricValue");
    const rapidjson::Value* expTotal = ReplyRead::find(o, "totalEmpiricValue");
    // Both halves are needed, as one alone gives no ratio; 30 and 120 become "30/120" and 25
    // percent.
    if (exp && expTotal) {
        r.hasExperience = true;
        r.experienceText = ReplyRead::asText(exp) + "/" + ReplyRead::asText(expTotal);
        r.experiencePercent = percent(static_cast<double>(ReplyRead::asInt64(exp)),
                                      static_cast<double>(ReplyRead::asInt64(expTotal)));
    }
    const rapidjson::Value* vip = ReplyRead::find(o, "VIPExperience");
    const rapidjson::Value* vipTotal = ReplyRead::find(o, "totalVIPExperience");
    if (vip && vipTotal) {
        r.hasVip = true;
        r.vipPercent = percent(static_cast<double>(ReplyRead::asInt64(vip)),
                               static_cast<double>(ReplyRead::asInt64(vipTotal)));
    }
    text("level", r.hasLevel, r.level);
    text("vipLevel", r.hasVipLevel, r.vipLevel);
    text("totalmoney", r.hasChips, r.chips);
    text("telphoneNum", r.hasSecond, r.secondBalance);
    text("userName", r.hasName, r.name);
    text("touxiangCode", r.hasHead, r.headCode);
    text("ifFriend", r.hasFriendState, r.friendState);
    r.isFriend = r.hasFriendState && r.friendState == "1";
    text("likeNum", r.hasLikes, r.likes);
    std::string join, online;
    text("isJoin", r.hasJoin, join);
    // An absent "isJoin" leaves join empty, which reads as not joinable.
    r.joinable = join == "1";
    text("isOnling", r.hasOnline, online);
    // An absent state also takes the second key, so hasOnline tells unknown from offline.
    r.onlineKey = online == "1" ? "ONLINE" : "OFF ONLION";
    text("concise", r.hasMood, r.mood);
    const rapidjson::Value* limit = ReplyRead::find(o, "timeLimit");
    const rapidjson::Value* full = ReplyRead::find(o, "surplusTime");
    // As with experience, the two times count only as a pair.
    if (limit && full) {
        r.hasCooldown = true;
        r.timeLimit = asSeconds(limit);
        r.surplusTime = asSeconds(full);
    }
    // These four have no has flag, so absence shows only in the text itself.
    r.totalSpins = ReplyRead::getText(o, "slotCount");
    r.spinsWon = ReplyRead::getText(o, "winningNum");
    r.totalWinnings = ReplyRead::getText(o, "historyTotalMoney");
    r.biggestWin = ReplyRead::getText(o, "historyMaxMoney");
    return r;
}
