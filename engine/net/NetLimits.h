#pragma once

#include <cstddef>

namespace engine {

// Largest HTTP reply body and WebSocket frame the client accepts. Enforced while
// reading, and by the JSON reader for text from the network, so one oversized
// answer is refused before it is held in memory.
constexpr std::size_t kMaxHttpBodyBytes = 4 * 1024 * 1024;
constexpr std::size_t kMaxSocketFrameBytes = 4 * 1024 * 1024;

}  // namespace engine
