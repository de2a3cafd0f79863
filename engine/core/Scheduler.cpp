/*
 * Runs per-frame callbacks from updates_, then the keyed timers held per target in targets_.
 * update() walks both by index while locked_ is raised, so callbacks may schedule and unschedule
 * freely: additions get a startFrame past the current frame, and removals only set a flag.
 * compact() erases what is flagged once no walk is under way. The pause flag lives in the target's
 * entry, or in pausedWithoutEntry_ while the target has none.
 */
#include "engine/core/Scheduler.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Ref.h"

namespace engine {
namespace {
// Frame steps are not exact in binary; this keeps a 6.0 s timer on its 240th frame.
constexpr double kEpsilon = 1e-6;
} // namespace

Scheduler::TargetEntry* Scheduler::findEntry(Ref* target) const {
    auto it = index_.find(target);
    return it == index_.end() ? nullptr : it->second;
}

// Gives the target's entry, making one when needed. A pause set before anything was scheduled
// moves into the new entry, so the flag is held in one place.
Scheduler::TargetEntry& Scheduler::entryFor(Ref* target) {
    if (TargetEntry* e = findEntry(target)) {
        e->removed = false;  // unscheduled earlier in this frame, scheduled again
        return *e;
    }
    auto entry = std::make_unique<TargetEntry>();
    entry->target = target;
    auto p = pausedWithoutEntry_.find(target);
    if (p != pausedWithoutEntry_.end()) {
        entry->paused = p->second;
        pausedWithoutEntry_.erase(p);
    }
    TargetEntry* raw = entry.get();
    targets_.push_back(std::move(entry));
    index_[target] = raw;
    return *raw;
}

void Scheduler::schedule(Ref* target, const std::string& key, Callback callback, float interval, unsigned repeat,
                         float delay) {
    TargetEntry& entry = entryFor(target);
    // An existing key keeps its elapsed time, run count and delay phase. With 1.5 s elapsed and no
    // delay pending, a new interval of 1 s is due at the next update.
    for (auto& t : entry.timers) {
        if (!t->removed && t->key == key) {
            t->callback = std::move(callback);
            t->interval = std::max(0.0f, interval);
            t->repeat = repeat;
            t->delay = std::max(0.0f, delay);
            return;
        }
    }
    auto timer = std::make_shared<Timer>();
    timer->key = key;
    timer->callback = std::move(callback);
    timer->interval = std::max(0.0f, interval);
    timer->repeat = repeat;
    timer->delay = std::max(0.0f, delay);
    // The first period is measured against the delay and later ones against the interval: delay 3
    // and interval 1 fire at about 3, 4 and 5 s.
    timer->inDelay = timer->delay > 0;
    timer->startFrame = nextFrame_;
    entry.timers.push_back(std::move(timer));
}

void Scheduler::scheduleUpdate(Ref* target, int priority, Callback callback) {
    for (auto& u : updates_) {
        if (!u.removed && u.target == target) {
            u.priority = priority;
            u.callback = std::move(callback);
            return;
        }
    }
    entryFor(target);  // carries the pause state
    UpdateEntry u{target, priority, std::move(callback)};
    u.startFrame = nextFrame_;
    // upper_bound finds the place after entries of equal priority, so ties run in the order of
    // scheduling.
    auto pos = std::upper_bound(updates_.begin(), updates_.end(), priority,
                                [](int p, const UpdateEntry& e) { return p < e.priority; });
    updates_.insert(pos, std::move(u));
}

void Scheduler::unscheduleUpdate(Ref* target) {
    for (auto& u : updates_)
        if (u.target == target) {
            u.removed = true;
            dirty_ = true;
        }
    if (!locked_) compact();
}

void Scheduler::unschedule(Ref* target, const std::string& key) {
    if (TargetEntry* e = findEntry(target)) {
        for (auto& t : e->timers)
            if (t->key == key) {
                t->removed = true;
                dirty_ = true;
            }
    }
    if (!locked_) compact();
}

void Scheduler::unscheduleAll(Ref* target) {
    if (TargetEntry* e = findEntry(target)) {
        for (auto& t : e->timers) t->removed = true;
        // Flagging the entry as well keeps compact() from carrying its pause over to
        // pausedWithoutEntry_.
        e->removed = true;
        dirty_ = true;
    }
    for (auto& u : updates_)
        if (u.target == target) {
            u.removed = true;
            dirty_ = true;
        }
    pausedWithoutEntry_.erase(target);
    if (!locked_) compact();
}

bool Scheduler::isScheduled(Ref* target, const std::string& key) const {
    if (TargetEntry* e = findEntry(target)) {
        for (auto& t : e->timers)
            if (!t->removed && t->key == key) return true;
    }
    return false;
}

void Scheduler::pauseTarget(Ref* target) {
    if (TargetEntry* e = findEntry(target)) e->paused = true;
    else pausedWithoutEntry_[target] = true;
}

void Scheduler::resumeTarget(Ref* target) {
    if (TargetEntry* e = findEntry(target)) e->paused = false;
    else pausedWithoutEntry_.erase(target);
}

bool Scheduler::isTargetPaused(Ref* target) const {
    if (TargetEntry* e = findEntry(target)) return e->paused;
    auto p = pausedWithoutEntry_.find(target);
    return p != pausedWithoutEntry_.end() && p->second;
}

size_t Scheduler::timerCount() const {
    size_t n = 0;
    for (auto& e : targets_)
        for (auto& t : e->timers)
            if (!t->removed) ++n;
    return n;
}

// Returns true when the timer is finished.
bool Scheduler::fire(TargetEntry& entry, Timer& timer, float dt) {
    timer.elapsed += dt;
    double due = timer.inDelay ? timer.delay : timer.interval;
    if (timer.elapsed + kEpsilon < due) return false;
    // Subtracting keeps the overshoot, so the rhythm does not drift. A 0.1 s timer that has
    // reached 0.35 s is left with 0.25, which fmod cuts to 0.05 after a single call.
    timer.elapsed -= due;
    // No catch-up bursts: at most one call per frame, keep only the part of the
    // remainder that is less than one interval.
    if (timer.interval > 0 && timer.elapsed >= timer.interval) timer.elapsed = std::fmod(timer.elapsed, timer.interval);
    // kEpsilon lets a timer fire a hair early, which leaves elapsed just below zero; it is raised
    // to 0.
    if (timer.interval == 0 || timer.elapsed < 0) timer.elapsed = std::max(0.0, timer.elapsed);
    timer.inDelay = false;
    // timesRun does not count this call yet: repeat 2 ends on the third call, repeat 0 on the
    // first.
    bool last = timer.repeat != kRepeatForever && timer.timesRun >= timer.repeat;
    ++timer.timesRun;
    if (last) timer.removed = true;  // removed before the call, so it may reschedule its own key
    RefPtr<Ref> hold(entry.target);
    Callback cb = timer.callback;  // the callback may replace itself
    // The callback is told the nominal period (the delay, when that has just run out), not the
    // frame step; only a period of 0 gets dt.
    cb(static_cast<float>(due > 0 ? due : dt));
    return last;
}

void Scheduler::update(float dt, uint64_t frame) {
    nextFrame_ = frame + 1;
    ++locked_;
    for (size_t i = 0; i < updates_.size(); ++i) {
        if (updates_[i].removed || updates_[i].startFrame > frame) continue;
        TargetEntry* e = findEntry(updates_[i].target);
        if (e && e->paused) continue;
        RefPtr<Ref> hold(updates_[i].target);
        // A copy, because scheduling from inside the callback can reallocate updates_ and move the
        // stored one.
        Callback cb = updates_[i].callback;
        cb(dt);
    }
    // Targets and timers added during this loop have startFrame > frame and are skipped.
    for (size_t i = 0; i < targets_.size(); ++i) {
        TargetEntry* e = targets_[i].get();
        if (e->removed || e->paused) continue;
        for (size_t j = 0; j < e->timers.size(); ++j) {
            // Its own reference, taken by index, stays valid when the callback adds timers and the
            // vector grows.
            std::shared_ptr<Timer> t = e->timers[j];
            if (t->removed || t->startFrame > frame) continue;
            // Tested again for each timer, since an earlier one may have paused or unscheduled the
            // whole target.
            if (e->removed || e->paused) break;
            if (fire(*e, *t, dt)) dirty_ = true;
        }
    }
    --locked_;
    if (dirty_) compact();
}

void Scheduler::compact() {
    if (locked_) return;
    dirty_ = false;
    // Updates go first, so the hasUpdate search below sees only live ones.
    updates_.erase(std::remove_if(updates_.begin(), updates_.end(), [](const UpdateEntry& u) { return u.removed; }),
                   updates_.end());
    for (auto& e : targets_) {
        auto& ts = e->timers;
        ts.erase(std::remove_if(ts.begin(), ts.end(), [](const std::shared_ptr<Timer>& t) { return t->removed; }),
                 ts.end());
        // An entry without timers stays while a per-frame update needs its pause flag. Otherwise
        // it goes, and a pause still in force is kept in pausedWithoutEntry_.
        if (ts.empty()) {
            bool hasUpdate = std::any_of(updates_.begin(), updates_.end(),
                                         [&](const UpdateEntry& u) { return u.target == e->target; });
            if (!hasUpdate) {
                if (!e->removed && e->paused) pausedWithoutEntry_[e->target] = true;
                e->removed = true;
            }
        }
    }
    auto it = std::remove_if(targets_.begin(), targets_.end(), [&](const std::unique_ptr<TargetEntry>& e) {
        if (!e->removed) return false;
        auto found = index_.find(e->target);
        if (found != index_.end() && found->second == e.get()) index_.erase(found);
        return true;
    });
    targets_.erase(it, targets_.end());
}

} // namespace engine
