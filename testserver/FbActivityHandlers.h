#pragma once
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "testserver/Server.h"

namespace testserver {

// The points activity of the table: the rooms that run it (by default "9", the
// vampire room, whose wins cascade), the room message "CheckFbActivity" (the
// player's points, the seconds left and the reward rows) and the two numbers
// each cascade answer in such a room carries: every answer earns the player
// kPointsPerStep points. The seconds left are what a test sets; they do not
// run down by themselves.
class FbActivityHandlers {
public:
    static constexpr int kStartPoints = 1200;
    static constexpr int kSecondsLeft = 3725;
    static constexpr int kPointsPerStep = 20;

    static std::shared_ptr<FbActivityHandlers> install(Server& server);

    void setLevels(std::set<std::string> levels);
    bool isOpen(const std::string& level) const;
    void setSecondsLeft(int seconds);
    // Answers from now on carry `code` with an empty "param" ("" or "0001": the activity's answer).
    void setCode(std::string code);
    int points(const std::string& userCode) const;
    int answered() const;
    // A cascade answer to a player at a level: the points it earns and the two keys it carries.
    std::vector<std::pair<std::string, long long>> cascadeKeys(const std::string& userCode, const std::string& level);

    // The answer text for a player (public for tests).
    std::string answerFor(const std::string& userCode) const;

private:
    FbActivityHandlers() = default;

    mutable std::mutex mutex_;
    std::set<std::string> levels_{"9"};
    std::map<std::string, int> points_;
    int secondsLeft_ = kSecondsLeft;
    std::string code_ = "0001";
    int answered_ = 0;
};

} // namespace testserver
