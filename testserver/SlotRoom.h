#pragma once
#include "testserver/CardProgress.h"
#include <deque>
#include <functional>
#include <map>
#include <set>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "testserver/Server.h"

namespace testserver {

// The room a slot level joins: the join answer on the room socket
// ("gameOpen" for kinds "-1" and "0", "gameOpenSingle" for "1") with the
// room state of the level, and per-connection faults. Installing replaces the
// server's join handler. A rejoin (table "-1") answers the same way, with the
// player's current balance.
//
// Multi-seat joins (kind "0") sit at tables of six seats: the lowest free seat
// of the level's first table with room, else a new table. The answer names the
// player's position ("seatsize"), the table ("tablesize") and every seated
// player ("resultStr"); the others at the table hear "effects_Enter", and
// "effects_Leave" when the socket ends. Spins reach them as "effects_return".
class SlotRoom {
public:
    struct Join {
        enum class Kind {
            Open,        // the room state
            Code,        // `code` and `msg` with an empty "param" ("0014", "0005", ...)
            Silent,      // no answer (the client's time-out runs)
            Close,       // the server closes at once, unanswered
            NotJson,     // a frame that is not JSON
            NoCode,      // a join answer without "code"
            TwiceOpen,   // the room state twice, back to back
            FreeSpins,   // the room state with "freeCount" 3
            EmptyBets,   // the room state with an empty "betNum"
        };
        Kind kind = Kind::Open;
        std::string code;
        std::string msg;
    };

    static constexpr int kLines = 25;
    static constexpr int kSeats = 6;

    static std::shared_ptr<SlotRoom> install(Server& server);

    // Faults for the next connections, one each, in order; then room states.
    void push(Join join);
    // "goldCards" of the answers from now on (default: card 5).
    void setGoldCards(std::vector<int> cards);
    // Joins answered so far (faults included).
    int answered() const;
    // Whether the player has a prop on: the room state's "isHaveProp" (default: none).
    void setPropOn(std::function<bool(const std::string& userCode)> on);
    // Whether a level's room runs the points activity: its room state's "isOpenFbActivity" (default: none).
    void setFbActivity(std::function<bool(const std::string& level)> open);
    // Per-account card stages and treasure maps; without it every join reports the starting state.
    void setCardProgress(std::shared_ptr<CardProgress> progress);

    // What the table shows of a player (defaults: "guest<code>", head "1", VIP 0).
    struct Profile {
        std::string name;
        std::string head = "1";
        int vip = 0;
    };
    void setProfile(const std::string& userCode, Profile profile);
    void setFriends(const std::string& a, const std::string& b);
    bool areFriends(const std::string& a, const std::string& b) const;
    // Seats an account with no socket at the level's table, as a join would; its position.
    int seatAccount(const std::string& level, const std::string& userCode);

    struct Place {
        std::string level;
        int table = -1;     // -1: not seated
        int position = -1;
    };
    Place placeOf(const std::string& userCode) const;
    // Every other player at the same table.
    std::vector<std::string> tableMates(const std::string& userCode) const;
    // The player at a position of a player's table ("" for a free seat).
    std::string playerAt(const std::string& userCode, int position) const;
    // Likes: once per player and table.
    bool hasLiked(const std::string& userCode) const;
    void markLiked(const std::string& userCode);
    // A spin ended: its balance to the others at the table (texiaoType 2 big
    // win, 8 free-spin award, 7 bonus, else 0).
    void spinDone(const std::string& userCode, long long balance, long long secondBalance, int texiaoType,
                  long long prize);
    // `text` to each other player at the table.
    void sendToTable(const std::string& userCode, const std::string& text) const;
    const Profile profileOf(const std::string& userCode) const;

    // The answer text for a join (used by the handler; public for tests).
    std::string answerFor(const JoinInfo& join, const Join& how, long long balance) const;

private:
    struct Seat {
        std::string userCode;
        unsigned socket = 0;  // 0: seated without a socket
    };
    struct Table {
        int code = 0;
        std::string level;
        Seat seats[kSeats];
        std::vector<std::string> liked;
    };
    explicit SlotRoom(Server& server) : server_(server) {}
    void onJoin(SocketPeer& peer);
    void onSocketEnd(unsigned socket, const JoinInfo& join);
    // Under the lock.
    Place sit(const std::string& level, const std::string& userCode, unsigned socket);
    Table* tableOf(const std::string& userCode, int* position = nullptr);
    const Table* tableOf(const std::string& userCode, int* position = nullptr) const;
    std::string record(const std::string& userCode, const std::string& viewer, int position) const;
    std::string enterFrame(const std::string& userCode, const std::string& viewer, int position) const;

    Server& server_;
    mutable std::mutex mutex_;
    std::deque<Join> faults_;
    std::vector<int> goldCards_{5};
    std::function<bool(const std::string&)> propOn_;
    std::function<bool(const std::string&)> fbActivity_;
    std::shared_ptr<CardProgress> cards_;
    int answered_ = 0;
    std::deque<Table> tables_;
    int nextTable_ = 1;
    std::map<std::string, Profile> profiles_;
    std::set<std::pair<std::string, std::string>> friends_;
};

} // namespace testserver
