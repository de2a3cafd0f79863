// Desktop entry point: runs the game headless on our engine at 40 frames per
// second in real time (or a fixed number of frames as fast as it can), against
// the servers a settings file names, or else against the local test server it
// starts in-process. Steps are printed one per line as "step <name> ...".
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>

#include "app/DemoDriver.h"
#include "app/DesktopHost.h"
#include "engine/core/Clock.h"
#include "engine/core/Director.h"
#include "engine/core/Engine.h"
#include "engine/services/FileUtils.h"
#include "engine/services/KeyValueStore.h"
#include "engine/services/Settings.h"
#include "game/framework/GameApp.h"
#include "game/framework/GameScene.h"
#include "testserver/GamePages.h"
#include "testserver/Server.h"

namespace {
std::atomic<bool> gStop{false};

void onSignal(int) { gStop = true; }

struct Options {
    long frames = -1;       // -1: real time until the time-out or a stop
    double timeout = 60.0;  // the whole run's bound, seconds
    std::string assets = SLOT_ASSET_ROOT;
    std::string writable;
    std::string settings;
    int room = 0;           // the room the demo enters; 0 stops at the lobby
    int spins = 0;          // spins played there before leaving
    double stay = 0;        // seconds at the table after the spins
};

void usage() {
    std::fprintf(stderr,
                 "usage: app [--room N] [--spins N] [--stay S] [--frames N] [--timeout S] [--settings FILE] [--assets DIR] [--writable DIR]\n");
}

bool parse(int argc, char** argv, Options& o) {
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        if (i + 1 >= argc) {
            usage();
            return false;
        }
        const char* v = argv[++i];
        if (a == "--frames") o.frames = std::strtol(v, nullptr, 10);
        else if (a == "--timeout") o.timeout = std::strtod(v, nullptr);
        else if (a == "--assets") o.assets = v;
        else if (a == "--writable") o.writable = v;
        else if (a == "--settings") o.settings = v;
        else if (a == "--room") o.room = static_cast<int>(std::strtol(v, nullptr, 10));
        else if (a == "--spins") o.spins = static_cast<int>(std::strtol(v, nullptr, 10));
        else if (a == "--stay") o.stay = std::strtod(v, nullptr);
        else {
            usage();
            return false;
        }
    }
    return true;
}

std::string defaultWritable() {
    const char* home = std::getenv("HOME");
    return std::string(home ? home : "/tmp") + "/.local/share/slot/";
}

// Points the game at a local test server through a settings file of its own,
// which names only the base URLs (the key stays the build's, which the server shares).
bool writeLocalSettings(const testserver::Server& server, const std::string& path) {
    std::string json = "{";
    for (const char* set : {"servers", "testServers"}) {
        if (json.size() > 1) json += ",";
        json += std::string("\"") + set + "\":{\"page\":\"" + server.pageBase() + "\",\"service\":\"" +
                server.serviceBase() + "\",\"socket\":\"" + server.socketBase() + "\"}";
    }
    json += "}";
    return engine::FileUtils::instance().writeText(path, json);
}
} // namespace

int main(int argc, char** argv) {
    Options opt;
    if (!parse(argc, argv, opt)) return 2;
    if (opt.writable.empty()) opt.writable = defaultWritable();
    if (opt.writable.back() != '/') opt.writable += '/';
    std::error_code ec;
    std::filesystem::create_directories(opt.writable, ec);
    setvbuf(stdout, nullptr, _IOLBF, 0);
    std::signal(SIGINT, onSignal);
    std::signal(SIGTERM, onSignal);

    engine::Clock::useRealTime();
    engine::FileUtils& files = engine::FileUtils::instance();
    files.setAssetRoot(opt.assets);
    files.setWritablePath(opt.writable);
    files.setSearchPaths({opt.assets});
    engine::KeyValueStore::instance().open(opt.writable);

    // Settings: the user's file (option or SLOT_SETTINGS), else a local test server.
    if (opt.settings.empty()) {
        const char* env = std::getenv("SLOT_SETTINGS");
        if (env && *env) opt.settings = env;
    }
    std::unique_ptr<testserver::Server> localServer;
    testserver::GamePages localPages;
    if (!opt.settings.empty()) {
        if (!engine::Settings::load(opt.settings)) {
            std::printf("step settings failed: cannot read the settings file\n");
            return 1;
        }
        const engine::Settings& s = engine::Settings::get();
        if ((s.fileNames("servers") || s.fileNames("testServers")) && !s.fileNames("signingKey")) {
            std::printf("step settings failed: no signingKey\n");
            return 1;
        }
        std::printf("step settings ok server=from-file\n");
    } else {
        localServer = std::make_unique<testserver::Server>();
        localPages = testserver::installGamePages(*localServer);
        if (!localServer->start()) {
            std::printf("step settings failed: the local test server did not start\n");
            return 1;
        }
        std::string path = opt.writable + "local-server-settings.json";
        if (!writeLocalSettings(*localServer, path) || !engine::Settings::load(path)) {
            std::printf("step settings failed: cannot write the local settings\n");
            return 1;
        }
        std::printf("step settings ok server=local port=%u\n", static_cast<unsigned>(localServer->port()));
    }

    DesktopHost host(DesktopHost::Options::fromSettings(opt.writable));
    host.install();

    engine::Director* director = engine::Director::getInstance();
    GameApp app;
    app.initGLContextAttrs();
    if (!app.applicationDidFinishLaunching()) {
        std::printf("step launch failed: the root scene did not start\n");
        engine::Engine::shutdown();
        return 1;
    }
    std::printf("step launch ok\n");

    DemoDriver demo(DemoDriver::Options{opt.room, opt.spins, opt.stay});
    const double interval = director->getAnimationInterval();
    const auto started = std::chrono::steady_clock::now();
    auto next = started;
    long ran = 0;
    int status = 0;
    while (!director->isEnded()) {
        if (gStop) {
            std::printf("step stop ok reason=signal\n");
            GameScene::GameEnd();
            break;
        }
        if (opt.frames >= 0 && ran >= opt.frames) {
            GameScene::GameEnd();
            break;
        }
        double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
        if (opt.frames < 0 && elapsed > opt.timeout) {
            std::printf("step run failed: timed out after %.0f s\n", opt.timeout);
            status = 1;
            GameScene::GameEnd();
            break;
        }
        engine::Engine::runFrame(static_cast<float>(interval));
        ++ran;
        // The road is followed in real time only: a fixed frame count runs faster
        // than any server answers.
        if (opt.frames < 0 && !demo.tick(elapsed)) {
            status = demo.failed() ? 1 : 0;
            GameScene::GameEnd();
            break;
        }
        if (opt.frames < 0) {
            next += std::chrono::duration_cast<std::chrono::steady_clock::duration>(std::chrono::duration<double>(interval));
            std::this_thread::sleep_until(next);
        }
    }
    std::printf("step end ok frames=%ld\n", ran);
    engine::Engine::shutdown();
    if (localServer) localServer->stop();
    return status;
}
