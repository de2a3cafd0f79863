// The Boost.Beast side of the test server: listener, HTTP and room-socket sessions.
#include "testserver/Server.h"

#include <deque>
#include <filesystem>
#include <fstream>
#include <future>
#include <optional>
#include <set>
#include <sstream>
#include <thread>

#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/websocket.hpp>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include "engine/core/Log.h"
#include "engine/services/Settings.h"

namespace testserver {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
namespace websocket = beast::websocket;
using tcp = asio::ip::tcp;

namespace {

// A reply that is JSON, but nested far deeper than any reader should follow:
// `head` opens the envelope ("{" or "{\"WebType\":..,").
std::string deepEnvelope(const std::string& head) {
    // The depth sets the size of the reply: 200,000 opening and 200,000 closing brackets make
    // about 400 KB. `head` must already hold the opening brace, because the text added here closes
    // it.
    constexpr size_t kDepth = 200000;
    return head + "\"code\":\"0001\",\"msg\":\"\",\"param\":" + std::string(kDepth, '[') + std::string(kDepth, ']') + "}";
}

} // namespace

namespace {
const std::string kPagePrefix = "/Velkor/";
// This prefix lies under kPagePrefix, so onRead tests it first. A request here that is not an
// upgrade goes on as a page whose route starts with "websocket/".
const std::string kSocketPrefix = "/Velkor/websocket/";
const std::string kStaticPrefix = "/hotupdate/";

// Fractions of a millisecond are cut off: 0.25 gives 250 ms, 0.0004 gives 0 ms.
std::chrono::milliseconds millis(double seconds) {
    return std::chrono::milliseconds(static_cast<long long>(seconds * 1000.0));
}

// Empty segments are kept, so callers can reject them: "a//b" gives "a", "", "b", a trailing "/"
// adds an empty last segment, and an empty input gives one empty segment.
std::vector<std::string> splitPath(const std::string& rest) {
    std::vector<std::string> out;
    size_t start = 0;
    for (;;) {
        size_t end = rest.find('/', start);
        out.push_back(rest.substr(start, end == std::string::npos ? std::string::npos : end - start));
        if (end == std::string::npos) break;
        start = end + 1;
    }
    return out;
}

// `ok` tells a file that could not be opened from one that is empty, as both return an empty
// string.
std::string readFile(const std::filesystem::path& path, bool& ok) {
    std::ifstream in(path, std::ios::binary);
    ok = static_cast<bool>(in);
    if (!ok) return {};
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Impl holds pointers to sessions, while the session's inline methods need the complete Impl, so
// the class is only named here and defined after Impl.
class WsSession;
} // namespace

// Exists only while the server runs: start() builds it and stop() destroys it. Whatever must
// outlast a restart, such as handlers, faults and records, therefore lives in Server under its
// mutex. The io_context is declared before the guard, the acceptor and the session containers, so
// it is destroyed after them.
struct Server::Impl {
    Server& server;
    asio::io_context ioc;
    // Keeps ioc.run() from returning when no operation is pending; stop() releases it.
    asio::executor_work_guard<asio::io_context::executor_type> guard{ioc.get_executor()};
    tcp::acceptor acceptor{ioc};
    std::thread thread;
    uint16_t port = 0;
    // Needs no lock, as sessions are created on the network thread alone.
    unsigned nextSocketId = 1;
    // Network-thread state.
    std::set<std::shared_ptr<WsSession>> sockets;
    std::vector<std::shared_ptr<void>> held; // connections kept open without an answer

    explicit Impl(Server& s) : server(s) {}

    void accept();
    Fault takeFault(std::map<std::string, Fault>& faults, const std::string& key);
    Reply answer(const Request& request);

