// The desktop app run as a process, the way a script follows the demo: its
// printed steps and its exit status, against servers that a settings file names.
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/services/Settings.h"
#include "testserver/GamePages.h"
#include "testserver/Server.h"

namespace {

namespace fs = std::filesystem;

using Spin = testserver::SpinHandlers::Result;

// The status starts at -1, which none of the app's expected exit codes (0, 1 or 2) can equal, so a
// run that never started cannot pass for a finished one.
struct AppRun {
    int status = -1;
    std::string out;
    // A plain substring search over the whole output: a "\n" at the end of `line` pins the end of
    // the printed line, while leaving it out matches lines that go on with further fields.
    bool has(const std::string& line) const { return out.find(line) != std::string::npos; }
    // The number after `key` on the first line starting with `prefix`; -1 when absent.
    long long field(const std::string& prefix, const std::string& key) const {
        // The key is searched from the start of the prefix, not from behind it, because a prefix
        // such as "step spin n=1 " ends with the very space that the search for " bet=" needs.
        auto at = out.find(prefix);
        if (at == std::string::npos) return -1;
        auto end = out.find('\n', at);
        auto k = out.find(" " + key + "=", at);
        // A key found past the line's end belongs to a later step and counts as absent. On a last
        // line without a newline `end` is npos, which no position exceeds, so the key is still
        // accepted.
        if (k == std::string::npos || k > end) return -1;
        // The 2 covers the space and the "=": for " chips=500" the key has 5 letters, so the
        // number is read from offset 7. stoll stops at the first character that is not a digit.
        return std::stoll(out.substr(k + key.size() + 2));
    }
    // Takes the rest of the line behind "userCode=", whose length is the 9, so the code has to be
    // the last field on its line. Tests use the result to ask the server for that player's
    // balance.
    std::string userCode() const {
        auto at = out.find("userCode=");
        return at == std::string::npos ? "" : out.substr(at + 9, out.find('\n', at) - at - 9);
    }
};

// The dialog the table shows for a refused spin answer.
const char* kLostText = "The connection was lost. Tap OK to try again.";

// Gives each test a fresh temporary folder that holds both the settings file and the app's
// writable folder "w", so nothing saved by one test's app reaches another test.
class AppProcessTest : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp replaces the six X's in place, so the template has to be a modifiable string and
        // holds the real folder name afterwards.
        std::string tmpl = (fs::temp_directory_path() / "slot-app-XXXXXX").string();
        ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
        // The closing slash lets the other helpers append file names directly.
        dir_ = tmpl + "/";
    }
    void TearDown() override {
        std::error_code ec;
        // The error_code form does not throw, so a folder that cannot be removed does not turn a
        // passed test into a failed one.
        fs::remove_all(dir_, ec);
    }

    // Writes to the same file name on each call, so a later call in a test replaces the earlier
    // settings. Runs are sequential, which means an app has finished with the file before it
    // changes.
    std::string writeSettings(const std::string& json) {
        std::string path = dir_ + "settings.json";
        // The stream is a temporary that closes at the end of this statement, so the text is on
        // disk before the app is started with the path.
        std::ofstream(path) << json;
        return path;
    }

    // Runs the app with `args` (the writable folder is the test's own), stdout
    // captured; SLOT_SETTINGS is cleared so only the options count.
    AppRun run(const std::string& args) {
        // The command goes through a shell, which splits `args` into separate options. stderr is
        // dropped, so whatever a test expects to see must have been printed on stdout.
        std::string cmd = "env -u SLOT_SETTINGS " + std::string(SLOT_APP_BINARY) + " --writable " + dir_ +
                          "w " + args + " 2>/dev/null";
        AppRun r;
        FILE* p = popen(cmd.c_str(), "r");
        if (!p) return r;
        // A line longer than the buffer arrives in several pieces, and appending them restores it,
        // so the buffer size does not limit a line.
        std::array<char, 512> buf{};
        while (fgets(buf.data(), buf.size(), p)) r.out += buf.data();
        // Called after the pipe is read to its end: closing it earlier could break the app's
        // output midway. pclose also waits for the command and returns a wait status, not the exit
        // code itself.
        int st = pclose(p);
        // Only a normal exit has a code to unpack; any other ending stays -1 and so fails the
        // tests' comparisons with 0, 1 and 2.
        r.status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
        return r;
    }

    // The app against `server` through a settings file naming it.
    AppRun runAgainst(const testserver::Server& server, const std::string& args) {
        // The server has to be started already, since its settings text is taken here and the app
        // connects as soon as it runs.
        return run("--settings " + writeSettings(server.settingsJson()) + " " + args);
    }

    std::string dir_;
};

