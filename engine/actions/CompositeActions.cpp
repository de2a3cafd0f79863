/*
 * Builds actions out of other actions, which they keep alive through RefPtr and start and stop
 * along with themselves. Sequence, Parallel and Repeat are driven by a time fraction through
 * update(), so an ease can wrap them; Loop and TimeScale are driven by seconds through step(). A
 * part may run a call that stops the whole composite, which clears target_, so the update loops
 * test target_ again before they go on. clone() copies the parts, and reverse() gives null when a
 * part has no reverse.
 */
#include "engine/actions/CompositeActions.h"

#include <algorithm>

namespace engine {
namespace {

// Time fractions carry float rounding; a boundary this close counts as reached.
constexpr float kSlack = 1e-6f;

std::vector<FiniteTimeAction*> nonNull(std::initializer_list<FiniteTimeAction*> parts) {
    std::vector<FiniteTimeAction*> out;
    for (FiniteTimeAction* p : parts)
        if (p) out.push_back(p);
    return out;
}

// Takes parts held by raw or counted pointer; the entries must not be null.
template <class Parts>
std::vector<FiniteTimeAction*> clonesOf(const Parts& parts) {
    std::vector<FiniteTimeAction*> out;
    for (const auto& p : parts) out.push_back(p->clone());
    return out;
}

} // namespace

// --- Sequence ---

Sequence* Sequence::create(std::initializer_list<FiniteTimeAction*> parts) { return create(nonNull(parts)); }

Sequence* Sequence::create(const std::vector<FiniteTimeAction*>& parts) {
    return createAutoreleased<Sequence>(parts);
}

// Turns durations into end fractions: parts of 1 s, 0 s and 3 s give a total of 4 and ends_ of
// 0.25, 0.25 and 1. A part with no duration thus shares its end with the part before it. If the
// total is zero, each end is 1 and the first step runs all the parts.
bool Sequence::init(const std::vector<FiniteTimeAction*>& parts) {
    parts_.clear();
    for (FiniteTimeAction* p : parts)
        if (p) parts_.emplace_back(p);
    if (parts_.empty()) return false;
    float total = 0;
    for (auto& p : parts_) total += p->getDuration();
    ends_.clear();
    float sum = 0;
    for (auto& p : parts_) {
        sum += p->getDuration();
        ends_.push_back(total > 0 ? std::min(sum / total, 1.0f) : 1.0f);
    }
    // Set outright, so rounding in the sum cannot leave the last part short of the end.
    ends_.back() = 1.0f;
    state_.assign(parts_.size(), PartState::Idle);
    return initWithDuration(total);
}

// The parts are not started here. enter() starts each one when it is reached, so it begins from
// what the earlier parts left on the target.
void Sequence::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    std::fill(state_.begin(), state_.end(), PartState::Idle);
    at_ = 0;
}

void Sequence::stop() {
    for (size_t i = 0; i < parts_.size(); ++i) {
        // A part that was never reached was never started, so it is not stopped.
        if (state_[i] != PartState::Idle) parts_[i]->stop();
        state_[i] = PartState::Idle;
    }
    ActionInterval::stop();
}

// Starts a part once per run; time swinging back and forth does not start it again.
void Sequence::enter(size_t i) {
    if (state_[i] != PartState::Idle) return;
    state_[i] = PartState::Started;
    parts_[i]->startWithTarget(target_);
}

// Entering first means a part jumped over within one frame is still started and then shown at its
// end. A point already finished is left alone, so its call does not repeat, while an interval part
// is set to its end again because the time may have swung back.
void Sequence::finish(size_t i) {
    enter(i);
    if (state_[i] == PartState::Finished && isPoint(i)) return;
    state_[i] = PartState::Finished;
    parts_[i]->update(1.0f);
}

