#pragma once
#include <functional>
#include <string>
#include <vector>

#include "engine/scene/Node.h"

// Plays the demo's road through the real game, one frame at a time: waits for
// each screen the way a player would, taps through the dispatcher, and prints
// one line per step ("step <name> ok ..." or "step <name> failed: <reason>").
// A dialog that shows during a step fails it with the dialog's text, unless the
// driver may still press OK ("--press-ok"): then it presses, prints
// `step dialog ok text="..."` and the step goes on, its clock started again.
// A spin's line comes only once the server's answer to the one spin request the
// tap sent has been applied. A bonus game that opens during the spin is let play
// (the wheel turns by itself) between `step bonus open game=<class>` and
// `step bonus closed game=<class> chips=C`, inside the spin's wait. It prints
// no secret, request body or socket URL.
class DemoDriver {
public:
    struct Options {
        int room = 0;     // 0: stop at the lobby
        int spins = 0;    // spins played at the table before leaving
        int pressOk = 0;  // dialogs the driver may press OK on
        double stay = 0;  // seconds at the table after the spins, within the run's time-out
        bool scratch = false;  // buy and scratch one card in the lobby, before the room
    };
    explicit DemoDriver(Options options);
    DemoDriver(const DemoDriver&) = delete;
    DemoDriver& operator=(const DemoDriver&) = delete;

    // Called once per frame, after the frame ran. Returns false once the road
    // has ended (well or not); `failed()` tells which.
    bool tick(double now);
    bool failed() const { return failed_; }

private:
    struct Step {
        std::string name;
        double timeout;                    // seconds this step may wait (dialogs shown excluded)
        std::function<bool()> reached;     // true when the step is done
        std::function<void()> after;       // run once when it is reached
        std::string failure;               // said when it times out
        double settle = 0;                 // seconds to let pass before checking
        std::function<std::string()> refused = nullptr;  // a reason to fail at once, "" while none
        std::function<int()> progress = nullptr;         // a count whose change restarts the time-out
        // An optional step: a time-out or a dialog calls this with the reason and the road goes on.
        std::function<void(const std::string&)> skip = nullptr;
        bool ownDialogs = false;  // the step expects and handles its dialogs itself
        std::function<bool()> omit = nullptr;  // true: the step is passed over (an earlier one was skipped)
    };
    void add(Step s) { steps_.push_back(std::move(s)); }
    void addSpin(int n);
    void addPanel();
    void addMail();
    void addAds();
    void addPollAndSignIn();
    void addRating();
    void addScratch();
    void addChat();
    void addMenu();
    // Ends the current step and moves to the next; false once the road has ended.
    bool next();
    // Prints "step seat ..." for each seat filled, cleared, its chips changed,
    // and each like played at the table (sends nothing).
    void watchSeats();
    void fail(const std::string& step, const std::string& reason);
    // Prints a bonus game's opening and closing.
    void watchBonus();
    // Handles the dialogs on stage: false when one fails the step. `shown` says
    // whether any dialog (pressed or not) is still up.
    bool handleDialogs(const Step& step, bool& shown);

    Options options_;
    std::vector<Step> steps_;
    size_t chatLinesBefore_ = 0;
    size_t current_ = 0;
    double stepStarted_ = -1;
    int lastProgress_ = 0;
    bool failed_ = false;
    int pressesLeft_ = 0;
    std::vector<engine::RefPtr<engine::Node>> pressed_;  // held, so a new dialog never shares an address
    int spinRequestsBefore_ = 0;
    unsigned roomTapSerial_ = 0;
    // What watchSeats printed last, per position.
    struct SeatSeen {
        std::string userCode;
        long long chips = -1;
    };
    std::vector<SeatSeen> seats_;
    const void* seatsOf_ = nullptr;  // the wall they belong to
    int likesSeen_ = 0;
    engine::RefPtr<engine::Node> bonusOpen_;  // held, so a later game never shares its address
    std::string bonusName_;
    int bonusProgress_ = 0;
    int adPages_ = 0;                          // start-up ad pages closed
    engine::RefPtr<engine::Node> adPage_;      // the last one closed
    bool signInTaken_ = false;  // the driver tapped the calendar's take button
    bool ratingTapped_ = false;  // the driver tapped the rate-us dialog's close button
    bool scratchSkipped_ = false;
    bool effectsBefore_ = true;  // the stored effect switch when the menu step began
    int helpShown_ = 0;          // pay tables the menu step opened
};
