#pragma once
#include <cstddef>
#include <memory>
#include <string>

#include "engine/core/Ref.h"
#include "engine/net/WebSocketTransport.h"

namespace engine {

// A WebSocket client connection. Every event reaches the delegate on the main
// thread, with this socket as its identity, so an owner that replaced a socket
// can tell the old one's late events apart. The engine keeps a socket alive
// until its close has been delivered, even after its owner released it.
// Logs host and the path's first segment only: socket paths carry signatures.
class WebSocket : public Ref {
public:
    enum class State { Connecting, Open, Closing, Closed };
    enum class ErrorCode { TimedOut = 0, ConnectionFailure = 1, Unknown = 2 };

    class Delegate {
    public:
        virtual ~Delegate() = default;
        virtual void onOpen(WebSocket* ws) = 0;
        // The whole message, not NUL-terminated.
        virtual void onMessage(WebSocket* ws, const char* data, size_t length, bool binary) = 0;
        virtual void onClose(WebSocket* ws) = 0;
        virtual void onError(WebSocket* ws, ErrorCode code) = 0;
    };

    WebSocket();
    // Autoreleased, not connected yet.
    static WebSocket* create();

    // Starts connecting to a ws:// address; false (and nothing starts) for an
    // address or scheme the client cannot use, or when already initialised.
    bool init(Delegate& delegate, const std::string& url);
    // Sends one text frame while open; otherwise logs and drops it.
    void send(const std::string& text);
    // Starts closing; the close event follows. Open and message events that
    // arrive after this are not delivered.
    void close();
    State getReadyState() const { return state_; }
    // Null detaches the delegate (for owners that go away before the close).
    void setDelegate(Delegate* delegate) { delegate_ = delegate; }
    Delegate* getDelegate() const { return delegate_; }
    // A number for logs, unique within the run.
    unsigned long long getId() const { return id_; }

    // Process-wide: the transport (null puts Boost.Beast back), the connect
    // time-out (seconds, default 10), and the sockets whose close is pending.
    static void setTransport(std::shared_ptr<WebSocketTransport> transport);
    static void setConnectTimeout(double seconds);
    static size_t liveCount();
    // Drops every socket without events and joins the network thread.
    static void shutdownAll();

protected:
    ~WebSocket() override;

private:
    friend struct WebSocketEvents;
    void handle(const SocketEvent& event);

    Delegate* delegate_ = nullptr;
    State state_ = State::Closed;
    bool started_ = false;
    unsigned long long id_ = 0;
    std::string logName_;
    std::shared_ptr<WebSocketChannel> channel_;
};

} // namespace engine
