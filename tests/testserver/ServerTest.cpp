// The test server's framework and default handlers, driven through the engine's
// own clients over loopback.
#include <atomic>
#include <filesystem>
#include <fstream>
#include <map>

#include <gtest/gtest.h>
#include <rapidjson/document.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include "engine/core/Log.h"
#include "engine/net/HttpClient.h"
#include "engine/net/WebSocket.h"
#include "engine/services/Settings.h"
#include "testserver/PropHandlers.h"
#include "testserver/SlotRoom.h"
#include "testserver/Server.h"
#include "testserver/SpinHandlers.h"
#include "tests/engine/net/NetTestSupport.h"
#include "tests/support/EngineTest.h"

using engine::HttpRequest;
using nettest::Completion;
using nettest::SocketLog;
using testserver::Fault;
using testserver::FormPair;
using testserver::OutFrame;
using testserver::Reply;
using testserver::Server;
using Strings = std::vector<std::string>;

namespace {

// Runs a real server on loopback for each test and talks to it through the engine's HttpClient and
// WebSocket, so requests, signatures and frames take the same path as in the client. Tests set
// faults, scripts or queued results on the server, send something, pump until the answer arrives,
// then compare it with what the server recorded or with the balance it keeps. Answers on one
// socket come in order, and the join answer is normally message 0, so the tests find replies by
// index and prove silence by what arrives next.
class TestServer : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        ASSERT_TRUE(server.start());
    }
    // Sockets are released first, while the engine and the server they are connected to are still
    // up; the server stops last.
    void TearDown() override {
        for (auto* ws : sockets) ws->release();
        EngineTest::TearDown();
        server.stop();
    }
    Completion post(const std::string& url, const std::string& body) { return exchange(HttpRequest::Type::Post, url, body); }
    Completion get(const std::string& url) { return exchange(HttpRequest::Type::Get, url, ""); }
    // Turns an asynchronous request into a blocking call: the completion is recorded in c, and
    // pumping goes on until called is set. A timeout is reported as a failure with the URL, but
    // does not end the test.
    Completion exchange(HttpRequest::Type type, const std::string& url, const std::string& body) {
        Completion c;
        engine::HttpClient::getInstance()->sendImmediate(nettest::makeRequest(type, url, body, &c));
        EXPECT_TRUE(pumpUntil([&] { return c.called; }, 10)) << url;
        return c;
    }
    // Here extra follows md5, so without it the form is exactly userCode and then md5, the order
    // that the recorded form is compared with.
    std::string signedBody(const std::string& user, const std::string& extra = "") {
        return "userCode=" + user + "&md5=" + server.signatureFor(user) + extra;
    }
    // The room address is user, level, table, kind and signature, with the table fixed at -1. An
    // empty signature stands for the correct one. The call returns before the socket opens, so
    // callers pump until the log shows what they need.
    engine::WebSocket* join(SocketLog& log, const std::string& user, const std::string& kind,
                            const std::string& signature = "", const std::string& level = "2") {
        auto* ws = new engine::WebSocket();
        // Stored before init, so TearDown releases the socket even when init fails.
        sockets.push_back(ws);
        EXPECT_TRUE(ws->init(log, server.socketBase() + user + "/" + level + "/-1/" + kind + "/" +
                                      (signature.empty() ? server.signatureFor(user) : signature)));
        return ws;
    }
    // Text that does not parse gives a null document, which an IsObject check catches.
    static rapidjson::Document parse(const std::string& text) {
        rapidjson::Document d;
        d.Parse(text.c_str());
        return d;
    }
    Server server;
    // Each entry holds the reference made by new; TearDown gives it up, so tests must not release
    // these sockets themselves.
    std::vector<engine::WebSocket*> sockets;
};

