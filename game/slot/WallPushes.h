#pragma once
#include <array>
#include <string>
#include <vector>

#include <rapidjson/document.h>

#include "engine/core/Value.h"
#include "game/slot/RequestQueue.h"
#include "game/slot/SeatMap.h"

// What each room push and reply does to the table's seats, without nodes: the
// dispatcher reads a message against a model of the six positions and gives
// the actions in order; the wall carries them out.
class WallPushes {
public:
    struct Seat {
        bool exists = false;    // a seat sits at this position
        bool occupied = false;  // a player sits in it
        std::string userCode;
    };
    struct Model {
        std::array<Seat, SeatMap::kPositions> seats;
        std::string ownCode;   // the player's user code
        int ownPosition = -1;
        // The seat at a position: occupied only, or any existing one.
        const Seat* at(int position, bool includeFree) const;
        // The first position whose seat holds `code`; -1 for none and for "".
        int findCode(const std::string& code) const;
    };

    struct Action {
        enum class Kind {
            Enter,          // seat; code, name, head; money, second; number VIP level; flag friend; own
            Clear,          // seat
            Return,         // seat; money/second when has*; own; number texiaoType; text prize
            Like,           // seat -> target
            Toast,          // text
            NoLikes,        // likes are no longer allowed
            CloseMenu,
            Gift,           // seat -> target; text gift code; prize; moneyText
            LevelUp,        // seat
            Jackpot,        // seat; text amount
            OpenProp,       // seat; number prop type
            Absorb,         // seat; number amount
            Invite,         // name, code, head
            Attention,
            Request,        // request
            Banner,         // banner
            Statistic,      // number event; text detail
            PropIconVisit,
            JackpotNumber,  // money
            LeftRank,       // flag: open
            DailyChips,     // seat; money
            LikesAllowed,   // flag
            PostJackpot,
            LoginOut,       // text
            StopPoll,
        };
        Kind kind = Kind::Toast;
        int seat = -1;
        int target = -1;
        std::string code, name, head, text, prize, moneyText;
        long long money = 0, second = 0;
        bool hasMoney = false, hasSecond = false;
        int number = 0;
        bool flag = false;
        bool own = false;
        RequestQueue::Request request;
        engine::ValueMap banner;
    };

    struct Outcome {
        bool dispatched = false;  // the message had a "code"; the request queue may drain after it
        std::vector<Action> actions;
    };

    // Every name the wall takes from the room socket.
    static const std::vector<std::string>& names();
    static Outcome dispatch(const std::string& type, const rapidjson::Value& message, const Model& model);
};
