/*
 * Records what a client does on each connection and passes the requested events straight to that
 * connection's sink. connect stores the record and the sink at one index and returns a Channel
 * that writes sends and close requests back to the record. Events go out through emit, which
 * refuses an unknown or ended connection and lets nothing follow a Close.
 */
#include "engine/net/ScriptedWebSocketTransport.h"

namespace engine {

// Refers to its transport weakly, so a channel that outlives the transport ignores send and close.
class ScriptedWebSocketTransport::Channel : public WebSocketChannel {
public:
    Channel(std::weak_ptr<ScriptedWebSocketTransport> owner, size_t index) : owner_(std::move(owner)), index_(index) {}
    void send(std::string text) override {
        if (auto t = owner_.lock()) {
            if (!t->down_ && !t->connections_[index_]->ended) t->connections_[index_]->sent.push_back(std::move(text));
        }
    }
    void close() override {
        auto t = owner_.lock();
        if (!t || t->down_) return;
        Connection& c = *t->connections_[index_];
        // A repeated close has no effect, so closeOnRequest_ produces one Close at most.
        if (c.ended || c.closeRequested) return;
        c.closeRequested = true;
        if (t->closeOnRequest_) t->serverClose(index_);
    }

private:
    std::weak_ptr<ScriptedWebSocketTransport> owner_;
    size_t index_;
};

std::shared_ptr<ScriptedWebSocketTransport> ScriptedWebSocketTransport::make() {
    return std::shared_ptr<ScriptedWebSocketTransport>(new ScriptedWebSocketTransport());
}

std::shared_ptr<WebSocketChannel> ScriptedWebSocketTransport::connect(const UrlParts& url, double connectTimeoutSeconds,
                                                                      SocketEventSink sink) {
    auto c = std::make_shared<Connection>();
    c->url = url;
    c->connectTimeout = connectTimeoutSeconds;
    connections_.push_back(c);
    sinks_.push_back(std::move(sink));
    size_t index = connections_.size() - 1;
    auto channel = std::make_shared<Channel>(weak_from_this(), index);
    // The sink receives Open before connect has returned, so it must not rely on the caller having
    // the channel yet.
    if (acceptAll_) accept(index);
    return channel;
}

bool ScriptedWebSocketTransport::emit(size_t index, SocketEvent event) {
    if (down_ || index >= connections_.size() || connections_[index]->ended) return false;
    // Marked before the sink runs, so a call made from inside it already finds the connection
    // ended.
    if (event.kind == SocketEvent::Kind::Close) connections_[index]->ended = true;
    sinks_[index](std::move(event));
    return true;
}

bool ScriptedWebSocketTransport::accept(size_t index) {
    SocketEvent e;
    e.kind = SocketEvent::Kind::Open;
    return emit(index, std::move(e));
}

bool ScriptedWebSocketTransport::message(size_t index, std::string data, bool binary) {
    SocketEvent e;
    e.kind = SocketEvent::Kind::Message;
    e.data = std::move(data);
    e.binary = binary;
    return emit(index, std::move(e));
}

bool ScriptedWebSocketTransport::error(size_t index, int code) {
    SocketEvent e;
    e.kind = SocketEvent::Kind::Error;
    e.errorCode = code;
    return emit(index, std::move(e));
}

bool ScriptedWebSocketTransport::fail(size_t index, int code) {
    // On a connection that has already ended the Error is refused and no Close is tried.
    if (!error(index, code)) return false;
    return serverClose(index);
}

bool ScriptedWebSocketTransport::serverClose(size_t index) {
    SocketEvent e;
    e.kind = SocketEvent::Kind::Close;
    return emit(index, std::move(e));
}

void ScriptedWebSocketTransport::shutdown() {
    // emit tests this flag before it indexes sinks_, which is empty from here on. The connection
    // records stay readable.
    down_ = true;
    sinks_.clear();
}

} // namespace engine