// One server with the game's pages, started.
struct LiveServer {
    // Declared before `pages` because the initialiser of `pages` uses it. Members are destroyed in
    // reverse order, so the server also outlives that object.
    testserver::Server server;
    testserver::GamePages pages = testserver::installGamePages(server);
    // The constructor body runs after both members are initialised, so the pages are installed
    // before the server accepts its first request.
    LiveServer() { EXPECT_TRUE(server.start()); }
};

// The key is required whether the addresses come under "servers" or "testServers", and the refusal
// comes before the launch step.
TEST_F(AppProcessTest, ServersWithoutASigningKeyAreRefused) {
    for (const char* json : {R"({"servers":{"page":"http://127.0.0.1:1/Velkor/"}})",
                             R"({"testServers":{"socket":"ws://127.0.0.1:1/Velkor/websocket/"}})"}) {
        AppRun r = run("--settings " + writeSettings(json) + " --timeout 5");
        EXPECT_TRUE(r.has("step settings failed: no signingKey\n")) << r.out;
        EXPECT_NE(r.status, 0);
        EXPECT_FALSE(r.has("step launch"));
    }
}

TEST_F(AppProcessTest, SettingsItCannotUseAreRefusedAndNothingIsSent) {
    LiveServer live;
    const std::string page = live.server.pageBase(), service = live.server.serviceBase(),
                      socket = live.server.socketBase();
    // Builds the "servers" object from three addresses, so a row below can swap in one bad address
    // and keep the other two usable.
    auto set = [&](const std::string& p, const std::string& sv, const std::string& so) {
        return R"({"page":")" + p + R"(","service":")" + sv + R"(","socket":")" + so + R"("})";
    };
    const std::string good = set(page, service, socket);
    const std::string key = R"("signingKey":")" + live.server.signingKey() + R"(")";
    struct Case {
        std::string json, key;
    };
    // Each row spoils one entry of otherwise usable settings and names the entry the app must
    // report. The page address in the socket's place shows that a valid address with the wrong
    // scheme is refused as well.
    for (const Case& c : std::vector<Case>{
             {R"({"signingKey":"","servers":)" + good + "}", "signingKey"},
             {R"({"signingKey":12345,"servers":)" + good + "}", "signingKey"},
             {"{" + key + R"(,"storeKey":[],"servers":)" + good + "}", "storeKey"},
             {"{" + key + R"(,"servers":"here"})", "servers"},
             {"{" + key + R"(,"servers":)" + set("ftp://127.0.0.1/Velkor/", service, socket) + "}", "servers.page"},
             {"{" + key + R"(,"servers":)" + set(page, "/Velkor/", socket) + "}", "servers.service"},
             {"{" + key + R"(,"servers":)" + set(page, service, page) + "}", "servers.socket"},
             {"{" + key + R"(,"servers":)" + good + R"(,"testServers":{"page":""}})", "testServers.page"},
             {"{" + key + R"(,"servers":)" + good + R"(,"testServers":{"socket":7}})", "testServers.socket"},
         }) {
        SCOPED_TRACE(c.json);
        AppRun r = run("--settings " + writeSettings(c.json) + " --room 1 --spins 1 --timeout 10");
        // Compares the whole output, so an extra step printed before or after the refusal fails
        // the test too.
        EXPECT_EQ(r.out, "step settings failed: " + c.key + " is not usable\n");
        EXPECT_EQ(r.status, 1);
    }
    // The server is running and most rows still name it correctly, so empty logs show that the app
    // stopped before contacting it, not that it could not reach it.
    EXPECT_TRUE(live.server.requests().empty());
    EXPECT_TRUE(live.server.frames().empty());
}

// Bad options end with status 2, which keeps them apart from the 1 of a step that failed at run
// time.
TEST_F(AppProcessTest, OptionsAreCheckedBeforeAnythingRuns) {
    // Besides malformed and out-of-range numbers the list has combinations: spins without a room,
    // an option with its value left out, and starting chips for the local server together with a
    // settings file.
    for (const char* args : {"--room abc", "--room 2x", "--room 0", "--spins 2", "--room 1 --spins -1",
                             "--frames -5", "--timeout soon", "--press-ok -1", "--local-chips many", "--bogus 1",
                             "--room", "--local-chips 10 --settings none.json"}) {
        SCOPED_TRACE(args);
        AppRun r = run(args);
        EXPECT_EQ(r.status, 2);
        EXPECT_EQ(r.out, "");
    }
}

TEST_F(AppProcessTest, TheRoadRunsAgainstTheServerASettingsFileNames) {
    LiveServer live;
    testserver::Server& server = live.server;
    // Results are handed out in the order they are pushed: the first spin wins on three lines and
    // the second loses.
    live.pages.spins->push(Spin(Spin::Kind::ThreeLines));
    live.pages.spins->push(Spin(Spin::Kind::Loss));
    AppRun r = runAgainst(server, "--room 2 --spins 2 --timeout 60");
    EXPECT_EQ(r.status, 0) << r.out;
    EXPECT_TRUE(r.has("step settings ok server=from-file\n")) << r.out;
    // With a settings file given, the app must not fall back to its own server.
    EXPECT_FALSE(r.has("server=local"));
    for (const char* step : {"step launch ok\n", "step update ok\n", "step login ok userCode=", "step lobby rooms=14\n", "step ads ok pages=3\n",
                             "step poll ok\n",
                             "step panel ok level=5\n", "step mail ok mails=2\n",
                             "step room enter level=2\n", "step room join ok level=2 ", "step spin n=1 ",
                             "step spin n=2 ", "step chat ok\n", "step menu ok help=1\n", "step leave ok\n"})
        EXPECT_TRUE(r.has(step)) << step << "\n" << r.out;
    // The menu after the spins and the chat, before leaving.
    EXPECT_LT(r.out.find("step chat ok\n"), r.out.find("step menu ok help=1\n"));
    EXPECT_LT(r.out.find("step menu ok help=1\n"), r.out.find("step leave ok\n"));
    EXPECT_FALSE(r.has("step rating")) << r.out;  // the local logins say "isFirst" 0
    EXPECT_EQ(live.pages.spins->spins(), 2);
    // Each line is its own spin's: chips before, less the bet, plus the win.
    const long long joined = r.field("step room join ok", "chips");
    // Both spins are checked as a chain. The first must end on joined - bet1 + win1, and the
    // second, which wins nothing, on chips1 less its own bet, so a win credited late or to the
    // wrong spin breaks one of the sums.
    const long long bet1 = r.field("step spin n=1 ", "bet"), win1 = r.field("step spin n=1 ", "win");
    const long long chips1 = r.field("step spin n=1 ", "chips");
    EXPECT_GT(win1, 0) << r.out;
    EXPECT_EQ(chips1, joined - bet1 + win1);
    EXPECT_EQ(r.field("step spin n=2 ", "win"), 0);
    EXPECT_EQ(r.field("step spin n=2 ", "chips"), chips1 - r.field("step spin n=2 ", "bet"));
    // The first spin won on three lines; the counter shows its win.
    EXPECT_TRUE(r.has("step win n=1 lines=3 counter=" + std::to_string(win1) + "\n")) << r.out;
    // The jackpot label after the join and after the last spin: climbing towards the pool.
    const size_t first = r.out.find("step jackpot "), last = r.out.rfind("step jackpot ");
    // Both positions need checking before they are used: npos would mean no jackpot line at all,
    // and equal positions would mean that just one was printed.
    ASSERT_NE(first, std::string::npos) << r.out;
    ASSERT_NE(first, last) << r.out;
    // Reads the number behind the first `key` at or after `at`, so the same key can be read from
    // either jackpot line.
    auto number = [&](size_t at, const char* key) {
        return std::stoll(r.out.substr(r.out.find(key, at) + std::strlen(key)));
    };
    EXPECT_GT(number(last, "pool="), 0);
    // Strictly greater, because the label must have moved between the join and the last spin. The
    // next check keeps it from climbing past the pool.
    EXPECT_GT(number(last, "shown="), number(first, "shown="));
    EXPECT_LE(number(last, "shown="), number(last, "pool="));
    // The game's chips after the spins are the server's balance for that player.
    EXPECT_EQ(r.field("step spin n=2 ", "chips"), server.balance(r.userCode()));
    // The key, the signature and the socket path never reach the output.
    EXPECT_FALSE(r.has(server.signingKey()));
    // The signature depends on the player, so it is worked out for the user code that this run
    // printed.
    EXPECT_FALSE(r.has(server.signatureFor(r.userCode())));
    EXPECT_FALSE(r.has("/Velkor/websocket/"));
}

TEST_F(AppProcessTest, ASpinWithEffectsStatesThemInTheOrderTheyRan) {
    LiveServer live;
    live.pages.spins->push(Spin(Spin::Kind::FiveOfAKind));  // ten times the bet: a big win as well
    live.pages.spins->push(Spin(Spin::Kind::Loss));
    AppRun r = runAgainst(live.server, "--room 2 --spins 2 --timeout 60");
    EXPECT_EQ(r.status, 0) << r.out;
    // The newline makes this the complete list: a missing effect, an extra one at the end or the
    // two in reverse order would not match.
    EXPECT_TRUE(r.has("step effects n=1 TypeFiveLine,TypeBigWin\n")) << r.out;
    EXPECT_FALSE(r.has("step effects n=2 ")) << r.out;  // a loss plays none
    EXPECT_EQ(r.field("step spin n=2 ", "chips"), live.server.balance(r.userCode()));
}

TEST_F(AppProcessTest, ACascadeSpinReportsItsWholeWin) {
    LiveServer live;
    live.pages.accounts->setStartingChips(2000000);  // the vampire room needs 800,000
    // The 14 is the length of the chain, which the count of cascade requests below has to
    // reproduce.
    live.pages.spins->push(Spin(Spin::Kind::Cascade, "", false, 14));
    AppRun r = runAgainst(live.server, "--room 9 --spins 1 --timeout 90");
    EXPECT_EQ(r.status, 0) << r.out;
    EXPECT_EQ(live.pages.spins->cascadeRequests(), 14);  // 13 further steps and the closing answer
    const long long joined = r.field("step room join ok level=9 ", "chips");
    const long long bet = r.field("step spin n=1 ", "bet"), win = r.field("step spin n=1 ", "win");
    const long long chips = r.field("step spin n=1 ", "chips");
    EXPECT_EQ(chips, live.server.balance(r.userCode())) << r.out;
    // The balance sum solved for the win. Joining with 2,000,000, betting 100 and ending on
    // 2,005,000 would have to be reported as a win of 5,100, the total of the chain and not of its
    // last step.
    EXPECT_EQ(win, chips - joined + bet);
    EXPECT_GT(win, 14 * bet) << "every step of the chain wins";
}

TEST_F(AppProcessTest, FreeSpinsASpinAwardsAreStatedAndPlayedBeforeTheNextTap) {
    LiveServer live;
    live.pages.spins->push(Spin(Spin::Kind::FreeSpins));
    AppRun r = runAgainst(live.server, "--room 2 --spins 2 --timeout 90");
    EXPECT_EQ(r.status, 0) << r.out;
    EXPECT_EQ(r.field("step spin n=1 ", "free"), 3) << r.out;
    // -1 is what field() returns for a missing key: a spin that awards nothing prints no "free" at
    // all, not "free=0".
    EXPECT_EQ(r.field("step spin n=2 ", "free"), -1);
    EXPECT_EQ(live.pages.spins->spins(), 5);  // the tapped two and the three the table played
    EXPECT_EQ(r.field("step spin n=2 ", "chips"), live.server.balance(r.userCode()));
}

// Without --press-ok a dialog is fatal. Three spins are asked for but the server sees one, so the
// run stops at the first failure instead of tapping on.
TEST_F(AppProcessTest, ADialogDuringASpinFailsItWithItsText) {
    LiveServer live;
    live.pages.spins->push(Spin(Spin::Kind::Code, "9999"));
    AppRun r = runAgainst(live.server, "--room 2 --spins 3 --timeout 60");
    EXPECT_EQ(r.status, 1) << r.out;
    EXPECT_TRUE(r.has(std::string("step spin failed: dialog \"") + kLostText + "\"\n")) << r.out;
    EXPECT_FALSE(r.has("step spin n="));
    EXPECT_EQ(live.pages.spins->spins(), 1);
}

TEST_F(AppProcessTest, PressOkWalksThroughAFaultyAnswerAsAPlayerWould) {
    LiveServer live;
    live.pages.spins->push(Spin(Spin::Kind::Code, "9999"));
    live.pages.spins->push(Spin(Spin::Kind::ThreeCells));
    // Allows a single press, which the first spin's dialog uses up; the second spin then has to
    // get through without one.
    AppRun r = runAgainst(live.server, "--room 2 --spins 2 --press-ok 1 --timeout 60");
    EXPECT_EQ(r.status, 0) << r.out;
    EXPECT_TRUE(r.has(std::string("step dialog ok text=\"") + kLostText + "\"\n")) << r.out;
    // The refused spin paid nothing and gave its bet back.
    EXPECT_EQ(r.field("step spin n=1 result=none", "chips"), r.field("step room join ok", "chips")) << r.out;
    EXPECT_GT(r.field("step spin n=2 ", "win"), 0);
    EXPECT_EQ(r.field("step spin n=2 ", "chips"), live.server.balance(r.userCode()));
    // Two taps and two requests: pressing OK closes the dialog but does not send the refused spin
    // again.
    EXPECT_EQ(live.pages.spins->spins(), 2);

    // Only as many presses as allowed: the second dialog fails the spin.
    live.pages.spins->push(Spin(Spin::Kind::Code, "9999"));
    // Two refused answers against one allowed press: the first is closed and its spin reported as
    // result=none, the second ends the run with status 1.
    live.pages.spins->push(Spin(Spin::Kind::Code, "9999"));
    AppRun again = runAgainst(live.server, "--room 2 --spins 2 --press-ok 1 --timeout 60");
    EXPECT_EQ(again.status, 1) << again.out;
    EXPECT_TRUE(again.has("step spin n=1 result=none")) << again.out;
    EXPECT_TRUE(again.has(std::string("step spin failed: dialog \"") + kLostText + "\"\n")) << again.out;
}

TEST_F(AppProcessTest, AChatLineTheServerDoesNotEchoIsSkippedAndTheRoadGoesOn) {
    LiveServer live;
    // The server stays silent on the chat message alone, so the wait for the echo runs out while
    // the spin and the leaving still work. A skipped step does not change the exit status.
    live.server.setMessageFault("SendChat", testserver::Fault::of(testserver::Fault::Kind::NoAnswer));
    AppRun r = runAgainst(live.server, "--room 2 --spins 1 --timeout 60");
    EXPECT_EQ(r.status, 0) << r.out;
    EXPECT_TRUE(r.has("step chat skipped: no echo of the line within 10 s\n")) << r.out;
    EXPECT_FALSE(r.has("good luck")) << r.out;  // the typed line is never printed
    EXPECT_TRUE(r.has("step leave ok\n")) << r.out;
}

TEST_F(AppProcessTest, PagesTheServerDoesNotFillAreSkippedAndTheRoadGoesOn) {
    LiveServer live;
    // Both pages belong to lobby steps that the road can do without: the dialog each one raises is
    // printed as the reason for the skip, and the room is still joined.
    live.server.setPageFault("friendInformation.asp", testserver::Fault::of(testserver::Fault::Kind::Status500));
    live.server.setPageFault("mailinfo.asp", testserver::Fault::of(testserver::Fault::Kind::Status500));
    AppRun r = runAgainst(live.server, "--room 2 --spins 1 --timeout 60");
    EXPECT_EQ(r.status, 0) << r.out;
    EXPECT_TRUE(r.has(std::string("step panel skipped: dialog \"") + kLostText + "\"\n")) << r.out;
    EXPECT_FALSE(r.has("step panel ok"));
    EXPECT_TRUE(r.has(std::string("step mail skipped: dialog \"") + kLostText + "\"\n")) << r.out;
    EXPECT_FALSE(r.has("step mail ok"));
    EXPECT_TRUE(r.has("step room join ok level=2 ")) << r.out;
    EXPECT_TRUE(r.has("step leave ok\n")) << r.out;
}

TEST_F(AppProcessTest, AFirstLoginsRatingDialogIsClosedAfterTheSignInAndBeforeThePanel) {
    LiveServer live;
    testserver::LobbyPages::Overrides first;
    first.firstLogin = true;
    first.showSignIn = true;
    // Set before the app starts, because the login and lobby answers have to carry these flags
    // from the first request. Without --room the run stays in the lobby.
    live.pages.lobby->set(first);
    AppRun r = runAgainst(live.server, "--timeout 60");
    EXPECT_EQ(r.status, 0) << r.out;
    // Fatal on purpose: find() returns npos, the largest position, for a missing line, which would
    // make the order checks below misleading.
    ASSERT_TRUE(r.has("step rating closed\n")) << r.out;
    EXPECT_LT(r.out.find("step signin ok"), r.out.find("step rating closed\n")) << r.out;
    EXPECT_LT(r.out.find("step rating closed\n"), r.out.find("step panel ok")) << r.out;
    EXPECT_TRUE(r.has("step mail ok")) << r.out;
    EXPECT_EQ(live.pages.feedback->credits(), 1);  // the close button's type 4
}

TEST_F(AppProcessTest, ASpinThatSendsNoRequestFails) {
    LiveServer live;
    // A room whose every bet is 0: the table takes the tap but starts no spin.
    live.server.setJoinHandler([&live](testserver::SocketPeer& peer) {
        // Starts from the room's normal answer for this player and balance, then rewrites each
        // numeric "Value" to 0, so the join itself succeeds and just the bets are unusable.
        const auto& join = peer.join();
        std::string state = live.pages.room->answerFor(join, {}, live.server.balance(join.userCode));
        peer.send(std::regex_replace(state, std::regex(R"("Value":[0-9]+)"), R"("Value":0)"));
    });
    AppRun r = runAgainst(live.server, "--room 2 --spins 1 --timeout 60");
    EXPECT_EQ(r.status, 1) << r.out;
    EXPECT_TRUE(r.has("step spin failed: the tap sent no spin request\n")) << r.out;
    EXPECT_FALSE(r.has("step spin n="));
    // Confirms from the server's side that the tap led to no request, so the failure line is not
    // about a lost answer.
    EXPECT_EQ(live.pages.spins->spins(), 0);
}

TEST_F(AppProcessTest, ARoomThatDoesNotOpenSaysWhy) {
    LiveServer live;
    struct Case {
        const char* room;
        const char* line;
    };
    // Room 6 costs more than the 125,000 chips the player has, while room 12 is locked; the two
    // reasons are worded differently and both stop the run before a join.
    for (Case c : {Case{"6", "step room enter failed: needs 200000 chips, has 125000\n"},
                   Case{"12", "step room enter failed: locked\n"}}) {
        SCOPED_TRACE(c.room);
        AppRun r = runAgainst(live.server, std::string("--room ") + c.room + " --spins 1 --timeout 30");
        EXPECT_EQ(r.status, 1);
        EXPECT_TRUE(r.has(c.line)) << r.out;
        EXPECT_FALSE(r.has("step room join"));
    }
}

TEST_F(AppProcessTest, WithoutSettingsItStartsTheLocalServerInAPrivateFolder) {
    // No settings file is given and run() clears SLOT_SETTINGS, which leaves the app to start a
    // server of its own.
    AppRun r = run("--frames 40");
    EXPECT_EQ(r.status, 0) << r.out;
    EXPECT_TRUE(r.has("step settings ok server=local port=")) << r.out;
    EXPECT_TRUE(r.has("step end ok frames=40\n"));
    struct stat st {};
    ASSERT_EQ(stat((dir_ + "w").c_str(), &st), 0);
    // The mask keeps the permission bits and drops the file type. 0700 means that the owner alone
    // can list, read or write the folder.
    EXPECT_EQ(st.st_mode & 0777, 0700u);
}

TEST_F(AppProcessTest, TheLocalServerTakesAStartingBalanceThatOpensTheTopRoom) {
    AppRun r = run("--local-chips 30000000 --room 14 --spins 1 --timeout 60");
    EXPECT_EQ(r.status, 0) << r.out;
    EXPECT_TRUE(r.has("step room join ok level=14 ")) << r.out;
    // The login queued the calendar; the driver took today's chips before the room.
    EXPECT_TRUE(r.has("step poll ok\n")) << r.out;
    // Today's reward has to come on top of the balance given on the command line, and the room
    // must then be joined with that sum.
    EXPECT_EQ(r.field("step signin ok", "chips"), 30000000 + testserver::RewardPages::kTodayChips) << r.out;
    EXPECT_EQ(r.field("step room join ok", "chips"), r.field("step signin ok", "chips"));
    EXPECT_EQ(r.field("step spin n=1 ", "chips"),
              r.field("step signin ok", "chips") - r.field("step spin n=1 ", "bet") + r.field("step spin n=1 ", "win"));
}

// The app's own server awards the wheel on the third spin at a level; the
// driver lets it play inside that spin's wait.
TEST_F(AppProcessTest, TheDemoPlaysTheWheelItsThirdSpinAwards) {
    AppRun r = run("--room 1 --spins 3 --timeout 90");
    EXPECT_EQ(r.status, 0) << r.out;
    const size_t spin2 = r.out.find("step spin n=2 "), open = r.out.find("step bonus open game=Fruit\n"),
                 closed = r.out.find("step bonus closed game=Fruit "), spin3 = r.out.find("step spin n=3 ");
    // Checked first because a missing line gives npos, and comparing positions would then say
    // nothing useful about the order.
    ASSERT_NE(open, std::string::npos) << r.out;
    ASSERT_NE(closed, std::string::npos) << r.out;
    EXPECT_LT(spin2, open);
    EXPECT_LT(open, closed);
    EXPECT_LT(closed, spin3);
    // The wheel's win is on top of the spin's own result.
    EXPECT_GT(r.field("step bonus closed game=Fruit", "chips"),
              r.field("step spin n=2 ", "chips") - r.field("step spin n=3 ", "bet") + r.field("step spin n=3 ", "win"));
    // The third spin's line is printed after the wheel has closed, so its chips already include
    // the wheel's win.
    EXPECT_EQ(r.field("step spin n=3 ", "chips"), r.field("step bonus closed game=Fruit", "chips"));
    EXPECT_TRUE(r.has("step leave ok\n")) << r.out;
}

TEST_F(AppProcessTest, TheServerProgramTakesAStartingBalance) {
    // Values that are negative, not a number, missing or beyond the port range must each end the
    // server program with status 2 before it starts serving.
    for (const char* bad : {"--chips -1", "--chips lots", "--chips", "--port 70000"}) {
        std::string cmd = std::string(SLOT_TESTSERVER_BINARY) + " " + bad + " >/dev/null 2>&1";
        int st = std::system(cmd.c_str());
        EXPECT_TRUE(WIFEXITED(st) && WEXITSTATUS(st) == 2) << bad;
    }
    int out[2];
    ASSERT_EQ(pipe(out), 0);
    // The program is started with fork and exec, not through a shell, so that `pid` is the server
    // itself and can be signalled and waited for below.
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        // The child's stdout becomes the pipe's write end. The two pipe descriptors can be closed
        // afterwards, because the duplicate keeps the pipe open.
        dup2(out[1], STDOUT_FILENO);
        int quiet = open("/dev/null", O_WRONLY);  // its request log
        if (quiet >= 0) dup2(quiet, STDERR_FILENO);
        close(out[0]);
        close(out[1]);
        execl(SLOT_TESTSERVER_BINARY, SLOT_TESTSERVER_BINARY, "--chips", "4242000", static_cast<char*>(nullptr));
        // Reached only when execl fails. _exit leaves without running the exit handlers or
        // flushing the buffers copied from the test process.
        _exit(127);
    }
    // The parent must give up its own write end, or fgets below would wait forever instead of
    // seeing the end of the pipe if the server died without printing.
    close(out[1]);
    FILE* from = fdopen(out[0], "r");
    std::array<char, 256> line{};
    // Blocks until the server prints its first line, which carries the page address with the port
    // to use.
    std::string first = fgets(line.data(), line.size(), from) ? line.data() : "";
    const std::string prefix = "testserver: page base ";
    ASSERT_EQ(first.rfind(prefix, 0), 0u) << first;
    std::string page = first.substr(prefix.size());
    page.erase(page.find_last_not_of("\n") + 1);
    // Everything before the path, that is scheme, host and port. The socket address reuses it:
    // substr(4) drops "http" and "ws" takes its place.
    const std::string origin = page.substr(0, page.find("/Velkor/"));
    const std::string json = R"({"signingKey":")" + engine::Settings::defaults().signingKey() +
                             R"(","servers":{"page":")" + page + R"(","service":")" + origin + R"(/","socket":")" +
                             "ws" + origin.substr(4) + R"(/Velkor/websocket/"}})";
    // With --spins 0 the room is joined but nothing is bet, so the chips at the join are still the
    // starting balance.
    AppRun r = run("--settings " + writeSettings(json) + " --room 5 --spins 0 --timeout 60");
    // The signal has to come before waitpid, which would otherwise wait for a server that keeps
    // running.
    kill(pid, SIGTERM);
    int st = 0;
    waitpid(pid, &st, 0);
    fclose(from);
    EXPECT_EQ(r.status, 0) << r.out;
    EXPECT_EQ(r.field("step room join ok level=5 ", "chips"), 4242000) << r.out;
    // A process killed by the signal would make WIFEXITED false, so this requires the server to
    // handle SIGTERM and leave with 0.
    EXPECT_TRUE(WIFEXITED(st) && WEXITSTATUS(st) == 0);
}

} // namespace

