#pragma once
#include <cstdint>

namespace engine {

// "Now" for the game. In real mode it is the system clock; in manual mode (tests)
// it starts at a set time and moves only with the frames the director runs.
class Clock {
public:
    static void useRealTime();
    static void useManualTime(int64_t unixMillis);
    static bool isManual();
    // Moves manual time forward; the director calls it once per frame.
    static void advance(double seconds);
    static int64_t nowMillis();
    static int64_t nowSeconds() { return nowMillis() / 1000; }
    // Seconds since the clock was set: a monotonic reading for timing.
    static double monotonicSeconds();
};

} // namespace engine
