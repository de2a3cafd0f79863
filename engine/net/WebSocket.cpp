/*
 * Connects sockets through one shared transport and calls their delegates from the main-thread
 * queue. The sink given to the transport posts each event; deliver then looks the socket up by id,
 * and handle applies the state rules before calling the delegate. The registry holds a reference
 * from init until Close is delivered or shutdownAll runs. A shared flag stops posting after a
 * shutdown, and the generation number discards events that were already posted.
 */
#include "engine/net/WebSocket.h"

#include <atomic>
#include <map>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/MainThreadQueue.h"
#include "engine/net/BeastWebSocketTransport.h"

namespace engine {
namespace {
constexpr double kDefaultConnectTimeout = 10;

struct Registry {
    std::shared_ptr<WebSocketTransport> transport;
    // Sockets whose close has not been delivered; holding them keeps late events safe.
    std::map<unsigned long long, RefPtr<WebSocket>> live;
    unsigned long long nextId = 1;
    unsigned long long generation = 1;
    double connectTimeout = kDefaultConnectTimeout;
    std::shared_ptr<std::atomic<bool>> open = std::make_shared<std::atomic<bool>>(true);
};
Registry& registry() {
    static Registry r;
    return r;
}

struct ExitGuard {
    ~ExitGuard() { WebSocket::shutdownAll(); }
};
ExitGuard& exitGuard() {
    static ExitGuard g;
    return g;
}

ResetHook hook(
    41,
    [](const EnginePaths&) {
        WebSocket::shutdownAll();
        registry().connectTimeout = kDefaultConnectTimeout;
    },
    [] { WebSocket::shutdownAll(); });

// For log lines only; the delegate gets the numeric code cast to ErrorCode.
const char* errorName(int code) {
    switch (code) {
    case 0: return "time-out";
    case 1: return "connection failure";
    default: return "error";
    }
}
} // namespace

struct WebSocketEvents {
    static void deliver(unsigned long long generation, unsigned long long id, SocketEvent event) {
        Registry& r = registry();
        if (generation != r.generation) return;
        auto it = r.live.find(id);
        // Once Close has been delivered the id is gone, so later events for it are dropped.
        if (it == r.live.end()) return;
        RefPtr<WebSocket> ws = it->second; // alive for the delegate call
        ws->handle(event);
        if (event.kind == SocketEvent::Kind::Close) {
            ws->channel_.reset();
            // Erased by id, not through `it`: the delegate may have called shutdownAll, which
            // empties the map. Erasing a missing id does nothing.
            registry().live.erase(id);
        }
    }
};

WebSocket::WebSocket() {
    registry();  // made first, so it outlives the exit guard
    exitGuard();
}

WebSocket* WebSocket::create() {
    auto* ws = new WebSocket();
    ws->autorelease();
    return ws;
}

WebSocket::~WebSocket() {
    if (channel_) channel_->close();
}

bool WebSocket::init(Delegate& delegate, const std::string& url) {
    // One connection per object: started_ is not reset, even after a close. A refused address
    // leaves it false, so init may be tried again.
    if (started_) return false;
    UrlParts parts;
    // parse accepts wss, http and https too, but only plain ws is connected here.
    if (!UrlParts::parse(url, parts) || parts.scheme != "ws") {
        log("websocket: unusable address or scheme, not connecting");
        return false;
    }
    Registry& r = registry();
    if (!r.transport) r.transport = std::make_shared<BeastWebSocketTransport>();
    started_ = true;
    delegate_ = &delegate;
    id_ = r.nextId++;
    logName_ = parts.host + ":" + parts.port + UrlParts::firstSegment(parts.target);
    state_ = State::Connecting;
    // This reference keeps the socket alive while connected, even if the caller holds none.
    r.live.emplace(id_, RefPtr<WebSocket>(this));
    log("websocket #%llu connecting to %s", id_, logName_.c_str());

    auto open = r.open;
    unsigned long long generation = r.generation, id = id_;
    // The sink carries the id and generation instead of `this`, so an event that arrives late
    // cannot reach a destroyed socket.
    channel_ = r.transport->connect(parts, r.connectTimeout, [open, generation, id](SocketEvent event) {
        if (!open->load()) return;
        MainThreadQueue::instance().post([generation, id, e = std::move(event)]() mutable {
            WebSocketEvents::deliver(generation, id, std::move(e));
        });
    });
    return true;
}

void WebSocket::send(const std::string& text) {
    if (state_ != State::Open || !channel_) {
        log("websocket #%llu: send while not open, dropped", id_);
        return;
    }
    channel_->send(text);
}

void WebSocket::close() {
    // Makes a second close, or one before init has succeeded, do nothing.
    if (state_ != State::Connecting && state_ != State::Open) return;
    // From here handle ignores Open and Message events, while the socket stays registered until
    // Close arrives.
    state_ = State::Closing;
    log("websocket #%llu closing", id_);
    if (channel_) channel_->close();
}

void WebSocket::handle(const SocketEvent& event) {
    switch (event.kind) {
    case SocketEvent::Kind::Open:
        // An Open already queued when close was called must not turn Closing back into Open.
        if (state_ != State::Connecting) return;
        state_ = State::Open;
        log("websocket #%llu open", id_);
        if (delegate_) delegate_->onOpen(this);
        break;
    case SocketEvent::Kind::Message:
        if (state_ != State::Open) return;
        if (delegate_) delegate_->onMessage(this, event.data.data(), event.data.size(), event.binary);
        break;
    case SocketEvent::Kind::Error:
        // An error leaves the state as it is; only a Close event ends the socket and releases it.
        log("websocket #%llu %s (code %d)", id_, errorName(event.errorCode), event.errorCode);
        if (delegate_) delegate_->onError(this, static_cast<ErrorCode>(event.errorCode));
        break;
    case SocketEvent::Kind::Close:
        // Set before onClose, so a close call from the delegate returns at once.
        state_ = State::Closed;
        log("websocket #%llu closed", id_);
        if (delegate_) delegate_->onClose(this);
        break;
    }
}

void WebSocket::setTransport(std::shared_ptr<WebSocketTransport> transport) {
    // Runs first because it resets the registry's transport, which would discard the new one.
    shutdownAll();
    registry().transport = std::move(transport);
}

void WebSocket::setConnectTimeout(double seconds) { registry().connectTimeout = seconds; }

size_t WebSocket::liveCount() { return registry().live.size(); }

void WebSocket::shutdownAll() {
    Registry& r = registry();
    r.open->store(false);
    if (r.transport) r.transport->shutdown();
    r.transport.reset();
    // A new flag object, because old sinks still hold the previous one and must keep reading
    // false.
    r.open = std::make_shared<std::atomic<bool>>(true);
    ++r.generation;
    // The references move to a local map, so sockets released when it goes out of scope find the
    // registry already empty. The clear is needed because a moved-from map has unspecified
    // contents.
    auto live = std::move(r.live);
    r.live.clear();
    for (auto& [id, ws] : live) {
        // Dropping the channel keeps the destructor from calling close on it. The delegates get no
        // onClose for a shutdown.
        ws->channel_.reset();
        ws->state_ = State::Closed;
    }
}

} // namespace engine
