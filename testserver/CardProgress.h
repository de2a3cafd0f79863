#pragma once
#include <map>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace testserver {

// What each account has collected at each level: the card count, stage and
// owned stage cards of a Single level, the treasure map of the "egypt" level.
// The room's join reports it and the scripted results change it, so that a
// rejoin shows what the results sent.
class CardProgress {
public:
    static constexpr int kMaxima[3] = {10, 20, 30};
    static constexpr int kCards[3] = {5, 7, 9};
    static constexpr int kMapPieces = 6;
    static constexpr int kMapCoins = 50000;

    struct State {
        int count = 4;
        int stage = 1;
        std::vector<int> owned;
        int puzzleLevel = 1;
        int puzzleSum = 3;
        int stagesSent = 3;  // fewer: a faulty "cardNumMax" of that many elements
    };
    State get(const std::string& userCode, const std::string& level) const {
        std::lock_guard<std::mutex> g(mutex_);
        auto it = states_.find({userCode, level});
        return it == states_.end() ? State{} : it->second;
    }
    void set(const std::string& userCode, const std::string& level, const State& state) {
        std::lock_guard<std::mutex> g(mutex_);
        states_[{userCode, level}] = state;
    }

private:
    mutable std::mutex mutex_;
    std::map<std::pair<std::string, std::string>, State> states_;
};

} // namespace testserver
