/*
 * Sends the game's HTTP requests and hands each reply back to its sender. The static link calls
 * meet in send, which stores a record under a fresh sequence number and gives the HTTP client a
 * callback that knows just that number. When the reply comes, dispatch looks the number up in
 * pending_ and runs the stored callback if the record is still live. Delivery and cancelling only
 * mark a record dead; sweep erases it later, so cancel can be called from inside a running
 * callback.
 */
#include "game/framework/net/ZQNetWorking.h"

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/net/HttpClient.h"
#include "engine/net/HttpRequest.h"
#include "engine/net/HttpResponse.h"
#include "engine/scene/Node.h"
#include "engine/services/Settings.h"
#include "game/framework/AppStatistics.h"
#include "game/framework/net/ReplyRead.h"

namespace {

ZQNetWorking*& instanceSlot() {
    static ZQNetWorking* instance = nullptr;
    return instance;
}

void dropInstance() {
    delete instanceSlot();
    instanceSlot() = nullptr;
}

// The layer lives for the whole run; a fresh engine (each test) starts a fresh one.
engine::ResetHook resetHook(100, [](const engine::EnginePaths&) { dropInstance(); }, [] { dropInstance(); });

} // namespace

ZQNetWorking* ZQNetWorking::getInstance() {
    ZQNetWorking*& slot = instanceSlot();
    if (!slot) slot = new ZQNetWorking();
    return slot;
}

ZQNetWorking::ZQNetWorking() {
    ReloadNet(false);
    // Never added to a scene, but entered so that its schedule runs.
    sweepNode_ = engine::Node::create();
    sweepNode_->onEnter();
    // The callback asks the slot instead of capturing this, so it does nothing once the slot is
    // null.
    sweepNode_->schedule([](float) {
        if (ZQNetWorking* self = instanceSlot()) self->sweep();
    }, kSweepInterval, "netrun");
}

ZQNetWorking::~ZQNetWorking() {
    if (sweepNode_) {
        sweepNode_->unschedule("netrun");
        sweepNode_->onExit();
    }
}

void ZQNetWorking::ReloadNet(bool test) {
    const engine::Settings& settings = engine::Settings::get();
    const engine::ServerSet& set = test ? settings.testServers() : settings.servers();
    pageBase_ = set.page;
    serviceBase_ = set.service;
    socketBase_ = set.socket;
}

void ZQNetWorking::link_post(engine::Ref* owner, const std::string& page, const std::string& body,
                             const std::string& tag, Callback callback, int timeout) {
    getInstance()->send(Method::Post, owner, page, body, tag, std::move(callback), timeout);
}

void ZQNetWorking::link_post_java(engine::Ref* owner, const std::string& path, const std::string& body,
                                  const std::string& tag, Callback callback, int timeout) {
    getInstance()->send(Method::PostJava, owner, path, body, tag, std::move(callback), timeout);
}

void ZQNetWorking::link_get(engine::Ref* owner, const std::string& path, const std::string& tag, Callback callback,
                            int timeout) {
    getInstance()->send(Method::Get, owner, path, "", tag, std::move(callback), timeout);
}

// Common end of the three link calls. The default time-out of 7 gives the request the pair 7 and
// 9.
void ZQNetWorking::send(Method method, engine::Ref* owner, const std::string& where, const std::string& body,
                        const std::string& tag, Callback callback, int timeout) {
    // The number is unique within this instance, and the record is stored before the request is
    // handed over, so dispatch can find it however soon the reply comes.
    const unsigned long long sequence = nextSequence_++;
    pending_.emplace_back(NetChild::create(sequence, tag, owner, std::move(callback)));

    engine::HttpRequest* request = engine::HttpRequest::create();
    request->setRequestType(method == Method::Get ? engine::HttpRequest::Type::Get : engine::HttpRequest::Type::Post);
    request->setUrl((method == Method::PostJava ? serviceBase_ : pageBase_) + where);
    request->setTag(tag);
    if (method != Method::Get) request->setRequestData(body.data(), body.size());
    // Each request keeps its own time-outs; a shared setting would give a
    // queued request the values of whichever was handed over last.
    request->setTimeouts(timeout, timeout + 2);
    request->setResponseCallback([sequence](engine::HttpClient* client, engine::HttpResponse* response) {
        if (ZQNetWorking* self = instanceSlot()) self->dispatch(sequence, client, response);
    });

    engine::HttpClient* client = engine::HttpClient::getInstance();
    if (method == Method::Get) client->sendImmediate(request);
    else client->send(request);
}

