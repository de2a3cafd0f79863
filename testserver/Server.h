#pragma once
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include <rapidjson/document.h>

#include "testserver/Form.h"

namespace testserver {

// One HTTP request as the server saw it.
struct Request {
    std::string method;          // "GET", "POST"
    std::string path;            // the target without its query, not decoded
    std::string route;           // the page ("userender.asp", "TXImag/x.jpeg") or servlet path
    bool isPage = false;         // under the page base "/Velkor/"
    std::string body;            // raw bytes
    std::vector<FormPair> form;  // the body decoded, pairs in order
    // The first value of `key`, empty when absent.
    std::string value(const std::string& key) const;
    bool has(const std::string& key) const;
};

struct Reply {
    int status = 200;
    std::string contentType = "application/json";
    std::string body;
    // {"code":code,"msg":msg,"param":param}; `paramJson` is raw JSON.
    static Reply envelope(const std::string& code, const std::string& msg, const std::string& paramJson = "[]");
    static Reply raw(int status, std::string body, std::string contentType);
    // The handler did its work, then the connection closes without an answer
    // (a reply lost on the way back).
    static Reply dropped();
    bool dropConnection = false;
};

// A fault put on a page, a message or a prefix of them ("TXImag/*").
struct Fault {
    enum class Kind {
        None,
        Delay,      // answer normally after `delaySeconds`
        NoAnswer,   // accept and never answer (the connection stays open until stop)
        Close,      // close the connection without an answer
        Status500,
        Empty200,
        NotJson,    // a 200 whose body is not JSON (for a message: a non-JSON frame)
        Code,       // the envelope with `code` and `msg` in place of the handler's answer
        DeepJson,   // a success envelope whose "param" is 200,000 nested arrays (valid JSON, ~400 KB)
    };
    Kind kind = Kind::None;
    double delaySeconds = 0;  // every kind waits this long first
    std::string code;
    std::string msg;
    int times = -1;           // requests it applies to; -1 for all

    static Fault delay(double seconds);
    static Fault of(Kind kind, double delaySeconds = 0);
    static Fault replyCode(const std::string& code, const std::string& msg = "");
};

using PageHandler = std::function<Reply(const Request&)>;

// The five segments of a room socket's path.
struct JoinInfo {
    std::string userCode, level, table, kind, signature;
};

// One room connection, as message handlers see it. Handlers run on the server
// thread; sends are queued in order.
class SocketPeer {
public:
    virtual ~SocketPeer() = default;
    virtual unsigned id() const = 0;
    virtual const JoinInfo& join() const = 0;
    virtual void send(const std::string& text) = 0;
    virtual void sendBinary(const std::string& bytes) = 0;
    // One text message split into frames of `pieceSize` bytes.
    virtual void sendFragmented(const std::string& text, size_t pieceSize) = 0;
    virtual void close() = 0;
};

// A client frame: its text and, when it parsed, the document.
using MessageHandler = std::function<void(SocketPeer&, const rapidjson::Document& frame)>;
using JoinHandler = std::function<void(SocketPeer&)>;

struct OutFrame {
    enum class Mode { Text, Binary, Fragmented };
    std::string data;
    Mode mode = Mode::Text;
};

// How connections opened after it is set behave.
struct SocketScript {
    bool signatureFrame = false;   // a bad signature is answered by a 0005 "gameOpen" frame, not a refused upgrade
    bool noJoinAnswer = false;
    double joinDelay = 0;          // a late join answer
    std::vector<OutFrame> afterJoin;  // pushed right after the join answer
    bool closeAfterJoin = false;   // the server closes once the join answer (and afterJoin) went out
    bool silent = false;           // frames are recorded but never answered
};

struct RecordedRequest {
    std::string method;
    std::string path;
    std::string route;
    std::string body;
    std::vector<FormPair> form;
};

struct RecordedFrame {
    unsigned connection = 0;
    std::string text;
    bool binary = false;
};

// The local game server: pages under "/Velkor/", servlets at the root, the room
// socket under "/Velkor/websocket/", static files under "/hotupdate/". Runs on
// its own thread on 127.0.0.1. Answers with default handlers that tests may
// replace, and faults that tests inject.
class Server {
public:
    struct Options {
        uint16_t port = 0;          // 0: an ephemeral port
        std::string signingKey;     // empty: the key from the settings
        std::string staticRoot;     // folder served under "/hotupdate/"; empty: none
        bool verbose = false;       // log each request (route and status only)
    };

