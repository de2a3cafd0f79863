// The Beast WebSocket client against the in-process test server's room socket.
#include <gtest/gtest.h>
#include <rapidjson/document.h>

#include "engine/core/Log.h"
#include "engine/net/NetLimits.h"
#include "engine/net/WebSocket.h"
#include "testserver/Server.h"
#include "tests/engine/net/NetTestSupport.h"
#include "tests/support/EngineTest.h"

using engine::WebSocket;
using nettest::SocketLog;
using Strings = std::vector<std::string>;

namespace {

// Runs a real server and a real socket, so events arrive at times the test does not control. Each
// test pumps the main loop until the log shows what it waits for, or a time limit ends the wait.
class SocketReal : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        ASSERT_TRUE(server.start());
    }
    // The client lets go of its socket and the engine is torn down while the server is still up;
    // the server stops last.
    void TearDown() override {
        if (ws) ws->release();
        EngineTest::TearDown();
        server.stop();
    }
    // The path has five segments after the base, for example "u1001/3/-1/0/" followed by the
    // signature. The server refuses a wrong signature or a missing segment.
    std::string roomUrl(const std::string& user = "u1001", const std::string& kind = "0") {
        return server.socketBase() + user + "/3/-1/" + kind + "/" + server.signatureFor(user);
    }
    // Overwrites ws without releasing it, so a test that reconnects must release the old socket
    // first. A true result only means that the attempt began; success or failure shows up later as
    // events.
    bool connect(const std::string& url) {
        ws = new WebSocket();
        return ws->init(log, url);
    }
    // Returns at once if the event is already in the log, so clear the log before waiting for a
    // second event of the same kind.
    bool waitFor(const std::string& what, double seconds = 5) {
        return pumpUntil([&] { return log.has(what); }, seconds);
    }
    testserver::Server server;
    SocketLog log;
    WebSocket* ws = nullptr;
    const std::thread::id mainThread = std::this_thread::get_id();
};

TEST_F(SocketReal, JsonFrameRoundTrip) {
    ASSERT_TRUE(connect(roomUrl()));
    // The server sends gameOpen by itself after the join, so the first message is there before the
    // client has sent anything.
    ASSERT_TRUE(waitFor("msg"));
    EXPECT_EQ(ws->getReadyState(), WebSocket::State::Open);
    rapidjson::Document open;
    open.Parse(log.messages[0].c_str());
    ASSERT_TRUE(open.IsObject());
    EXPECT_STREQ(open["WebType"].GetString(), "gameOpen");
    EXPECT_STREQ(open["code"].GetString(), "0001");

    ws->send(R"({"WebType":"gameStart","lineNum":25,"betNum":100})");
    ASSERT_TRUE(pumpUntil([&] { return log.messages.size() == 2; }));
    rapidjson::Document end;
    end.Parse(log.messages[1].c_str());
    ASSERT_TRUE(end.IsObject());
    EXPECT_STREQ(end["WebType"].GetString(), "gameEnd");
    EXPECT_STREQ(end["code"].GetString(), "0001");
    // The stake is lineNum times betNum, 25 * 100 = 2500, and it is taken from the starting chips.
    EXPECT_EQ(end["param"]["totalMoney"].GetInt64(), testserver::Server::kStartingChips - 2500);
    auto frames = server.frames();
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_EQ(frames[0].text, R"({"WebType":"gameStart","lineNum":25,"betNum":100})");
    for (auto& e : log.events) EXPECT_EQ(e.thread, mainThread);
}

TEST_F(SocketReal, ServerCloseDeliversCloseOnTheMainThread) {
    ASSERT_TRUE(connect(roomUrl()));
    ASSERT_TRUE(waitFor("msg"));
    server.closeSockets();
    ASSERT_TRUE(waitFor("close"));
    EXPECT_EQ(log.kinds(), (Strings{"open", "msg", "close"}));
    EXPECT_EQ(ws->getReadyState(), WebSocket::State::Closed);
    for (auto& e : log.events) EXPECT_EQ(e.thread, mainThread);
    // Already zero while the test still holds ws, so the count follows running connections and not
    // references to the object.
    EXPECT_EQ(WebSocket::liveCount(), 0u);
}

