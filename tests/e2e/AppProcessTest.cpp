// The desktop app run as a process, the way a script follows the demo: its
// printed steps and its exit status, against servers that a settings file names.
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include <gtest/gtest.h>

#include "testserver/GamePages.h"
#include "testserver/Server.h"

namespace {

namespace fs = std::filesystem;

struct AppRun {
    int status = -1;
    std::string out;
    bool has(const std::string& line) const { return out.find(line) != std::string::npos; }
};

class AppProcessTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string tmpl = (fs::temp_directory_path() / "slot-app-XXXXXX").string();
        ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
        dir_ = tmpl + "/";
    }
    void TearDown() override {
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }

    std::string writeSettings(const std::string& json) {
        std::string path = dir_ + "settings.json";
        std::ofstream(path) << json;
        return path;
    }

    // Runs the app with `args` (the writable folder is the test's own), stdout
    // captured; SLOT_SETTINGS is cleared so only the options count.
    AppRun run(const std::string& args) {
        std::string cmd = "env -u SLOT_SETTINGS " + std::string(SLOT_APP_BINARY) + " --writable " + dir_ +
                          "w " + args + " 2>/dev/null";
        AppRun r;
        FILE* p = popen(cmd.c_str(), "r");
        if (!p) return r;
        std::array<char, 512> buf{};
        while (fgets(buf.data(), buf.size(), p)) r.out += buf.data();
        int st = pclose(p);
        r.status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
        return r;
    }

    std::string dir_;
};

TEST_F(AppProcessTest, ServersWithoutASigningKeyAreRefused) {
    for (const char* json : {R"({"servers":{"page":"http://127.0.0.1:1/Velkor/"}})",
                             R"({"testServers":{"socket":"ws://127.0.0.1:1/Velkor/websocket/"}})"}) {
        AppRun r = run("--settings " + writeSettings(json) + " --timeout 5");
        EXPECT_TRUE(r.has("step settings failed: no signingKey\n")) << r.out;
        EXPECT_NE(r.status, 0);
        EXPECT_FALSE(r.has("step launch"));
    }
}

TEST_F(AppProcessTest, TheRoadRunsAgainstTheServerASettingsFileNames) {
    testserver::Server server;
    testserver::GamePages pages = testserver::installGamePages(server);
    pages.spins->push({testserver::SpinHandlers::Result::Kind::ThreeLines});
    ASSERT_TRUE(server.start());
    AppRun r = run("--settings " + writeSettings(server.settingsJson()) + " --room 2 --spins 2 --timeout 60");
    EXPECT_EQ(r.status, 0) << r.out;
    EXPECT_TRUE(r.has("step settings ok server=from-file\n")) << r.out;
    EXPECT_FALSE(r.has("server=local"));
    for (const char* step : {"step launch ok\n", "step update ok\n", "step login ok userCode=", "step lobby rooms=14\n",
                             "step room enter level=2\n", "step room join ok level=2 ", "step spin n=1 ",
                             "step spin n=2 ", "step leave ok\n"})
        EXPECT_TRUE(r.has(step)) << step << "\n" << r.out;
    // The first spin won on three lines; the counter shows its win.
    auto spin1 = r.out.find("step spin n=1 win=");
    ASSERT_NE(spin1, std::string::npos);
    const std::string win = r.out.substr(spin1 + 18, r.out.find(' ', spin1 + 18) - spin1 - 18);
    EXPECT_NE(win, "0");
    EXPECT_TRUE(r.has("step win n=1 lines=3 counter=" + win + "\n")) << r.out;
    // The game's chips after the spins are the server's balance for that player.
    auto at = r.out.rfind("step spin n=2 ");
    ASSERT_NE(at, std::string::npos);
    auto chips = r.out.find("chips=", at);
    ASSERT_NE(chips, std::string::npos);
    auto loginAt = r.out.find("userCode=");
    std::string userCode = r.out.substr(loginAt + 9, r.out.find('\n', loginAt) - loginAt - 9);
    EXPECT_EQ(std::stoll(r.out.substr(chips + 6)), server.balance(userCode));
    // The key, the signature and the socket path never reach the output.
    EXPECT_FALSE(r.has(server.signingKey()));
    EXPECT_FALSE(r.has(server.signatureFor(userCode)));
    EXPECT_FALSE(r.has("/Velkor/websocket/"));
}

TEST_F(AppProcessTest, WithoutSettingsItStartsTheLocalServer) {
    AppRun r = run("--frames 40");
    EXPECT_EQ(r.status, 0) << r.out;
    EXPECT_TRUE(r.has("step settings ok server=local port=")) << r.out;
    EXPECT_TRUE(r.has("step end ok frames=40\n"));
}

} // namespace
