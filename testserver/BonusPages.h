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
// sector is credited once.
class BonusPages {
public:
    static constexpr int kSectors = 12;
    static constexpr int kLobbySpinsAtStart = 1;
    static constexpr int kSurplusTime = 86400;
    static constexpr const char* kLobbyProduct = "fruit_099";
    static constexpr int kSlotMultiplier = 2;

    // Shapes a success can be given (a faulted request changes nothing here).
    enum class Shape {
        Normal,
        ListWithoutSpins,   // the list without "isHadRoul"
        SpinWithoutSpins,   // a spin without "isHadRoul"
        SpinWithoutIndex,   // a spin without "winArrayIndex"
        IndexOutOfRange,    // "winArrayIndex" "99"
        EmptyParam,         // "param" []
        TwoElements,        // "param" holding the answer twice
    };

    static std::shared_ptr<BonusPages> install(Server& server);

    // A slot bonus pending for the account at the level.
    void award(const std::string& userCode, const std::string& level, long long bet, long long lines, int spins);
    bool pending(const std::string& userCode, const std::string& level) const;
    void grantLobbySpins(const std::string& userCode, int spins);
    int lobbySpins(const std::string& userCode) const;
    // The next `times` successful answers take `shape`.
    void setShape(Shape shape, int times = 1);
    // The sector values, in sector order.
    static const std::vector<std::string>& sectorMoney();

private:
    struct Bonus {
        long long bet = 0, lines = 0;
        int spins = 0;        // spins the award gives, the list's included
        int revealed = 0;     // sectors shown so far
        unsigned seed = 0;
    };
    explicit BonusPages(Server& server) : server_(server) {}
    Reply handle(const Request& r);
    Reply slot(const std::string& user, const std::string& level, bool list);
    Reply lobby(const std::string& user);
    Shape takeShape();

    Server& server_;
    mutable std::mutex mutex_;
    std::map<std::pair<std::string, std::string>, Bonus> bonuses_;
    std::map<std::string, int> lobbySpins_;
    std::vector<std::pair<Shape, int>> shapes_;
    unsigned nextSeed_ = 11;
};

} // namespace testserver
