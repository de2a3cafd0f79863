/*
 * Drives WebSocket through a scripted transport, so connects, frames, failures and server closes
 * happen exactly when a test asks for them. A test feeds events in by connection index and then
 * runs frames, because delegates are called from the main loop only. In most tests the delegate is
 * the fixture's SocketLog, whose entries are compared as short strings and by socket pointer.
 * Sockets are reference counted by hand: open() hands the test one reference to release, and
 * liveCount() shows whether a socket outlives it.
 */
#include <gtest/gtest.h>

#include "engine/core/Log.h"
#include "engine/net/ScriptedWebSocketTransport.h"
#include "engine/net/WebSocket.h"
#include "tests/engine/net/NetTestSupport.h"
#include "tests/support/EngineTest.h"

using engine::RefPtr;
using engine::ScriptedWebSocketTransport;
using engine::WebSocket;
using nettest::SocketLog;
using Strings = std::vector<std::string>;

namespace {

class SocketScripted : public EngineTest {
protected:
    // Each test gets a new transport, so its connection indices start at 0.
    void SetUp() override {
        EngineTest::SetUp();
        transport = ScriptedWebSocketTransport::make();
        WebSocket::setTransport(transport);
    }
    // The owner's reference, as a controller would hold it.
    WebSocket* open(const std::string& url = "ws://127.0.0.1:8080/Velkor/websocket/u/1/-1/0/SIG") {
        // The new object's first reference goes to the caller, so every open() needs a matching
        // release(). EXPECT is used because gtest's ASSERT macros cannot stand in a function that
        // returns a value.
        auto* ws = new WebSocket();
        EXPECT_TRUE(ws->init(log, url));
        return ws;
    }
    std::shared_ptr<ScriptedWebSocketTransport> transport;
    SocketLog log;
};

TEST_F(SocketScripted, UnusableAddressesAreRefusedAndStartNothing) {
    // The cases cover missing and unsupported schemes, an absent host, a port above 65535, a port
    // with a letter in it, user info before the host, and a space in the path.
    for (const char* url : {"", "nonsense", "http://127.0.0.1/x", "wss://127.0.0.1/x", "ws://", "ws://:80/x",
                            "ws://127.0.0.1:99999/x", "ws://127.0.0.1:8a/x", "ws://user@127.0.0.1/x",
                            "ws://127.0.0.1/a b"}) {
        SCOPED_TRACE(url);
        // The RefPtr lets go of the socket at the end of each round, which the liveCount() check
        // after the loop depends on.
        RefPtr<WebSocket> ws(WebSocket::create());
        EXPECT_FALSE(ws->init(log, url));
        EXPECT_EQ(ws->getReadyState(), WebSocket::State::Closed);
    }
    EXPECT_EQ(transport->count(), 0u);
    EXPECT_EQ(WebSocket::liveCount(), 0u);
}

TEST_F(SocketScripted, EventsArriveInOrderInTheNextFrameAndMoveTheState) {
    WebSocket* ws = open();
    ASSERT_EQ(transport->count(), 1u);
    EXPECT_EQ(transport->at(0).url.target, "/Velkor/websocket/u/1/-1/0/SIG");
    EXPECT_EQ(ws->getReadyState(), WebSocket::State::Connecting);
    // A send while Connecting is dropped, not queued: the list of sent frames checked further down
    // holds only the later one.
    ws->send("too early");
    transport->accept(0);
    EXPECT_TRUE(log.events.empty()) << "nothing is delivered outside the main loop";
    runFrames(1);
    EXPECT_EQ(ws->getReadyState(), WebSocket::State::Open);
    ws->send(R"({"WebType":"gameStart"})");
    transport->message(0, R"({"WebType":"gameEnd"})");
    // The length is given because the data contains a zero byte; built from the bare literal, the
    // string would end after its first byte.
    transport->message(0, std::string("\x01\x00\x02", 3), true);
    // Both messages and the close are scripted before a single frame runs, so that one frame has
    // to deliver all three in order.
    transport->serverClose(0);
    runFrames(1);
    EXPECT_EQ(log.kinds(), (Strings{"open", "msg", "bin:3", "close"}));
    EXPECT_EQ(log.messages[0], R"({"WebType":"gameEnd"})");
    EXPECT_EQ(log.messages[1], std::string("\x01\x00\x02", 3));
    EXPECT_EQ(transport->at(0).sent, (Strings{R"({"WebType":"gameStart"})"})) << "the early send was dropped";
    EXPECT_EQ(ws->getReadyState(), WebSocket::State::Closed);
    for (auto& e : log.events) EXPECT_EQ(e.ws, ws);
    ws->send("after close");
    EXPECT_EQ(transport->at(0).sent.size(), 1u);
    // The close has been delivered by now, so the owner's reference is the last one and the count
    // drops to zero without another frame.
    ws->release();
    EXPECT_EQ(WebSocket::liveCount(), 0u);
}

TEST_F(SocketScripted, FailedConnectionGivesErrorThenClose) {
    struct Case {
        int code;
        const char* error;
    };
    for (Case c : {Case{0, "error:0"}, Case{1, "error:1"}, Case{2, "error:2"}}) {
        // The log is shared by all rounds, so the previous round's events must go before kinds()
        // is compared.
        log.events.clear();
        WebSocket* ws = open();
        // The transport keeps the connections of earlier rounds, so the newest one is at count() -
        // 1: index 0, then 1, then 2.
        transport->fail(transport->count() - 1, c.code);
        runFrames(1);
        EXPECT_EQ(log.kinds(), (Strings{c.error, "close"}));
        EXPECT_EQ(ws->getReadyState(), WebSocket::State::Closed);
        ws->release();
    }
}

TEST_F(SocketScripted, ReleasedSocketStaysAliveUntilItsCloseIsDelivered) {
    // With this off, a close request does not complete by itself, and the socket stays in Closing
    // until serverClose() is called.
    transport->setCloseOnRequest(false);
    WebSocket* ws = open();
    transport->accept(0);
    runFrames(1);
    ws->close();
    EXPECT_EQ(ws->getReadyState(), WebSocket::State::Closing);
    EXPECT_TRUE(transport->at(0).closeRequested);
    ws->release(); // the owner lets go at once
    // Something other than the owner still holds the socket here, and lets it go once the close
    // has been delivered.
    EXPECT_EQ(WebSocket::liveCount(), 1u);
    transport->message(0, "late frame");   // not delivered after close()
    transport->serverClose(0);
    runFrames(1);
    EXPECT_EQ(log.kinds(), (Strings{"open", "close"}));
    // The socket may already be gone at this point, so its pointer is only compared and must not
    // be dereferenced.
    EXPECT_EQ(log.events.back().ws, ws) << "the close carries the released socket's identity";
    EXPECT_EQ(WebSocket::liveCount(), 0u);
}

TEST_F(SocketScripted, ReplacedSocketsLateEventsCarryTheirOwnIdentity) {
    WebSocket* first = open();
    transport->accept(0);
    runFrames(1);
    // The second socket is created while the first is still alive, so their addresses must differ
    // and can serve as identities.
    WebSocket* second = open();
    // Here the transport answers the close request itself. The first socket's close is therefore
    // queued ahead of the second's open and message, which gives the order expected below.
    first->close();
    first->release();
    transport->accept(1);
    transport->message(1, "new");
    runFrames(1);
    ASSERT_EQ(log.kinds(), (Strings{"open", "close", "open", "msg"}));
    EXPECT_EQ(log.events[0].ws, first);
    EXPECT_EQ(log.events[1].ws, first);
    EXPECT_EQ(log.events[2].ws, second);
    EXPECT_EQ(log.events[3].ws, second);
    EXPECT_NE(first, second);
    second->release();
}

TEST_F(SocketScripted, DelegateMayReleaseAndReplaceTheSocketInsideItsCallback) {
    struct Owner : WebSocket::Delegate {
        WebSocket* held = nullptr;
        int opens = 0, closes = 0;
        void onOpen(WebSocket*) override { ++opens; }
        void onMessage(WebSocket* ws, const char*, size_t, bool) override {
            // An event from a socket that has already been replaced is ignored; without this check
            // it would close the new one.
            if (ws != held) return;
            held->close();
            // This drops the owner's reference while the socket is still inside its own callback,
            // so the socket has to survive until the callback returns.
            held->release();
            held = new WebSocket();
            held->init(*this, "ws://127.0.0.1:9/Velkor/websocket/again");
        }
        void onClose(WebSocket*) override { ++closes; }
        void onError(WebSocket*, WebSocket::ErrorCode) override {}
    } owner;
    owner.held = new WebSocket();
    ASSERT_TRUE(owner.held->init(owner, "ws://127.0.0.1:9/Velkor/websocket/first"));
    transport->accept(0);
    transport->message(0, "switch");
    runFrames(2);
    EXPECT_EQ(transport->count(), 2u);
    EXPECT_EQ(owner.closes, 1);
    // The test never accepts connection 1, so the replacement is still waiting. The single close
    // counted above belongs to the first socket.
    EXPECT_EQ(owner.held->getReadyState(), WebSocket::State::Connecting);
    owner.held->release();
}

TEST_F(SocketScripted, LogHoldsNeitherPathNorFrames) {
    // The capture starts before open(), so that lines logged while connecting are covered too.
    engine::LogCapture captured;
    WebSocket* ws = open("ws://127.0.0.1:8080/Velkor/websocket/USER77/3/-1/0/SIGNATURE99");
    transport->accept(0);
    runFrames(1);
    ws->send(R"({"WebType":"SendChat","text":"FRAMESECRET"})");
    transport->message(0, R"({"WebType":"effects_Chat","text":"INCOMINGSECRET"})");
    // Failing an open connection brings the error path's logging under the same check.
    transport->fail(0, 2);
    runFrames(1);
    ws->release();
    // Host, port and the first path segment may be logged. Finding them also proves that the
    // capture is not empty, without which the checks below would pass trivially.
    EXPECT_TRUE(captured.contains("127.0.0.1:8080/Velkor")) << captured.text();
    for (const char* secret : {"USER77", "SIGNATURE99", "websocket/", "FRAMESECRET", "INCOMINGSECRET"})
        EXPECT_FALSE(captured.contains(secret)) << secret;
}

} // namespace
