/*
 * Drives the shared HttpClient through a scripted transport, so a test decides when a request is
 * answered, with what, and after how much virtual time. A request goes from the client to the
 * transport, where it gets an index in the order of sending. The test answers it by that index or
 * by a rule set beforehand, and the callback runs only once the test runs frames or advances the
 * clock. Most checks therefore come in pairs: nothing delivered before the frame, the expected
 * result after it.
 */
#include <gtest/gtest.h>

#include "engine/core/Log.h"
#include "engine/net/HttpClient.h"
#include "engine/net/ScriptedHttpTransport.h"
#include "tests/engine/net/NetTestSupport.h"
#include "tests/support/EngineTest.h"

using engine::HttpClient;
using engine::HttpRequest;
using engine::ScriptedHttpTransport;
using nettest::Completion;
using nettest::makeRequest;

namespace {

// Each test gets its own transport, so index 0 is the first request that test sends. The client is
// the process-wide instance, which is why the transport has to be swapped in before anything is
// sent.
class HttpScripted : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        transport = ScriptedHttpTransport::make();
        HttpClient::getInstance()->setTransport(transport);
    }
    HttpClient* client() { return HttpClient::getInstance(); }
    std::shared_ptr<ScriptedHttpTransport> transport;
};

// An HTTP error status still carries its code and body and gets an error text made from the
// status, such as "HTTP 404". A transport failure has code 0, no body, and the transport's own
// text.
TEST_F(HttpScripted, ResponseFieldsFollowTheOutcome) {
    struct Case {
        const char* name;
        bool fail;
        long status;
        bool succeeded;
        long code;
        const char* error;
    };
    const Case cases[] = {
        {"200", false, 200, true, 200, ""},
        {"204", false, 204, true, 204, ""},
        {"404", false, 404, false, 404, "HTTP 404"},
        {"500", false, 500, false, 500, "HTTP 500"},
        {"transport failure", true, 0, false, 0, "Connection refused"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Completion done;
        auto* r = makeRequest(HttpRequest::Type::Post, "http://127.0.0.1/Velkor/a.asp", "k=v", &done, "tagA");
        int marker = 7;
        // The marker lives on this iteration's stack, so the callback must run before the
        // iteration ends; the runFrames call below sees to that.
        r->setUserData(&marker);
        void* seenUserData = nullptr;
        // Setting a callback replaces the one makeRequest installed. The old one is copied here
        // and called from the new one, so that the Completion is still filled in.
        auto inner = r->getResponseCallback();
        r->setResponseCallback([&, inner](HttpClient* cl, engine::HttpResponse* res) {
            seenUserData = res->getHttpRequest()->getUserData();
            inner(cl, res);
        });
        client()->send(r);
        // The transport is shared by all five cases and keeps the requests already answered, so
        // the newest one is last: index 0 for the first case, 4 for the fifth.
        size_t index = transport->count() - 1;
        // The explicit length of 6 matters: built from the literal alone, the string would stop at
        // the NUL and hold only "body".
        if (c.fail) transport->fail(index, "Connection refused");
        else transport->respond(index, c.status, std::string("body\0x", 6));
        EXPECT_FALSE(done.called) << "delivered inside the transport's call, not by the main loop";
        runFrames(1);
        ASSERT_TRUE(done.called);
        EXPECT_EQ(done.succeeded, c.succeeded);
        EXPECT_EQ(done.code, c.code);
        EXPECT_EQ(done.error, c.error);
        EXPECT_EQ(done.tag, "tagA");
        EXPECT_EQ(seenUserData, &marker);
        if (!c.fail) EXPECT_EQ(done.body, std::string("body\0x", 6)); // length kept, NUL inside
        else EXPECT_TRUE(done.body.empty());
    }
    EXPECT_EQ(client()->pendingCount(), 0u);
}

// Requests sent with send() run one at a time, while sendImmediate() bypasses that queue. Answers
// are given here in the order 2, 3, 1, yet the callbacks run as 3, 1, 2.
TEST_F(HttpScripted, QueuedRequestsFinishInOrderAndImmediateOnesAreNotHeld) {
    std::vector<int> order;
    auto add = [&](int n, bool immediate) {
        auto* r = HttpRequest::create();
        r->setRequestType(immediate ? HttpRequest::Type::Get : HttpRequest::Type::Post);
        r->setUrl("http://127.0.0.1/Velkor/p" + std::to_string(n) + ".asp");
        // n is captured by value because it is a parameter that is gone when the callback runs;
        // order belongs to the test and outlives the frames.
        r->setResponseCallback([&order, n](HttpClient*, engine::HttpResponse*) { order.push_back(n); });
        if (immediate) client()->sendImmediate(r);
        else client()->send(r);
    };
    add(1, false);
    add(2, false);
    add(3, true);
    // Indexes follow the order of sending, not of starting, so a request still waiting in the
    // queue can already be looked up.
    EXPECT_TRUE(transport->at(0).started);
    EXPECT_FALSE(transport->at(1).started) << "the second post waits for the first";
    EXPECT_TRUE(transport->at(2).started) << "an immediate request does not wait";

    transport->respond(1, 200, "second");   // answered early: must wait for its turn
    transport->respond(2, 200, "picture");
    runFrames(2);
    EXPECT_EQ(order, (std::vector<int>{3}));
    // Finishing the first post lets the second start, and the answer stored for it earlier is then
    // delivered without another respond().
    transport->respond(0, 200, "first");
    runFrames(2);
    EXPECT_EQ(order, (std::vector<int>{3, 1, 2}));
}

// Time-outs set on a request win over the client's. Otherwise the client's values are taken when
// send() is called: x.asp keeps 7 and 9 although the client changes to 10 and 12 while it still
// waits behind guess.asp.
TEST_F(HttpScripted, TimeOutsComeFromTheRequestOrTheClientAtHandOver) {
    client()->setTimeoutForConnect(7);
    client()->setTimeoutForRead(9);
    Completion a, b, c;
    auto* guess = makeRequest(HttpRequest::Type::Post, "http://h/Velkor/guess.asp", "", &a);
    guess->setTimeouts(4, 6);
    client()->send(guess);
    client()->send(makeRequest(HttpRequest::Type::Post, "http://h/Velkor/x.asp", "", &b));
    client()->setTimeoutForConnect(10);
    client()->setTimeoutForRead(12);
    client()->send(makeRequest(HttpRequest::Type::Post, "http://h/Velkor/y.asp", "", &c));
    ASSERT_EQ(transport->count(), 3u);
    EXPECT_EQ(transport->at(0).exchange.connectTimeout, 4);
    EXPECT_EQ(transport->at(0).exchange.readTimeout, 6);
    EXPECT_EQ(transport->at(1).exchange.connectTimeout, 7);
    EXPECT_EQ(transport->at(1).exchange.readTimeout, 9);
    EXPECT_EQ(transport->at(2).exchange.connectTimeout, 10);
    EXPECT_EQ(transport->at(2).exchange.readTimeout, 12);
}

// All three are immediate, so their delays run side by side from the start. The clock passes about
// 0.9, 1.1 and 2.1 seconds, which brackets the failure due at 1.0 and puts the late reply, due at
// 2.0, before the last check.
TEST_F(HttpScripted, ScriptedRulesAnswerAfterVirtualDelays) {
    transport->when("slow.asp", ScriptedHttpTransport::reply(200, "late", 2.0));
    transport->when("down.asp", ScriptedHttpTransport::failure("Timeout was reached", 1.0));
    transport->when("fast.asp", ScriptedHttpTransport::reply(200, "now"));
    Completion slow, down, fast;
    client()->sendImmediate(makeRequest(HttpRequest::Type::Get, "http://h/Velkor/slow.asp", "", &slow));
    client()->sendImmediate(makeRequest(HttpRequest::Type::Get, "http://h/Velkor/down.asp", "", &down));
    client()->sendImmediate(makeRequest(HttpRequest::Type::Get, "http://h/Velkor/fast.asp", "", &fast));
    runFrames(1);
    EXPECT_TRUE(fast.called);
    EXPECT_EQ(fast.body, "now");
    advance(0.9);
    EXPECT_FALSE(down.called);
    advance(0.2);
    EXPECT_TRUE(down.called);
    EXPECT_FALSE(down.succeeded);
    EXPECT_EQ(down.error, "Timeout was reached");
    EXPECT_FALSE(slow.called);
    advance(1.0);
    EXPECT_TRUE(slow.called);
    EXPECT_EQ(slow.body, "late");
}

// The delay of b counts from its start, not from send(). Three seconds pass without using up any
// of its one second; once a is answered, 0.5 is too early and 1.1 is enough.
TEST_F(HttpScripted, QueuedDelayStartsWhenTheRequestStarts) {
    transport->when("b.asp", ScriptedHttpTransport::reply(200, "b", 1.0));
    Completion a, b;
    client()->send(makeRequest(HttpRequest::Type::Post, "http://h/Velkor/a.asp", "", &a));
    client()->send(makeRequest(HttpRequest::Type::Post, "http://h/Velkor/b.asp", "", &b));
    advance(3.0);
    EXPECT_FALSE(b.called) << "b cannot start while a holds the worker";
    transport->respond(0, 200, "a");
    advance(0.5);
    EXPECT_TRUE(a.called);
    EXPECT_FALSE(b.called);
    advance(0.6);
    EXPECT_TRUE(b.called);
}

// Sending from inside a callback must work while the client is still delivering the first
// response. The new request reaches the transport as index 1.
TEST_F(HttpScripted, CallbackMaySendAnotherRequestAndTheRequestOutlivesItsCreator) {
    Completion second;
    bool firstRan = false;
    auto* r = HttpRequest::create();
    r->setRequestType(HttpRequest::Type::Post);
    r->setUrl("http://h/Velkor/one.asp");
    r->setResponseCallback([&](HttpClient* c, engine::HttpResponse* res) {
        firstRan = true;
        EXPECT_EQ(res->getHttpRequest()->getUrl(), "http://h/Velkor/one.asp");
        c->send(makeRequest(HttpRequest::Type::Post, "http://h/Velkor/two.asp", "", &second));
    });
    client()->send(r);
    runFrames(3); // the pool drained: only the client keeps the request
    transport->respond(0, 200, "{}");
    runFrames(1);
    EXPECT_TRUE(firstRan);
    ASSERT_EQ(transport->count(), 2u);
    transport->respond(1, 200, "{}");
    runFrames(1);
    EXPECT_TRUE(second.called);
}

// After shutdown a late answer is refused by the transport, the callback is not run, and nothing
// stays pending.
TEST_F(HttpScripted, ShutdownDropsRequestsInFlight) {
    Completion done;
    client()->send(makeRequest(HttpRequest::Type::Post, "http://h/Velkor/a.asp", "", &done));
    client()->shutdown();
    EXPECT_FALSE(transport->respond(0, 200, "x")) << "the transport was shut down";
    runFrames(2);
    EXPECT_FALSE(done.called);
    EXPECT_EQ(client()->pendingCount(), 0u);
}

TEST_F(HttpScripted, LogNamesHostAndFirstSegmentButNoBodyQueryOrPage) {
    // The capture has to exist before the request is sent, or lines logged on the way out would be
    // missed.
    engine::LogCapture captured;
    Completion done;
    client()->send(makeRequest(HttpRequest::Type::Post,
                               "http://127.0.0.1:8080/Velkor/userender.asp?token=QUERYSECRET",
                               "userCode=42&md5=BODYSECRET", &done));
    transport->respond(0, 200, R"({"code":"0001","param":[{"pw":"REPLYSECRET"}]})");
    runFrames(1);
    ASSERT_TRUE(done.called);
    EXPECT_TRUE(captured.contains("POST 127.0.0.1:8080/Velkor -> 200")) << captured.text();
    // One marker for each place data could leak from: request body, query, reply, page name and a
    // body parameter's name.
    for (const char* secret : {"BODYSECRET", "QUERYSECRET", "REPLYSECRET", "userender", "userCode"})
        EXPECT_FALSE(captured.contains(secret)) << secret;
}

} // namespace
