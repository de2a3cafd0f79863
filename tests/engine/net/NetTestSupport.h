/*
 * Gives the network tests a port that never answers, a ready-made request whose outcome lands in a
 * plain struct, and a socket delegate that keeps a history of its events. makeRequest ties a
 * request to a Completion by pointer, and the test reads that struct after pumping the main loop.
 * SocketLog does the same for sockets, with a growing list instead of a single result. Neither
 * recorder takes a lock, so callbacks and checks must run on the same thread.
 */
#pragma once
// Shared helpers for the network tests (header only: engine and test-server
// tests both use them).
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <string>
#include <thread>
#include <vector>

#include "engine/net/HttpClient.h"
#include "engine/net/WebSocket.h"

namespace nettest {

// A loopback listener that never accepts, with its backlog filled, so that a
// new connection attempt gets no answer at all (the SYN is dropped).
class StuckListener {
public:
    // Any failed step returns early and leaves full_ false, so a test must check full() before it
    // relies on port().
    StuckListener() {
        listener_ = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        // The port in addr is still 0, which lets the system pick a free one; getsockname then
        // reads back which it was.
        if (::bind(listener_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) return;
        if (::listen(listener_, 0) != 0) return;
        socklen_t len = sizeof addr;
        ::getsockname(listener_, reinterpret_cast<sockaddr*>(&addr), &len);
        port_ = ntohs(addr.sin_port);
        // Fill the queue until an attempt stays unanswered.
        for (int i = 0; i < 16; ++i) {
            int fd = ::socket(AF_INET, SOCK_STREAM, 0);
            ::fcntl(fd, F_SETFL, O_NONBLOCK);
            ::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
            // Stored before the poll so that the destructor also closes the unanswered attempt.
            // The descriptors stay open until then, because closing them early could free room in
            // the queue.
            fillers_.push_back(fd);
            pollfd p{fd, POLLOUT, 0};
            // A result of 0 means 200 ms went by with neither a connection nor an error, the sign
            // that the queue is full.
            if (::poll(&p, 1, 200) == 0) {
                full_ = true;
                break;
            }
        }
    }
    ~StuckListener() {
        for (int fd : fillers_) ::close(fd);
        if (listener_ >= 0) ::close(listener_);
    }
    bool full() const { return full_; }
    int port() const { return port_; }

private:
    int listener_ = -1;
    int port_ = 0;
    bool full_ = false;
    std::vector<int> fillers_;
};

// Records what a request's callback saw.
struct Completion {
    // The other fields mean something only once this is true; until then they hold their defaults.
    bool called = false;
    bool succeeded = false;
    long code = 0;
    std::string body;
    std::string error;
    std::string tag;
    std::thread::id thread;
};

// The callback keeps only the raw out pointer, so the Completion must live until the callback has
// run or can no longer run. An empty body leaves the request data unset.
inline engine::HttpRequest* makeRequest(engine::HttpRequest::Type type, const std::string& url,
                                        const std::string& body, Completion* out, const std::string& tag = "") {
    auto* r = engine::HttpRequest::create();
    r->setRequestType(type);
    r->setUrl(url);
    if (!body.empty()) r->setRequestData(body.data(), body.size());
    r->setTag(tag);
    r->setResponseCallback([out](engine::HttpClient*, engine::HttpResponse* res) {
        out->called = true;
        out->succeeded = res->isSucceed();
        out->code = res->getResponseCode();
        out->body.assign(res->getResponseData().begin(), res->getResponseData().end());
        out->error = res->getErrorBuffer();
        out->tag = res->getHttpRequest()->getTag();
        out->thread = std::this_thread::get_id();
    });
    return r;
}

// Records socket events in order as text ("open", "msg:<text>", "bin:<n>",
// "error:<code>", "close") with the socket each came from.
struct SocketLog : engine::WebSocket::Delegate {
    struct Event {
        engine::WebSocket* ws;
        std::string what;
        std::thread::id thread;
    };
    std::vector<Event> events;
    std::vector<std::string> messages;

    void onOpen(engine::WebSocket* ws) override { add(ws, "open"); }
    // A text frame is logged as plain "msg" and a binary one with its length, such as "bin:4".
    // Both payloads go to messages, so messages[0] belongs to the first message event of either
    // kind.
    void onMessage(engine::WebSocket* ws, const char* data, size_t length, bool binary) override {
        std::string text(data, length);
        if (binary) add(ws, "bin:" + std::to_string(length));
        else add(ws, "msg");
        messages.push_back(text);
    }
    void onClose(engine::WebSocket* ws) override { add(ws, "close"); }
    void onError(engine::WebSocket* ws, engine::WebSocket::ErrorCode code) override {
        add(ws, "error:" + std::to_string(static_cast<int>(code)));
    }
    // Looks through the whole history, so an event from an earlier connection still matches until
    // the log is cleared.
    bool has(const std::string& what) const {
        for (auto& e : events)
            if (e.what == what) return true;
        return false;
    }
    std::vector<std::string> kinds() const {
        std::vector<std::string> out;
        for (auto& e : events) out.push_back(e.what);
        return out;
    }

private:
    void add(engine::WebSocket* ws, std::string what) {
        // The thread id is taken inside the callback, which lets a test prove where the event was
        // delivered.
        events.push_back({ws, std::move(what), std::this_thread::get_id()});
    }
};

} // namespace nettest
