/*
 * Turns server replies and stored text into plain values and lists of effects, which the caller
 * then carries out, so no scene node is touched here. applyLoginReply writes the player record and
 * keeps the room list as JSON text; readRoomList and unlockRoom both work from such text, parsing
 * it afresh on each call. The tile functions work in turn: sortKey ranks, orderTiles gives the
 * list of names, and placeTile turns a list position into a grid place. Apart from PollCounter,
 * which counts between calls, the functions keep no state of their own.
 */
#include "game/lobby/LobbyRules.h"

#include <algorithm>

#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include "engine/core/JsonReader.h"
#include "game/framework/TextNumber.h"
#include "game/framework/ZQMData.h"
#include "game/framework/net/ReplyRead.h"

namespace {

std::string compactJson(const rapidjson::Value& v) {
    rapidjson::StringBuffer buf;
    rapidjson::Writer<rapidjson::StringBuffer> w(buf);
    v.Accept(w);
    return std::string(buf.GetString(), buf.GetSize());
}

// Keeps a missing key apart from a stored 0: the first gives null, the second gives 0.
std::optional<int> optionalInt(const rapidjson::Value& o, const char* key) {
    const rapidjson::Value* v = ReplyRead::find(o, key);
    if (!v) return std::nullopt;
    return ReplyRead::asInt(v);
}

constexpr float kColumnStep = 232.56f;
constexpr float kFirstColumnX = 28.56f;
constexpr float kTopRowY = 304.75f;
constexpr float kBottomRowY = 29.03f;

} // namespace

// Each key is tested on its own, so a partial reply changes only the fields it carries and leaves
// the rest of the record alone. The key spellings, odd ones included, are matched letter for
// letter. Within one object the effects follow the order of the tests below, not the order of the
// keys in the JSON.
std::vector<LobbyRules::LoginEffect> LobbyRules::applyLoginReply(const rapidjson::Value& reply, ZQMData& data) {
    std::vector<LoginEffect> effects;
    const rapidjson::Value& param = ReplyRead::httpParam(reply);
    for (const rapidjson::Value& o : param.GetArray()) {
        if (!o.IsObject()) continue;
        if (const auto* v = ReplyRead::find(o, "userCode")) {
            data.userCode = ReplyRead::asText(v);
            effects.push_back({LoginEffect::ReportAccount, data.userCode, 0});
        }
        if (const auto* v = ReplyRead::find(o, "touxingCode")) data.headCode = ReplyRead::asText(v);
        if (const auto* v = ReplyRead::find(o, "level")) {
            data.level = ReplyRead::asInt(v);
            effects.push_back({LoginEffect::ReportLevel, "", data.level});
            // Comes in addition to the level report: level 3 yields two effects, level 2 only one.
            if (data.level > 2) effects.push_back({LoginEffect::AdNetworkAction, "", 0});
        }
        if (const auto* v = ReplyRead::find(o, "totalMoney")) data.money = ReplyRead::asInt(v);
        if (const auto* v = ReplyRead::find(o, "lastEmpiricValue")) data.experience = std::to_string(ReplyRead::asInt(v));
        if (const auto* v = ReplyRead::find(o, "totalLevelValue"))
            data.experienceNeeded = std::to_string(ReplyRead::asInt(v));
        if (const auto* v = ReplyRead::find(o, "vipLevel")) data.vipLevel = std::to_string(ReplyRead::asInt(v));
        if (const auto* v = ReplyRead::find(o, "telphoneSum")) data.chip = std::to_string(ReplyRead::asInt(v));
        if (const auto* v = ReplyRead::find(o, "invitationCode")) data.invitationCode = ReplyRead::asText(v);
        if (const auto* v = ReplyRead::find(o, "userName")) {
            data.userName = ReplyRead::asText(v);
            effects.push_back({LoginEffect::ReportAccountName, data.userName, 0});
        }
        if (const auto* v = ReplyRead::find(o, "isFristFeedback")) data.firstFeedback = ReplyRead::asInt(v) == 1;
        if (const auto* v = ReplyRead::find(o, "checkpoint")) {
            // Stored as text and not as a parsed value, because the reply's document does not
            // outlive its handling.
            data.roomList = compactJson(*v);
            effects.push_back({LoginEffect::RoomListStored, "", 0});
        }
        if (const auto* v = ReplyRead::find(o, "offlineMoney"))
            effects.push_back({LoginEffect::OfflineAmount, "", ReplyRead::asInt(v)});
        // The key alone is not enough: only the value 1 queues the popup, and the same holds for
        // "isFirst" below.
        if (const auto* v = ReplyRead::find(o, "isShwoSign"); v && ReplyRead::asInt(v) == 1)
            effects.push_back({LoginEffect::QueueSignIn, "", 0});
        if (const auto* v = ReplyRead::find(o, "isFirst"); v && ReplyRead::asInt(v) == 1)
            effects.push_back({LoginEffect::QueueRating, "", 0});
    }
    return effects;
}

