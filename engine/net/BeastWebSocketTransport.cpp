/*
 * Runs WebSocket connections on one io_context served by a single thread. connect() posts a
 * session's start to that thread; the session then resolves, connects, upgrades and keeps one read
 * pending, passing events to its sink from there. Channel calls are posted to the same thread, so
 * session state needs no lock. Once a connection is open its end is reported by the read side,
 * while writes and closes only make that read finish.
 */
#include "engine/net/BeastWebSocketTransport.h"

#include <deque>
#include <thread>

#include <boost/asio/connect.hpp>
#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/websocket.hpp>

#include "engine/core/Log.h"
#include "engine/net/NetLimits.h"

namespace engine {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace websocket = beast::websocket;
using tcp = asio::ip::tcp;

// The io_context and the thread that runs it. The thread starts in the constructor body, once the
// context and the guard exist.
struct BeastWebSocketTransport::Core {
    asio::io_context ioc;
    // Keeps run() from returning while no operation is pending, for instance before the first
    // connection or between two.
    asio::executor_work_guard<asio::io_context::executor_type> guard{ioc.get_executor()};
    std::thread thread;

    Core() {
        thread = std::thread([this] { ioc.run(); });
    }
    void stop() {
        guard.reset();
        // Makes run() return without waiting for open connections. Handlers that have not started
        // do not run, so sessions cut off here report nothing more.
        ioc.stop();
        // A second stop(), as from the destructor after a shutdown, finds nothing to join.
        if (thread.joinable()) thread.join();
    }
    ~Core() { stop(); }
};

namespace {

// The stream's own deadline and the system's connect timeout arrive as different codes; both count
// as a timeout.
bool isTimeout(const beast::error_code& ec) {
    return ec == beast::error::timeout || ec == asio::error::timed_out;
}

// One connection; lives on the network thread, kept alive by its pending handlers.
class Session : public std::enable_shared_from_this<Session> {
public:
    Session(asio::io_context& ioc, UrlParts url, double connectTimeout, SocketEventSink sink)
        : resolver_(ioc), ws_(ioc), url_(std::move(url)), connectTimeout_(connectTimeout), sink_(std::move(sink)) {}

    void start() {
        resolver_.async_resolve(url_.host, url_.port,
                                [self = shared_from_this()](beast::error_code ec, tcp::resolver::results_type results) {
                                    self->onResolve(ec, results);
                                });
    }

    void send(std::string text) {
        // Text sent before the connection opens or after a close request is dropped, not queued
        // for later.
        if (!open_ || closeRequested_) return;
        outbox_.push_back(std::move(text));
        // The stream allows one write at a time. While one is running the text waits in the outbox
        // and onWrite() picks it up.
        if (!writing_) writeNext();
    }

    void close() {
        if (closeRequested_ || finished_) return;
        closeRequested_ = true;
        if (!open_) {
            // Abandon the attempt; the pending operation fails and reports the close.
            beast::error_code ignored;
            resolver_.cancel();
            beast::get_lowest_layer(ws_).socket().close(ignored);
            return;
        }
        // With a frame in flight the close waits for onWrite(), so that frame is finished first.
        if (!writing_) startClose();
    }

private:
    void emit(SocketEvent::Kind kind, int code = 0) {
        SocketEvent e;
        e.kind = kind;
        e.errorCode = code;
        sink_(std::move(e));
    }

    void finish(bool withError, int code) {
        // The first call wins, so the sink gets one Close per session, preceded by an Error if the
        // connection failed.
        if (finished_) return;
        finished_ = true;
        if (withError) emit(SocketEvent::Kind::Error, code);
        emit(SocketEvent::Kind::Close);
        beast::error_code ignored;
        beast::get_lowest_layer(ws_).socket().close(ignored);
    }

    void failConnecting(const beast::error_code& ec) {
        // A requested close ends without an Error, and is tested first because ec may hold no
        // error here. Otherwise the code is 0 for a timeout and 1 for other failures before
        // opening.
        if (closeRequested_) finish(false, 0);
        else finish(true, isTimeout(ec) ? 0 : 1);
    }

    void onResolve(beast::error_code ec, tcp::resolver::results_type results) {
        if (ec || closeRequested_) return failConnecting(ec);
        auto& tcpStream = beast::get_lowest_layer(ws_);
        // Set after the lookup, so resolving the name does not use up this time; 2.5 seconds
        // becomes 2500 ms.
        tcpStream.expires_after(std::chrono::milliseconds(static_cast<long>(connectTimeout_ * 1000)));
        tcpStream.async_connect(results, [self = shared_from_this()](beast::error_code e, tcp::endpoint) {
            self->onConnect(e);
        });
    }

    void onConnect(beast::error_code ec) {
        if (ec || closeRequested_) return failConnecting(ec);
        // Frames are small and each is written whole: without this, a frame
        // sent right behind one that gets no answer waits for the server's
        // delayed acknowledgement (tens of milliseconds).
        beast::error_code ignored;
        beast::get_lowest_layer(ws_).socket().set_option(tcp::no_delay(true), ignored);
        // The connect deadline also covers the upgrade.
        ws_.set_option(websocket::stream_base::decorator(
            [](websocket::request_type& req) { req.set(beast::http::field::user_agent, "slot-engine"); }));
        ws_.async_handshake(url_.host + ":" + url_.port, url_.target,
                            [self = shared_from_this()](beast::error_code e) { self->onHandshake(e); });
    }

