#pragma once
#include <string>
#include <vector>

#include <rapidjson/document.h>

// The table's tournament sidebar without its nodes: the countdown, the
// 12-second poll with its cool-down, the result request after the end, and
// the jackpot's climb. Fed seconds, frame times, poll replies and answers;
// what it gives back the sidebar shows or sends.
class LeftRankMachine {
public:
    static constexpr int kPollEvery = 12;
    static constexpr int kCoolDown = 6;
    static constexpr float kResultDelay = 10.0f;
    static constexpr float kClimbSeconds = 60.0f;

    // One player of the top three.
    struct TopEntry {
        std::string rankCode, userName, score;
    };
    // One element of a poll reply.
    struct PollRow {
        bool running = false;  // "continueTime" and "MLeaveTime"
        int total = 0, elapsed = 0;
        bool over = false;     // "timeDifference"
        bool hasJackpot = false;
        unsigned jackpot = 0;
        bool hasRank = false;
        std::string myRankCode;
        bool hasTop = false;
        std::vector<TopEntry> top;
        static PollRow read(const rapidjson::Value& element);
    };
    // A "TTReward" answer's "param".
    struct Answer {
        bool hasScore = false;
        int score = 0;
        bool won = false;  // "isGetDrawn" 1
        int prize = 0, bonus = -1, selfid = 0;
        bool hasTotal = false;
        int total = 0;     // "TotalRewardMoney"
        bool getProp = false;
        static Answer read(const rapidjson::Value& param);
    };

    // A poll asked for: true when it may go now (it then starts the cool-down).
    bool askPoll();

    // One second. `poll` when the timed poll is due; `hide` when the clock
    // has run out while the sidebar shows.
    struct Second {
        bool poll = false;
        bool hide = false;
        std::string clock;  // "%02d:%02d:%02d" left
        float percent = 0;
    };
    Second tick(bool visible);

    // One element of a poll reply; `winShow` is the stored result flag. Gives
    // whether the sidebar should be visible after it.
    struct Applied {
        bool visible = false;
        bool setWinShow = false;  // a running tournament arms the result again
        bool resultAsked = false; // the result request is now pending
    };
    Applied apply(const PollRow& row, bool winShow);

    // Frame time: the jackpot's climb and the pending result's delay. True on
    // the frame the result request is due.
    bool frame(float dt);

    // The result answer. Only the answered flag changes while `winShow` is false.
    enum class Result { None, Win, Lose };
    struct Outcome {
        Result result = Result::None;
        bool clearWinShow = false;
        bool showPropIcon = false;
    };
    Outcome answer(const Answer& a, bool winShow);

    void setScores(unsigned jackpot);
    // The integer shown in the jackpot label.
    unsigned jackpotShown() const { return shown_; }
    unsigned jackpotTarget() const { return target_; }

    int total() const { return total_; }
    int elapsed() const { return elapsed_; }
    int coolDown() const { return coolDown_; }
    bool answered() const { return answered_; }
    bool resultPending() const { return resultIn_ > 0; }
    const std::string& myRankCode() const { return myRankCode_; }

private:
    int coolDown_ = 0;
    int total_ = 0;
    int elapsed_ = 0;
    int ticks_ = 0;
    double current_ = 0;
    unsigned target_ = 0;
    double rate_ = 0;
    unsigned shown_ = 0;
    bool answered_ = true;
    float resultIn_ = 0;
    std::string myRankCode_;
};

// Touches at the sidebar: x ≤ 221 with the reward panel open closes the panel.
namespace LeftRankTouch {
constexpr float kPanelEdge = 221.0f;
bool closesPanel(bool panelOpen, float x);
// Whether the sidebar takes a touch; `inside` is the touch area's hit.
bool takes(bool visible, bool inside, bool panelOpen, float x);
} // namespace LeftRankTouch
