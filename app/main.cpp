// Desktop entry point: runs the game headless on our engine, at 40 frames per
// second in real time, or a fixed number of frames as fast as it can.
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>

#include "engine/core/Clock.h"
#include "engine/core/Director.h"
#include "engine/core/Engine.h"
#include "engine/scene/Scene.h"
#include "engine/services/FileUtils.h"
#include "engine/services/KeyValueStore.h"

namespace {
std::atomic<bool> gStop{false};

void onSignal(int) { gStop = true; }

struct Options {
    long frames = -1;  // -1: until asked to stop
    std::string assets = SLOT_ASSET_ROOT;
    std::string writable;
};

bool parse(int argc, char** argv, Options& o) {
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        auto next = [&](const char* what) -> const char* {
            if (i + 1 >= argc) {
                std::fprintf(stderr, "app: %s needs a value\n", what);
                return nullptr;
            }
            return argv[++i];
        };
        if (a == "--frames") {
            const char* v = next("--frames");
            if (!v) return false;
            o.frames = std::strtol(v, nullptr, 10);
        } else if (a == "--assets") {
            const char* v = next("--assets");
            if (!v) return false;
            o.assets = v;
        } else if (a == "--writable") {
            const char* v = next("--writable");
            if (!v) return false;
            o.writable = v;
        } else {
            std::fprintf(stderr, "app: unknown option %s\n", a.c_str());
            return false;
        }
    }
    return true;
}

std::string defaultWritable() {
    const char* home = std::getenv("HOME");
    return std::string(home ? home : "/tmp") + "/.local/share/slot/";
}
} // namespace

int main(int argc, char** argv) {
    Options opt;
    if (!parse(argc, argv, opt)) return 2;
    if (opt.writable.empty()) opt.writable = defaultWritable();
    if (opt.writable.back() != '/') opt.writable += '/';
    std::error_code ec;
    std::filesystem::create_directories(opt.writable, ec);

    std::signal(SIGINT, onSignal);
    std::signal(SIGTERM, onSignal);
    setvbuf(stdout, nullptr, _IOLBF, 0);

    engine::Clock::useRealTime();
    engine::FileUtils& files = engine::FileUtils::instance();
    files.setAssetRoot(opt.assets);
    files.setWritablePath(opt.writable);
    files.setSearchPaths({opt.assets});
    engine::KeyValueStore::instance().open(opt.writable);

    engine::Director* director = engine::Director::getInstance();
    director->setView(std::make_unique<engine::View>("Slot", engine::Size(400, 600)));
    director->getView()->setDesignResolutionSize(720, 1280, engine::ResolutionPolicy::ExactFit);
    director->setAnimationInterval(0.025);
    director->runWithScene(engine::Scene::create());
    std::printf("app: started, %s\n", opt.frames >= 0 ? "fixed frames" : "40 frames per second");

    const auto interval = std::chrono::duration<double>(director->getAnimationInterval());
    auto next = std::chrono::steady_clock::now();
    long ran = 0;
    while (!director->isEnded()) {
        if (gStop) {
            std::printf("app: stop requested\n");
            director->end();
            break;
        }
        if (opt.frames >= 0 && ran >= opt.frames) {
            director->end();
            break;
        }
        engine::Engine::runFrame(static_cast<float>(director->getAnimationInterval()));
        ++ran;
        if (opt.frames < 0) {
            next += std::chrono::duration_cast<std::chrono::steady_clock::duration>(interval);
            std::this_thread::sleep_until(next);
        }
    }
    std::printf("app: ended after %ld frames\n", ran);
    engine::Engine::shutdown();
    return 0;
}