    void onHandshake(beast::error_code ec) {
        if (ec || closeRequested_) return failConnecting(ec);
        // The connect deadline would otherwise still fire on the open connection. From here the
        // WebSocket layer's own timeouts apply.
        beast::get_lowest_layer(ws_).expires_never();
        ws_.set_option(websocket::stream_base::timeout::suggested(beast::role_type::client));
        // Checked against each frame header, so an oversized message is refused
        // before its payload is read.
        ws_.read_message_max(kMaxSocketFrameBytes);
        open_ = true;
        // Sent before the first read starts, so Open precedes every Message.
        emit(SocketEvent::Kind::Open);
        readNext();
    }

    void readNext() {
        ws_.async_read(buffer_, [self = shared_from_this()](beast::error_code ec, size_t) { self->onRead(ec); });
    }

    void onRead(beast::error_code ec) {
        if (ec) {
            if (ec == websocket::error::message_too_big)
                log("websocket %s:%s%s: message over the %zu-byte cap, closing", url_.host.c_str(), url_.port.c_str(),
                    UrlParts::firstSegment(url_.target).c_str(), kMaxSocketFrameBytes);
            // A close by either side's handshake, or any read failure after our own request, is a
            // normal end; the rest is reported as error 2.
            bool clean = ec == websocket::error::closed || closeRequested_;
            return finish(!clean, 2);
        }
        SocketEvent e;
        e.kind = SocketEvent::Kind::Message;
        e.binary = !ws_.got_text();
        e.data = beast::buffers_to_string(buffer_.data());
        // Reads append to the buffer, so without this the next message would begin with the bytes
        // of this one.
        buffer_.consume(buffer_.size());
        sink_(std::move(e));
        readNext();
    }

    void writeNext() {
        writing_ = true;
        ws_.text(true);
        // The write refers to the string's own memory, so the front entry stays in place until
        // onWrite(). Appending to a deque does not move it.
        ws_.async_write(asio::buffer(outbox_.front()),
                        [self = shared_from_this()](beast::error_code ec, size_t) { self->onWrite(ec); });
    }

    void onWrite(beast::error_code ec) {
        writing_ = false;
        outbox_.pop_front();
        if (ec) {
            outbox_.clear();
            // The read side reports the failure; make sure it wakes up.
            beast::error_code ignored;
            beast::get_lowest_layer(ws_).socket().close(ignored);
            return;
        }
        if (closeRequested_) {
            // Messages still queued when the close was requested are discarded.
            outbox_.clear();
            return startClose();
        }
        if (!outbox_.empty()) writeNext();
    }

    void startClose() {
        ws_.async_close(websocket::close_code::normal, [self = shared_from_this()](beast::error_code) {
            // The pending read ends with "closed" and reports the close.
            beast::error_code ignored;
            if (!self->finished_) beast::get_lowest_layer(self->ws_).socket().shutdown(tcp::socket::shutdown_both, ignored);
        });
    }

    tcp::resolver resolver_;
    websocket::stream<beast::tcp_stream> ws_;
    beast::flat_buffer buffer_;
    UrlParts url_;
    double connectTimeout_;
    SocketEventSink sink_;
    std::deque<std::string> outbox_;
    // Changed on the network thread only. open_ stays true once set; closeRequested_ and finished_
    // tell whether a close was asked for and whether the end was reported.
    bool open_ = false;
    bool writing_ = false;
    bool closeRequested_ = false;
    bool finished_ = false;
};

// The caller's end of a connection. It holds the session weakly, so calls after the session is
// gone do nothing and dropping the channel does not close the connection. Holding the core keeps
// the io_context valid for posting even after shutdown().
class BeastChannel : public WebSocketChannel {
public:
    BeastChannel(std::shared_ptr<BeastWebSocketTransport::Core> core, std::weak_ptr<Session> session)
        : core_(std::move(core)), session_(std::move(session)) {}
    void send(std::string text) override {
        asio::post(core_->ioc, [s = session_, t = std::move(text)]() mutable {
            if (auto session = s.lock()) session->send(std::move(t));
        });
    }
    void close() override {
        asio::post(core_->ioc, [s = session_] {
            if (auto session = s.lock()) session->close();
        });
    }

private:
    std::shared_ptr<BeastWebSocketTransport::Core> core_;
    std::weak_ptr<Session> session_;
};

} // namespace

BeastWebSocketTransport::BeastWebSocketTransport() = default;

BeastWebSocketTransport::~BeastWebSocketTransport() { shutdown(); }

std::shared_ptr<WebSocketChannel> BeastWebSocketTransport::connect(const UrlParts& url, double connectTimeoutSeconds,
                                                                   SocketEventSink sink) {
    std::shared_ptr<Core> core;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // Also makes a new core, with a new thread, when connecting again after shutdown().
        if (!core_) core_ = std::make_shared<Core>();
        core = core_;
    }
    auto session = std::make_shared<Session>(core->ioc, url, connectTimeoutSeconds, std::move(sink));
    std::weak_ptr<Session> weak = session;
    // The posted handler holds the only lasting strong reference until start() hands one to the
    // lookup; the channel's weak one would not keep the session alive.
    asio::post(core->ioc, [session] { session->start(); });
    return std::make_shared<BeastChannel>(core, weak);
}

void BeastWebSocketTransport::shutdown() {
    std::shared_ptr<Core> core;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        core.swap(core_);
    }
    // Joined outside the lock: a sink callback on the network thread may be inside connect(),
    // waiting for the mutex. The swap left core_ null, so a repeated shutdown does nothing.
    if (core) core->stop();
}

} // namespace engine
