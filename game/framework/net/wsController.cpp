/*
 * Keeps the room connection and routes its frames. wsLogin opens a socket with this object as
 * delegate, the socket's events come back through onOpen, onMessage, onError and onClose, and each
 * of them compares the sender with socket_ before it calls anyone. Clients are plain pointers
 * looked up by name in clients_, so a client must be removed before it is destroyed. wsLogin and
 * wsExit both clear socket_ before they close the old connection, since that comparison is what
 * silences its late events.
 */
#include "game/framework/net/wsController.h"

#include <vector>

#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include "engine/core/Engine.h"
#include "engine/core/JsonReader.h"
#include "engine/core/Log.h"
#include "game/framework/SlotFunction.h"
#include "game/framework/net/ReplyRead.h"
#include "game/framework/net/ZQNetWorking.h"

// Turns each listed name into its text, so gameOpen becomes "gameOpen", from the same list that
// declares the ws_ names.
#define WS_NAME_TEXT(name) #name,
const char* const wsController::kMessageNames[] = {WS_MESSAGE_NAMES(WS_NAME_TEXT)};
#undef WS_NAME_TEXT
const size_t wsController::kMessageNameCount = sizeof(kMessageNames) / sizeof(kMessageNames[0]);

namespace {

constexpr size_t kSuffixSegments = 5;

wsController*& instanceSlot() {
    static wsController* instance = nullptr;
    return instance;
}

void dropInstance() {
    if (wsController* c = instanceSlot()) {
        // The held socket must not call back into a freed controller. Sockets it
        // closed earlier are dropped by the engine's own reset, with no frame between.
        if (engine::WebSocket* ws = c->getSocket()) ws->setDelegate(nullptr);
        // Gives back the reference that getInstance got from new; the destructor is protected, so
        // a plain delete can't be used here.
        c->release();
    }
    instanceSlot() = nullptr;
}

engine::ResetHook resetHook(100, [](const engine::EnginePaths&) { dropInstance(); }, [] { dropInstance(); });

// User code, level, table code, level kind and signature: each segment ends up
// in the server's path, so "/", "?", "#" or ".." must not reshape it.
bool isRoomSuffix(const std::string& suffix) {
    std::vector<std::string> parts = SlotFunction::separateStr(suffix, "/");
    if (parts.size() != kSuffixSegments) return false;
    for (const auto& p : parts)
        if (!SlotFunction::isSafeCode(p)) return false;
    return true;
}

// Keeps a client that is a Ref alive while its handler runs.
engine::RefPtr<engine::Ref> holdClient(wsDelegate* client) { return engine::RefPtr<engine::Ref>(dynamic_cast<engine::Ref*>(client)); }

} // namespace

wsController* wsController::getInstance() {
    wsController*& slot = instanceSlot();
    if (!slot) slot = new wsController();  // the one reference, kept for the run
    return slot;
}

wsController::~wsController() = default;

// True means that init accepted the address, not that the room is open; the opening is told
// through onOpen. A refused suffix returns before the held socket is touched, so that connection
// goes on.
bool wsController::wsLogin(const std::string& suffix, std::function<void()> onOpen) {
    if (!isRoomSuffix(suffix)) {
        engine::log("wsLogin: room path refused (not five safe segments)");
        return false;
    }
    if (socket_) {
        // Forget the old connection before closing it, so its close reaches no client.
        engine::RefPtr<engine::WebSocket> old = std::move(socket_);
        socket_.reset();
        old->close();
    }
    engine::RefPtr<engine::WebSocket> ws(engine::WebSocket::create());
    socket_ = ws;
    if (!ws->init(*this, ZQNetWorking::getInstance()->getSocketBase() + suffix)) {
        socket_.reset();
        return false;
    }
    openCallback_ = std::move(onOpen);
    return true;
}

void wsController::sendMsg(const std::string& type, const std::string& text) {
    if (!socket_) return;
    // Only frames given to an open socket are counted, but the text goes to the socket in any
    // state.
    if (socket_->getReadyState() == engine::WebSocket::State::Open) ++sent_[type];
    socket_->send(text);
}