TEST_F(TestServer, SignatureCheckAndUnknownPages) {
    struct Case {
        const char* name;
        std::string url;
        std::string body;
        std::string reply;
    };
    const std::string base = server.pageBase();
    // A signature is the MD5 of the user code followed by the key, so "77otherkey" is a
    // well-formed signature made with a wrong key. The last case carries no signature and still
    // gets 0009 rather than 0005, so an unknown servlet is not reported as a signature failure.
    const Case cases[] = {
        {"signed", base + "changeVersion.asp", signedBody("77"), R"({"code":"0001","msg":""})"},
        {"wrong key", base + "changeVersion.asp", "userCode=77&md5=" + testserver::md5Hex("77otherkey"),
         R"({"code":"0005","msg":"signature refused","param":[]})"},
        {"signature of another user", base + "changeVersion.asp", "userCode=78&md5=" + server.signatureFor("77"),
         R"({"code":"0005","msg":"signature refused","param":[]})"},
        {"unknown page", base + "nothing.asp", signedBody("77"), R"({"code":"0009","msg":"unknown page","param":[]})"},
        {"unknown servlet", server.serviceBase() + "goolgepay/servlet/none", "a=1",
         R"({"code":"0009","msg":"unknown page","param":[]})"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Completion r = post(c.url, c.body);
        // Refusals travel in the JSON body; the HTTP exchange itself succeeds in each case.
        EXPECT_TRUE(r.succeeded);
        EXPECT_EQ(r.body, c.reply);
    }
    // Refused requests are counted too: one accepted and two refused make 3.
    EXPECT_EQ(server.count("changeVersion.asp"), 3);
    EXPECT_EQ(server.count("goolgepay/servlet/none"), 1);
    auto recorded = server.requests();
    ASSERT_EQ(recorded.size(), 5u);
    // Recorded paths keep the leading slash, while count takes the route without it.
    EXPECT_TRUE(recorded[4].path == "/goolgepay/servlet/none");
    EXPECT_EQ(recorded[0].form, (std::vector<FormPair>{{"userCode", "77"}, {"md5", server.signatureFor("77")}}));
}

TEST_F(TestServer, SigningKeyComesFromTheSettings) {
    std::string path = writablePath() + "settings.json";
    std::ofstream(path) << R"({"signingKey":"0123456789abcdef0123456789abcdef"})";
    // The settings must be loaded before keyed is constructed, since the test expects it to pick
    // up the key without any further call.
    ASSERT_TRUE(engine::Settings::load(path));
    Server keyed;
    EXPECT_EQ(keyed.signingKey(), "0123456789abcdef0123456789abcdef");
    // User code "5" and the key are joined with nothing between them, which gives the text
    // "50123..." that is hashed here. The server need not be started for this.
    EXPECT_EQ(keyed.signatureFor("5"), testserver::md5Hex("50123456789abcdef0123456789abcdef"));
}

TEST_F(TestServer, PageFaults) {
    struct Case {
        const char* name;
        Fault fault;
        bool succeeded;
        long code;
        std::string body;
    };
    // succeeded speaks of the HTTP exchange and not of the body: an empty or non-JSON body with
    // status 200 succeeds, status 500 fails, and a closed connection fails with code 0.
    const Case cases[] = {
        {"status 500", Fault::of(Fault::Kind::Status500), false, 500, "server error"},
        {"empty 200", Fault::of(Fault::Kind::Empty200), true, 200, ""},
        {"not JSON", Fault::of(Fault::Kind::NotJson), true, 200, "<html>busy</html>"},
        {"reply code", Fault::replyCode("0014", "table full"), true, 200,
         R"({"code":"0014","msg":"table full","param":[]})"},
        {"close", Fault::of(Fault::Kind::Close), false, 0, ""},
        {"delay then normal", Fault::delay(0.2), true, 200, R"({"code":"0001","msg":""})"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Setting a fault on the same route replaces the one from the case before.
        server.setPageFault("changeVersion.asp", c.fault);
        Completion r = post(server.pageBase() + "changeVersion.asp", signedBody("9"));
        EXPECT_EQ(r.succeeded, c.succeeded);
        EXPECT_EQ(r.code, c.code);
        EXPECT_EQ(r.body, c.body);
    }
    server.clearFaults();
    // With the faults cleared, the default handler answers again.
    EXPECT_EQ(post(server.pageBase() + "changeVersion.asp", signedBody("9")).body, R"({"code":"0001","msg":""})");
}

TEST_F(TestServer, FaultsCanBeCountedAndPrefixed) {
    Fault once = Fault::of(Fault::Kind::Status500);
    // The fault is spent after one request, so the first post gets 500 and the second reaches the
    // handler.
    once.times = 1;
    server.setPageFault("changeVersion.asp", once);
    EXPECT_EQ(post(server.pageBase() + "changeVersion.asp", signedBody("1")).code, 500);
    EXPECT_EQ(post(server.pageBase() + "changeVersion.asp", signedBody("1")).code, 200);

    // A trailing * matches routes by prefix. Picture 100001 matches this entry alone and comes
    // back empty, while 100002 also has an entry of its own and gets 500.
    server.setPageFault("TXImag/*", Fault::of(Fault::Kind::Empty200));
    server.setPageFault("TXImag/100002.jpeg", Fault::of(Fault::Kind::Status500));
    EXPECT_EQ(get(server.pageBase() + "TXImag/100001.jpeg").body, "") << "prefix fault";
    EXPECT_EQ(get(server.pageBase() + "TXImag/100002.jpeg").code, 500) << "the exact route wins";
}

TEST_F(TestServer, HandlersCanBeReplaced) {
    // The third argument of envelope is raw JSON that becomes param. The value read from the form
    // is already decoded, so "Ann%20Lee" arrives as "Ann Lee".
    server.setPageHandler("userender.asp", [](const testserver::Request& r) {
        return Reply::envelope("0001", "", "[{\"userName\":\"" + r.value("name") + "\"}]");
    });
    Completion r = post(server.pageBase() + "userender.asp", signedBody("3", "&name=Ann%20Lee"));
    EXPECT_EQ(r.body, R"({"code":"0001","msg":"","param":[{"userName":"Ann Lee"}]})");
    // A null handler removes the page, and the route then answers as an unknown one.
    server.setPageHandler("userender.asp", nullptr);
    EXPECT_EQ(post(server.pageBase() + "userender.asp", signedBody("3")).body,
              R"({"code":"0009","msg":"unknown page","param":[]})");
}

TEST_F(TestServer, HeadPicturesAreRealJpegsByKnownCode) {
    std::ifstream file(std::string(SLOT_TEST_DATA) + "/../../testserver/data/head.jpeg", std::ios::binary);
    std::string expected((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    // An unreadable file would leave expected empty; the size check stops the test there, before
    // an empty body could count as a match.
    ASSERT_GT(expected.size(), 100u);
    Completion known = get(server.pageBase() + "TXImag/100001.jpeg");
    EXPECT_TRUE(known.succeeded);
    EXPECT_EQ(known.body, expected);
    // Adding a code makes its picture known; the new code is served with the same bytes as the
    // built-in one.
    server.addPicture("u5000");
    EXPECT_EQ(get(server.pageBase() + "TXImag/u5000.jpeg").body, expected);
    // An unknown code, a wrong extension and an empty code each give 404.
    for (const char* path : {"TXImag/999.jpeg", "TXImag/100001.png", "TXImag/.jpeg"})
        EXPECT_EQ(get(server.pageBase() + path).code, 404) << path;
    EXPECT_EQ(post(server.pageBase() + "TXImag/100001.jpeg", "a=1").code, 404) << "pictures are GET only";
}

TEST_F(TestServer, StaticFilesStayInsideTheirFolder) {
    namespace fs = std::filesystem;
    fs::create_directories(writablePath() + "serve/sub");
    std::ofstream(writablePath() + "serve/sub/file.txt") << "content";
    // The secret lies beside the served folder, one level up, where the paths with encoded dots
    // below would lead.
    std::ofstream(writablePath() + "secret.txt") << "outside";
    server.serveStatic(writablePath() + "serve");
    EXPECT_EQ(get(server.staticBase() + "sub/file.txt").body, "content");
    // Encoded dots reach the server as sent (a client folds literal "../" itself).
    for (const char* path : {"%2E%2E/secret.txt", "sub/%2e%2e/%2E%2E/secret.txt", "sub/..%2Fsub/file.txt",
                             "missing.txt", "sub"})
        EXPECT_EQ(get(server.staticBase() + path).code, 404) << path;
    // The last path of the loop was "sub", a folder rather than a file. It is recorded with the
    // /hotupdate/ prefix of the static base.
    EXPECT_EQ(server.requests().back().path, "/hotupdate/sub");
    // An absolute path, literal or encoded, would replace the folder when joined to it.
    std::string secret = writablePath() + "secret.txt";
    // Dropping the first character of the secret's path and putting "/" or "%2F" in its place
    // sends the same absolute path once literally and once encoded.
    for (const std::string& path : Strings{"/" + secret.substr(1), "%2F" + secret.substr(1)})
        EXPECT_EQ(get(server.staticBase() + path).code, 404) << path;
}

TEST_F(TestServer, SettingsJsonPointsTheClientsAtThisServer) {
    std::string path = writablePath() + "server.json";
    std::ofstream(path) << server.settingsJson();
    // The server's own settings text goes through the real loader, so a key or address under a
    // name the loader does not read would show up in the comparisons below.
    ASSERT_TRUE(engine::Settings::load(path));
    const auto& s = engine::Settings::get();
    EXPECT_EQ(s.signingKey(), server.signingKey());
    EXPECT_EQ(s.servers().page, server.pageBase());
    EXPECT_EQ(s.testServers().socket, server.socketBase());
    // Posting to the address taken from the settings shows that it works, beyond being equal as
    // text.
    EXPECT_EQ(post(s.servers().page + "changeVersion.asp", signedBody("1")).body, R"({"code":"0001","msg":""})");
}

TEST_F(TestServer, RoomJoinAnswersWithTheRoomState) {
    struct Case {
        const char* kind;
        const char* type;
    };
    // Kinds "0" and "-1" are answered with gameOpen, kind "1" with gameOpenSingle; the rest of the
    // state is checked alike for the three.
    for (Case c : {Case{"0", "gameOpen"}, Case{"-1", "gameOpen"}, Case{"1", "gameOpenSingle"}}) {
        SCOPED_TRACE(c.kind);
        SocketLog log;
        join(log, "u7", c.kind);
        ASSERT_TRUE(pumpUntil([&] { return !log.messages.empty(); }));
        auto d = parse(log.messages[0]);
        ASSERT_TRUE(d.IsObject());
        EXPECT_STREQ(d["WebType"].GetString(), c.type);
        EXPECT_STREQ(d["code"].GetString(), "0001");
        EXPECT_STREQ(d["msg"].GetString(), "");
        const auto& p = d["param"];
        ASSERT_TRUE(p.IsObject());
        // The same user joins three times without spinning, so the balance is still the starting
        // one each time.
        EXPECT_EQ(p["totalMoney"].GetInt64(), Server::kStartingChips);
        EXPECT_TRUE(p["lineNum"].IsInt());
        ASSERT_TRUE(p["betNum"].IsArray());
        ASSERT_FALSE(p["betNum"].Empty());
        EXPECT_TRUE(p["betNum"][0]["Value"].IsInt64());
        ASSERT_TRUE(p["viewSet"].IsArray());
        // A level 2 room shows 15 cells; the cascade rooms further down show 20.
        ASSERT_EQ(p["viewSet"].Size(), 15u);
        for (const auto& cell : p["viewSet"].GetArray()) EXPECT_TRUE(cell["cardId"].IsInt());
    }
    auto joins = server.joins();
    ASSERT_EQ(joins.size(), 3u);
    // The last join is used because its kind "1" differs from the others; its fields show how the
    // parts of the address were split.
    EXPECT_EQ(joins[2].userCode, "u7");
    EXPECT_EQ(joins[2].level, "2");
    EXPECT_EQ(joins[2].table, "-1");
    EXPECT_EQ(joins[2].kind, "1");
}

TEST_F(TestServer, SpinTakesTheStakeAndRefusesWhatTheBalanceCannotCover) {
    SocketLog log;
    engine::WebSocket* ws = join(log, "u8", "0");
    // The join answer is awaited first, so it takes index 0 and the answers to the four frames
    // below take 1 to 4.
    ASSERT_TRUE(pumpUntil([&] { return log.messages.size() == 1; }));
    // A stake is lines times bet: 25 * 100 = 2500. From 3000 the first spin leaves 500, which
    // cannot cover the second, so that one is refused with the balance unchanged.
    server.setBalance("u8", 3000);
    ws->send(R"({"WebType":"gameStart","lineNum":25,"betNum":100})");
    ws->send(R"({"WebType":"gameStart","lineNum":25,"betNum":100})");
    // No lines and no bet is a malformed spin, answered with 0009 rather than the 0002 of a short
    // balance.
    ws->send(R"({"WebType":"gameStart","lineNum":0})");
    // 4 lines of 2^62: a stake past any balance, whose product does not fit in 64 bits.
    ws->send(R"({"WebType":"gameStart","lineNum":4,"betNum":4611686018427387904})");
    ASSERT_TRUE(pumpUntil([&] { return log.messages.size() == 5; }));
    auto first = parse(log.messages[1]), second = parse(log.messages[2]), bad = parse(log.messages[3]);
    // 4 * 2^62 is 2^64, which wraps to 0 in 64 bits; a stake computed that way would look free.
    // The refusal shows that the size is judged without relying on the wrapped product.
    EXPECT_STREQ(parse(log.messages[4])["code"].GetString(), "0002");
    EXPECT_STREQ(first["WebType"].GetString(), "gameEnd");
    EXPECT_STREQ(first["code"].GetString(), "0001");
    EXPECT_EQ(first["param"]["totalMoney"].GetInt64(), 500);
    EXPECT_EQ(first["param"]["viewSet"].Size(), 15u);
    EXPECT_STREQ(second["code"].GetString(), "0002");
    EXPECT_EQ(second["param"]["totalMoney"].GetInt64(), 500);
    EXPECT_STREQ(bad["code"].GetString(), "0009");
    EXPECT_EQ(server.balance("u8"), 500);
}

TEST_F(TestServer, UnknownFramesAreRecordedAndTheSocketStaysOpen) {
    SocketLog log;
    engine::WebSocket* ws = join(log, "u9", "0");
    ASSERT_TRUE(pumpUntil([&] { return log.messages.size() == 1; }));
    // The frames are plain text, an object without WebType, a type nobody handles and an array.
    // None of them is answered.
    for (const char* f : {"not json", R"({"noType":1})", R"({"WebType":"Nobody"})", R"([1,2])"}) ws->send(f);
    // This valid spin acts as a marker: its answer being message 2, right after the join answer,
    // proves that the four frames before it got no reply.
    ws->send(R"({"WebType":"gameStart","lineNum":1,"betNum":1})");
    ASSERT_TRUE(pumpUntil([&] { return log.messages.size() == 2; }));
    EXPECT_EQ(ws->getReadyState(), engine::WebSocket::State::Open);
    auto frames = server.frames();
    // The recorded frames include the spin, so four ignored frames and one answered make 5.
    ASSERT_EQ(frames.size(), 5u);
    EXPECT_EQ(frames[0].text, "not json");
    EXPECT_EQ(frames[2].text, R"({"WebType":"Nobody"})");
}

TEST_F(TestServer, RoomRefusalsAndSignatureFrame) {
    SocketLog refused;
    join(refused, "u1", "0", "badsignature");
    ASSERT_TRUE(pumpUntil([&] { return refused.has("close"); }));
    // Without a script a bad signature is refused during the connection: the log shows an error
    // and a close, but never an open.
    EXPECT_EQ(refused.kinds(), (Strings{"error:1", "close"}));

    testserver::SocketScript script;
    // With signatureFrame set the refusal arrives as a frame instead, as a gameOpen with code 0005
    // and an empty object as param.
    script.signatureFrame = true;
    server.setSocketScript(script);
    SocketLog told;
    join(told, "u1", "0", "badsignature");
    ASSERT_TRUE(pumpUntil([&] { return !told.messages.empty(); }));
    EXPECT_EQ(told.messages[0], R"({"WebType":"gameOpen","code":"0005","msg":"signature refused","param":{}})");
}

TEST_F(TestServer, SocketScriptsAndMessageFaults) {
    testserver::SocketScript script;
    // These frames follow the join answer in this order, and the close follows the last of them.
    script.afterJoin = {{"not json", OutFrame::Mode::Text},
                        {R"({"code":"0001"})", OutFrame::Mode::Text},
                        {R"({"WebType":"Unheard"})", OutFrame::Mode::Text},
                        {std::string("\x01\x02", 2), OutFrame::Mode::Binary},
                        {R"({"WebType":"effects_Chat","text":"fragmented message"})", OutFrame::Mode::Fragmented}};
    script.closeAfterJoin = true;
    server.setSocketScript(script);
    SocketLog log;
    join(log, "u2", "0");
    ASSERT_TRUE(pumpUntil([&] { return log.has("close"); }));
    // The first msg is the join answer. The fragmented frame is reported as one msg, put together
    // again, and the binary frame as bin with its length of 2.
    EXPECT_EQ(log.kinds(), (Strings{"open", "msg", "msg", "msg", "msg", "bin:2", "msg", "close"}));
    EXPECT_EQ(log.messages[1], "not json");
    // The binary frame also takes a place in messages, index 4, so the fragmented text is at 5.
    EXPECT_EQ(log.messages[5], R"({"WebType":"effects_Chat","text":"fragmented message"})");

    // Back to the default script, or the next join would be sent the same frames and closed.
    server.setSocketScript({});
    server.setMessageFault("gameStart", Fault::replyCode("0003", "too few chips"));
    SocketLog faulted;
    engine::WebSocket* ws = join(faulted, "u3", "0");
    ASSERT_TRUE(pumpUntil([&] { return faulted.messages.size() == 1; }));
    ws->send(R"({"WebType":"gameStart","lineNum":1,"betNum":1})");
    ASSERT_TRUE(pumpUntil([&] { return faulted.messages.size() == 2; }));
    // The fault answers under the type of the request, gameStart, where a normal spin is answered
    // with gameEnd.
    EXPECT_EQ(faulted.messages[1], R"({"WebType":"gameStart","code":"0003","msg":"too few chips","param":{}})");
    // This replaces the earlier fault on a socket that is still open, and the next spin closes it.
    server.setMessageFault("gameStart", Fault::of(Fault::Kind::Close));
    ws->send(R"({"WebType":"gameStart","lineNum":1,"betNum":1})");
    ASSERT_TRUE(pumpUntil([&] { return faulted.has("close"); }));
}

TEST_F(TestServer, LateMissingAndSilentAnswers) {
    // Replies leave a connection in order, so a frame answered after the join
    // proves that no join answer was sent before it.
    testserver::SocketScript script;
    script.noJoinAnswer = true;
    server.setSocketScript(script);
    SocketLog noJoin;
    engine::WebSocket* ws = join(noJoin, "u4", "0");
    // There is no join answer to wait for here, so the test waits for the open event before
    // sending.
    ASSERT_TRUE(pumpUntil([&] { return noJoin.has("open"); }));
    ws->send(R"({"WebType":"gameStart","lineNum":1,"betNum":1})");
    ASSERT_TRUE(pumpUntil([&] { return !noJoin.messages.empty(); }));
    EXPECT_STREQ(parse(noJoin.messages[0])["WebType"].GetString(), "gameEnd");

    script = {};
    // A silent room still answers the join but not the frames after it, hence the wait for one
    // message.
    script.silent = true;
    server.setSocketScript(script);
    SocketLog silent;
    ws = join(silent, "u5", "0");
    ASSERT_TRUE(pumpUntil([&] { return silent.messages.size() == 1; }));
    // The count covers frames from the server's earlier sockets as well, so the test waits for one
    // more than before and not for a fixed number.
    size_t before = server.frames().size();
    ws->send(R"({"WebType":"gameStart","lineNum":1,"betNum":1})");
    // The close may be requested only once the server has the frame; otherwise the socket could
    // end before the frame was read, and the missing answer would prove nothing.
    ASSERT_TRUE(pumpUntil([&] { return server.frames().size() == before + 1; }));
    server.closeSockets(); // queued behind any answer the frame got
    ASSERT_TRUE(pumpUntil([&] { return silent.has("close"); }));
    EXPECT_EQ(silent.messages.size(), 1u) << "the silent room answered";

    script = {};
    script.joinDelay = 0.3;
    server.setSocketScript(script);
    SocketLog late;
    // The clock starts before the join, so the measured time includes connecting. The limit of
    // 0.25 leaves a margin below the delay of 0.3.
    auto started = std::chrono::steady_clock::now();
    join(late, "u6", "0");
    ASSERT_TRUE(pumpUntil([&] { return !late.messages.empty(); }));
    EXPECT_GE(std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count(), 0.25);
}

TEST_F(TestServer, LogsNoSecretsWhenVerbose) {
    // The capture begins before the verbose server is built, so its start-up lines are checked as
    // well.
    engine::LogCapture captured;
    Server::Options options;
    options.verbose = true;
    Server loud(options);
    ASSERT_TRUE(loud.start());
    post(loud.pageBase() + "changeVersion.asp", "userCode=1&md5=" + loud.signatureFor("1"));
    SocketLog log;
    // join() would connect to the fixture's server, so the socket for loud is made by hand and
    // handed to sockets for release.
    auto* ws = new engine::WebSocket();
    sockets.push_back(ws);
    ASSERT_TRUE(ws->init(log, loud.socketBase() + "USER55/1/-1/0/" + loud.signatureFor("USER55")));
    ASSERT_TRUE(pumpUntil([&] { return !log.messages.empty(); }));
    // Closing and waiting for the close event lets lines logged at the end of a connection reach
    // the capture before it is read.
    ws->close();
    ASSERT_TRUE(pumpUntil([&] { return log.has("close"); }));
    loud.stop();
    // This line must be present: with an empty log the checks for absent secrets below would pass
    // without meaning anything.
    EXPECT_TRUE(captured.contains("testserver: POST changeVersion.asp -> 200")) << captured.text();
    // Covers both signatures, the user code from the socket address, the key, and a form field
    // name that would appear if a request body were logged.
    for (const std::string& secret : {loud.signatureFor("1"), loud.signatureFor("USER55"), std::string("USER55"),
                                      loud.signingKey(), std::string("userCode")})
        EXPECT_FALSE(captured.contains(secret)) << secret;
}

} // namespace

namespace {

TEST_F(TestServer, PropsAreListedAndUsedForTheSignedPlayerOnly) {
    auto props = testserver::PropHandlers::install(server);
    SocketLog log;
    engine::WebSocket* ws = join(log, "u21", "0");
    ASSERT_TRUE(pumpUntil([&] { return log.messages.size() == 1; }));
    // The user code in the frame is ignored: the list comes back for u21, the player who signed
    // the join, and "someone" has no prop in use afterwards.
    ws->send(R"({"WebType":"CheckPropList","userCode":"someone"})");
    ws->send(R"({"WebType":"OpenProp","prizeNumber":4})");  // none owned
    ws->send(R"({"WebType":"OpenProp","prizeNumber":0})");
    ws->send(R"({"WebType":"OpenProp","prizeNumber":5})");  // one is in use
    ws->send(R"({"WebType":"OpenProp","prizeNumber":"0"})");
    // The join answer, five replies and one push for the prop switched on make 7.
    ASSERT_TRUE(pumpUntil([&] { return log.messages.size() == 7; }));
    EXPECT_EQ(log.messages[1],
              R"({"WebType":"CheckPropList","code":"0001","msg":"","param":{"propList":[)"
              R"({"propType":0,"propName":"Chips bonus","surplusNum":2,"isopen":0},)"
              R"({"propType":4,"propName":"Jackpot multiplier","surplusNum":0,"isopen":0},)"
              R"({"propType":5,"propName":"Free-spin multiplier","surplusNum":1,"isopen":0}]}})");
    EXPECT_EQ(log.messages[2], R"({"WebType":"OpenProp","code":"0002","msg":"You have no such prop","param":{}})");
    EXPECT_EQ(log.messages[3], R"({"WebType":"OpenProp","code":"0001","msg":"","param":{"propType":0}})");
    // The room hears of the prop switched on.
    EXPECT_EQ(log.messages[4],
              R"({"WebType":"effects_PropState","code":"0001","msg":"","param":{"propState":1,"propType":0}})");
    EXPECT_EQ(log.messages[5], R"({"WebType":"OpenProp","code":"0002","msg":"A prop is already in use","param":{}})");
    // The number sent as the text "0" is refused with 0002 as well.
    EXPECT_STREQ(parse(log.messages[6])["code"].GetString(), "0002");
    // Prop types start at 0, so -1 is what means that nothing is in use.
    EXPECT_EQ(props->inUse("u21"), 0);
    // Opening takes one from the stock: the chips bonus goes from 2 to 1.
    EXPECT_EQ(props->props("u21")[0].count, 1);
    EXPECT_EQ(props->inUse("someone"), -1);
    EXPECT_EQ(props->frames().size(), 5u);
    // Reply shapes on demand.
    props->setShape(testserver::PropHandlers::Shape::ListNotArray);
    ws->send(R"({"WebType":"CheckPropList"})");
    // One prop at a time may be in use, so it is cleared before the next OpenProp.
    props->clearInUse("u21");
    ASSERT_TRUE(pumpUntil([&] { return log.messages.size() == 8; }));
    EXPECT_TRUE(parse(log.messages[7])["param"]["propList"].IsObject());
    // The shape is changed after the earlier reply has arrived, so that reply still had the shape
    // it was meant to have.
    props->setShape(testserver::PropHandlers::Shape::NumbersAsStrings);
    ws->send(R"({"WebType":"OpenProp","prizeNumber":0})");
    // An accepted OpenProp brings two messages, its reply and the push to the room, so the count
    // goes from 8 to 10.
    ASSERT_TRUE(pumpUntil([&] { return log.messages.size() == 10; }));
    EXPECT_EQ(log.messages[8], R"({"WebType":"OpenProp","code":"0001","msg":"","param":{"propType":"0"}})");
    props->setShape(testserver::PropHandlers::Shape::NoParam);
    props->clearInUse("u21");
    // Prop 5 is used because the two chips bonuses are spent: 2 - 1 - 1 = 0.
    ws->send(R"({"WebType":"OpenProp","prizeNumber":5})");
    ASSERT_TRUE(pumpUntil([&] { return log.messages.size() == 12; }));
    EXPECT_EQ(log.messages[10], R"({"WebType":"OpenProp","code":"0001","msg":""})");
    // The jackpot multiplier's factor, and a prop that ended, as tests send them.
    EXPECT_EQ(testserver::PropHandlers::propState(4),
              R"({"WebType":"effects_PropState","code":"0001","msg":"","param":{"propState":1,"propType":4,"other":3}})");
    EXPECT_EQ(testserver::PropHandlers::propState(-1),
              R"({"WebType":"effects_PropState","code":"0001","msg":"","param":{"propState":0}})");
}

TEST_F(TestServer, RoomStatesCarryTheThemesValuesAndThePropOn) {
    auto room = testserver::SlotRoom::install(server);
    bool on = false;
    // The room asks this callback with the player's code. It reads on by reference, so each case
    // can switch the prop without installing the room again.
    room->setPropOn([&on](const std::string& user) { return on && user == "u40"; });
    struct Case {
        const char* level;
        bool propOn;
        std::vector<std::pair<const char*, int>> values;  // present with these values
        std::vector<const char*> absent;
    };
    // Level 5 carries the jackpot meter, level 6 the puzzle values and level 1 neither. isHaveProp
    // is there in the three cases and follows the callback.
    const Case cases[] = {
        {"5", false, {{"loongjackpotNum", 7}, {"loongjackpotNumMax", 10}, {"isHaveProp", 0}}, {"puzzleLevel"}},
        {"6", true, {{"puzzleLevel", 1}, {"puzzleSum", 3}, {"puzzleSumMax", 6}, {"puzzleMoney", 50000}, {"isHaveProp", 1}},
         {"loongjackpotNum"}},
        {"1", false, {{"isHaveProp", 0}}, {"loongjackpotNum", "puzzleSum"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.level);
        // Set before the join, because the room state is sent in answer to it.
        on = c.propOn;
        SocketLog log;
        join(log, "u40", "0", "", c.level);
        ASSERT_TRUE(pumpUntil([&] { return !log.messages.empty(); }));
        const rapidjson::Document d = parse(log.messages[0]);
        const auto& p = d["param"];
        for (const auto& [key, value] : c.values) {
            // Stops before the lookup below, since rapidjson asserts on a member that does not
            // exist.
            ASSERT_TRUE(p.HasMember(key)) << key;
            EXPECT_EQ(p[key].GetInt(), value) << key;
        }
        for (const char* key : c.absent) EXPECT_FALSE(p.HasMember(key)) << key;
    }
}

TEST_F(TestServer, ScriptedLineResultsAndTheChipsBonus) {
    using Kind = testserver::SpinHandlers::Result::Kind;
    auto spins = testserver::SpinHandlers::install(server);
    bool bonus = false;
    // The bonus flag is read when a spin is answered, so it can be turned on for the last spin
    // alone.
    spins->setChipsBonus([&bonus](const std::string&) { return bonus; });
    SocketLog log;
    engine::WebSocket* ws = join(log, "u22", "0");
    ASSERT_TRUE(pumpUntil([&] { return log.messages.size() == 1; }));
    server.setBalance("u22", 100000);
    // Queued results are used in the order pushed, one for each spin.
    for (Kind k : {Kind::ThreeLines, Kind::Multiplier, Kind::GoldCard, Kind::OddLines, Kind::ThreeCells})
        spins->push({k});
    for (int i = 0; i < 5; ++i) {
        if (i == 4) bonus = true;
        ws->send(R"({"WebType":"gameStart","lineNum":25,"betNum":100})");
        // Waiting for each answer before the next spin keeps the flag tied to its own spin;
        // message i + 2 counts the join answer.
        ASSERT_TRUE(pumpUntil([&] { return log.messages.size() == static_cast<size_t>(i + 2); }));
    }
    auto p = [&](int i) { return parse(log.messages[i + 1]); };
    // Flattens the winning lines into "number:cells " pieces, so their order and the order of
    // cells within a line are compared too.
    auto lines = [](const rapidjson::Document& d) {
        std::string out;
        for (const auto& l : d["param"]["viewLine"].GetArray())
            out += std::to_string(l["lineNo"].GetInt()) + ":" + l["areaArray"].GetString() + " ";
        return out;
    };
    EXPECT_EQ(lines(p(0)), "4:10,6,2 1:5,6,7,8,9 2:10,11,12,13 ");
    EXPECT_EQ(p(0)["param"]["getMoney"].GetInt64(), 10000);
    EXPECT_EQ(p(1)["param"]["lSMultiple"].GetInt(), 3);
    // With a multiplier, getMoney stays the plain win and newgetMoney is the multiplied one: 3 *
    // 5000 = 15000, which is what gets credited.
    EXPECT_EQ(p(1)["param"]["newgetMoney"].GetInt64(), 3 * p(1)["param"]["getMoney"].GetInt64());
    // The gold card's 5000 is paid on top of the line win of 5000, so this spin credits 10000.
    EXPECT_EQ(p(2)["param"]["goldcardMoney"].GetInt64(), 5000);
    // The odd lines go out as they stand: numbers 0 and 26, and a line of six cells.
    EXPECT_EQ(lines(p(3)), "0:5,6,7 26:10,11,12 3:0,1,2,3,4,9 ");
    EXPECT_EQ(p(4)["param"]["propType"].GetInt(), 0);
    // With the bonus on, propNewNum is the whole amount credited for the spin, not an addition to
    // the win.
    EXPECT_EQ(p(4)["param"]["propNewNum"].GetInt64(), 10000);
    // Credited: 10000, 15000 (newgetMoney), 5000 + 5000, 5000, 10000 (the prop value); five stakes of 2500.
    EXPECT_EQ(server.balance("u22"), 100000 - 5 * 2500 + 10000 + 15000 + 10000 + 5000 + 10000);
    // totalMoney already includes the credit of its own spin: 100000 - 12500 + 50000 = 137500.
    EXPECT_EQ(p(4)["param"]["totalMoney"].GetInt64(), server.balance("u22"));
}

TEST_F(TestServer, CascadeAnswersLeaveTheGridThePopOrTheShiftMakes) {
    using Kind = testserver::SpinHandlers::Result::Kind;
    auto spins = testserver::SpinHandlers::install(server);
    auto grid = [](const rapidjson::Document& d) {
        std::vector<int> out;
        for (const auto& c : d["param"]["viewSet"].GetArray()) out.push_back(c["cardId"].GetInt());
        return out;
    };
    // Maps the cell index of each refilled node to its new value, to be compared with the next
    // answer's grid.
    auto refills = [](const rapidjson::Document& d) {
        std::map<int, int> out;
        for (const auto& n : d["param"]["newView"].GetArray()) out[n["Point"].GetInt()] = n["value"].GetInt();
        return out;
    };
    // Two ways of cascading are tried: level 9 pops winning nodes and closes the column, level 13
    // shifts whole rows. Each level uses a player of its own.
    for (const std::string level : {"9", "13"}) {
        SCOPED_TRACE(level);
        SocketLog log;
        engine::WebSocket* ws = join(log, "u3" + level, "0", "", level);
        ASSERT_TRUE(pumpUntil([&] { return log.messages.size() == 1; }));
        server.setBalance("u3" + level, 100000);
        // The 2 asks for two gameCalculation answers before the closing gameEnd.
        spins->push({Kind::Cascade, "", false, 2});
        ws->send(R"({"WebType":"gameStart","lineNum":25,"betNum":100})");
        ASSERT_TRUE(pumpUntil([&] { return log.messages.size() == 2; }));
        // The chain moves on when asked: each gameCalculation frame fetches the next answer.
        ws->send(R"({"WebType":"gameCalculation","lineNum":25,"betNum":100})");
        ASSERT_TRUE(pumpUntil([&] { return log.messages.size() == 3; }));
        ws->send(R"({"WebType":"gameCalculation","lineNum":25,"betNum":100})");
        ASSERT_TRUE(pumpUntil([&] { return log.messages.size() == 4; }));
        const rapidjson::Document first = parse(log.messages[1]), second = parse(log.messages[2]),
                                  last = parse(log.messages[3]);
        ASSERT_STREQ(first["WebType"].GetString(), "gameCalculation");
        ASSERT_STREQ(second["WebType"].GetString(), "gameCalculation");
        EXPECT_STREQ(last["WebType"].GetString(), "gameEnd");
        EXPECT_STREQ(last["code"].GetString(), "0001");
        const std::vector<int> before = grid(first), after = grid(second);
        // Grids here have 4 rows of 5, stored row by row, so a cell's index is row * 5 + column.
        ASSERT_EQ(before.size(), 20u);
        ASSERT_EQ(after.size(), 20u);
        const std::map<int, int> refilled = refills(first);
        if (level == "9") {
            // Line 1 over 5, 6, 7: one node pops in columns 0 to 2 and refills row 3.
            EXPECT_EQ(refilled.size(), 3u);
            for (int c = 0; c < 5; ++c) {
                EXPECT_EQ(after[c], before[c]) << c;
                // Columns 3 and 4 have no popped node, so their cells stay as they were.
                if (c > 2) {
                    for (int r = 1; r < 4; ++r) EXPECT_EQ(after[r * 5 + c], before[r * 5 + c]) << c;
                    continue;
                }
                // In column 0 node 5 pops: cell 5 takes the value of 10, cell 10 that of 15, and
                // cell 15 the refill. Row 0 does not move.
                EXPECT_EQ(after[5 + c], before[10 + c]) << c;
                EXPECT_EQ(after[10 + c], before[15 + c]) << c;
                // The presence check must end the test before at(), which throws for a missing
                // key.
                ASSERT_EQ(refilled.count(15 + c), 1u) << c;
                EXPECT_EQ(after[15 + c], refilled.at(15 + c)) << c;
            }
        } else {
            // A shift refills column 0 in each of the four rows: cells 0, 5, 10 and 15.
            EXPECT_EQ(refilled.size(), 4u);
            for (int r = 0; r < 4; ++r) {
                ASSERT_EQ(refilled.count(r * 5), 1u) << r;
                EXPECT_EQ(after[r * 5], refilled.at(r * 5)) << r;
                // The other cells take the value of their left neighbour, so cell 1 gets the old
                // cell 0 and the old cell 4 leaves the grid.
                for (int c = 1; c < 5; ++c) EXPECT_EQ(after[r * 5 + c], before[r * 5 + c - 1]) << r << c;
            }
        }
        // The closing answer shows the reels as the second answer's animation left them.
        EXPECT_EQ(grid(last).size(), 20u);
        // The second answer has a win of its own still to be played out, so the closing grid must
        // differ from it.
        EXPECT_NE(grid(last), after);
    }
}

// While a prop is on, results name it: the jackpot chance only with symbols
// 4000 on the reels, the experience in every cascade answer.
TEST_F(TestServer, ResultsCarryThePropInUse) {
    using Kind = testserver::SpinHandlers::Result::Kind;
    auto spins = testserver::SpinHandlers::install(server);
    std::atomic<int> prop{2};
    // The callback reads prop at each call, so the later change to 1 applies to spins sent after
    // it without installing the handlers again.
    spins->setPropInUse([&](const std::string&) { return prop.load(); });
    auto propOf = [](const rapidjson::Document& d) -> std::pair<int, long long> {
        const rapidjson::Value& p = d["param"];
        // A result without a prop gives -1, which cannot be mistaken for a type since those start
        // at 0.
        if (!p.HasMember("propType")) return {-1, 0};
        return {p["propType"].GetInt(), p["propNewNum"].GetInt64()};
    };
    SocketLog log;
    engine::WebSocket* ws = join(log, "u60", "0");
    ASSERT_TRUE(pumpUntil([&] { return log.messages.size() == 1; }));
    server.setBalance("u60", 100000);
    // The first result puts symbols 4000 on the reels and the second does not, with the same prop
    // on for both.
    for (Kind k : {Kind::Lanterns, Kind::Loss}) {
        spins->push({k});
        ws->send(R"({"WebType":"gameStart","lineNum":25,"betNum":100})");
        ASSERT_TRUE(pumpUntil([&] { return log.messages.size() == (k == Kind::Loss ? 3u : 2u); }));
    }
    EXPECT_EQ(propOf(parse(log.messages[1])), std::make_pair(2, testserver::SpinHandlers::kJackpot));
    // The prop is still in use here, but without those symbols the result leaves it out.
    EXPECT_EQ(propOf(parse(log.messages[2])).first, -1);

    // Prop 1 is tested in a level 9 room, where a spin can cascade over several answers.
    prop = 1;
    SocketLog chain;
    engine::WebSocket* cascade = join(chain, "u61", "0", "", "9");
    ASSERT_TRUE(pumpUntil([&] { return chain.messages.size() == 1; }));
    server.setBalance("u61", 100000);
    spins->push({Kind::Cascade, "", false, 2});
    cascade->send(R"({"WebType":"gameStart","lineNum":25,"betNum":100})");
    ASSERT_TRUE(pumpUntil([&] { return chain.messages.size() == 2; }));
    cascade->send(R"({"WebType":"gameCalculation","lineNum":25,"betNum":100})");
    ASSERT_TRUE(pumpUntil([&] { return chain.messages.size() == 3; }));
    // The amount is checked to be above 0 in both answers, without tying the test to a value.
    for (size_t i : {1u, 2u}) {
        const rapidjson::Document d = parse(chain.messages[i]);
        EXPECT_STREQ(d["WebType"].GetString(), "gameCalculation");
        EXPECT_EQ(propOf(d).first, 1) << i;
        EXPECT_GT(propOf(d).second, 0) << i;
    }
}

// The faulty shift chain names column 3 for the refilled nodes; the prop
// push's faulty forms lack "param" or carry "propState" as a text.
TEST_F(TestServer, AShiftChainsFaultAndThePropPushsFaults) {
    using Kind = testserver::SpinHandlers::Result::Kind;
    auto spins = testserver::SpinHandlers::install(server);
    SocketLog log;
    engine::WebSocket* ws = join(log, "u62", "0", "", "13");
    ASSERT_TRUE(pumpUntil([&] { return log.messages.size() == 1; }));
    server.setBalance("u62", 100000);
    testserver::SpinHandlers::Result r(Kind::Cascade, "", false, 2);
    r.fault = true;
    spins->push(r);
    ws->send(R"({"WebType":"gameStart","lineNum":25,"betNum":100})");
    ASSERT_TRUE(pumpUntil([&] { return log.messages.size() == 2; }));
    std::vector<int> points;
    const rapidjson::Document first = parse(log.messages[1]);
    for (const auto& n : first["param"]["newView"].GetArray()) points.push_back(n["Point"].GetInt());
    // Column 3 of rows of five is 3, 8, 13, 18; a regular shift names column 0 instead, 0, 5, 10,
    // 15.
    EXPECT_EQ(points, (std::vector<int>{3, 8, 13, 18}));

    using Fault = testserver::PropHandlers::PushFault;
    const rapidjson::Document bare = parse(testserver::PropHandlers::propState(2, Fault::NoParam));
    EXPECT_STREQ(bare["WebType"].GetString(), "effects_PropState");
    EXPECT_FALSE(bare.HasMember("param"));
    const rapidjson::Document text = parse(testserver::PropHandlers::propState(2, Fault::StateAsText));
    // The state turns into text while propType stays a number, so the fault touches one field
    // alone.
    EXPECT_STREQ(text["param"]["propState"].GetString(), "1");
    EXPECT_EQ(text["param"]["propType"].GetInt(), 2);
}

TEST_F(TestServer, ThemeResultsAndTheirFaults) {
    using Result = testserver::SpinHandlers::Result;
    using Kind = Result::Kind;
    auto spins = testserver::SpinHandlers::install(server);
    SocketLog log;
    engine::WebSocket* ws = join(log, "u50", "0");
    ASSERT_TRUE(pumpUntil([&] { return log.messages.size() == 1; }));
    server.setBalance("u50", 100000);
    std::vector<Result> script;
    // Six in a row take the meter past its maximum and through a fresh start.
    for (int i = 0; i < 6; ++i) script.emplace_back(Kind::Lanterns);  // 9, 11, then from 0 again
    for (Kind k : {Kind::Wilds, Kind::BigCard, Kind::Puzzle, Kind::Loss}) script.emplace_back(k);
    for (Kind k : {Kind::Lanterns, Kind::Wilds, Kind::BigCard, Kind::Puzzle}) {
        script.emplace_back(k);
        // The same four kinds are queued again with the fault on, so indexes 10 to 13 are the
        // faulty counterparts.
        script.back().fault = true;
    }
    for (const Result& r : script) spins->push(r);
    for (size_t i = 0; i < script.size(); ++i) {
        ws->send(R"({"WebType":"gameStart","lineNum":25,"betNum":100})");
        // The join answer and i + 1 results. The 14 stakes of 2500 come to 35000, well within the
        // balance.
        ASSERT_TRUE(pumpUntil([&] { return log.messages.size() == i + 2; }));
    }
    auto p = [&](size_t i) { return parse(log.messages[i + 1]); };
    // Writes a value back to compact JSON, so a whole array can be compared with one literal.
    auto text = [](const rapidjson::Value& v) {
        rapidjson::StringBuffer b;
        rapidjson::Writer<rapidjson::StringBuffer> w(b);
        v.Accept(w);
        return std::string(b.GetString());
    };
    // From the room's 7, two a spin; past the maximum it starts from 0 again.
    const int meter[] = {9, 11, 2, 4, 6, 8};
    for (int i = 0; i < 6; ++i) {
        const rapidjson::Document d = p(i);
        EXPECT_EQ(d["param"]["viewSet"][2]["cardId"].GetInt(), 4000);
        // 7 + 2 = 9, then 11, which is above 10 and still shown; the next spin counts from 0 and
        // gives 2.
        EXPECT_EQ(d["param"]["loongjackpotNum"].GetInt(), meter[i]) << i;
        EXPECT_EQ(d["param"]["loongjackpotNumMax"].GetInt(), 10);
    }
    EXPECT_EQ(text(p(6)["param"]["wildSet"]), R"([{"point":7}])");
    const rapidjson::Document big = p(7);
    EXPECT_EQ(text(big["param"]["bigCardStr"]), R"([{"cardPoint":11}])");
    // Cells 1, 6 and 11 are column 1 in three rows of five; cardPoint names the last of them, 11.
    for (int cell : {1, 6, 11}) EXPECT_EQ(big["param"]["viewSet"][cell]["cardId"].GetInt(), 7);
    EXPECT_EQ(p(8)["param"]["puzzlePoint"].GetInt(), 7);
    EXPECT_EQ(p(8)["param"]["puzzleSum"].GetInt(), 4);
    // A loss still sends wildSet, as an empty array rather than leaving it out.
    EXPECT_EQ(text(p(9)["param"]["wildSet"]), "[]");
    EXPECT_EQ(p(10)["param"]["loongjackpotNumMax"].GetInt(), 0);
    // The faulty list names cell 99, beyond the 15 cells of this grid, and cell 7 twice.
    EXPECT_EQ(text(p(11)["param"]["wildSet"]), R"([{"point":99},{"point":7},{"point":7}])");
    EXPECT_EQ(text(p(12)["param"]["bigCardStr"]), R"([{"cardPoint":-1}])");
    // Cell 20 lies past the end of this grid, and of the 20-cell one as well, whose last index is
    // 19.
    EXPECT_EQ(p(13)["param"]["puzzlePoint"].GetInt(), 20);
}

} // namespace