    // The server's shared state, under its mutex.
    SocketScript script() {
        std::lock_guard<std::mutex> lock(server.mutex_);
        return server.script_;
    }
    bool verbose() const { return server.options_.verbose; }
    void recordJoin(const JoinInfo& join) {
        std::lock_guard<std::mutex> lock(server.mutex_);
        server.joins_.push_back(join);
    }
    void countClientClose() {
        std::lock_guard<std::mutex> lock(server.mutex_);
        ++server.closedByClient_;
    }
    // Returns a copy, so the caller runs the handler after the lock is gone. The mutex is not
    // recursive: a handler run under it would deadlock as soon as it called a Server method that
    // locks. The other handler getters follow the same rule.
    JoinHandler joinHandler() {
        std::lock_guard<std::mutex> lock(server.mutex_);
        return server.joinHandler_;
    }
    Server::SocketEndHandler socketEndHandler() {
        std::lock_guard<std::mutex> lock(server.mutex_);
        return server.socketEndHandler_;
    }
    void recordFrame(RecordedFrame frame) {
        std::lock_guard<std::mutex> lock(server.mutex_);
        server.frames_.push_back(std::move(frame));
    }
    // Looks up and uses up the fault in one locked step, so a fault with a limited count is not
    // spent twice.
    Fault takeMessageFault(const std::string& type) {
        std::lock_guard<std::mutex> lock(server.mutex_);
        return takeFault(server.messageFaults_, type);
    }
    MessageHandler messageHandler(const std::string& type) {
        std::lock_guard<std::mutex> lock(server.mutex_);
        auto it = server.messages_.find(type);
        return it == server.messages_.end() ? MessageHandler{} : it->second;
    }
    // Storing the request, counting its route and taking its fault share one lock. This happens
    // before any delay or answer, so a request that is never answered still shows up in the
    // records.
    Fault recordRequest(const Request& r) {
        std::lock_guard<std::mutex> lock(server.mutex_);
        server.requests_.push_back({r.method, r.path, r.route, r.body, r.form});
        ++server.counts_[r.route];
        return takeFault(server.pageFaults_, r.route);
    }
};

namespace {

class WsPeer;

// One room connection after the HTTP upgrade. Its methods run on the network thread, which is why
// the outbox and the flags have no lock. Each pending operation captures a shared pointer to the
// session, so it outlives its removal from `sockets` until the last callback has run.
class WsSession : public std::enable_shared_from_this<WsSession> {
public:
    WsSession(Server::Impl& impl, tcp::socket socket, JoinInfo join, bool signatureOk)
        : impl_(impl), ws_(std::move(socket)), join_(std::move(join)), signatureOk_(signatureOk) {
        id_ = impl_.nextSocketId++;
        // The script is copied once, so a later change of script affects new connections and
        // leaves this one as it was.
        script_ = impl_.script();
    }

    void run(http::request<http::string_body> req) {
        ws_.set_option(websocket::stream_base::timeout::suggested(beast::role_type::server));
        // Limits one incoming message to 64 MB; a larger one makes the read fail and ends the
        // session.
        ws_.read_message_max(64 * 1024 * 1024);
        ws_.async_accept(req, [self = shared_from_this()](beast::error_code ec) { self->onAccept(ec); });
    }

    unsigned id() const { return id_; }
    const JoinInfo& join() const { return join_; }

