#pragma once
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "testserver/Server.h"

namespace testserver {

// The wheel page "roulette.asp". A slot bonus is recorded by the spin that
// awarded it (account, level, that spin's bet and lines, the spins it gives);
// the list reveals its first seeded sector and each later request the next,
// until the last spin ends the bonus. The lobby wheel takes one of the
// account's lobby spins (one to start with, one more per "fruit_099"). Every
// prize comes from this record, never from the client's values, and each
// sector is credited once. An "egypt" bonus is the jug pick: its list fixes
// every prize and credits the whole bonus, each spin names the next prize. A
// "GWTW" bonus is the hero pick over the room socket ("ChoiceLSSmallGame"),
// which gives the account free spins; the client's "prizeNumber" is recorded
// and never chooses the prize.
class BonusPages {
public:
    static constexpr int kSectors = 12;
    static constexpr int kLobbySpinsAtStart = 1;
    static constexpr int kSurplusTime = 86400;
    static constexpr const char* kLobbyProduct = "fruit_099";
    static constexpr int kSlotMultiplier = 2;

    // Shapes a success can be given (a faulted request changes nothing here).
    // A shaped answer changes no record, but a jug answer with two elements or
    // a bad index is still the answer and moves the jug bonus on.
    enum class Shape {
        Normal,
        ListWithoutSpins,   // the list without "isHadRoul"
        SpinWithoutSpins,   // a spin without "isHadRoul"
        SpinWithoutIndex,   // a spin without "winArrayIndex"
        IndexOutOfRange,    // "winArrayIndex" "99" (a jug answer: "9")
        EmptyParam,         // "param" []
        TwoElements,        // "param" holding the answer twice
        NoWin,              // a "Pirates" bonus won nothing
    };
    static constexpr long long kPiratesWin = 25000;
    static constexpr int kJugMultiplier = 3;   // "getMultiSum", shown only
    static constexpr int kHeroSpins = 3;

    // The answers of the hero pick; a faulted frame (Server::setMessageFault) changes nothing here.
    enum class Choice {
        Normal,
        Held,          // recorded and credited, answered only by releaseHeldChoice
        NoFreespin,    // "0001" whose "param" lacks "freespin"
        FreespinText,  // "freespin" "3"
        Duplicate,     // the answer twice
    };
    // The jug prizes of every "egypt" list, and the k-th pick's index into them.
    static const std::vector<std::string>& jugPrizes();
    static int jugIndex(int pick);

    // The theme of a level with a game of its own, as the level list tags it;
    // empty for the levels that play the wheel.
    static std::string theme(const std::string& level);

    static std::shared_ptr<BonusPages> install(Server& server);

    // A slot bonus pending for the account at the level.
    void award(const std::string& userCode, const std::string& level, long long bet, long long lines, int spins);
    bool pending(const std::string& userCode, const std::string& level) const;
    void grantLobbySpins(const std::string& userCode, int spins);
    int lobbySpins(const std::string& userCode) const;
    // The next `times` successful answers take `shape`.
    void setShape(Shape shape, int times = 1);
    void setChoice(Choice choice, int times = 1);
    // Sends the answer a Held pick kept back (an answer that comes late).
    void releaseHeldChoice();
    // An answer frame sent to the account's sockets unasked.
    void pushChoiceAnswer(const std::string& userCode);
    // The "prizeNumber" of every pick, in order.
    std::vector<int> choices() const;
    // How the hero pick's free spins reach the spins (SpinHandlers::setFreeSpins).
    void setFreeSpinGrant(std::function<void(const std::string& userCode, int spins)> grant);
    // The sector values, in sector order.
    static const std::vector<std::string>& sectorMoney();

private:
    struct Bonus {
        long long bet = 0, lines = 0;
        int spins = 0;        // spins the award gives, the list's included
        int revealed = 0;     // sectors shown so far
        unsigned seed = 0;
        bool listed = false;  // a jug list went out and credited the bonus
    };
    explicit BonusPages(Server& server) : server_(server) {}
    Reply handle(const Request& r);
    Reply slot(const std::string& user, const std::string& level, bool list);
    Reply lobby(const std::string& user);
    Reply chests(const std::string& user, std::map<std::pair<std::string, std::string>, Bonus>::iterator it);
    Reply jugs(const std::string& user, std::map<std::pair<std::string, std::string>, Bonus>::iterator it, bool list);
    void onChoice(SocketPeer& peer, const rapidjson::Document& frame);
    Shape takeShape();
    Choice takeChoice();

    Server& server_;
    mutable std::mutex mutex_;
    std::map<std::pair<std::string, std::string>, Bonus> bonuses_;
    std::map<std::string, int> lobbySpins_;
    std::vector<std::pair<Shape, int>> shapes_;
    unsigned nextSeed_ = 11;
    std::vector<std::pair<Choice, int>> choiceShapes_;
    std::vector<int> choices_;
    std::vector<std::pair<std::string, std::string>> held_;  // (user, frame)
    std::function<void(const std::string&, int)> freeSpinGrant_;
};

} // namespace testserver
