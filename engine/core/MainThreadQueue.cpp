/*
 * Collects work under a mutex and runs it in batches on the thread that calls drain.
 */
#include "engine/core/MainThreadQueue.h"

namespace engine {

MainThreadQueue& MainThreadQueue::instance() {
    static MainThreadQueue q;
    return q;
}

void MainThreadQueue::post(std::function<void()> work) {
    std::lock_guard<std::mutex> lock(mutex_);
    queue_.push_back(std::move(work));
    // Set under the lock, so a drain cannot clear the flag between the push and this store.
    maybePending_.store(true, std::memory_order_release);
}

void MainThreadQueue::drain() {
    if (!maybePending_.load(std::memory_order_acquire)) return;
    std::vector<std::function<void()>> batch;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // Taking the batch out lets the work run unlocked, so it can call post without deadlock.
        batch.swap(queue_);
        maybePending_.store(false, std::memory_order_relaxed);
    }
    for (auto& work : batch) work();
}

size_t MainThreadQueue::pending() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return queue_.size();
}

void MainThreadQueue::clear() {
    std::lock_guard<std::mutex> lock(mutex_);
    queue_.clear();
    maybePending_.store(false, std::memory_order_relaxed);
}

} // namespace engine
