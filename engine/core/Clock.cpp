/*
 * Serves wall time and elapsed time from one of two sources picked by gManual: the chrono clocks,
 * or a counter that starts where useManualTime puts it and moves only through advance.
 */
#include "engine/core/Clock.h"

#include <chrono>

namespace engine {
namespace {
bool gManual = false;
double gManualMillis = 0;   // double keeps sub-millisecond frame steps exact enough
double gManualStart = 0;

int64_t realMillis() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}
double realMonotonic() {
    using namespace std::chrono;
    // Set by the first call, so real elapsed time counts from that call, which returns about zero.
    static const auto start = steady_clock::now();
    return duration<double>(steady_clock::now() - start).count();
}
} // namespace

void Clock::useRealTime() { gManual = false; }

void Clock::useManualTime(int64_t unixMillis) {
    gManual = true;
    gManualMillis = static_cast<double>(unixMillis);
    gManualStart = gManualMillis;
}

bool Clock::isManual() { return gManual; }

void Clock::advance(double seconds) {
    if (gManual) gManualMillis += seconds * 1000.0;
}

int64_t Clock::nowMillis() {
    // The bias lifts a sum that rounding left just below a whole millisecond: 1015.9999999 gives
    // 1016, where plain truncation gives 1015.
    return gManual ? static_cast<int64_t>(gManualMillis + 1e-6) : realMillis();
}

double Clock::monotonicSeconds() {
    return gManual ? (gManualMillis - gManualStart) / 1000.0 : realMonotonic();
}

} // namespace engine
