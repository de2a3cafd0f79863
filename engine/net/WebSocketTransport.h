#pragma once
#include <functional>
#include <memory>
#include <string>

#include "engine/net/UrlParts.h"

namespace engine {

// One thing that happened on a connection, as a transport reports it.
struct SocketEvent {
    enum class Kind { Open, Message, Error, Close };
    Kind kind = Kind::Close;
    std::string data;     // Message: the whole message
    bool binary = false;  // Message: a binary rather than a text message
    int errorCode = 0;    // Error: 0 time-out, 1 connection failure, 2 any other
};

// Called from any thread, in order. A connection reports Close exactly once, as
// its last event; a failed connection reports Error, then Close.
using SocketEventSink = std::function<void(SocketEvent)>;

class WebSocketChannel {
public:
    virtual ~WebSocketChannel() = default;
    // One text message.
    virtual void send(std::string text) = 0;
    // Starts the closing handshake (or abandons a connection attempt); a Close follows.
    virtual void close() = 0;
};

class WebSocketTransport {
public:
    virtual ~WebSocketTransport() = default;
    virtual std::shared_ptr<WebSocketChannel> connect(const UrlParts& url, double connectTimeoutSeconds,
                                                      SocketEventSink sink) = 0;
    // Drops every connection without further events and joins its threads.
    virtual void shutdown() = 0;
};

} // namespace engine