void ZQNetWorking::dispatch(unsigned long long sequence, engine::HttpClient* client, engine::HttpResponse* response) {
    engine::RefPtr<NetChild> record;
    // The search ends before the callback runs, because a callback that sends again appends to
    // pending_ and may move its storage.
    for (const auto& r : pending_)
        if (r->sequence == sequence) {
            record = r;
            break;
        }
    if (!record || !record->live) return;  // cancelled or already delivered: dropped
    // The callback may remove its own screen, send requests or cancel any owner.
    engine::RefPtr<engine::Ref> owner(record->owner);
    // Moved to a local so that a cancel made inside the callback, which clears record->callback,
    // does not destroy the function while it runs.
    Callback callback = std::move(record->callback);
    record->callback = nullptr;
    if (callback) callback(client, response);
    record->live = false;
}

void ZQNetWorking::removeNetresquest(engine::Ref* owner) {
    // Nothing was ever sent when the layer does not exist yet.
    if (ZQNetWorking* self = instanceSlot()) self->cancel(owner);
}

// Marks records instead of erasing them. The request itself goes on, and its reply is dropped in
// dispatch; clearing the callback releases what it captured at once.
void ZQNetWorking::cancel(engine::Ref* owner) {
    // Without this test, a null owner would match every live record that was sent without an
    // owner.
    if (!owner) return;
    for (const auto& r : pending_)
        if (r->live && r->owner == owner) {
            r->owner = nullptr;
            r->live = false;
            r->callback = nullptr;
        }
}

// Keeps the order of the remaining records. A reply to an erased record finds no match in dispatch
// and is dropped like a cancelled one.
void ZQNetWorking::sweep() {
    std::erase_if(pending_, [](const engine::RefPtr<NetChild>& r) { return !r->live; });
}

std::string ZQNetWorking::checkhas(const rapidjson::Value& object, const char* name) {
    const rapidjson::Value* v = ReplyRead::find(object, name);
    if (!v || !(v->IsString() || v->IsNumber())) return "";
    return ReplyRead::asText(v);
}

void ZQNetWorking::reportFailure(const engine::HttpResponse* response, const char* screen) {
    engine::log("response failed");
    engine::log("error buffer: %s", response ? response->getErrorBuffer().c_str() : "");
    AppStatistics::send(stts_netwarning, screen);
}

// Only a transport failure is reported here; a missing response and a body that does not parse
// give a plain false, so the caller can't tell the three apart from the result.
bool ZQNetWorking::readReply(const engine::HttpResponse* response, rapidjson::Document& doc, const char* screen) {
    if (!response) return false;
    if (!response->isSucceed()) {
        reportFailure(response, screen);
        return false;
    }
    return ReplyRead::parse(doc, response->getResponseData());
}

std::string ZQNetWorking::UrlEncode(const std::string& text) {
    static const char hex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size());
    // The bytes are read as unsigned so that c >> 4 stays between 0 and 15. A slash, byte 0x2F,
    // gives the digits 2 and 15, so "%2F"; é in UTF-8 is the bytes C3 A9 and becomes "%C3%A9".
    for (unsigned char c : text) {
        bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
                     c == '_' || c == '.' || c == '~';
        if (plain) {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 0x0F];
        }
    }
    return out;
}