TEST_F(SocketReal, ClientCloseReachesTheServer) {
    ASSERT_TRUE(connect(roomUrl()));
    ASSERT_TRUE(waitFor("msg"));
    ws->close();
    ws->release(); // the engine keeps it until the close arrives
    // Stops TearDown from releasing the socket a second time. The log belongs to the fixture and
    // can still receive the close.
    ws = nullptr;
    ASSERT_TRUE(waitFor("close"));
    // The server notices the close on its own side, possibly later than the client's event, so
    // this needs its own wait.
    EXPECT_TRUE(pumpUntil([&] { return server.socketsClosedByClient() == 1; }));
    EXPECT_EQ(WebSocket::liveCount(), 0u);
}

// One request triggers three replies: a 1 MiB frame, a fragmented text and a binary frame. With
// the opening message that makes four, and their order must hold.
TEST_F(SocketReal, LongAndFragmentedMessagesArriveWhole) {
    const std::string big(1 << 20, 'x');
    server.setMessageHandler("echo", [](testserver::SocketPeer& peer, const rapidjson::Document& d) {
        std::string text = d["text"].GetString();
        peer.send(text);
        // The text is 10 + 1000 + 2 = 1012 bytes, so pieces of 7 bytes make 145 frames that must
        // arrive as one message.
        peer.sendFragmented("{\"piece\":\"" + text.substr(0, 1000) + "\"}", 7);
        peer.sendBinary(std::string("\0\1\2\3", 4));
    });
    ASSERT_TRUE(connect(roomUrl()));
    ASSERT_TRUE(waitFor("msg"));
    ws->send("{\"WebType\":\"echo\",\"text\":\"" + big + "\"}");
    ASSERT_TRUE(pumpUntil([&] { return log.messages.size() == 4; }, 10));
    EXPECT_EQ(log.messages[1], big);
    EXPECT_EQ(log.messages[2], "{\"piece\":\"" + big.substr(0, 1000) + "\"}");
    EXPECT_EQ(log.messages[3], std::string("\0\1\2\3", 4));
    EXPECT_EQ(log.kinds().back(), "bin:4");
}

