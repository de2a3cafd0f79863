#pragma once
#include <string>

// The node-free pieces of the tournament popup and the table's sidebar.
namespace ActivityRules {

// "getLimitActRank.asp" kinds: 0 the running tournaments, 1 the sidebar's poll,
// 2 the player's prizes, 3 a room's reward table.
enum RankKind : int { LiveList = 0, SidebarPoll = 1, Prizes = 2, RewardTable = 3 };
constexpr const char* kPage = "getLimitActRank.asp";

// The signed body of a kind; kinds 1 and 3 name the room by `checkpoint`.
std::string rankBody(RankKind kind, int checkpoint = 0);

// The two times of a live row, in seconds.
struct LiveTimes {
    int continueTime = 0;
    int residualTime = 0;
    // One second less, never below 0.
    void tick() {
        if (residualTime > 0) --residualTime;
    }
    bool over() const { return residualTime <= 0; }
    // Elapsed share in percent; a length of 0 or less shows the bar full.
    float percent() const;
    // "%02d:%02d" of minutes (not wrapped into hours) and seconds left.
    std::string clock() const;
};

} // namespace ActivityRules