// With ends 0.25, 0.25 and 1, a jump from 0 to t = 0.5 finishes parts 0 and 1 in order, then
// updates part 2 with (0.5 - 0.25) / 0.75, about 0.33.
void Sequence::update(float t) {
    if (!target_) return;
    const size_t n = parts_.size();
    // The part the time falls in: the first not over by `t`; the last takes any overshoot.
    size_t k = 0;
    while (k + 1 < n && t >= ends_[k] - kSlack) ++k;
    // Swung back: rewind the later parts already under way, latest first.
    for (size_t i = at_; i > k; --i)
        if (state_[i] != PartState::Idle && !isPoint(i)) parts_[i]->update(0.0f);
    // Moved on: finish what was passed, in order (a call may remove the target's
    // actions; the target itself stays alive until the frame's step returns).
    for (size_t i = std::min(at_, k); i < k && target_; ++i) finish(i);
    at_ = k;
    if (!target_) return;
    // The time rests on a point when it is the last part, or when it is the first and an ease has
    // pulled t below zero. In the second case the point is started but does not fire yet.
    if (isPoint(k)) {
        if (t >= ends_[k] - kSlack) finish(k);
        else enter(k);
        return;
    }
    enter(k);
    float begin = k > 0 ? ends_[k - 1] : 0.0f;
    float length = ends_[k] - begin;
    // Not clamped, so an ease's overshoot reaches the part: t = 1.1 in a part from 0.25 to 1 gives
    // about 1.13.
    parts_[k]->update(length > 0 ? (t - begin) / length : 1.0f);
}

Sequence* Sequence::clone() const { return create(clonesOf(parts_)); }

Sequence* Sequence::reverse() const {
    std::vector<FiniteTimeAction*> out;
    for (auto it = parts_.rbegin(); it != parts_.rend(); ++it) {
        FiniteTimeAction* r = (*it)->reverse();
        if (!r) return nullptr;
        out.push_back(r);
    }
    return create(out);
}

// --- Parallel ---

Parallel* Parallel::create(std::initializer_list<FiniteTimeAction*> parts) { return create(nonNull(parts)); }

Parallel* Parallel::create(const std::vector<FiniteTimeAction*>& parts) {
    return createAutoreleased<Parallel>(parts);
}

bool Parallel::init(const std::vector<FiniteTimeAction*>& parts) {
    parts_.clear();
    float longest = 0;
    for (FiniteTimeAction* p : parts)
        if (p) {
            parts_.emplace_back(p);
            longest = std::max(longest, p->getDuration());
        }
    if (parts_.empty()) return false;
    fired_.assign(parts_.size(), false);
    return initWithDuration(longest);
}

void Parallel::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    std::fill(fired_.begin(), fired_.end(), false);
    // Unlike a sequence, all the parts start now and so read the target's state at the same
    // moment.
    for (auto& p : parts_) p->startWithTarget(target);
}

void Parallel::stop() {
    for (auto& p : parts_) p->stop();
    ActionInterval::stop();
}

void Parallel::update(float t) {
    for (size_t i = 0; i < parts_.size() && target_; ++i) {
        FiniteTimeAction* p = parts_[i].get();
        float d = p->getDuration();
        if (d <= 0) {
            // Fires on the first update, unless an ease begins by pulling the time below zero;
            // then it waits until the time is back.
            if (!fired_[i] && t >= -kSlack) {
                fired_[i] = true;
                p->update(1.0f);
            }
            continue;
        }
        // Converts the whole's fraction to the part's own: in a 2 s whole, a 0.5 s part is at 0.5
        // when t is 0.125, and at t = 0.5 the result of 2 is held at 1.
        float local = t * duration_ / d;
        // A shorter part holds its end once over; the longest takes the ease's overshoot.
        if (d < duration_) local = std::min(local, 1.0f);
        p->update(local);
    }
}

Parallel* Parallel::clone() const { return create(clonesOf(parts_)); }

Parallel* Parallel::reverse() const {
    std::vector<FiniteTimeAction*> out;
    for (auto& p : parts_) {
        FiniteTimeAction* r = p->reverse();
        if (!r) return nullptr;
        out.push_back(r);
    }
    return create(out);
}

