#pragma once
#include <memory>
#include <string>
#include <vector>

#include "engine/net/WebSocketTransport.h"

namespace engine {

// A transport for unit tests: no thread, no socket. It records every connection
// and the frames sent on it, and produces exactly the events the test asks for;
// they reach the delegate in the next frame, like real ones.
class ScriptedWebSocketTransport : public WebSocketTransport,
                                   public std::enable_shared_from_this<ScriptedWebSocketTransport> {
public:
    struct Connection {
        UrlParts url;
        double connectTimeout = 0;
        std::vector<std::string> sent;
        bool closeRequested = false;  // the client called close()
        bool ended = false;           // Close was reported
    };

    static std::shared_ptr<ScriptedWebSocketTransport> make();

    // When set (default false), a new connection opens at once.
    void setAcceptAll(bool accept) { acceptAll_ = accept; }
    // When set (default true), a client close is answered by Close at once;
    // otherwise the test ends it with serverClose.
    void setCloseOnRequest(bool close) { closeOnRequest_ = close; }

    size_t count() const { return connections_.size(); }
    const Connection& at(size_t index) const { return *connections_.at(index); }

    // Each gives false when the connection has already ended.
    bool accept(size_t index);
    bool message(size_t index, std::string data, bool binary = false);
    // Error with `code`, then Close (a failed attempt or a broken connection).
    bool fail(size_t index, int code);
    // An error without a close.
    bool error(size_t index, int code);
    bool serverClose(size_t index);

    std::shared_ptr<WebSocketChannel> connect(const UrlParts& url, double connectTimeoutSeconds,
                                              SocketEventSink sink) override;
    void shutdown() override;

private:
    class Channel;
    ScriptedWebSocketTransport() = default;
    bool emit(size_t index, SocketEvent event);

    std::vector<std::shared_ptr<Connection>> connections_;
    std::vector<SocketEventSink> sinks_;
    bool acceptAll_ = false;
    bool closeOnRequest_ = true;
    bool down_ = false;
};

} // namespace engine
