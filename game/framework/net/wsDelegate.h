#pragma once
#include <string>

#include <rapidjson/document.h>

#include "engine/net/WebSocket.h"

// What a room-socket client implements. Clients register with wsController
// under message names and remove themselves in their destructors. A client
// that is also an engine Ref is retained while its handler runs.
class wsDelegate {
public:
    using ErrorCode = engine::WebSocket::ErrorCode;

    // One parsed frame whose "WebType" is `type`.
    virtual void onWSMessage(const std::string& type, rapidjson::Document& document) = 0;
    // Registered as "Error": 0 time-out, 1 connection failure, 2 any other error
    // (also a frame that is not JSON).
    virtual void onWSError(const ErrorCode& code, std::string text) {
        (void)code;
        (void)text;
    }
    // Registered as "Close".
    virtual void onWSClose() {}

protected:
    // Never deleted through this interface.
    ~wsDelegate() = default;
};