TEST_F(AppProcessTest, TheDemoScratchesACardInTheLobbyOrSkipsWhenThePanelGetsNoData) {
    {
        // The inner scope destroys this server before the second one starts, so the faulty page
        // below meets a fresh account and log.
        LiveServer live;
        AppRun r = runAgainst(live.server, "--scratch --room 1 --spins 1 --timeout 60");
        EXPECT_EQ(r.status, 0) << r.out;
        ASSERT_TRUE(r.has("step scratch ok win=")) << r.out;
        // The chips shown after the card are the server's: the room joins on them.
        EXPECT_EQ(r.field("step scratch ok", "chips"), r.field("step room join ok", "chips")) << r.out;
        // The card is played in the lobby, before the room is entered, which is why the two chip
        // counts above can be compared directly.
        EXPECT_LT(r.out.find("step scratch ok"), r.out.find("step room enter")) << r.out;
    }
    LiveServer live;
    live.server.setPageFault("Wishing.asp", testserver::Fault::of(testserver::Fault::Kind::Status500));
    AppRun r = runAgainst(live.server, "--scratch --room 1 --spins 1 --timeout 60");
    EXPECT_EQ(r.status, 0) << r.out;
    EXPECT_TRUE(r.has(std::string("step scratch skipped: dialog \"") + kLostText + "\"\n")) << r.out;
    EXPECT_FALSE(r.has("step scratch ok")) << r.out;
    // A skipped card must not count as a failure, so the word may not appear in any step of the
    // run.
    EXPECT_FALSE(r.has("failed")) << r.out;
    EXPECT_TRUE(r.has("step room join ok level=1 ")) << r.out;
}
