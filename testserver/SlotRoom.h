#pragma once
#include <deque>
#include <functional>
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

    // The answer text for a join (used by the handler; public for tests).
    std::string answerFor(const JoinInfo& join, const Join& how, long long balance) const;

private:
    explicit SlotRoom(Server& server) : server_(server) {}
    void onJoin(SocketPeer& peer);

    Server& server_;
    mutable std::mutex mutex_;
    std::deque<Join> faults_;
    std::vector<int> goldCards_{5};
    std::function<bool(const std::string&)> propOn_;
    int answered_ = 0;
};

} // namespace testserver