    // Puts a message in the outbox as one or more pieces and starts the writer if it is idle. Once
    // close() was called or the read side has ended, the frame is silently discarded.
    void send(OutFrame frame) {
        if (closing_ || ended_) return;
        if (frame.mode == OutFrame::Mode::Fragmented) {
            // sendFragmented passes its size through this field for one call; a Fragmented frame
            // sent directly falls back to 16 bytes.
            const size_t piece = fragmentSize_ ? fragmentSize_ : 16;
            fragmentSize_ = 0;
            size_t n = frame.data.size();
            // With 20 bytes and a piece of 8, the pieces start at 0, 8 and 16 and only the last
            // has `fin`, as 16 + 8 >= 20. The `at == 0` test lets an empty message through once,
            // as a single empty piece that is both first and final.
            for (size_t at = 0; at < n || at == 0; at += piece) {
                Piece p{frame.data.substr(at, piece), at + piece >= n, at == 0, false};
                outbox_.push_back(std::move(p));
                if (n == 0) break;
            }
        } else {
            outbox_.push_back({std::move(frame.data), true, true, frame.mode == OutFrame::Mode::Binary});
        }
        if (!writing_) writeNext();
    }
    void sendFragmented(const std::string& text, size_t pieceSize) {
        // A size of 0 becomes 1, because a 0 in this field would select the default of 16.
        fragmentSize_ = pieceSize == 0 ? 1 : pieceSize;
        send({text, OutFrame::Mode::Fragmented});
    }
    // An orderly close: what is already queued still goes out, and the write callback starts the
    // close handshake once the outbox is empty. With no write in progress the handshake starts at
    // once. New sends are refused from here on.
    void close() {
        if (closing_ || ended_) return;
        closing_ = true;
        if (!writing_) startClose();
    }
    // Cuts the TCP connection without a close handshake. The cleanup is left to onRead: a read
    // that is pending, or the next one started, fails on the closed socket and takes the session
    // out of `sockets`.
    void drop() {
        beast::error_code ignored;
        beast::get_lowest_layer(ws_).socket().close(ignored);
    }

private:
    // One WebSocket frame of a message. `first` marks where the message type has to be set, `fin`
    // the frame that completes the message.
    struct Piece {
        std::string data;
        bool fin;
        bool first;
        bool binary;
    };

    void onAccept(beast::error_code ec) {
        if (ec) return;
        // From here the session receives broadcasts and counts as open; a failed handshake leaves
        // no trace in the set or in the join records.
        impl_.sockets.insert(shared_from_this());
        impl_.recordJoin(join_);
        if (impl_.verbose()) engine::log("testserver: room socket #%u joined", id_);
        // Reading starts before the join answer, so frames and a disconnect are noticed even while
        // that answer is delayed or withheld.
        readNext();
        // Reached with a bad signature only when the script's signatureFrame let the upgrade pass.
        // The refusal is sent as a frame and the socket stays open; the join handler does not run.
        if (!signatureOk_) {
            send({R"({"WebType":"gameOpen","code":"0005","msg":"signature refused","param":{}})", OutFrame::Mode::Text});
            return;
        }
        if (script_.noJoinAnswer) return;
        if (script_.joinDelay > 0) {
            // The callback holds the timer itself, since destroying a timer cancels its wait.
            auto timer = std::make_shared<asio::steady_timer>(impl_.ioc, millis(script_.joinDelay));
            timer->async_wait([self = shared_from_this(), timer](beast::error_code e) {
                if (!e) self->answerJoin();
            });
            return;
        }
        answerJoin();
    }

    void answerJoin();
    void onFrame(std::string text, bool binary);
    void dispatch(const std::string& type, const rapidjson::Document& doc);

    void readNext() {
        ws_.async_read(buffer_, [self = shared_from_this()](beast::error_code ec, size_t) { self->onRead(ec); });
    }

    // Runs for each complete message and, with an error, once at the end of the connection, which
    // is the single place where a session leaves `sockets`.
    void onRead(beast::error_code ec) {
        if (ec) {
            // A close begun by this side through close() has set closing_ and is not counted.
            if (!closing_) impl_.countClientClose();
            ended_ = true;
            impl_.sockets.erase(shared_from_this());
            if (auto handler = impl_.socketEndHandler()) handler(id_, join_);
            return;
        }
        // The type belongs to the message just read, so it is taken before the next read begins.
        bool binary = !ws_.got_text();
        std::string text = beast::buffers_to_string(buffer_.data());
        // A read appends to the buffer, so without this the next message would arrive with the old
        // one in front of it.
        buffer_.consume(buffer_.size());
        onFrame(std::move(text), binary);
        readNext();
    }

