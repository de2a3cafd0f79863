// Room frames through the controller's routing, to a client registered under
// every message name that reads the routed document.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include <rapidjson/document.h>

#include "engine/core/Engine.h"
#include "engine/net/ScriptedWebSocketTransport.h"
#include "game/framework/net/ReplyRead.h"
#include "game/framework/net/wsController.h"
#include "tests/fuzz/FuzzSupport.h"

namespace {

// Pushes each input into onMessage on one connection, which controller() sets up on the first run
// and all later runs share. Where the controller routes a frame to a client, Reader compares the
// name it was called with to the document's own WebType and runs the reply accessors over it.
struct Reader : wsDelegate {
    size_t messages = 0, errors = 0;
    void onWSMessage(const std::string& type, rapidjson::Document& doc) override {
        ++messages;
        fuzz::check(wsController::FindWebType(doc) == type, "routed by its own WebType");
        ReplyRead::code(doc);
        ReplyRead::socketParam(doc);
        ReplyRead::socketParamArray(doc);
    }
    void onWSError(const ErrorCode&, std::string) override { ++errors; }
    void onWSClose() override {}
};

wsController* controller() {
    static wsController* ws = [] {
        fuzz::engineOnce();
        auto transport = engine::ScriptedWebSocketTransport::make();
        // Has to be in place before wsLogin below, so that the login goes through the scripted
        // transport.
        engine::WebSocket::setTransport(transport);
        wsController* c = wsController::getInstance();
        // Registered by address, so it is static to outlive this initialiser.
        static Reader reader;
        for (size_t i = 0; i < wsController::kMessageNameCount; ++i) c->setClient(wsController::kMessageNames[i], &reader);
        if (!c->wsLogin("100001/3/-1/0/0cc175b9c0f1b6a831c399e269772661", [] {})) std::abort();
        transport->accept(0);
        engine::Engine::runFrame(0.025);
        return c;
    }();
    return ws;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::Frame mainLoop;
    wsController* ws = controller();
    // The held socket is passed as the sender below, so the run stops if an earlier input made the
    // controller give it up.
    fuzz::check(ws->getSocket() != nullptr, "the socket stays held");
    ws->onMessage(ws->getSocket(), reinterpret_cast<const char*>(data), size, false);
    return 0;
}
