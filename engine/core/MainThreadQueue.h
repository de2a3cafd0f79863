#pragma once
#include <atomic>
#include <functional>
#include <mutex>
#include <vector>

namespace engine {

// Work that other threads hand to the main thread. `post` may be called from
// any thread; the main loop runs everything queued at the start of each frame,
// in order. Nothing queued runs while the frame work is stopped.
class MainThreadQueue {
public:
    static MainThreadQueue& instance();
    void post(std::function<void()> work);
    // Runs the work queued before this call; work posted meanwhile waits for the next.
    void drain();
    size_t pending() const;
    void clear();

private:
    mutable std::mutex mutex_;
    std::vector<std::function<void()>> queue_;
    // Whether queue_ may hold work: an empty frame skips the lock, so the
    // threads that post rarely find it taken.
    std::atomic<bool> maybePending_{false};
};

} // namespace engine