    // Sends the front piece and goes on from its own callback, so one write is in progress at a
    // time, as the stream requires. The piece stays in the deque until then because the write
    // refers to its bytes; pieces added at the back do not move it.
    void writeNext() {
        if (outbox_.empty()) return;
        writing_ = true;
        Piece& p = outbox_.front();
        // The type is fixed by a message's first frame; the following frames are continuations.
        if (p.first) ws_.binary(p.binary);
        ws_.async_write_some(p.fin, asio::buffer(p.data), [self = shared_from_this()](beast::error_code ec, size_t) {
            self->writing_ = false;
            self->outbox_.pop_front();
            // After a failed write the rest of the queue is useless; the read side sees the broken
            // connection and does the cleanup.
            if (ec) {
                self->outbox_.clear();
                return;
            }
            if (!self->outbox_.empty()) self->writeNext();
            else if (self->closing_) self->startClose();
        });
    }

    void startClose() {
        ws_.async_close(websocket::close_code::normal, [self = shared_from_this()](beast::error_code) {});
    }

    Server::Impl& impl_;
    websocket::stream<beast::tcp_stream> ws_;
    beast::flat_buffer buffer_;
    JoinInfo join_;
    bool signatureOk_;
    unsigned id_ = 0;
    SocketScript script_;
    std::deque<Piece> outbox_;
    size_t fragmentSize_ = 0;
    bool writing_ = false;
    bool closing_ = false;
    bool ended_ = false;
    friend class WsPeer;
};

// Adapts a session to the interface handlers see. It is created on the stack for one handler call,
// so a handler must not keep the reference after it returns.
class WsPeer : public SocketPeer {
public:
    explicit WsPeer(std::shared_ptr<WsSession> s) : s_(std::move(s)) {}
    unsigned id() const override { return s_->id(); }
    const JoinInfo& join() const override { return s_->join(); }
    void send(const std::string& text) override { s_->send({text, OutFrame::Mode::Text}); }
    void sendBinary(const std::string& bytes) override { s_->send({bytes, OutFrame::Mode::Binary}); }
    void sendFragmented(const std::string& text, size_t pieceSize) override { s_->sendFragmented(text, pieceSize); }
    void close() override { s_->close(); }

private:
    std::shared_ptr<WsSession> s_;
};

void WsSession::answerJoin() {
    // A delayed join answer can come due after the client has gone.
    if (ended_) return;
    JoinHandler handler = impl_.joinHandler();
    WsPeer peer(shared_from_this());
    // The join answer itself comes from this handler; the scripted frames are queued behind it and
    // so arrive later.
    if (handler) handler(peer);
    for (auto& f : script_.afterJoin) {
        if (f.mode == OutFrame::Mode::Fragmented) sendFragmented(f.data, 8);
        else send(f);
    }
    // The close waits for the outbox, so the join answer and the scripted frames are sent first.
    if (script_.closeAfterJoin) close();
}

// Picks the reaction to a client message by its "WebType". The frame is recorded before any
// filter, so silent mode, binary frames and text that is not a JSON object still appear in the
// records, though they get no answer.
void WsSession::onFrame(std::string text, bool binary) {
    impl_.recordFrame({id_, text, binary});
    if (script_.silent || binary) return;
    // Shared because the action below may run after a delay, when this call has returned, and
    // because a rapidjson document cannot be copied along with the lambda.
    auto doc = std::make_shared<rapidjson::Document>();
    doc->Parse(text.data(), text.size());
    if (doc->HasParseError() || !doc->IsObject()) return;
    auto it = doc->FindMember("WebType");
    if (it == doc->MemberEnd() || !it->value.IsString()) return;
    std::string type(it->value.GetString(), it->value.GetStringLength());
    // The fault is used up on arrival, not when its delay ends, so two quick messages take a
    // limited fault in the order they came.
    Fault fault = impl_.takeMessageFault(type);
    auto act = [self = shared_from_this(), type, doc, fault] {
        switch (fault.kind) {
        case Fault::Kind::NoAnswer: return;
        case Fault::Kind::Close: self->drop(); return;
        case Fault::Kind::NotJson: self->send({"not json {", OutFrame::Mode::Text}); return;
        case Fault::Kind::DeepJson:
            self->send({deepEnvelope("{\"WebType\":\"" + type + "\","), OutFrame::Mode::Text});
            return;
        case Fault::Kind::Empty200: self->send({"", OutFrame::Mode::Text}); return;
        // A socket frame has no HTTP status, so this kind sends nothing.
        case Fault::Kind::Status500: return;
        case Fault::Kind::Code: {
            rapidjson::StringBuffer buf;
            rapidjson::Writer<rapidjson::StringBuffer> w(buf);
            w.StartObject();
            w.Key("WebType"); w.String(type.c_str());
            w.Key("code"); w.String(fault.code.c_str());
            w.Key("msg"); w.String(fault.msg.c_str());
            w.Key("param"); w.StartObject(); w.EndObject();
            w.EndObject();
            self->send({buf.GetString(), OutFrame::Mode::Text});
            return;
        }
        // No fault and a plain delay both end here, with the normal handler.
        default: self->dispatch(type, *doc);
        }
    };
    // Reading goes on during the delay, so a later message without a delay can be answered before
    // this one.
    if (fault.delaySeconds > 0) {
        auto timer = std::make_shared<asio::steady_timer>(impl_.ioc, millis(fault.delaySeconds));
        timer->async_wait([timer, act](beast::error_code e) {
            if (!e) act();
        });
    } else {
        act();
    }
}

void WsSession::dispatch(const std::string& type, const rapidjson::Document& doc) {
    if (ended_) return;
    MessageHandler handler = impl_.messageHandler(type);
    if (!handler) return; // recorded and ignored; the socket stays open
    WsPeer peer(shared_from_this());
    handler(peer, doc);
}

// One HTTP connection, handling one request at a time: the next read starts once the response has
// been written. Pending callbacks own the session; when none is left and it is not in `held`, it
// is destroyed and its socket closes.
class HttpSession : public std::enable_shared_from_this<HttpSession> {
public:
    HttpSession(Server::Impl& impl, tcp::socket socket) : impl_(impl), stream_(std::move(socket)) {}

