// Desktop entry point: runs the game headless on our engine at 40 frames per
// second in real time (or a fixed number of frames as fast as it can), against
// the servers a settings file names, or else against the local test server it
// starts in-process. Steps are printed one per line as "step <name> ...".
#include <sys/stat.h>

#include <atomic>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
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
    bool spinsGiven = false;
    int pressOk = 0;        // dialogs the demo may press OK on
    long long localChips = -1;  // starting balance on the local server; -1: its default
    double stay = 0;        // seconds at the table after the spins, within the time-out
    bool scratch = false;   // one scratch card in the lobby before the room
};

int usage() {
    std::fprintf(stderr,
                 "usage: app [--room N [--spins N] [--stay S]] [--scratch] [--press-ok N] [--frames N] [--timeout S] [--settings FILE | "
                 "--local-chips N] [--assets DIR] [--writable DIR]\n");
    return 2;
}

// The whole text as a number in [low, high].
bool number(const char* text, long long low, long long high, long long& out) {
    const char* end = text + std::strlen(text);
    auto [at, ec] = std::from_chars(text, end, out);
    return ec == std::errc() && at == end && at != text && out >= low && out <= high;
}

// False (after the usage) for an unknown option, a missing or unparsable value,
// a negative count, or spins without a room.
bool parse(int argc, char** argv, Options& o) {
    constexpr long long kMaxInt = 2000000000;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        if (a == "--scratch") {
            o.scratch = true;
            continue;
        }
        if (i + 1 >= argc) return false;
        const char* v = argv[++i];
        long long n = 0;
        if (a == "--assets") o.assets = v;
        else if (a == "--writable") o.writable = v;
        else if (a == "--settings") o.settings = v;
        else if (a == "--timeout") {
            char* end = nullptr;
            o.timeout = std::strtod(v, &end);
            if (end == v || *end != '\0' || !std::isfinite(o.timeout) || o.timeout <= 0) return false;
        } else if (a == "--frames" && number(v, 0, kMaxInt, n)) o.frames = static_cast<long>(n);
        else if (a == "--room" && number(v, 1, kMaxInt, n)) o.room = static_cast<int>(n);
        else if (a == "--spins" && number(v, 0, kMaxInt, n)) {
            o.spins = static_cast<int>(n);
            o.spinsGiven = true;
        } else if (a == "--stay") {
            char* end = nullptr;
            o.stay = std::strtod(v, &end);
            if (end == v || *end != '\0' || !std::isfinite(o.stay) || o.stay < 0) return false;
        } else if (a == "--press-ok" && number(v, 0, kMaxInt, n)) o.pressOk = static_cast<int>(n);
        else if (a == "--local-chips" && number(v, 0, kMaxInt, n)) o.localChips = n;
        else return false;
    }
    if (o.spinsGiven && o.room == 0) return false;
    return true;
}

// The writable root, made owner-only when this run creates it (its files are 0600).
bool makeWritableRoot(const std::string& path) {
    std::string dir = path.substr(0, path.find_last_not_of('/') + 1);
    std::error_code ec;
    std::filesystem::path parent = std::filesystem::path(dir).parent_path();
    if (!parent.empty()) std::filesystem::create_directories(parent, ec);
    if (::mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST) return false;
    return std::filesystem::is_directory(dir, ec);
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
    if (!parse(argc, argv, opt)) return usage();
    // Settings: the user's file (option or SLOT_SETTINGS), else a local test server.
    if (opt.settings.empty()) {
        const char* env = std::getenv("SLOT_SETTINGS");
        if (env && *env) opt.settings = env;
    }
    if (!opt.settings.empty() && opt.localChips >= 0) return usage();  // no local server to give them
    if (opt.writable.empty()) opt.writable = defaultWritable();
    if (opt.writable.back() != '/') opt.writable += '/';
    setvbuf(stdout, nullptr, _IOLBF, 0);
    if (!makeWritableRoot(opt.writable)) {
        std::printf("step launch failed: cannot make the writable folder\n");
        return 1;
    }
    std::signal(SIGINT, onSignal);
    std::signal(SIGTERM, onSignal);

    engine::Clock::useRealTime();
    engine::FileUtils& files = engine::FileUtils::instance();
    files.setAssetRoot(opt.assets);
    files.setWritablePath(opt.writable);
    files.setSearchPaths({opt.assets});
    engine::KeyValueStore::instance().open(opt.writable);

    std::unique_ptr<testserver::Server> localServer;
    testserver::GamePages localPages;
    if (!opt.settings.empty()) {
        if (!engine::Settings::load(opt.settings)) {
            std::printf("step settings failed: cannot read the settings file\n");
            return 1;
        }
        const engine::Settings& s = engine::Settings::get();
        if (!s.unusable().empty()) {
            std::printf("step settings failed: %s is not usable\n", s.unusable()[0].c_str());
            return 1;
        }
        if ((s.fileNames("servers") || s.fileNames("testServers")) && !s.fileNames("signingKey")) {
            std::printf("step settings failed: no signingKey\n");
            return 1;
        }
        std::printf("step settings ok server=from-file\n");
    } else {
        localServer = std::make_unique<testserver::Server>();
        localPages = testserver::installGamePages(*localServer);
        if (opt.localChips >= 0) localPages.accounts->setStartingChips(opt.localChips);
        // Every third drawn spin at a level awards the wheel, so the demo shows one.
        localPages.spins->setBonusEvery(3, 2);
        // The login queues the sign-in calendar, so the demo takes a day's reward.
        testserver::LobbyPages::Overrides lobbyKeys;
        lobbyKeys.showSignIn = true;
        localPages.lobby->set(lobbyKeys);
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

    auto demo = std::make_unique<DemoDriver>(DemoDriver::Options{opt.room, opt.spins, opt.pressOk, opt.stay, opt.scratch});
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
        if (opt.frames < 0 && !demo->tick(elapsed)) {
            status = demo->failed() ? 1 : 0;
            GameScene::GameEnd();
            break;
        }
        if (opt.frames < 0) {
            next += std::chrono::duration_cast<std::chrono::steady_clock::duration>(std::chrono::duration<double>(interval));
            std::this_thread::sleep_until(next);
        }
    }
    std::printf("step end ok frames=%ld\n", ran);
    demo.reset();  // it holds dialogs it pressed: let them go while the engine runs
    engine::Engine::shutdown();
    if (localServer) localServer->stop();
    return status;
}
