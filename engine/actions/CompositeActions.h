#pragma once
#include <initializer_list>
#include <vector>

#include "engine/actions/Action.h"
#include "engine/core/Ref.h"

namespace engine {

// Runs its parts one after another. The sequence is driven only by its time
// fraction, so it follows an ease wrapped round it: a part with no duration (a
// call, a show) happens once per run, when the time first reaches it, even if an
// ease swings the time back and forth; interval parts follow the time both ways.
// Parts start when they are first reached and stop when the sequence stops.
class Sequence : public ActionInterval {
public:
    // Null entries are skipped; no parts at all gives null.
    static Sequence* create(std::initializer_list<FiniteTimeAction*> parts);
    static Sequence* create(const std::vector<FiniteTimeAction*>& parts);
    bool init(const std::vector<FiniteTimeAction*>& parts);

    void startWithTarget(Node* target) override;
    void stop() override;
    void update(float time) override;
    Sequence* clone() const override;
    // Each part reversed, in the opposite order; null if any part has no reverse.
    Sequence* reverse() const override;

    size_t getPartCount() const { return parts_.size(); }

private:
    enum class PartState : unsigned char { Idle, Started, Finished };
    bool isPoint(size_t i) const { return parts_[i]->getDuration() <= 0; }
    void enter(size_t i);
    void finish(size_t i);

    std::vector<RefPtr<FiniteTimeAction>> parts_;
    std::vector<float> ends_;               // fraction of the whole at which each part ends
    std::vector<PartState> state_;
    size_t at_ = 0;  // the part the last update fell in
};

// Runs its parts side by side; lasts as long as the longest.
class Parallel : public ActionInterval {
public:
    static Parallel* create(std::initializer_list<FiniteTimeAction*> parts);
    static Parallel* create(const std::vector<FiniteTimeAction*>& parts);
    bool init(const std::vector<FiniteTimeAction*>& parts);

    void startWithTarget(Node* target) override;
    void stop() override;
    void update(float time) override;
    Parallel* clone() const override;
    Parallel* reverse() const override;

private:
    std::vector<RefPtr<FiniteTimeAction>> parts_;
    std::vector<bool> fired_;               // parts with no duration happen once per run
};

// Runs an action a number of times; each run starts from the state the last left.
class Repeat : public ActionInterval {
public:
    static Repeat* create(FiniteTimeAction* action, unsigned times);
    bool init(FiniteTimeAction* action, unsigned times);

    void startWithTarget(Node* target) override;
    void stop() override;
    void update(float time) override;
    Repeat* clone() const override;
    Repeat* reverse() const override;

    FiniteTimeAction* getInner() const { return inner_.get(); }
    unsigned getTimes() const { return times_; }

private:
    RefPtr<FiniteTimeAction> inner_;
    unsigned times_ = 1;
    unsigned run_ = 0;  // the run under way, from 0
};

// Runs an interval action again and again until it is stopped; time left over at
// the end of one run goes into the next, so the loop keeps to the clock.
class Loop : public Action {
public:
    static Loop* create(ActionInterval* action);
    bool init(ActionInterval* action);

    void startWithTarget(Node* target) override;
    void stop() override;
    void step(float dt) override;
    bool isDone() const override { return false; }
    Loop* clone() const override;
    Loop* reverse() const override;

    ActionInterval* getInner() const { return inner_.get(); }

private:
    RefPtr<ActionInterval> inner_;
};

// Plays any action faster (factor above 1) or slower; the factor can change while
// it runs.
class TimeScale : public Action {
public:
    static TimeScale* create(Action* action, float factor);
    bool init(Action* action, float factor);

    void startWithTarget(Node* target) override;
    void stop() override;
    void step(float dt) override;
    bool isDone() const override { return inner_->isDone(); }
    TimeScale* clone() const override;
    TimeScale* reverse() const override;

    float getFactor() const { return factor_; }
    void setFactor(float factor) { factor_ = factor; }
    Action* getInner() const { return inner_.get(); }

private:
    RefPtr<Action> inner_;
    float factor_ = 1;
};

} // namespace engine