    void run() { readNext(); }

private:
    void readNext() {
        // A parser serves a single message, so each request gets a new one. The buffer is kept, as
        // it may already hold the first bytes of the next request.
        parser_.emplace();
        parser_->body_limit(64 * 1024 * 1024);
        http::async_read(stream_, buffer_, *parser_,
                         [self = shared_from_this()](beast::error_code ec, size_t) { self->onRead(ec); });
    }

    void onRead(beast::error_code ec) {
        if (ec) return close();
        auto req = parser_->release();
        std::string target(req.target());
        if (websocket::is_upgrade(req) && target.rfind(kSocketPrefix, 0) == 0) return upgrade(std::move(req), target);

        Request r;
        r.method = std::string(req.method_string());
        // Cuts off the query; without a "?" the whole target is kept. "/Velkor/a.asp?x=1" gives
        // the route "a.asp" and isPage, while "/a/b" gives "a/b" and "/" gives an empty route.
        r.path = target.substr(0, target.find('?'));
        r.body = req.body();
        if (r.path.rfind(kPagePrefix, 0) == 0) {
            r.isPage = true;
            r.route = r.path.substr(kPagePrefix.size());
        } else {
            r.route = r.path.size() > 1 ? r.path.substr(1) : "";
        }
        r.form = decodeForm(r.body);
        // Saved because the request object is gone by the time a delayed answer is written.
        keepAlive_ = req.keep_alive();
        Fault fault = impl_.recordRequest(r);
        auto act = [self = shared_from_this(), r = std::move(r), fault]() {
            switch (fault.kind) {
            // The stored pointer is what keeps the socket open: without it the session would die
            // with this callback and the client would see a close. stop() releases it.
            case Fault::Kind::NoAnswer: self->impl_.held.push_back(self); return;
            case Fault::Kind::Close: return self->close();
            case Fault::Kind::Status500: return self->respond(Reply::raw(500, "server error", "text/plain"), r);
            case Fault::Kind::Empty200: return self->respond(Reply::raw(200, "", "application/json"), r);
            case Fault::Kind::NotJson:
                return self->respond(Reply::raw(200, "<html>busy</html>", "text/html"), r);
            case Fault::Kind::DeepJson: return self->respond(Reply::raw(200, deepEnvelope("{"), "application/json"), r);
            case Fault::Kind::Code: return self->respond(Reply::envelope(fault.code, fault.msg), r);
            default: return self->respond(self->impl_.answer(r), r);
            }
        };
        if (fault.delaySeconds > 0) {
            auto timer = std::make_shared<asio::steady_timer>(impl_.ioc, millis(fault.delaySeconds));
            timer->async_wait([timer, act](beast::error_code e) {
                if (!e) act();
            });
        } else {
            act();
        }
    }

