#pragma once
#include <string>
#include <vector>

#include "game/framework/ZQMData.h"

class SpinState;

// The steps a spin's result shows, run last-pushed first down to "TypeFinish",
// one at a time: a step's end asks for the next one, which runs after a pause.
class PresentationQueue {
public:
    static constexpr float kPause = 0.1f;       // between two steps
    static constexpr float kNextSpin = 1.0f;    // from "TypeFinish" to the next automatic spin
    static constexpr const char* kFinish = "TypeFinish";

    // What the table around the result has (parts without a node are absent).
    struct Context {
        std::string theme;
        ZQMData::LevelType levelType = ZQMData::Multi;
        int firstCardLevTip = 0;  // the settings key "FirstCardLevTip"
        int currentPropType = -1; // the prop icon's current prop, -1 with no icon
        // The card panel of Single levels, when the table has one.
        bool cardPanel = false;
        bool cardReward = false;        // a stage's chips or VIP points wait to be paid
        bool cardStageChanged = false;  // the reply moved to another stage
        bool cardCells = false;         // collect hits wait for their flames
    };

    // The step names in push order (the first runs last). Clears the one-shot
    // flags it consumes and, without win lines on display, sets lines-shown.
    static std::vector<std::string> build(SpinState& spin, const Context& context);

    void fill(SpinState& spin, const Context& context);
    void push(const std::string& step) { steps_.push_back(step); }
    void clear() { steps_.clear(); }
    bool empty() const { return steps_.empty(); }
    const std::vector<std::string>& steps() const { return steps_; }

    // The step being run ("TypeFinish" before the first), "" after it ended.
    const std::string& current() const { return current_; }

    // A step ended: true when the next step is now due after the pause; false
    // (logged) when an advance is already pending, so one end runs one step.
    bool stepEnded();
    bool advancePending() const { return pending_; }
    // The pause is over: takes the last step off the queue and makes it
    // current; "" (logged) when the queue is empty.
    std::string advance();

private:
    std::vector<std::string> steps_;
    std::string current_ = kFinish;
    bool pending_ = false;
};
