/*
 * Draws every number from one shared generator, so a seed fixes the sequence that next, range and
 * unit consume together.
 */
#include "engine/core/Random.h"

#include <random>

namespace engine {
namespace {
std::minstd_rand& gen() {
    static std::minstd_rand g(1);
    return g;
}
} // namespace

// Seeds 0 and 1 give the same sequence.
void Random::seed(uint32_t value) { gen().seed(value == 0 ? 1 : value); }

int Random::next() { return static_cast<int>(gen()() & 0x7fffffff); }

int Random::range(int lo, int hi) {
    if (hi <= lo) return lo;
    // Widened to 64 bits so the full int range cannot overflow. For 3..7 the span is 5, and a draw
    // of 12 gives 3 + 2 = 5.
    uint64_t span = static_cast<uint64_t>(static_cast<int64_t>(hi) - lo) + 1;
    return static_cast<int>(lo + static_cast<int64_t>(static_cast<uint64_t>(next()) % span));
}

float Random::unit() { return static_cast<float>(next()) / 2147483648.0f; }

} // namespace engine