    Server();
    explicit Server(Options options);
    ~Server();
    Server(const Server&) = delete;
    Server& operator=(const Server&) = delete;

    bool start();
    void stop();
    bool running() const;
    uint16_t port() const;

    std::string pageBase() const;     // http://127.0.0.1:P/Velkor/
    std::string serviceBase() const;  // http://127.0.0.1:P/
    std::string socketBase() const;   // ws://127.0.0.1:P/Velkor/websocket/
    std::string staticBase() const;   // http://127.0.0.1:P/hotupdate/
    // A settings file's JSON that points both server sets at this server.
    std::string settingsJson() const;
    const std::string& signingKey() const { return key_; }
    // The signature the game sends for `userCode`.
    std::string signatureFor(const std::string& userCode) const;

    void serveStatic(const std::string& folder);

    // Routes are page names or servlet paths; a route ending in "*" matches by prefix.
    void setPageHandler(const std::string& route, PageHandler handler);
    void setPageFault(const std::string& route, Fault fault);
    void setMessageHandler(const std::string& webType, MessageHandler handler);
    void setMessageFault(const std::string& webType, Fault fault);
    void setJoinHandler(JoinHandler handler);
    void setSocketScript(SocketScript script);
    void clearFaults();

    // Pictures served at "TXImag/<code>.jpeg" (the bundled JPEG).
    void addPicture(const std::string& code);

    // Live sockets, from any thread.
    void sendToSockets(const OutFrame& frame);
    // The live sockets whose path names `userCode`, from any thread.
    void sendToUser(const std::string& userCode, const std::string& text);
    // Called on the server thread when a room socket has ended (the client
    // closed or dropped it), with its id and path.
    using SocketEndHandler = std::function<void(unsigned socketId, const JoinInfo& join)>;
    void setSocketEndHandler(SocketEndHandler handler);
    void closeSockets();
    size_t openSockets() const;
    // Sockets the client closed (close handshake or drop).
    size_t socketsClosedByClient() const;
    // TCP connections accepted so far (pages, servlets and sockets alike).
    size_t connectionsAccepted() const;

    // Accounts, kept in memory; an unknown player starts with kStartingChips.
    static constexpr long long kStartingChips = 1000000;
    long long balance(const std::string& userCode) const;
    void setBalance(const std::string& userCode, long long chips);
    bool hasPicture(const std::string& code) const;

    std::vector<RecordedRequest> requests() const;
    int count(const std::string& route) const;
    std::vector<RecordedFrame> frames() const;
    std::vector<JoinInfo> joins() const;
    void clearRecords();

    struct Impl;

private:
    friend struct Impl;
    friend struct Handlers;
    Options options_;
    std::string key_;
    mutable std::mutex mutex_;
    std::map<std::string, PageHandler> pages_;
    std::map<std::string, Fault> pageFaults_;
    std::map<std::string, MessageHandler> messages_;
    std::map<std::string, Fault> messageFaults_;
    JoinHandler joinHandler_;
    SocketEndHandler socketEndHandler_;
    SocketScript script_;
    std::map<std::string, long long> balances_;
    std::vector<std::string> pictures_;
    std::vector<RecordedRequest> requests_;
    std::map<std::string, int> counts_;
    std::vector<RecordedFrame> frames_;
    std::vector<JoinInfo> joins_;
    size_t closedByClient_ = 0;
    size_t accepted_ = 0;
    std::unique_ptr<Impl> impl_;
};

// The default pages and room messages.
void installDefaultHandlers(Server& server);

} // namespace testserver
