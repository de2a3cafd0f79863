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

bool EngineTest::pumpUntil(const std::function<bool()>& done, double realSeconds) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(realSeconds);
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        runFrames(1);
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
