#pragma once
#include <atomic>
#include <map>
#include <memory>

#include "engine/core/Ref.h"
#include "engine/net/HttpRequest.h"
#include "engine/net/HttpResponse.h"
#include "engine/net/HttpTransport.h"

namespace engine {

// The one shared HTTP client. `send` queues a request behind the earlier queued
// ones (one worker, in order); `sendImmediate` runs it at once on its own worker.
// Every completion reaches the request's callback on the main thread, in the
// frame after it finished. Logs method, host, the path's first segment, status
// and time; never a body, a query or the rest of the path.
class HttpClient {
public:
    static HttpClient* getInstance();

    void send(HttpRequest* request);
    void sendImmediate(HttpRequest* request);

    // Shared time-outs in seconds, taken when a request is handed over unless the
    // request carries its own. The read time-out bounds the whole exchange.
    void setTimeoutForConnect(double seconds) { connectTimeout_ = seconds; }
    void setTimeoutForRead(double seconds) { readTimeout_ = seconds; }
    double getTimeoutForConnect() const { return connectTimeout_; }
    double getTimeoutForRead() const { return readTimeout_; }

    // Tests swap in a scripted transport; null puts the libcurl one back.
    // Requests in flight on the old transport are dropped.
    void setTransport(std::shared_ptr<HttpTransport> transport);
    HttpTransport* getTransport();

    // Requests handed over whose completion has not been delivered yet.
    size_t pendingCount() const { return inFlight_.size(); }

    // Drops in-flight requests, shuts the transport down, joins its workers and
    // forgets it (the next send starts a fresh libcurl transport).
    void shutdown();

private:
    HttpClient() = default;
    void submit(HttpRequest* request, bool immediate);
    void deliver(unsigned long long generation, unsigned long long id, HttpResult result);
    HttpTransport& transport();

    std::shared_ptr<HttpTransport> transport_;
    std::shared_ptr<std::atomic<bool>> deliveryOpen_ = std::make_shared<std::atomic<bool>>(true);
    std::map<unsigned long long, RefPtr<HttpRequest>> inFlight_;
    unsigned long long nextId_ = 1;
    unsigned long long generation_ = 1;
    double connectTimeout_ = 30;
    double readTimeout_ = 60;
};

} // namespace engine
