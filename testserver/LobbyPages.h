#pragma once
#include <memory>
#include <optional>
#include <string>

#include "testserver/AccountPages.h"
#include "testserver/Server.h"

namespace testserver {

// The lobby's side of the login page "userender.asp": the account's room
// list (kept between logins) and the lobby keys of the reply, with per-test
// overrides. Accounts are found or made by "mobileCode" as the account pages
// do, starting with 125,000 chips; balances live in the server.
class LobbyPages {
public:
    static constexpr long long kStartingChips = 125000;

    // The default 14 rooms: every key a number, VIP 13 and 14, 12 locked,
    // free spins in room 1.
    static std::string defaultRoomList();

    // What the next logins answer; unset fields keep the defaults.
    struct Overrides {
        std::optional<long long> balance;       // set on the account at the next login
        std::optional<std::string> roomList;    // raw JSON for "checkpoint" (an array, object, text...)
        std::optional<int> offlineMoney;
        bool showSignIn = false;                // "isShwoSign" 1
        bool firstLogin = false;                // "isFirst" 1
        bool feedbackGiven = false;             // "isFristFeedback" 0
        bool twoParamObjects = false;           // the lobby keys in a second "param" object
        bool roomKeysAsText = false;            // every room key sent as a string
        bool dropIsVip = false;                 // the list without "isVip"
    };

    // Shapes of the lobby poll "scatterinfo.asp"; each queued shape answers one
    // poll, then the default answers again.
    enum class Poll {
        Default,
        Jackpots,         // level "3" open at 1,250,000, level "4" closed without "jaskpot"
        UnreadRising,     // "UnreadNum" "3"
        FriendRequest,    // "noTreatmentFriendNum" "1"
        SignedRewards,    // two "signedReward" rows, the second without "rewardOther"
        EveryReward,      // one "signedReward" row of each type 0 to 4: 5,000 chips, 10 free spins on
                          // level 3, level 5 unlocked, 2 scratch tickets, prop 5
        UnknownReward,    // one "signedReward" row of type 9
        Invitation,       // one table invitation
        TwoInvitations,   // two objects, each an invitation
        TaskNews,         // a finished task and a tier reward of 5,000 chips, credited here
        TwoParamObjects,  // the second object without "scratchJaskPot"
        TakenOver,        // "0002"
        NoCode,           // an envelope without "code"
        ParamObject,      // "param" an object
    };
    static constexpr const char* kTakenOverMsg = "Your account was signed in on another device.";
    static constexpr long long kTaskRewardChips = 5000;
    void queuePoll(Poll shape);

    static std::shared_ptr<LobbyPages> install(Server& server);
    void set(const Overrides& overrides);
    // The "offlineMoney" logins answer (0 unless overridden).
    int offlineMoney() const;
    // Accounts made by the login come from `accounts` (their user code and VIP
    // level), so that the purchase servlet knows every player who logged in.
    void shareAccounts(std::shared_ptr<AccountPages> accounts);

    // The account's stored room list ("" before its first login).
    std::string roomListOf(const std::string& userCode) const;
    std::string userCodeFor(const std::string& mobileCode) const;

    struct State;

private:
    explicit LobbyPages(Server& server);
    Reply login(const Request& r);
    Reply poll(const Request& r);

    Server& server_;
    std::shared_ptr<State> state_;
};

} // namespace testserver
