#pragma once
#include <map>
#include <memory>
#include <mutex>
#include <random>
#include <set>
#include <string>
#include <utility>

#include "testserver/Server.h"
#include "testserver/SlotRoom.h"
#include "testserver/SpinHandlers.h"

namespace testserver {

// The game's chances: the double-up "guess.asp" on the stake a winning spin
// left, the scratch lottery "Wishing.asp" with its pool, and sharing free
// spins at a table ("SendFreeTrun", "SendGetFreeSpin"). The server decides
// every outcome and amount; the client only names a colour or buys.
class ChancePages {
public:
    static constexpr long long kPoolStart = 5000000;
    static constexpr long long kPrice = 10000;
    static constexpr int kSharedSpins = 5;
    static constexpr const char* kPanelCode = "48213";
    static constexpr const char* kLastWinName = "Ann";
    static constexpr long long kLastPrize = 4200000;
    static constexpr const char* kLastHead = "7";

    enum class Force { Drawn, Win, Loss };
    // Shapes of the next successful answers.
    enum class GuessShape { Normal, NoMoney, HugeMoney };
    enum class CardShape { Normal, NoParam, NoTotalMoney, BadCode };
    enum class ShareShape { Normal, NoCode, NotObject };

    static std::shared_ptr<ChancePages> install(Server& server, std::shared_ptr<SlotRoom> room,
                                                std::shared_ptr<SpinHandlers> spins);

    void forceGuess(Force force) { std::lock_guard<std::mutex> l(mutex_); guessForce_ = force; }
    void forceCard(Force force) { std::lock_guard<std::mutex> l(mutex_); cardForce_ = force; }
    void setGuessShape(GuessShape shape) { std::lock_guard<std::mutex> l(mutex_); guessShape_ = shape; }
    void setCardShape(CardShape shape) { std::lock_guard<std::mutex> l(mutex_); cardShape_ = shape; }
    void setShareShape(ShareShape shape) { std::lock_guard<std::mutex> l(mutex_); shareShape_ = shape; }

    long long stake(const std::string& userCode) const;
    void setStake(const std::string& userCode, long long stake);
    long long pool() const;
    // A seated player shares with `userCode`: the push and the share it names.
    void pushShare(const std::string& userCode, const std::string& fromName = "player", const std::string& head = "3");
    bool sharePending(const std::string& userCode) const;
    int sharesClaimed() const;

private:
    ChancePages(Server& server, std::shared_ptr<SlotRoom> room, std::shared_ptr<SpinHandlers> spins)
        : server_(server), room_(std::move(room)), spins_(std::move(spins)) {}
    Reply guess(const Request& r);
    Reply wishing(const Request& r);
    void sendFreeTrun(SocketPeer& peer);
    void getFreeSpin(SocketPeer& peer);
    std::string tableOf(const std::string& userCode) const;

    Server& server_;
    std::shared_ptr<SlotRoom> room_;
    std::shared_ptr<SpinHandlers> spins_;
    mutable std::mutex mutex_;
    std::map<std::string, long long> stakes_;
    std::set<std::string> shareable_;
    std::set<std::pair<std::string, std::string>> pending_;  // (player, table)
    int claimed_ = 0;
    long long pool_ = kPoolStart;
    std::string lastWinName_ = kLastWinName;
    long long lastPrize_ = kLastPrize;
    std::string lastHead_ = kLastHead;
    std::mt19937 guessRng_{23};
    std::mt19937 cardRng_{29};
    Force guessForce_ = Force::Drawn, cardForce_ = Force::Drawn;
    GuessShape guessShape_ = GuessShape::Normal;
    CardShape cardShape_ = CardShape::Normal;
    ShareShape shareShape_ = ShareShape::Normal;
};

} // namespace testserver
