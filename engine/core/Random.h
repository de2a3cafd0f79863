#pragma once
#include <cstdint>

namespace engine {

// The process-wide pseudo-random generator (the platform's standard one, for the
// game's own cosmetic choices). Screens reseed it from "now"; tests reset it.
class Random {
public:
    static void seed(uint32_t value);
    // 0 .. 0x7fffffff
    static int next();
    // Uniform in [lo, hi], both included.
    static int range(int lo, int hi);
    // Uniform in [0, 1).
    static float unit();
};

} // namespace engine
