#pragma once
#include <functional>
#include <string>
#include <vector>

// Plays the demo's road through the real game, one frame at a time: waits for
// each screen the way a player would, taps through the dispatcher, and prints
// one line per step ("step <name> ok ..." or "step <name> failed: <reason>").
// It prints no secret, request body or socket URL.
class DemoDriver {
public:
    struct Options {
        int room = 0;   // 0: stop at the lobby
        int spins = 0;  // spins played at the table before leaving
        double stay = 0;  // seconds at the table after the spins, within the run's time-out
    };
    explicit DemoDriver(Options options);

    // Called once per frame, after the frame ran. Returns false once the road
    // has ended (well or not); `failed()` tells which.
    bool tick(double now);
    bool failed() const { return failed_; }

private:
    struct Step {
        std::string name;
        double timeout;                    // seconds this step may wait
        std::function<bool()> reached;     // true when the step is done
        std::function<void()> after;       // run once when it is reached
        std::string failure;               // said when it times out
        double settle = 0;                 // seconds to let pass before checking
    };
    void add(Step s) { steps_.push_back(std::move(s)); }
    // Prints "step seat ..." for each seat filled, cleared, its chips changed,
    // and each like played at the table (sends nothing).
    void watchSeats();
    void fail(const std::string& step, const std::string& reason);

    Options options_;
    std::vector<Step> steps_;
    size_t current_ = 0;
    double stepStarted_ = -1;
    bool failed_ = false;
    // What watchSeats printed last, per position.
    struct SeatSeen {
        std::string userCode;
        long long chips = -1;
    };
    std::vector<SeatSeen> seats_;
    const void* seatsOf_ = nullptr;  // the wall they belong to
    int likesSeen_ = 0;
};
