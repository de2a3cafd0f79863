#pragma once
#include <functional>
#include <string>
#include <vector>

#include "engine/net/NetLimits.h"

namespace engine {

// A plain copy of a request, safe to hand to another thread.
struct HttpExchange {
    enum class Method { Get, Post };
    unsigned long long id = 0;   // the client's sequence number
    Method method = Method::Get;
    std::string url;
    std::string body;
    std::string tag;
    double connectTimeout = 0;   // seconds
    double readTimeout = 0;      // seconds for the whole exchange
    bool immediate = false;      // false: queued behind earlier queued requests
    size_t maxBodyBytes = kMaxHttpBodyBytes;  // a longer reply fails the exchange
};

struct HttpResult {
    bool completed = false;      // a status line and body arrived
    long status = 0;
    std::vector<char> body;      // handed to the response as it is
    std::string error;           // the transport's text when not completed
    double elapsedSeconds = 0;
};

// Carries exchanges over the wire (or a script). The client owns ordering
// guarantees only through the transport: queued exchanges run one after another
// in the order submitted; immediate ones run at once, beside the queue.
class HttpTransport {
public:
    using Done = std::function<void(HttpResult)>;
    virtual ~HttpTransport() = default;
    // Runs the exchange and calls `done` exactly once, from any thread.
    virtual void submit(HttpExchange exchange, Done done) = 0;
    // Aborts what runs, drops what waits (without calling `done`), joins threads.
    virtual void shutdown() = 0;
};

} // namespace engine
