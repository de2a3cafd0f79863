/*
 * Copies each request into an exchange for the transport and carries the result back to the main
 * thread, where the response is built and the callback runs. A request stays in inFlight_ from
 * submit until deliver takes it out or shutdown clears it. Results from before a shutdown are
 * stopped twice: the transport's callback reads a shared flag before posting, and deliver compares
 * generation numbers. That flag is the only state shared with other threads; the rest is used
 * without a lock.
 */
#include "engine/net/HttpClient.h"

#include <atomic>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/MainThreadQueue.h"
#include "engine/net/CurlHttpTransport.h"
#include "engine/net/UrlParts.h"

namespace engine {
namespace {
constexpr double kDefaultConnect = 30;
constexpr double kDefaultRead = 60;

// Shuts the transport down at process exit. The client is made with new and not deleted, so the
// pointer is still valid here.
struct Holder {
    HttpClient* client = nullptr;
    ~Holder() {
        if (client) client->shutdown();
    }
};
Holder& holder() {
    static Holder h;
    return h;
}

ResetHook hook(
    40,
    [](const EnginePaths&) {
        HttpClient* c = HttpClient::getInstance();
        c->shutdown();
        c->setTimeoutForConnect(kDefaultConnect);
        c->setTimeoutForRead(kDefaultRead);
    },
    [] { HttpClient::getInstance()->shutdown(); });
} // namespace

HttpClient* HttpClient::getInstance() {
    static HttpClient* instance = [] {
        auto* c = new HttpClient();
        holder().client = c;
        return c;
    }();
    return instance;
}

HttpTransport& HttpClient::transport() {
    // Also covers the first use after shutdown, which leaves transport_ null.
    if (!transport_) transport_ = std::make_shared<CurlHttpTransport>();
    return *transport_;
}

HttpTransport* HttpClient::getTransport() { return &transport(); }

void HttpClient::setTransport(std::shared_ptr<HttpTransport> transport) {
    // Must come before the assignment: shutdown resets transport_, so the other order would shut
    // down and lose the new transport.
    shutdown();
    transport_ = std::move(transport);
}


void HttpClient::shutdown() {
    // Closed before the transport shuts down, so a worker finishing late never
    // posts; the next transport's workers get a fresh flag.
    deliveryOpen_->store(false);
    if (transport_) transport_->shutdown();
    deliveryOpen_ = std::make_shared<std::atomic<bool>>(true);
    // Results already posted had passed the flag while it was open; the new number makes deliver
    // ignore them.
    ++generation_;
    inFlight_.clear();
    transport_.reset();
}

void HttpClient::send(HttpRequest* request) { submit(request, false); }

void HttpClient::sendImmediate(HttpRequest* request) { submit(request, true); }

void HttpClient::submit(HttpRequest* request, bool immediate) {
    if (!request) return;
    HttpExchange ex;
    ex.id = nextId_++;
    ex.method = request->getRequestType() == HttpRequest::Type::Post ? HttpExchange::Method::Post
                                                                      : HttpExchange::Method::Get;
    ex.url = request->getUrl();
    ex.body.assign(request->getRequestData().begin(), request->getRequestData().end());
    ex.tag = request->getTag();
    // The request's two time-outs are taken together, so a zero in one of them does not fall back
    // to the client's value.
    ex.connectTimeout = request->hasTimeouts() ? request->getConnectTimeout() : connectTimeout_;
    ex.readTimeout = request->hasTimeouts() ? request->getReadTimeout() : readTimeout_;
    ex.immediate = immediate;
    ex.maxBodyBytes = request->getMaxBodyBytes();
    inFlight_.emplace(ex.id, RefPtr<HttpRequest>(request));

    // The callback keeps its own pointer to the flag, because shutdown replaces deliveryOpen_ with
    // a new object.
    auto open = deliveryOpen_;
    unsigned long long generation = generation_;
    unsigned long long id = ex.id;
    transport().submit(std::move(ex), [this, open, generation, id](HttpResult result) {
        if (!open->load()) return;
        MainThreadQueue::instance().post([this, generation, id, r = std::move(result)]() mutable {
            deliver(generation, id, std::move(r));
        });
    });
}

void HttpClient::deliver(unsigned long long generation, unsigned long long id, HttpResult result) {
    if (generation != generation_) return;
    auto it = inFlight_.find(id);
    if (it == inFlight_.end()) return;
    // Keeps the request alive after the erase. Erasing before the callback lets it send again or
    // shut the client down, and pendingCount no longer includes this request.
    RefPtr<HttpRequest> request = it->second;
    inFlight_.erase(it);

    // A completed exchange can still be unsuccessful: 404 gives ok false and the error "HTTP 404",
    // and the response keeps code 404 and the body.
    bool ok = result.completed && result.status >= 200 && result.status < 300;
    std::string error;
    if (!result.completed) error = result.error.empty() ? std::string("transfer failed") : result.error;
    else if (!ok) error = "HTTP " + std::to_string(result.status);

    const char* method = request->getRequestType() == HttpRequest::Type::Post ? "POST" : "GET";
    // Rounds to the nearest millisecond: 0.0126 s becomes 12.6 + 0.5 = 13.1, logged as 13.
    long ms = static_cast<long>(result.elapsedSeconds * 1000.0 + 0.5);
    if (result.completed)
        log("http %s %s -> %ld in %ld ms", method, describeUrlForLog(request->getUrl()).c_str(), result.status, ms);
    else
        log("http %s %s -> failed (%s) in %ld ms", method, describeUrlForLog(request->getUrl()).c_str(), error.c_str(), ms);

    RefPtr<HttpResponse> response;
    {
        auto* raw = new HttpResponse(request.get(), ok, result.completed ? result.status : 0, std::move(result.body),
                                     std::move(error));
        response = raw;
        raw->release(); // the RefPtr holds the only reference
    }
    if (const auto& cb = request->getResponseCallback()) {
        auto callback = cb; // the callback may replace itself on the request
        callback(this, response.get());
    }
}

} // namespace engine