// --- Repeat ---

Repeat* Repeat::create(FiniteTimeAction* action, unsigned times) {
    return createAutoreleased<Repeat>(action, times);
}

// Zero times gives a duration of zero, and update() then does nothing.
bool Repeat::init(FiniteTimeAction* action, unsigned times) {
    if (!action) return false;
    inner_.reset(action);
    times_ = times;
    return initWithDuration(action->getDuration() * static_cast<float>(times));
}

void Repeat::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    run_ = 0;
    inner_->startWithTarget(target);
}

void Repeat::stop() {
    inner_->stop();
    ActionInterval::stop();
}

// With 3 runs and t = 0.7, total is 2.1: two runs are ended in full and the third is updated with
// 0.1. At t = 1 the total is 3, but `want` is capped at 2, so the last run gets exactly 1 and no
// fourth begins.
void Repeat::update(float t) {
    if (times_ == 0 || !target_) return;
    float total = t * static_cast<float>(times_);
    // The slack grows with the number of runs because the rounding in t is multiplied by it.
    float reach = total + kSlack * static_cast<float>(times_);
    unsigned want = reach <= 0 ? 0 : std::min(static_cast<unsigned>(reach), times_ - 1);
    // Runs passed since the last update end in full (their calls included), even
    // several in one frame.
    while (run_ < want) {
        inner_->update(1.0f);
        if (!target_) return;
        // Stopped and started again, so that the inner action resets its own state for the next
        // run. run_ does not go back down, even if the time does.
        inner_->stop();
        ++run_;
        inner_->startWithTarget(target_);
    }
    inner_->update(total - static_cast<float>(run_));
}

Repeat* Repeat::clone() const { return create(inner_->clone(), times_); }

Repeat* Repeat::reverse() const {
    FiniteTimeAction* r = inner_->reverse();
    return r ? create(r, times_) : nullptr;
}

// --- Loop ---

Loop* Loop::create(ActionInterval* action) { return createAutoreleased<Loop>(action); }

bool Loop::init(ActionInterval* action) {
    if (!action) return false;
    inner_.reset(action);
    return true;
}

void Loop::startWithTarget(Node* target) {
    Action::startWithTarget(target);
    inner_->startWithTarget(target);
}

void Loop::stop() {
    inner_->stop();
    Action::stop();
}

// One long step may cover several runs: with an inner action of 0.25 s, a step of 0.6 ends one
// run, carries 0.35 into the next and 0.1 into the third.
void Loop::step(float dt) {
    inner_->step(dt);
    while (target_ && inner_->isDone()) {
        float over = inner_->getElapsed() - inner_->getDuration();
        inner_->stop();
        inner_->startWithTarget(target_);
        // A run of no length happens once a frame, not endlessly.
        if (inner_->getDuration() <= 0) break;
        // isDone() allows a tiny shortfall, so the time left over can come out just below zero.
        inner_->step(std::max(over, 0.0f));
    }
}

Loop* Loop::clone() const { return create(inner_->clone()); }

Loop* Loop::reverse() const {
    ActionInterval* r = inner_->reverse();
    return r ? create(r) : nullptr;
}

// --- TimeScale ---

TimeScale* TimeScale::create(Action* action, float factor) { return createAutoreleased<TimeScale>(action, factor); }

bool TimeScale::init(Action* action, float factor) {
    if (!action) return false;
    inner_.reset(action);
    factor_ = factor;
    return true;
}

void TimeScale::startWithTarget(Node* target) {
    Action::startWithTarget(target);
    inner_->startWithTarget(target);
}

void TimeScale::stop() {
    inner_->stop();
    Action::stop();
}

void TimeScale::step(float dt) { inner_->step(dt * factor_); }

TimeScale* TimeScale::clone() const { return create(inner_->clone(), factor_); }

TimeScale* TimeScale::reverse() const {
    Action* r = inner_->reverse();
    return r ? create(r, factor_) : nullptr;
}

} // namespace engine
