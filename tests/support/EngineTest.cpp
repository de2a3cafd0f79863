#include "tests/support/EngineTest.h"

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>

#include "engine/core/Clock.h"
#include "engine/core/Engine.h"
#include "engine/core/Random.h"
#include "engine/net/HttpClient.h"
#include "engine/services/Settings.h"
#include "testserver/Server.h"

namespace fs = std::filesystem;

void EngineTest::SetUp() {
    engine::Clock::useManualTime(1767225600000LL); // 2026-01-01T00:00:00Z
    engine::Random::seed(1);
    std::string tmpl = (fs::temp_directory_path() / "slot-test-XXXXXX").string();
    char* made = mkdtemp(tmpl.data());
    ASSERT_NE(made, nullptr);
    writable_ = std::string(made) + "/";
    engine::Engine::resetForTest(SLOT_ASSET_ROOT, writable_);
}

void EngineTest::TearDown() {
    engine::Engine::shutdown();
    std::error_code ec;
    fs::remove_all(writable_, ec);
}

void EngineTest::runFrames(int n) {
    for (int i = 0; i < n; ++i) engine::Engine::runFrame(kFrame);
}

void EngineTest::advance(double seconds) { runFrames(static_cast<int>(std::lround(seconds / kFrame))); }

namespace {
// Virtual seconds a pump may run per real second while nothing is in flight:
// fast enough for time-outs of seconds, slow enough that an answer a loaded
// machine delays by a second still lands before a 10 s game time-out.
constexpr double kVirtualPerReal = 8;
} // namespace

bool EngineTest::pumpUntil(const std::function<bool()>& done, double realSeconds) {
    using Clock = std::chrono::steady_clock;
    const Clock::time_point start = Clock::now();
    const Clock::time_point deadline = start + std::chrono::duration_cast<Clock::duration>(
                                                   std::chrono::duration<double>(realSeconds));
    double ran = 0;  // virtual seconds this pump moved
    while (!done()) {
        const Clock::time_point now = Clock::now();
        if (now > deadline) return false;
        const double real = std::chrono::duration<double>(now - start).count();
        // While an HTTP request is in flight the clock stands still: its answer (or the
        // transport's own real-time time-out) decides, never a racing game timer. The
        // frame still delivers what arrived.
        const bool inFlight = engine::HttpClient::getInstance()->pendingCount() > 0;
        if (!inFlight && ran + kFrame <= kVirtualPerReal * real) {
            runFrames(1);
            ran += kFrame;
        } else {
            engine::Engine::runFrame(0);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

bool EngineTest::pointGameAt(const testserver::Server& server) {
    const std::string path = writable_ + "settings.json";
    {
        std::ofstream out(path);
        out << server.settingsJson();
        if (!out) return false;
    }
    return engine::Settings::load(path);
}
