#pragma once
#include <atomic>
#include <condition_variable>
#include <deque>
#include <list>
#include <memory>
#include <mutex>
#include <thread>

#include "engine/net/HttpTransport.h"

namespace engine {

// libcurl over worker threads: one worker runs the queued exchanges in order,
// immediate exchanges run at once on an idle immediate worker (a new one when
// all are busy; a few stay once a burst is over). Each worker keeps one curl
// handle for its life, so its connections stay open between exchanges
// (keep-alive to the same server).
class CurlHttpTransport : public HttpTransport {
public:
    CurlHttpTransport();
    ~CurlHttpTransport() override;
    void submit(HttpExchange exchange, Done done) override;
    void shutdown() override;

private:
    using Job = std::pair<HttpExchange, Done>;
    struct ImmediateWorker {
        std::thread thread;
        bool finished = false;  // under mutex_
    };
    void queuedLoop();
    void immediateLoop(ImmediateWorker* self);
    void reapFinished();

    std::mutex mutex_;
    std::condition_variable queuedWake_;
    std::condition_variable immediateWake_;
    std::deque<Job> queue_;
    std::deque<Job> immediates_;
    std::thread worker_;
    std::list<ImmediateWorker> immediateWorkers_;
    size_t idleImmediateWorkers_ = 0;
    bool stopping_ = false;
    std::atomic<bool> abort_{false};
};

} // namespace engine
