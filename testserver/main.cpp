// The local game server as a program:
// testserver [--port N] [--chips N] [--settings FILE] [--static DIR]
#include <charconv>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

#include "engine/services/Settings.h"
#include "testserver/GamePages.h"
#include "testserver/Server.h"

namespace {
// The handler does no more than set this flag, as little else is allowed inside a signal handler;
// volatile makes the loop in main read it afresh on each pass.
volatile std::sig_atomic_t gStop = 0;
void onSignal(int) { gStop = 1; }

// The whole text as a number in [low, high].
bool number(const std::string& text, long long low, long long high, long long& out) {
    const char* end = text.data() + text.size();
    // from_chars stops at the first character that doesn't fit, so "80x" leaves `at` short of
    // `end` and is refused; a value too big for long long sets `ec`.
    auto [at, ec] = std::from_chars(text.data(), end, out);
    return ec == std::errc() && at == end && !text.empty() && out >= low && out <= high;
}

int usage() {
    std::fprintf(stderr, "usage: testserver [--port N] [--chips N] [--settings FILE] [--static DIR]\n");
    return 2;
}
} // namespace

int main(int argc, char** argv) {
    testserver::Server::Options options;
    options.verbose = true;
    std::string settings;
    // -1 means no --chips was given, since 0 is a valid amount.
    long long chips = -1;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        // Each option needs a value, so a lone last word such as "--port" ends in the usage text.
        if (i + 1 >= argc) return usage();
        std::string value = argv[++i];
        long long n = 0;
        if (arg == "--port") {
            if (!number(value, 0, 65535, n)) return usage();
            options.port = static_cast<uint16_t>(n);
        } else if (arg == "--chips") {
            if (!number(value, 0, 2000000000, n)) return usage();  // the game keeps chips in an int
            chips = n;
        } else if (arg == "--settings") {
            settings = value;
        } else if (arg == "--static") {
            options.staticRoot = value;
        } else {
            return usage();
        }
    }
    // Checked before the server is built, so bad settings end the program with 1; just the first
    // unusable entry is printed.
    engine::Settings::load(settings); // empty: SLOT_SETTINGS, when set
    if (!engine::Settings::get().unusable().empty()) {
        std::fprintf(stderr, "testserver: settings: %s is not usable\n", engine::Settings::get().unusable()[0].c_str());
        return 1;
    }
    testserver::Server server(options);
    testserver::GamePages pages = testserver::installGamePages(server);
    if (chips >= 0) pages.accounts->setStartingChips(chips);
    if (!server.start()) return 1;
    std::printf("testserver: page base %s\n", server.pageBase().c_str());
    // Piped output is usually buffered, so without the flush a parent process could wait in vain
    // for the page base.
    std::fflush(stdout);
    std::signal(SIGINT, onSignal);
    std::signal(SIGTERM, onSignal);
    while (!gStop) std::this_thread::sleep_for(std::chrono::milliseconds(100));
    // Runs on the main thread, up to about 100 ms after the signal.
    server.stop();
    return 0;
}
