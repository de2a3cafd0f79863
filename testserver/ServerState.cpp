// The thread-safe bookkeeping of the test server: handlers, faults, records.
#include "testserver/Server.h"

#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

namespace testserver {

// Returns the first field with the key, so the earliest of several duplicates wins. A missing
// field and an empty one both give ""; has() tells the two apart.
std::string Request::value(const std::string& key) const {
    for (const auto& p : form)
        if (p.key == key) return p.value;
    return {};
}

bool Request::has(const std::string& key) const {
    for (const auto& p : form)
        if (p.key == key) return true;
    return false;
}

// paramJson goes in as raw text, unescaped, so it has to be one complete JSON value already, such
// as the array SocialPages::interactive builds. The writer escapes code and msg.
Reply Reply::envelope(const std::string& code, const std::string& msg, const std::string& paramJson) {
    rapidjson::StringBuffer buf;
    rapidjson::Writer<rapidjson::StringBuffer> w(buf);
    w.StartObject();
    w.Key("code");
    w.String(code.c_str(), static_cast<rapidjson::SizeType>(code.size()));
    w.Key("msg");
    w.String(msg.c_str(), static_cast<rapidjson::SizeType>(msg.size()));
    w.Key("param");
    w.RawValue(paramJson.c_str(), paramJson.size(), rapidjson::kArrayType);
    w.EndObject();
    Reply r;
    r.body = buf.GetString();
    return r;
}

Reply Reply::raw(int status, std::string body, std::string contentType) {
    Reply r;
    r.status = status;
    r.body = std::move(body);
    r.contentType = std::move(contentType);
    return r;
}

Reply Reply::dropped() {
    Reply r;
    r.dropConnection = true;
    return r;
}

Fault Fault::delay(double seconds) { return of(Kind::Delay, seconds); }

Fault Fault::of(Kind kind, double delaySeconds) {
    Fault f;
    f.kind = kind;
    f.delaySeconds = delaySeconds;
    return f;
}

Fault Fault::replyCode(const std::string& code, const std::string& msg) {
    Fault f;
    f.kind = Kind::Code;
    f.code = code;
    f.msg = msg;
    return f;
}

// The port is read on each call. With port 8080, pages live under :8080/Velkor/, services at the
// root and static files under :8080/hotupdate/.
std::string Server::pageBase() const { return "http://127.0.0.1:" + std::to_string(port()) + "/Velkor/"; }
std::string Server::serviceBase() const { return "http://127.0.0.1:" + std::to_string(port()) + "/"; }
std::string Server::socketBase() const { return "ws://127.0.0.1:" + std::to_string(port()) + "/Velkor/websocket/"; }
std::string Server::staticBase() const { return "http://127.0.0.1:" + std::to_string(port()) + "/hotupdate/"; }

std::string Server::settingsJson() const {
    rapidjson::StringBuffer buf;
    rapidjson::Writer<rapidjson::StringBuffer> w(buf);
    w.StartObject();
    w.Key("signingKey");
    w.String(key_.c_str());
    // Both sets carry the same three bases, so a client that reads either one ends up at this
    // server.
    for (const char* set : {"servers", "testServers"}) {
        w.Key(set);
        w.StartObject();
        w.Key("page");
        w.String(pageBase().c_str());
        w.Key("service");
        w.String(serviceBase().c_str());
        w.Key("socket");
        w.String(socketBase().c_str());
        w.EndObject();
    }
    w.EndObject();
    return buf.GetString();
}

// User code first, then the key. The pages compare a request's "md5" field with this text, so both
// sides must join the two in this order.
std::string Server::signatureFor(const std::string& userCode) const { return md5Hex(userCode + key_); }

void Server::serveStatic(const std::string& folder) {
    std::lock_guard<std::mutex> lock(mutex_);
    options_.staticRoot = folder;
}

void Server::setPageHandler(const std::string& route, PageHandler handler) {
    std::lock_guard<std::mutex> lock(mutex_);
    // An empty handler means removal, which keeps only callable entries in the map; pageHandler()
    // reports a removed route as an empty function.
    if (handler) pages_[route] = std::move(handler);
    else pages_.erase(route);
}

// Hands out a copy, to be called once the lock is gone. Handlers call back into balance() and
// setBalance(), which take the same non-recursive mutex, so running one under the lock would
// deadlock.
PageHandler Server::pageHandler(const std::string& route) const {
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = pages_.find(route);
    return it == pages_.end() ? PageHandler() : it->second;
}

void Server::setPageFault(const std::string& route, Fault fault) {
    std::lock_guard<std::mutex> lock(mutex_);
    // A fault of kind None is still kept when it carries a delay: None with 1.5 seconds is stored,
    // None with 0 removes the route's entry.
    if (fault.kind == Fault::Kind::None && fault.delaySeconds <= 0) pageFaults_.erase(route);
    else pageFaults_[route] = std::move(fault);
}

void Server::setMessageHandler(const std::string& webType, MessageHandler handler) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (handler) messages_[webType] = std::move(handler);
    else messages_.erase(webType);
}

void Server::setMessageFault(const std::string& webType, Fault fault) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (fault.kind == Fault::Kind::None && fault.delaySeconds <= 0) messageFaults_.erase(webType);
    else messageFaults_[webType] = std::move(fault);
}

void Server::setJoinHandler(JoinHandler handler) {
    std::lock_guard<std::mutex> lock(mutex_);
    joinHandler_ = std::move(handler);
}

void Server::setSocketScript(SocketScript script) {
    std::lock_guard<std::mutex> lock(mutex_);
    script_ = std::move(script);
}

// Resets the socket script along with both fault maps; handlers, balances and records stay.
void Server::clearFaults() {
    std::lock_guard<std::mutex> lock(mutex_);
    pageFaults_.clear();
    messageFaults_.clear();
    script_ = SocketScript{};
}

void Server::addPicture(const std::string& code) {
    std::lock_guard<std::mutex> lock(mutex_);
    pictures_.push_back(code);
}

size_t Server::socketsClosedByClient() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return closedByClient_;
}

size_t Server::connectionsAccepted() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return accepted_;
}

long long Server::balance(const std::string& userCode) const {
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = balances_.find(userCode);
    // An unknown account reads as the starting chips without being stored; its entry appears with
    // the first setBalance().
    return it == balances_.end() ? kStartingChips : it->second;
}

// Takes an absolute amount: to add or take chips, callers read balance() first and pass the
// result.
void Server::setBalance(const std::string& userCode, long long chips) {
    std::lock_guard<std::mutex> lock(mutex_);
    balances_[userCode] = chips;
}

// The copy is made under the lock, so a test can walk it while further requests are being
// recorded.
std::vector<RecordedRequest> Server::requests() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return requests_;
}

int Server::count(const std::string& route) const {
    std::lock_guard<std::mutex> lock(mutex_);
    // find() instead of [] keeps a mere query from adding a zero entry, and lets the method be
    // const.
    auto it = counts_.find(route);
    return it == counts_.end() ? 0 : it->second;
}

std::vector<RecordedFrame> Server::frames() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return frames_;
}

std::vector<JoinInfo> Server::joins() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return joins_;
}

// Starts the records afresh in the middle of a test; pictures, balances, handlers and faults are
// untouched.
void Server::clearRecords() {
    std::lock_guard<std::mutex> lock(mutex_);
    requests_.clear();
    counts_.clear();
    frames_.clear();
    joins_.clear();
    closedByClient_ = 0;
    accepted_ = 0;
}

} // namespace testserver
