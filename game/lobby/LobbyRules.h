#pragma once
#include <optional>
#include <string>
#include <vector>

#include <rapidjson/document.h>

#include "engine/core/Geometry.h"
#include "game/lobby/LobbyScreens.h"

class ZQMData;

// The lobby's decisions that need no scene: applying a login reply to the
// player record, reading the room list, ordering and placing the room tiles,
// the tab and tick rules, and rewriting the room list when a room unlocks.
class LobbyRules {
public:
    // ---- login reply ----
    // What applying a login reply asks the lobby to do next, in reply order.
    struct LoginEffect {
        enum Kind {
            ReportAccount,      // host analytics account: text
            ReportLevel,        // host analytics level: number
            AdNetworkAction,    // the ad-network host call (level above 2)
            ReportAccountName,  // host analytics account name: text
            RoomListStored,     // the room list changed; a room panel applies it
            OfflineAmount,      // number: the offline chips amount
            QueueSignIn,        // append the sign-in calendar to the popup queue
            QueueRating,        // append the rating dialog to the popup queue
        };
        Kind kind;
        std::string text;
        int number = 0;
    };
    // Walks every object of "param" and stores each known key in `data`
    // through the typed reader. Effects come back in the order they arose.
    static std::vector<LoginEffect> applyLoginReply(const rapidjson::Value& reply, ZQMData& data);

    // ---- room list ----
    struct RoomEntry {
        bool bound = false;  // has "isVip": only bound tiles get a handler
        bool hasNeedMoney = false;
        int needMoney = 0;   // 0 when absent
        bool vip = false;
        std::optional<int> isLock, freeNum, minBase, lineNum;
    };
    // Element i describes level i + 1. Null unless the text parses as an array.
    static std::optional<std::vector<RoomEntry>> readRoomList(const std::string& text);

    // ---- tile order and layout ----
    struct TileFacts {
        std::string name;  // "btn_level%d"
        int tag = 0;
        bool jackpot = false;    // holds a "jackpotRoll"
        bool vipShown = false;   // holds a visible "img_vip"
    };
    static int sortKey(const TileFacts& tile);
    // Room tiles by key, largest first (stable), with the feature tiles that
    // exist inserted at 0, 7 and 8.
    static std::vector<std::string> orderTiles(std::vector<TileFacts> rooms, bool hasAdventure,
                                               bool hasTournaments, bool hasScratch);
    struct TilePlace {
        engine::Vec2 position;
        int z = 0;
    };
    // Grid place of the tile at list position j.
    static TilePlace placeTile(int j, bool withAdventure);

    // ---- tabs and tick ----
    enum class TabRelease { BackToGrid, ShowOffline, Switch };
    // A tap on a bottom button released inside it.
    static TabRelease decideTabRelease(const std::string& current, const std::string& tapped);
    // Content-area tag of a tab's panel; -1 for any other name.
    static int tabTag(const std::string& tab);

    // Counts the lobby's ticks; a tick that answers true sends the poll
    // (ticks 0, 29, 58, ... after a reset).
    class PollCounter {
    public:
        bool tick();
        void reset() { count_ = 0; }
        int value() const { return count_; }

    private:
        int count_ = 0;
    };

    // ---- header ----
    // Experience bar: 0 when the experience needed is 0, clamped to 0-100.
    static float experiencePercent(const std::string& experience, const std::string& needed);
    // Friend-request badge: shown only for a whole integer text of 1 or more.
    static bool friendBadgeShown(const std::string& count);

    // ---- unlocking ----
    // The room list with "isLock" of level `level`'s element set to 0, written
    // back as compact JSON; null when the text is not an array, has no such
    // element or the element has no "isLock".
    static std::optional<std::string> unlockRoom(const std::string& roomList, int level);

    // ---- jackpot table ----
    struct Jackpot {
        int amount = 0;
        bool open = false;
    };

    // ---- poll reply ("scatterinfo.asp") ----
    struct Invitation {
        std::string name, userCode, head, level, table;
    };
    // A "taskStr" element: a completed task (`reward` false) or a tier's reward.
    struct TaskNews {
        bool reward = false;
        int type = 0, gearNum = 0, ask = 0, gear = 0, number = 0;
        std::string taskname;
        int rewardChips = 0, rewardPropType = 0, totalMoney = 0;
    };
    // What a poll reply asks the lobby to do, in reply order.
    struct PollEffect {
        enum Kind {
            WheelCountdown,   // number: the new countdown
            ScratchJackpot,   // text
            FriendRequests,   // text: the count for the badge
            ShowMailBadge,    // more unread mail than before
            Invite,           // invitation: queue its dialog
            SignInRows,       // rows replace the kept ones
            RoomJackpot,      // number: level; jackpot
            TaskBanner,       // task: queue a banner (after event 34 with its type)
            TaskReward,       // task: balance first when totalMoney is not 0, then queue its banner
        };
        explicit PollEffect(Kind k) : kind(k) {}
        Kind kind;
        int number = 0;
        std::string text;
        Invitation invitation;
        std::vector<SignInRewardRow> rows;
        Jackpot jackpot;
        TaskNews task;
    };
    struct PollReply {
        enum Outcome { Ignored, TakenOver, Applied };
        Outcome outcome = Ignored;
        std::string msg;  // TakenOver: the text to show
        std::vector<PollEffect> effects;
        int unreadMail = 0;  // the count after the reply
    };
    // Reads a parsed poll reply; `unreadMail` is the lobby's count before it.
    // Anything but an object with "code" "0001" or "0002" is Ignored.
    static PollReply readPollReply(const rapidjson::Value& reply, int unreadMail);
};
