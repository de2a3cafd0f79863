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
// each immediate exchange gets a thread of its own.
class CurlHttpTransport : public HttpTransport {
public:
    CurlHttpTransport();
    ~CurlHttpTransport() override;
    void submit(const HttpExchange& exchange, Done done) override;
    void shutdown() override;

    // Runs one exchange on the calling thread; `abort` stops it early.
    static HttpResult perform(const HttpExchange& exchange, const std::atomic<bool>* abort);

private:
    struct Immediate {
        std::thread thread;
        std::shared_ptr<std::atomic<bool>> finished;
    };
    void workerLoop();
    void reapFinished();

    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<std::pair<HttpExchange, Done>> queue_;
    std::thread worker_;
    std::list<Immediate> immediates_;
    bool stopping_ = false;
    std::atomic<bool> abort_{false};
};

} // namespace engine