std::optional<std::vector<LobbyRules::RoomEntry>> LobbyRules::readRoomList(const std::string& text) {
    rapidjson::Document doc;
    if (!engine::parseJson(doc, "room list", text, engine::kMaxHttpBodyBytes) || !doc.IsArray()) return std::nullopt;
    std::vector<RoomEntry> rooms;
    for (const rapidjson::Value& o : doc.GetArray()) {
        // Every element yields an entry, even one with no known keys, because the index stands for
        // the level; skipping one would shift all the levels after it.
        RoomEntry e;
        if (const auto* v = ReplyRead::find(o, "needMoney")) {
            e.hasNeedMoney = true;
            e.needMoney = ReplyRead::asInt(v);
        }
        if (const auto* v = ReplyRead::find(o, "isVip")) {
            // The presence of "isVip" binds the tile, whatever its value; the value decides only
            // the vip flag.
            e.bound = true;
            e.vip = ReplyRead::asInt(v) == 1;
        }
        e.isLock = optionalInt(o, "isLock");
        e.freeNum = optionalInt(o, "freeNum");
        e.minBase = optionalInt(o, "minBase");
        e.lineNum = optionalInt(o, "lineNum");
        rooms.push_back(e);
    }
    return rooms;
}

// Sorted from the largest key down, this gives jackpot tiles, then tags above 4, both with the
// highest tag first, then the low tags and last the VIP tiles, both with the lowest tag first.
// Jackpot tag 7 gives 3007, plain tag 9 gives 2009, tag 1 gives 1999, tag 4 gives 1996 and VIP tag
// 6 gives 994. Tags must stay below 1000 or the bands would overlap. A tile with both marks counts
// as a jackpot tile.
int LobbyRules::sortKey(const TileFacts& tile) {
    int cls = tile.jackpot ? 3 : tile.vipShown ? 0 : tile.tag > 4 ? 2 : 1;
    return cls <= 1 ? cls * 1000 + (1000 - tile.tag) : cls * 1000 + tile.tag;
}

std::vector<std::string> LobbyRules::orderTiles(std::vector<TileFacts> rooms, bool hasAdventure, bool hasTournaments,
                                                bool hasScratch) {
    std::stable_sort(rooms.begin(), rooms.end(),
                     [](const TileFacts& a, const TileFacts& b) { return sortKey(a) > sortKey(b); });
    std::vector<std::string> names;
    for (const auto& t : rooms) names.push_back(t.name);
    // The position is capped at the list's length, since inserting past the end is undefined. With
    // three rooms and the adventure tile the list holds four names, so the scratch tile asked for
    // at 8 lands at 4, the end.
    auto insertAt = [&names](size_t at, const char* name) {
        names.insert(names.begin() + static_cast<std::ptrdiff_t>(std::min(at, names.size())), name);
    };
    // The insertions run from the lowest position up, so a later one never moves an earlier one.
    // With ten rooms and all three features, places 1 to 6 hold rooms and 7 and 8 the other two
    // features.
    if (hasAdventure) insertAt(0, "btn_adventure");
    if (hasTournaments) insertAt(7, "btn_slottournaments");
    if (hasScratch) insertAt(8, "btn_scratch");
    return names;
}