    // Checks the room path before handing the socket to a WsSession. The path needs exactly five
    // segments, none empty, such as "u1/2/3/4/sig"; another shape is refused with 403 even when
    // signatureFrame is set.
    void upgrade(http::request<http::string_body> req, const std::string& target) {
        std::string rest = target.substr(kSocketPrefix.size());
        rest = rest.substr(0, rest.find('?'));
        auto segments = splitPath(rest);
        bool shapeOk = segments.size() == 5;
        for (auto& s : segments) shapeOk = shapeOk && !s.empty();
        JoinInfo join;
        bool signatureOk = false;
        if (shapeOk) {
            // Only the user code is percent-decoded, and the signature is checked against the
            // decoded form.
            join = {percentDecode(segments[0], false), segments[1], segments[2], segments[3], segments[4]};
            signatureOk = impl_.server.signatureFor(join.userCode) == join.signature;
        }
        bool frameMode = impl_.script().signatureFrame;
        if (!shapeOk || (!signatureOk && !frameMode)) {
            if (impl_.verbose()) engine::log("testserver: room socket refused");
            auto res = std::make_shared<http::response<http::string_body>>(http::status::forbidden, req.version());
            res->set(http::field::content_type, "text/plain");
            res->body() = shapeOk ? "signature refused" : "bad room path";
            res->keep_alive(false);
            res->prepare_payload();
            // The response is captured because the write refers to it until it completes;
            // respond() does the same.
            http::async_write(stream_, *res, [self = shared_from_this(), res](beast::error_code, size_t) {
                self->close();
            });
            return;
        }
        // The socket moves to the new session, so this one must not use its stream again; it ends
        // when the call returns.
        auto ws = std::make_shared<WsSession>(impl_, stream_.release_socket(), join, signatureOk);
        ws->run(std::move(req));
    }

    void respond(Reply reply, const Request& r) {
        if (reply.dropConnection) return close();
        if (impl_.verbose())
            engine::log("testserver: %s %s -> %d", r.method.c_str(), r.isPage ? r.route.c_str() : "(servlet)",
                        reply.status);
        auto res = std::make_shared<http::response<http::string_body>>(static_cast<http::status>(reply.status), 11);
        res->set(http::field::server, "slot-testserver");
        res->set(http::field::content_type, reply.contentType);
        res->body() = std::move(reply.body);
        res->keep_alive(keepAlive_);
        // Must come after the body is set: it derives the Content-Length, which tells the client
        // where the reply ends on a connection that stays open.
        res->prepare_payload();
        http::async_write(stream_, *res, [self = shared_from_this(), res](beast::error_code ec, size_t) {
            if (ec || !res->keep_alive()) return self->close();
            self->readNext();
        });
    }

    void close() {
        // Errors are ignored because the client may already have closed its end.
        beast::error_code ignored;
        stream_.socket().shutdown(tcp::socket::shutdown_send, ignored);
        stream_.socket().close(ignored);
    }

