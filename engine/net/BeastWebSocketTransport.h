#pragma once
#include <memory>
#include <mutex>

#include "engine/net/WebSocketTransport.h"

namespace engine {

// WebSocket connections over Boost.Beast, all on one network thread that
// starts with the first connection.
class BeastWebSocketTransport : public WebSocketTransport {
public:
    BeastWebSocketTransport();
    ~BeastWebSocketTransport() override;
    std::shared_ptr<WebSocketChannel> connect(const UrlParts& url, double connectTimeoutSeconds,
                                              SocketEventSink sink) override;
    void shutdown() override;

    struct Core;

private:
    std::mutex mutex_;
    std::shared_ptr<Core> core_;
};

} // namespace engine
