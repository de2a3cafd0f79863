#pragma once
#include <functional>
#include <string>

#include "engine/core/Ref.h"

namespace engine {
class HttpClient;
class HttpResponse;
}

// The record of one request sent through ZQNetWorking. It stays in the
// pending list after delivery or cancel (no longer live) until the sweep.
class NetChild : public engine::Ref {
public:
    using Callback = std::function<void(engine::HttpClient*, engine::HttpResponse*)>;

    static NetChild* create(unsigned long long sequence, const std::string& tag, engine::Ref* owner, Callback callback);
    bool init() { return true; }

    bool live = true;
    std::string tag;
    engine::Ref* owner = nullptr;   // identity only, not retained; cleared on cancel
    Callback callback;
    unsigned long long sequence = 0;  // carried by the engine request, so its reply finds this record
};