// Failures before the socket opens give one error and then the close, with no "open". The code is
// 0 when the attempt times out and 1 when the port is closed or the handshake is refused.
TEST_F(SocketReal, FailedConnectionsGiveErrorThenClose) {
    struct Case {
        const char* name;
        std::string url;
        const char* error;
    };
    nettest::StuckListener stuck;
    ASSERT_TRUE(stuck.full());
    std::string closedPort;
    {
        // Starting and stopping a second server yields an address that was valid a moment ago and
        // now has no listener.
        testserver::Server gone;
        ASSERT_TRUE(gone.start());
        closedPort = gone.socketBase() + "a/1/-1/0/x";
        gone.stop();
    }
    // Only the unanswered case runs into this limit; one second keeps it well inside the
    // five-second wait below.
    WebSocket::setConnectTimeout(1);
    const Case cases[] = {
        {"closed port", closedPort, "error:1"},
        {"refused signature", server.socketBase() + "u1/3/-1/0/wrongsignature", "error:1"},
        {"four segments", server.socketBase() + "u1/3/-1/0", "error:1"},
        {"no answer", "ws://127.0.0.1:" + std::to_string(stuck.port()) + "/Velkor/websocket/a", "error:0"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Without this, waitFor("close") would be satisfied by the previous case's close.
        log.events.clear();
        if (ws) ws->release();
        ASSERT_TRUE(connect(c.url));
        ASSERT_TRUE(waitFor("close", 5));
        EXPECT_EQ(log.kinds(), (Strings{c.error, "close"}));
        EXPECT_EQ(log.events[0].thread, mainThread);
        EXPECT_EQ(ws->getReadyState(), WebSocket::State::Closed);
    }
    // The server counts a join only after accepting the handshake, so the refused attempts leave
    // no trace here.
    EXPECT_TRUE(server.joins().empty());
}

// The user name and signature are part of the URL, and the chat text is part of a frame. The log
// may show only the host, the port and the first path segment.
TEST_F(SocketReal, LogHoldsNoPathOrFrame) {
    engine::LogCapture captured;
    ASSERT_TRUE(connect(roomUrl("USER4242")));
    ASSERT_TRUE(waitFor("msg"));
    ws->send(R"({"WebType":"SendChat","text":"FRAMESECRET"})");
    ws->close();
    ASSERT_TRUE(waitFor("close"));
    EXPECT_TRUE(captured.contains("127.0.0.1:" + std::to_string(server.port()) + "/Velkor")) << captured.text();
    for (const std::string& secret :
         {std::string("USER4242"), server.signatureFor("USER4242"), std::string("FRAMESECRET"),
          std::string("websocket/"), std::string("gameOpen")})
        EXPECT_FALSE(captured.contains(secret)) << secret;
}

// A message over the cap, whole or in pieces each under it, is refused from the
// frame headers: an error event, the close, one log line naming the host and
// the cap; a new socket then works.
TEST_F(SocketReal, MessagesOverTheCapAreAnErrorAndANewSocketWorks) {
    const size_t cap = engine::kMaxSocketFrameBytes;
    struct Case {
        const char* name;
        size_t bytes;
        size_t pieceSize;  // 0: one frame
    };
    // The first case is the smallest size that must fail. The last uses quarter-cap pieces, so no
    // single frame is too long and only the running total goes over.
    const Case cases[] = {
        {"one frame over the cap", cap + 1, 0},
        {"sixteen times the cap", 16 * cap, 0},
        {"pieces under the cap adding up over it", cap + 1, cap / 4},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        server.setMessageHandler("big", [&c](testserver::SocketPeer& peer, const rapidjson::Document&) {
            std::string text(c.bytes, 'x');
            if (c.pieceSize) peer.sendFragmented(text, c.pieceSize);
            else peer.send(text);
        });
        engine::LogCapture captured;
        // Assigning a new value empties the log in place; its address stays the same, so it can go
        // on serving as the delegate.
        log = SocketLog();
        if (ws) ws->release();
        ASSERT_TRUE(connect(roomUrl()));
        ASSERT_TRUE(waitFor("msg"));
        ws->send(R"({"WebType":"big"})");
        // The wait is longer here because the largest case has the server send sixteen times the
        // cap.
        ASSERT_TRUE(waitFor("close", 20));
        EXPECT_EQ(log.kinds(), (Strings{"open", "msg", "error:2", "close"}));
        EXPECT_TRUE(captured.contains("127.0.0.1:" + std::to_string(server.port()) + "/Velkor: message over the " +
                                      std::to_string(cap) + "-byte cap"))
            << captured.text();
        EXPECT_FALSE(captured.contains("xxxx"));

        // The second half proves that the refusal harmed only the one connection: a fresh socket
        // to the same server plays a normal round.
        log = SocketLog();
        ws->release();
        ASSERT_TRUE(connect(roomUrl()));
        ASSERT_TRUE(waitFor("msg"));
        ws->send(R"({"WebType":"gameStart","lineNum":25,"betNum":100})");
        ASSERT_TRUE(pumpUntil([&] { return log.messages.size() == 2; }));
        EXPECT_NE(log.messages[1].find("gameEnd"), std::string::npos);
        ws->close();
        ASSERT_TRUE(waitFor("close"));
    }
}

// The other side of the limit: a message of exactly cap bytes is delivered and the socket stays
// open, while cap + 1 is refused in the test above.
TEST_F(SocketReal, AMessageOfExactlyTheCapArrives) {
    const size_t cap = engine::kMaxSocketFrameBytes;
    server.setMessageHandler("big", [cap](testserver::SocketPeer& peer, const rapidjson::Document&) {
        peer.send(std::string(cap, 'y'));
    });
    ASSERT_TRUE(connect(roomUrl()));
    ASSERT_TRUE(waitFor("msg"));
    ws->send(R"({"WebType":"big"})");
    ASSERT_TRUE(pumpUntil([&] { return log.messages.size() == 2; }, 20));
    EXPECT_EQ(log.messages[1].size(), cap);
    EXPECT_EQ(ws->getReadyState(), WebSocket::State::Open);
}

} // namespace
