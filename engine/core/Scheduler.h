#pragma once
#include <climits>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace engine {

class Ref;

// Timed callbacks per target, by key. A target's callbacks pause and resume
// together (nodes pause theirs while off stage). Callbacks added during a frame
// first run in the next one; callbacks removed during a frame never run again.
class Scheduler {
public:
    using Callback = std::function<void(float dt)>;
    static constexpr unsigned kRepeatForever = UINT_MAX;

    // Calls `callback` every `interval` seconds (0: every frame), first after
    // `delay` (when > 0) and then `repeat` more times (kRepeatForever: until
    // removed). Scheduling an existing key updates it instead of adding another.
    void schedule(Ref* target, const std::string& key, Callback callback, float interval,
                  unsigned repeat = kRepeatForever, float delay = 0.0f);
    void scheduleOnce(Ref* target, const std::string& key, Callback callback, float delay) {
        schedule(target, key, std::move(callback), 0.0f, 0, delay);
    }
    // Per-frame update; lower priority runs first. Runs before the timers.
    void scheduleUpdate(Ref* target, int priority, Callback callback);
    void unscheduleUpdate(Ref* target);
    void unschedule(Ref* target, const std::string& key);
    void unscheduleAll(Ref* target);
    bool isScheduled(Ref* target, const std::string& key) const;
    void pauseTarget(Ref* target);
    void resumeTarget(Ref* target);
    bool isTargetPaused(Ref* target) const;

    // One frame of timers. `frame` is the index of the frame being run.
    void update(float dt, uint64_t frame);
    void setCurrentFrame(uint64_t nextFrameToRun) { nextFrame_ = nextFrameToRun; }

    size_t timerCount() const;

private:
    struct Timer {
        std::string key;
        Callback callback;
        double interval = 0;
        double delay = 0;
        double elapsed = 0;
        unsigned repeat = 0;
        unsigned timesRun = 0;
        bool inDelay = false;
        bool removed = false;
        uint64_t startFrame = 0;
    };
    struct UpdateEntry {
        Ref* target;
        int priority;
        Callback callback;
        bool removed = false;
        uint64_t startFrame = 0;
    };
    struct TargetEntry {
        Ref* target = nullptr;
        bool paused = false;
        bool removed = false;
        std::vector<std::shared_ptr<Timer>> timers;
    };

    TargetEntry* findEntry(Ref* target) const;
    TargetEntry& entryFor(Ref* target);
    void compact();
    bool fire(TargetEntry& entry, Timer& timer, float dt);

    std::vector<std::unique_ptr<TargetEntry>> targets_;  // in order of first scheduling
    std::unordered_map<Ref*, TargetEntry*> index_;
    std::vector<UpdateEntry> updates_;
    std::unordered_map<Ref*, bool> pausedWithoutEntry_;
    uint64_t nextFrame_ = 1;
    int locked_ = 0;
    bool dirty_ = false;
};

} // namespace engine
