// The local game server as a program: testserver [--port N] [--settings FILE] [--static DIR]
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

#include "engine/services/Settings.h"
#include "testserver/GamePages.h"
#include "testserver/Server.h"

namespace {
volatile std::sig_atomic_t gStop = 0;
void onSignal(int) { gStop = 1; }
} // namespace

int main(int argc, char** argv) {
    testserver::Server::Options options;
    options.verbose = true;
    std::string settings;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        auto next = [&]() -> std::string { return i + 1 < argc ? argv[++i] : ""; };
        if (arg == "--port") {
            long port = std::strtol(next().c_str(), nullptr, 10);
            if (port < 0 || port > 65535) {
                std::fprintf(stderr, "testserver: bad port\n");
                return 2;
            }
            options.port = static_cast<uint16_t>(port);
        } else if (arg == "--settings") {
            settings = next();
        } else if (arg == "--static") {
            options.staticRoot = next();
        } else {
            std::fprintf(stderr, "usage: testserver [--port N] [--settings FILE] [--static DIR]\n");
            return 2;
        }
    }
    engine::Settings::load(settings); // empty: SLOT_SETTINGS, when set
    testserver::Server server(options);
    testserver::GamePages pages = testserver::installGamePages(server);
    if (!server.start()) return 1;
    std::printf("testserver: page base %s\n", server.pageBase().c_str());
    std::fflush(stdout);
    std::signal(SIGINT, onSignal);
    std::signal(SIGTERM, onSignal);
    while (!gStop) std::this_thread::sleep_for(std::chrono::milliseconds(100));
    server.stop();
    return 0;
}