    Server::Impl& impl_;
    beast::tcp_stream stream_;
    beast::flat_buffer buffer_;
    std::optional<http::request_parser<http::string_body>> parser_;
    bool keepAlive_ = false;
};

} // namespace

// Takes one connection and then calls itself again for the next.
void Server::Impl::accept() {
    acceptor.async_accept([this](beast::error_code ec, tcp::socket socket) {
        if (ec) return; // closed on stop
        {
            std::lock_guard<std::mutex> lock(server.mutex_);
            ++server.accepted_;
        }
        // Pushes sent back to back must not wait for the client's delayed acknowledgement.
        beast::error_code ignored;
        socket.set_option(tcp::no_delay(true), ignored);
        std::make_shared<HttpSession>(*this, std::move(socket))->run();
        accept();
    });
}

Fault Server::Impl::takeFault(std::map<std::string, Fault>& faults, const std::string& key) {
    auto it = faults.find(key);
    if (it == faults.end()) {
        size_t best = 0;
        for (auto f = faults.begin(); f != faults.end(); ++f) {
            const std::string& k = f->first;
            if (!k.empty() && k.back() == '*' && key.rfind(k.substr(0, k.size() - 1), 0) == 0 && k.size() > best) {
                best = k.size();
                it = f;
            }
        }
    }
    if (it == faults.end()) return {};
    Fault f = it->second;
    // With times 2, the first match leaves 1 and the second removes the entry. The copy above is
    // made first because erasing destroys the entry; -1 is not counted down.
    if (it->second.times > 0 && --it->second.times == 0) faults.erase(it);
    return f;
}

// Tries static files first, then checks the signature, then looks up the handler.
Reply Server::Impl::answer(const Request& r) {
    if (r.path.rfind(kStaticPrefix, 0) == 0) {
        std::string root;
        {
            std::lock_guard<std::mutex> lock(server.mutex_);
            root = server.options_.staticRoot;
        }
        // Decoding comes before the checks, so "%2e%2e" reaches the segment test as "..".
        std::string rel = percentDecode(r.path.substr(kStaticPrefix.size()), false);
        bool safe = !root.empty() && !rel.empty() && rel.find('\\') == std::string::npos &&
                    rel.find('\0') == std::string::npos;
        // A leading "/" would replace the root when joined to it.
        safe = safe && rel.front() != '/';
        for (auto& seg : splitPath(rel)) safe = safe && seg != ".." && seg != ".";
        if (!safe) return Reply::raw(404, "not found", "text/plain");
        bool ok = false;
        std::string data = readFile(std::filesystem::path(root) / rel, ok);
        // On some platforms a folder can be opened like a file, so it is ruled out separately.
        if (!ok || std::filesystem::is_directory(std::filesystem::path(root) / rel))
            return Reply::raw(404, "not found", "text/plain");
        return Reply::raw(200, std::move(data), "application/octet-stream");
    }
    // Applies to pages that send "md5"; a page without it goes on to its handler, which can make
    // its own check.
    if (r.isPage && r.has("md5") && r.value("md5") != server.signatureFor(r.value("userCode")))
        return Reply::envelope("0005", "signature refused");
    // Copied under the lock and called after it, so the handler may use Server methods that lock.
    // The lookup follows takeFault: exact route first, then the longest matching prefix.
    PageHandler handler;
    {
        std::lock_guard<std::mutex> lock(server.mutex_);
        auto it = server.pages_.find(r.route);
        if (it == server.pages_.end()) {
            size_t best = 0;
            for (auto p = server.pages_.begin(); p != server.pages_.end(); ++p) {
                const std::string& k = p->first;
                if (!k.empty() && k.back() == '*' && r.route.rfind(k.substr(0, k.size() - 1), 0) == 0 &&
                    k.size() > best) {
                    best = k.size();
                    it = p;
                }
            }
        }
        if (it != server.pages_.end()) handler = it->second;
    }
    if (!handler) return Reply::envelope("0009", "unknown page");
    return handler(r);
}

Server::Server() : Server(Options{}) {}

Server::Server(Options options) : options_(std::move(options)) {
    // The settings are read only when the options carry no key.
    key_ = options_.signingKey.empty() ? engine::Settings::get().signingKey() : options_.signingKey;
    installDefaultHandlers(*this);
}

Server::~Server() { stop(); }

// Returns true at once when already running. The new Impl is stored only after every step
// succeeded, so a failure leaves the server stopped and start() can be called again.
bool Server::start() {
    if (impl_) return true;
    auto impl = std::make_unique<Impl>(*this);
    beast::error_code ec;
    tcp::endpoint endpoint(asio::ip::make_address("127.0.0.1"), options_.port);
    impl->acceptor.open(endpoint.protocol(), ec);
    // Lets a fixed port be bound again soon after an earlier run, while old connections still
    // linger in the system.
    if (!ec) impl->acceptor.set_option(asio::socket_base::reuse_address(true), ec);
    if (!ec) impl->acceptor.bind(endpoint, ec);
    if (!ec) impl->acceptor.listen(asio::socket_base::max_listen_connections, ec);
    if (ec) {
        engine::log("testserver: cannot listen on port %u: %s", static_cast<unsigned>(options_.port),
                    ec.message().c_str());
        return false;
    }
    // Asked from the socket, since a requested port of 0 is replaced by one the system picks.
    impl->port = impl->acceptor.local_endpoint().port();
    impl->accept();
    // The thread takes the plain pointer because the unique_ptr is moved just below; the object
    // itself does not move.
    Impl* raw = impl.get();
    impl->thread = std::thread([raw] { raw->ioc.run(); });
    impl_ = std::move(impl);
    if (options_.verbose) engine::log("testserver: listening on 127.0.0.1:%u", static_cast<unsigned>(impl_->port));
    return true;
}

// Ends the network thread, then frees the connections; callbacks still waiting are discarded, so
// sockets open at this point do not reach the socket end handler. Must not be called from a
// handler, as that thread would be joining itself.
void Server::stop() {
    if (!impl_) return;
    impl_->guard.reset();
    impl_->ioc.stop();
    if (impl_->thread.joinable()) impl_->thread.join();
    // Only after the join may this thread touch the session containers.
    impl_->held.clear();
    impl_->sockets.clear();
    impl_.reset();
}

bool Server::running() const { return impl_ != nullptr; }

uint16_t Server::port() const { return impl_ ? impl_->port : 0; }

void Server::sendToSockets(const OutFrame& frame) {
    if (!impl_) return;
    // The set belongs to the network thread, so the work is posted there with its own copy of the
    // frame. The plain pointer holds because stop() joins the thread before destroying Impl.
    // Sending merely queues and starts writes, so the set does not change during the loop.
    asio::post(impl_->ioc, [impl = impl_.get(), frame] {
        for (auto& s : impl->sockets) {
            if (frame.mode == OutFrame::Mode::Fragmented) s->sendFragmented(frame.data, 8);
            else s->send(frame);
        }
    });
}

// If several sockets carry the same user code, all of them get the text; with none, nothing is
// sent.
void Server::sendToUser(const std::string& userCode, const std::string& text) {
    if (!impl_) return;
    asio::post(impl_->ioc, [impl = impl_.get(), userCode, text] {
        for (auto& s : impl->sockets)
            if (s->join().userCode == userCode) s->send({text, OutFrame::Mode::Text});
    });
}

void Server::setSocketEndHandler(SocketEndHandler handler) {
    std::lock_guard<std::mutex> lock(mutex_);
    socketEndHandler_ = std::move(handler);
}

void Server::closeSockets() {
    if (!impl_) return;
    asio::post(impl_->ioc, [impl = impl_.get()] {
        for (auto& s : impl->sockets) s->close();
    });
}

// Posts the count to the network thread and blocks until it is set, which is why the promise can
// be captured by reference. Calling this from a handler would deadlock, since that thread would
// wait for work only it can run.
size_t Server::openSockets() const {
    if (!impl_) return 0;
    std::promise<size_t> count;
    auto future = count.get_future();
    asio::post(impl_->ioc, [impl = impl_.get(), &count] { count.set_value(impl->sockets.size()); });
    return future.get();
}

} // namespace testserver