// Tiles fill each column from top to bottom, then move right. Without the adventure tile, j = 3
// gives column 1, bottom row: x 28.56 + 232.56 = 261.12. With it, tile 0 has the first column to
// itself and the pairs start one column later, so j = 3 gives column 2, top row, at x 493.68.
// Bottom tiles of a pair get z 1 and so draw over the top ones.
LobbyRules::TilePlace LobbyRules::placeTile(int j, bool withAdventure) {
    int column;
    bool top;
    if (withAdventure) {
        if (j == 0) return {{kFirstColumnX, kBottomRowY}, 0};
        column = (j - 1) / 2 + 1;
        top = j % 2 == 1;
    } else {
        column = j / 2;
        top = j % 2 == 0;
    }
    return {{kFirstColumnX + column * kColumnStep, top ? kTopRowY : kBottomRowY}, top ? 0 : 1};
}

// Only the lobby button reacts specially to a second tap; tapping any other current tab again
// still answers Switch, except "btn_chip", which answers ShowOffline whatever tab is current.
LobbyRules::TabRelease LobbyRules::decideTabRelease(const std::string& current, const std::string& tapped) {
    if (tapped == current && tapped == "btn_lobby") return TabRelease::BackToGrid;
    if (tapped == "btn_chip") return TabRelease::ShowOffline;
    return TabRelease::Switch;
}

int LobbyRules::tabTag(const std::string& tab) {
    if (tab == "btn_lobby") return 20;
    if (tab == "btn_leaders") return 21;
    if (tab == "btn_friends") return 22;
    if (tab == "btn_sale") return 23;
    return -1;
}

// A polling tick leaves the count at 2, not 1, because the increment follows the reset. The next
// 28 ticks see 2 to 29 and stay quiet, and the one after sees 30 and polls, which makes the period
// 29 ticks.
bool LobbyRules::PollCounter::tick() {
    bool poll = count_ == 0 || count_ > 29;
    if (poll) count_ = 1;
    ++count_;
    return poll;
}

float LobbyRules::experiencePercent(const std::string& experience, const std::string& needed) {
    int have = parseIntClamped(experience), need = parseIntClamped(needed);
    if (need == 0) return 0.0f;
    // Both numbers become floats before the division, since whole-number division would give 0 for
    // any unfinished level: 50 of 200 gives 25.
    float percent = static_cast<float>(have) / static_cast<float>(need) * 100.0f;
    return std::clamp(percent, 0.0f, 100.0f);
}

bool LobbyRules::friendBadgeShown(const std::string& count) { return parseIntClamped(count) >= 1; }

std::optional<std::string> LobbyRules::unlockRoom(const std::string& roomList, int level) {
    rapidjson::Document doc;
    if (!engine::parseJson(doc, "room list", roomList, engine::kMaxHttpBodyBytes) || !doc.IsArray())
        return std::nullopt;
    // Levels count from 1 and elements from 0, so level 3 changes element 2. Testing for levels
    // below 1 first matters, because level - 1 would turn into a huge unsigned index.
    if (level < 1 || static_cast<rapidjson::SizeType>(level - 1) >= doc.Size()) return std::nullopt;
    rapidjson::Value& room = doc[static_cast<rapidjson::SizeType>(level - 1)];
    if (!room.IsObject()) return std::nullopt;
    auto it = room.FindMember("isLock");
    if (it == room.MemberEnd()) return std::nullopt;
    // Only a value that is already there is overwritten; the whole list is then written back, so
    // the other rooms and keys are kept.
    it->value.SetInt(0);
    return compactJson(doc);
}