int wsController::sentCount(const std::string& type) const {
    auto it = sent_.find(type);
    return it == sent_.end() ? 0 : it->second;
}

void wsController::sendMsg(const std::string& type, const rapidjson::Value& frame) {
    rapidjson::StringBuffer buf;
    rapidjson::Writer<rapidjson::StringBuffer> writer(buf);
    // RapidJSON's writer refuses NaN and infinity by default; nothing is sent then, rather than
    // half a frame.
    if (!frame.Accept(writer)) return;
    sendMsg(type, std::string(buf.GetString(), buf.GetSize()));
}

// A later client replaces the earlier one under the same name. A null client leaves an entry that
// checkExists reports as missing but clientCount still counts.
void wsController::setClient(const std::string& name, wsDelegate* client) { clients_[name] = client; }

bool wsController::checkExists(const std::string& name) const { return clientFor(name) != nullptr; }

wsDelegate* wsController::clientFor(const std::string& name) const {
    auto it = clients_.find(name);
    return it == clients_.end() ? nullptr : it->second;
}

void wsController::removeClient(wsDelegate* client) {
    std::erase_if(clients_, [client](const auto& entry) { return entry.second == client; });
}

void wsController::removeClient(const std::string& name) { clients_.erase(name); }

void wsController::removeAllClient() { clients_.clear(); }

void wsController::StopWs() {
    openCallback_ = nullptr;
    clients_.clear();
}

void wsController::wsExit() {
    if (!socket_) return;
    StopWs();
    engine::RefPtr<engine::WebSocket> old = std::move(socket_);
    socket_.reset();
    old->close();
}

std::string wsController::FindWebType(const rapidjson::Value& frame) {
    const rapidjson::Value* v = ReplyRead::find(frame, "WebType");
    return v && v->IsString() ? std::string(v->GetString(), v->GetStringLength()) : std::string();
}

void wsController::onOpen(engine::WebSocket* ws) {
    engine::log("Websocket (%p) opened", static_cast<void*>(ws));
    if (ws != socket_.get() || !openCallback_) return;
    // Taken out first: the callback may log in again and store a new one.
    std::function<void()> callback = std::move(openCallback_);
    // A moved-from std::function may still hold something, so the member is cleared as well; a
    // second open event then finds nothing to run.
    openCallback_ = nullptr;
    callback();
}

void wsController::onMessage(engine::WebSocket* ws, const char* data, size_t length, bool) {
    if (ws != socket_.get()) return;
    rapidjson::Document document;
    if (!engine::parseJson(document, "socket frame", data, length, engine::kMaxSocketFrameBytes)) {
        onError(ws, engine::WebSocket::ErrorCode::Unknown);
        return;
    }
    std::string name = FindWebType(document);
    wsDelegate* client = clientFor(name);
    if (!client) return;
    // Holds nothing when the client is not a Ref; such a client must outlive its own handler.
    auto hold = holdClient(client);
    // The document lives on this call's stack, so the client must not keep references into it
    // after its handler returns.
    client->onWSMessage(name, document);
}

void wsController::onError(engine::WebSocket* ws, engine::WebSocket::ErrorCode code) {
    engine::log("Error was fired, error code: %d", static_cast<int>(code));
    if (ws != socket_.get()) return;
    wsDelegate* client = clientFor(ws_Error);
    if (!client) return;
    auto hold = holdClient(client);
    client->onWSError(code, std::string());
}

void wsController::onClose(engine::WebSocket* ws) {
    engine::log("websocket instance (%p) closed.", static_cast<void*>(ws));
    // socket_ stays set after a close; a new wsLogin or wsExit is what lets go of it.
    if (ws != socket_.get()) return;
    wsDelegate* client = clientFor(ws_Close);
    if (!client) return;
    auto hold = holdClient(client);
    client->onWSClose();
}