LobbyRules::PollReply LobbyRules::readPollReply(const rapidjson::Value& reply, int unreadMail) {
    PollReply out;
    // Set before any return, so an ignored or taken-over reply hands the caller its own count back
    // unchanged.
    out.unreadMail = unreadMail;
    if (!reply.IsObject() || !ReplyRead::has(reply, "code")) return out;
    const std::string code = ReplyRead::code(reply);
    if (code == "0002") {
        out.outcome = PollReply::TakenOver;
        out.msg = ReplyRead::msg(reply);
        return out;
    }
    if (code != "0001") return out;
    out.outcome = PollReply::Applied;
    const rapidjson::Value* param = ReplyRead::find(reply, "param");
    // A reply with the right code but no "param" array still counts as Applied, just without
    // effects.
    if (!param || !param->IsArray()) return out;
    using E = PollEffect;
    for (const rapidjson::Value& o : param->GetArray()) {
        if (!o.IsObject()) continue;
        if (const auto* v = ReplyRead::find(o, "HadRouletteTime")) {
            const int seconds = ReplyRead::asInt(v);
            E e(E::WheelCountdown);
            // 0 is passed on as it is, while any other value gains 20 seconds: 100 becomes 120.
            e.number = seconds == 0 ? 0 : seconds + 20;
            out.effects.push_back(e);
        }
        {
            // Unlike the other keys, this one gives an effect for every object, falling back to a
            // fixed text when the key is missing.
            E e(E::ScratchJackpot);
            const auto* v = ReplyRead::find(o, "scratchJaskPot");
            e.text = v ? ReplyRead::asText(v) : "1000000";
            out.effects.push_back(e);
        }
        if (const auto* v = ReplyRead::find(o, "noTreatmentFriendNum")) {
            E e(E::FriendRequests);
            e.text = ReplyRead::asText(v);
            out.effects.push_back(e);
        }
        if (const auto* v = ReplyRead::find(o, "UnreadNum")) {
            const int unread = ReplyRead::asInt(v);
            // The badge is asked for only on a rise, but the count follows falls too: from 3 to 5
            // shows it, from 5 to 2 does not, and a later 3 shows it again.
            if (unread > out.unreadMail) out.effects.push_back(E(E::ShowMailBadge));
            out.unreadMail = unread;
        }
        // These four keys must all be present for an invitation; "sendUserCode" is read as well
        // but is not required.
        if (ReplyRead::has(o, "sendTouxiangCode") && ReplyRead::has(o, "sendCheckpointCode") &&
            ReplyRead::has(o, "sendTablesize") && ReplyRead::has(o, "sendUserName")) {
            E e(E::Invite);
            e.invitation = {ReplyRead::getText(o, "sendUserName"), ReplyRead::getText(o, "sendUserCode"),
                            ReplyRead::getText(o, "sendTouxiangCode"), ReplyRead::getText(o, "sendCheckpointCode"),
                            ReplyRead::getText(o, "sendTablesize")};
            out.effects.push_back(e);
        }
        if (const auto* v = ReplyRead::find(o, "signedReward"); v && v->IsArray()) {
            // An empty array still produces the effect, with no rows, and so clears the rows kept
            // before.
            E e(E::SignInRows);
            for (const rapidjson::Value& r : v->GetArray())
                e.rows.push_back({ReplyRead::getInt(r, "rewardType"), ReplyRead::getText(r, "rewardNumber"),
                                  ReplyRead::getText(r, "rewardOther")});
            out.effects.push_back(e);
        }
        // The login reply uses the same key for the room list; here its elements carry jackpots,
        // and the stored list is not changed.
        if (const auto* v = ReplyRead::find(o, "checkpoint"); v && v->IsArray()) {
            for (const rapidjson::Value& r : v->GetArray()) {
                if (!r.IsObject()) continue;
                E e(E::RoomJackpot);
                e.number = ReplyRead::getInt(r, "checkpointCode");
                e.jackpot = {ReplyRead::getInt(r, "jaskpot"), ReplyRead::getText(r, "isOpen") == "1"};
                out.effects.push_back(e);
            }
        }
        if (const auto* v = ReplyRead::find(o, "taskStr"); v && v->IsArray()) {
            for (const rapidjson::Value& t : v->GetArray()) {
                if (!t.IsObject()) continue;
                TaskNews n;
                // A "backType" of 0 marks a reward. It decides which group of fields is read, and
                // the other group keeps its defaults; "gear" is read for both.
                n.reward = ReplyRead::getInt(t, "backType") == 0;
                n.gear = ReplyRead::getInt(t, "gear");
                if (n.reward) {
                    n.rewardChips = ReplyRead::getInt(t, "rewardChips");
                    n.rewardPropType = ReplyRead::getInt(t, "rewardPropType");
                    n.totalMoney = ReplyRead::getInt(t, "totalMoney");
                } else {
                    n.type = ReplyRead::getInt(t, "type");
                    n.gearNum = ReplyRead::getInt(t, "gearNum");
                    n.ask = ReplyRead::getInt(t, "ask");
                    n.taskname = ReplyRead::getText(t, "taskname");
                    n.number = ReplyRead::getInt(t, "number");
                }
                E e(n.reward ? E::TaskReward : E::TaskBanner);
                e.task = n;
                out.effects.push_back(e);
            }
        }
    }
    return out;
}
