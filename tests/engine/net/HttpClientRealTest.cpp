// The libcurl client against the in-process test server, over loopback.
#include <chrono>

#include <gtest/gtest.h>

#include "engine/core/Log.h"
#include "engine/net/HttpClient.h"
#include "engine/net/NetLimits.h"
#include "testserver/Server.h"
#include "tests/engine/net/NetTestSupport.h"
#include "tests/support/EngineTest.h"

using engine::HttpClient;
using engine::HttpRequest;
using nettest::Completion;
using nettest::makeRequest;
using testserver::Fault;
using testserver::FormPair;

namespace {

// Starts a fresh server for each test and checks the client from both ends: Completion holds what
// the callback saw, the server what arrived. Callbacks write into locals of the test body, so a
// test waits for its requests before those locals go out of scope.
class HttpReal : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        // A fatal failure here makes gtest skip the test body, so no test runs without a server.
        ASSERT_TRUE(server.start());
        client()->setTimeoutForConnect(5);
        client()->setTimeoutForRead(10);
    }
    void TearDown() override {
        EngineTest::TearDown(); // joins the client's workers first
        server.stop();
    }
    HttpClient* client() { return HttpClient::getInstance(); }
    // Responses are delivered on the main thread, so waiting has to pump the engine and not block.
    // Returns false when the time runs out, which is why callers assert on it.
    bool wait(const Completion& c, double seconds = 10) {
        return pumpUntil([&] { return c.called; }, seconds);
    }
    static double since(std::chrono::steady_clock::time_point t) {
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - t).count();
    }
    testserver::Server server;
    // Taken while the fixture is constructed, which gtest does on the thread that later runs the
    // test body.
    const std::thread::id mainThread = std::this_thread::get_id();
};

TEST_F(HttpReal, PostBodyWithPlusAndAmpersandArrivesIntact) {
    server.setPageHandler("echo.asp", [](const testserver::Request& r) {
        return testserver::Reply::envelope("0001", "", "[{\"n\":\"" + std::to_string(r.form.size()) + "\"}]");
    });
    // Holds the characters that careless encoding would damage. %2B must decode to a plus while
    // the bare + decodes to a space, and %26 has to stay inside `name` and not start a fifth
    // field.
    const std::string body = "sig=ab%2Bc%2F%3D&name=x%26userCode%3D1&raw=a+b&plain=-_.~";
    Completion done;
    client()->send(makeRequest(HttpRequest::Type::Post, server.pageBase() + "echo.asp", body, &done));
    ASSERT_TRUE(wait(done));
    EXPECT_TRUE(done.succeeded) << done.error;
    EXPECT_EQ(done.thread, mainThread);
    auto recorded = server.requests();
    ASSERT_EQ(recorded.size(), 1u);
    EXPECT_EQ(recorded[0].method, "POST");
    EXPECT_EQ(recorded[0].route, "echo.asp");
    EXPECT_EQ(recorded[0].body, body) << "the bytes on the wire are the bytes given";
    EXPECT_EQ(recorded[0].form, (std::vector<FormPair>{{"sig", "ab+c/="}, {"name", "x&userCode=1"}, {"raw", "a b"},
                                                       {"plain", "-_.~"}}));
}

TEST_F(HttpReal, ConnectTimeOutOnAListenerThatNeverAnswers) {
    nettest::StuckListener stuck;
    // With the backlog full, the system leaves a new connection unanswered, so the request hangs
    // while connecting and not while reading.
    ASSERT_TRUE(stuck.full()) << "could not fill the loopback listener's backlog";
    Completion done;
    auto* r = makeRequest(HttpRequest::Type::Post, "http://127.0.0.1:" + std::to_string(stuck.port()) + "/Velkor/a.asp",
                          "k=v", &done);
    // 1 s to connect and 3 s to read, in place of the fixture's 5 and 10. The bounds of 0.9 and
    // 2.9 s below accept the first limit and rule out the others.
    r->setTimeouts(1, 3);
    auto started = std::chrono::steady_clock::now();
    client()->send(r);
    ASSERT_TRUE(wait(done, 10));
    double elapsed = since(started);
    EXPECT_FALSE(done.succeeded);
    // Code 0 means that no HTTP status was received.
    EXPECT_EQ(done.code, 0);
    EXPECT_FALSE(done.error.empty());
    EXPECT_EQ(done.thread, mainThread);
    EXPECT_GE(elapsed, 0.9) << "gave up before the connect time-out";
    EXPECT_LT(elapsed, 2.9) << "the connect time-out, not the read one, ended it";
}

TEST_F(HttpReal, ReadTimeOutOnAPageThatNeverAnswers) {
    server.setPageFault("silent.asp", Fault::of(Fault::Kind::NoAnswer));
    Completion done;
    auto* r = makeRequest(HttpRequest::Type::Post, server.pageBase() + "silent.asp", "k=v", &done);
    // The connection succeeds here, so the 2 s read limit ends the request. The upper bound of 8 s
    // is loose for slow machines but still below the client-wide 10 s.
    r->setTimeouts(1, 2);
    auto started = std::chrono::steady_clock::now();
    client()->send(r);
    ASSERT_TRUE(wait(done, 10));
    double elapsed = since(started);
    EXPECT_FALSE(done.succeeded);
    EXPECT_FALSE(done.error.empty());
    EXPECT_GE(elapsed, 1.8);
    EXPECT_LT(elapsed, 8.0);
    // One arrival shows that a request that timed out was not sent again.
    EXPECT_EQ(server.count("silent.asp"), 1);
}

TEST_F(HttpReal, QueuedPostsCompleteInTheOrderSent) {
    // Slowing the first page exposes any overlap: if the queue ran posts in parallel, the other
    // four would finish ahead of it.
    server.setPageFault("p0.asp", Fault::delay(0.3));
    std::vector<int> order;
    for (int i = 0; i < 5; ++i) {
        auto* r = HttpRequest::create();
        r->setRequestType(HttpRequest::Type::Post);
        r->setUrl(server.pageBase() + "p" + std::to_string(i) + ".asp");
        r->setRequestData("a=1", 3);
        // `i` is captured by value, since each callback must report the number it was sent with
        // and not the loop's last one.
        r->setResponseCallback([&order, i, this](HttpClient*, engine::HttpResponse* res) {
            EXPECT_EQ(std::this_thread::get_id(), mainThread);
            EXPECT_TRUE(res->isSucceed());
            order.push_back(i);
        });
        client()->send(r);
    }
    ASSERT_TRUE(pumpUntil([&] { return order.size() == 5; }, 10));
    EXPECT_EQ(order, (std::vector<int>{0, 1, 2, 3, 4}));
    auto recorded = server.requests();
    ASSERT_EQ(recorded.size(), 5u);
    for (int i = 0; i < 5; ++i) EXPECT_EQ(recorded[i].route, "p" + std::to_string(i) + ".asp");
}

TEST_F(HttpReal, ImmediateGetIsNotHeldBehindASlowPost) {
    server.setPageFault("slow.asp", Fault::delay(2.0));
    Completion post, get;
    client()->send(makeRequest(HttpRequest::Type::Post, server.pageBase() + "slow.asp", "a=1", &post));
    client()->sendImmediate(makeRequest(HttpRequest::Type::Get, server.pageBase() + "TXImag/100001.jpeg", "", &get));
    ASSERT_TRUE(wait(get));
    // The post is delayed by 2 s, so it is still open when the picture arrives, unless the two
    // shared a worker.
    EXPECT_FALSE(post.called) << "the GET waited for the post";
    EXPECT_TRUE(get.succeeded);
    ASSERT_GE(get.body.size(), 3u);
    EXPECT_EQ(get.body.substr(0, 3), std::string("\xFF\xD8\xFF", 3)) << "a JPEG";
    // The post writes into a local, so it has to finish before the test returns.
    ASSERT_TRUE(wait(post));
    EXPECT_TRUE(post.succeeded);
    EXPECT_EQ(post.thread, mainThread);
}

TEST_F(HttpReal, FailuresCarryStatusOrTransportText) {
    server.setPageFault("broken.asp", Fault::of(Fault::Kind::Status500));
    server.setPageFault("cut.asp", Fault::of(Fault::Kind::Close));
    Completion broken, cut, refused;
    client()->send(makeRequest(HttpRequest::Type::Post, server.pageBase() + "broken.asp", "a=1", &broken));
    client()->send(makeRequest(HttpRequest::Type::Post, server.pageBase() + "cut.asp", "a=1", &cut));
    {
        // Starting and stopping a second server gives a port that was just in use and now has no
        // listener, so connecting to it fails. The address must be read before the stop.
        testserver::Server gone;
        ASSERT_TRUE(gone.start());
        std::string url = gone.pageBase() + "a.asp";
        gone.stop();
        client()->sendImmediate(makeRequest(HttpRequest::Type::Post, url, "a=1", &refused));
    }
    ASSERT_TRUE(wait(broken) && wait(cut) && wait(refused));
    EXPECT_FALSE(broken.succeeded);
    // A status failure still delivers the code and the page's body; the two transport failures
    // below have just an error text.
    EXPECT_EQ(broken.code, 500);
    EXPECT_EQ(broken.error, "HTTP 500");
    EXPECT_EQ(broken.body, "server error");
    EXPECT_FALSE(cut.succeeded);
    EXPECT_EQ(cut.code, 0);
    EXPECT_FALSE(cut.error.empty());
    EXPECT_FALSE(refused.succeeded);
    EXPECT_FALSE(refused.error.empty());
}

TEST_F(HttpReal, LogHoldsNoBodyPageOrReply) {
    engine::LogCapture captured;
    server.setPageHandler("secretpage.asp",
                          [](const testserver::Request&) { return testserver::Reply::envelope("0001", "REPLYSECRET"); });
    Completion done;
    client()->send(makeRequest(HttpRequest::Type::Post, server.pageBase() + "secretpage.asp",
                               "userCode=1&md5=BODYSECRET", &done));
    ASSERT_TRUE(wait(done));
    // The client received the server's refusal, which makes "signature refused" the reply text
    // that must stay out of the log.
    EXPECT_EQ(done.body, R"({"code":"0005","msg":"signature refused","param":[]})");
    // The logged address ends at the directory: host, port and status are there, but the page name
    // is not.
    EXPECT_TRUE(captured.contains("http POST 127.0.0.1:" + std::to_string(server.port()) + "/Velkor -> 200"))
        << captured.text();
    for (const char* secret : {"BODYSECRET", "secretpage", "REPLYSECRET", "signature refused", "userCode"})
        EXPECT_FALSE(captured.contains(secret)) << secret;
}

TEST_F(HttpReal, QueuedAndImmediateRequestsKeepTheirConnections) {
    // Each request is finished before the next is sent, so a kept connection is free every time
    // and six requests need two connections.
    for (int round = 0; round < 3; ++round) {
        Completion post, get;
        client()->send(makeRequest(HttpRequest::Type::Post, server.pageBase() + "p.asp", "a=1", &post));
        ASSERT_TRUE(wait(post));
        client()->sendImmediate(makeRequest(HttpRequest::Type::Get, server.pageBase() + "TXImag/100001.jpeg", "", &get));
        ASSERT_TRUE(wait(get));
        EXPECT_TRUE(post.succeeded && get.succeeded);
    }
    EXPECT_EQ(server.connectionsAccepted(), 2u) << "one for the queue's worker, one for the immediate one";
}

// One worker's kept handle runs every queued exchange: each goes out with its
// own method, body and cap, none of the one before.
TEST_F(HttpReal, QueuedExchangesOnOneHandleCarryNothingOver) {
    // Each reply is exactly 100 bytes, so a cap of 99 or 10 fails it and the default lets it
    // through.
    server.setPageHandler("big.asp", [](const testserver::Request&) {
        return testserver::Reply::raw(200, std::string(100, 'x'), "application/json");
    });
    struct Step {
        HttpRequest::Type type;
        const char* page;
        const char* body;
        size_t cap;  // 0: the default
        bool succeeds;
        size_t replyBytes;
    };
    // The order matters. A GET follows a POST to show that no body is left over, and an uncapped
    // step follows each capped one to show that the smaller limit is gone.
    const Step steps[] = {
        {HttpRequest::Type::Post, "big.asp", "a=1", 0, true, 100},
        {HttpRequest::Type::Get, "big.asp", "", 0, true, 100},
        {HttpRequest::Type::Post, "big.asp", "b=2&c=3", 99, false, 0},
        {HttpRequest::Type::Post, "big.asp", "d=4", 0, true, 100},
        {HttpRequest::Type::Get, "big.asp", "", 10, false, 0},
        {HttpRequest::Type::Get, "big.asp", "", 0, true, 100},
    };
    // Sized up front because each request keeps a pointer to its element; growing the vector later
    // would move the elements away.
    std::vector<Completion> done(std::size(steps));
    for (size_t i = 0; i < std::size(steps); ++i) {
        auto* r = makeRequest(steps[i].type, server.pageBase() + steps[i].page, steps[i].body, &done[i]);
        if (steps[i].cap) r->setMaxBodyBytes(steps[i].cap);
        client()->send(r);
    }
    // Queued requests complete in the order sent, so once the last is done the earlier ones are
    // too.
    ASSERT_TRUE(wait(done.back()));
    auto recorded = server.requests();
    ASSERT_EQ(recorded.size(), std::size(steps));
    for (size_t i = 0; i < std::size(steps); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(done[i].succeeded, steps[i].succeeds) << done[i].error;
        // A reply over its cap is dropped whole, so a failed step reports 0 bytes and not the part
        // that did fit.
        EXPECT_EQ(done[i].body.size(), steps[i].replyBytes);
        EXPECT_EQ(recorded[i].method, steps[i].type == HttpRequest::Type::Post ? "POST" : "GET");
        EXPECT_EQ(recorded[i].body, steps[i].body);
    }
}

// The server reads the request on a kept connection, then closes it unanswered.
// libcurl on its own would send it again on a new connection, and the server
// would act on it twice.
TEST_F(HttpReal, ARequestLostOnAKeptConnectionFailsAndIsNotSentAgain) {
    Completion first, lost, after;
    // This exchange opens the connection that the client keeps; without it the next request would
    // travel on a new one and the case would not arise.
    client()->send(makeRequest(HttpRequest::Type::Post, server.pageBase() + "a.asp", "a=1", &first));
    ASSERT_TRUE(wait(first));
    ASSERT_TRUE(first.succeeded);
    server.setPageFault("buy.asp", Fault::of(Fault::Kind::Close));
    client()->send(makeRequest(HttpRequest::Type::Post, server.pageBase() + "buy.asp", "a=1", &lost));
    ASSERT_TRUE(wait(lost));
    EXPECT_FALSE(lost.succeeded);
    EXPECT_EQ(lost.code, 0);
    EXPECT_FALSE(lost.error.empty());
    // A silent resend would make this 2, and for a purchase that would mean buying twice.
    EXPECT_EQ(server.count("buy.asp"), 1);
    server.clearFaults();
    client()->send(makeRequest(HttpRequest::Type::Post, server.pageBase() + "buy.asp", "a=1", &after));
    ASSERT_TRUE(wait(after));
    EXPECT_TRUE(after.succeeded) << after.error;
    // Clearing the faults leaves the count alone: the lost request and this new one make two.
    EXPECT_EQ(server.count("buy.asp"), 2);
}

// A reply body longer than the request's cap fails the request the way a lost
// connection does, with one log line naming the page's host and the cap, and
// the client goes on.
TEST_F(HttpReal, RepliesOverTheBodyCapFailAndTheClientGoesOn) {
    struct Case {
        const char* name;
        size_t bodyBytes;
        size_t cap;  // 0: the default
        bool succeeds;
    };
    const size_t cap = engine::kMaxHttpBodyBytes;
    // The limit is inclusive: a body of exactly the cap passes and one more byte fails. A
    // request's own cap replaces the default in either direction, as the last two rows show with
    // cap + 1 and 99.
    const Case cases[] = {
        {"one byte over the page cap", cap + 1, 0, false},
        {"sixteen times the page cap", 16 * cap, 0, false},
        {"exactly the page cap", cap, 0, true},
        {"a download's own larger cap", cap + 1, cap + 1, true},
        {"a smaller cap of its own", 100, 99, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The handler reads `c` by reference from the server's side, which works because each
        // round waits for its reply before the loop moves on.
        server.setPageHandler("big.asp", [&c](const testserver::Request&) {
            return testserver::Reply::raw(200, std::string(c.bodyBytes, 'x'), "application/json");
        });
        engine::LogCapture captured;
        Completion big, next;
        auto* r = makeRequest(HttpRequest::Type::Post, server.pageBase() + "big.asp", "a=1", &big);
        if (c.cap) r->setMaxBodyBytes(c.cap);
        client()->send(r);
        // Twice the usual wait, as one case has the server send sixteen times the cap.
        ASSERT_TRUE(wait(big, 20));
        EXPECT_EQ(big.succeeded, c.succeeds) << big.error;
        if (c.succeeds) {
            EXPECT_EQ(big.body.size(), c.bodyBytes);
        } else {
            // The server did answer 200, but a reply over the cap is reported like a lost
            // connection, without status or partial body.
            EXPECT_EQ(big.code, 0);
            EXPECT_TRUE(big.body.empty());
            // The error and the log must name the limit that applied: the request's own if it set
            // one, otherwise the default.
            const std::string capText = std::to_string(c.cap ? c.cap : cap);
            EXPECT_NE(big.error.find(capText), std::string::npos) << big.error;
            EXPECT_TRUE(captured.contains("http POST 127.0.0.1:" + std::to_string(server.port()) + "/Velkor -> failed"))
                << captured.text();
            EXPECT_TRUE(captured.contains(capText)) << captured.text();
            EXPECT_FALSE(captured.contains("xxxx"));
        }
        // An ordinary request on the same queue shows that the aborted transfer did not leave the
        // worker unusable.
        client()->send(makeRequest(HttpRequest::Type::Post, server.pageBase() + "a.asp", "a=1", &next));
        ASSERT_TRUE(wait(next));
        EXPECT_TRUE(next.succeeded) << next.error;
    }
}

// More immediate requests in flight than idle workers kept: each still runs at
// once, and after a burst the next one finds its workers again.
TEST_F(HttpReal, ImmediateRequestsNeverWaitForOneAnotherAcrossBursts) {
    server.setPageFault("slow.asp", Fault::delay(1.5));
    // The second burst starts with the workers that the first one left behind, so it also covers
    // reusing them.
    for (int burst = 0; burst < 2; ++burst) {
        SCOPED_TRACE(burst);
        // Seven slow requests and a quick one are in flight together. The vector keeps its size,
        // since the requests hold pointers to its elements.
        std::vector<Completion> slow(7);
        Completion quick;
        for (auto& c : slow)
            client()->sendImmediate(makeRequest(HttpRequest::Type::Get, server.pageBase() + "slow.asp", "", &c));
        client()->sendImmediate(makeRequest(HttpRequest::Type::Get, server.pageBase() + "quick.asp", "", &quick));
        ASSERT_TRUE(wait(quick));
        EXPECT_TRUE(quick.succeeded) << quick.error;
        // The slow pages take 1.5 s, so they are still open if the quick request got a worker of
        // its own at once.
        for (auto& c : slow) EXPECT_FALSE(c.called) << "the quick one waited for a slow one";
        // All seven must finish before the next round: their callbacks write into this round's
        // vector, and the coming burst is meant to find idle workers.
        ASSERT_TRUE(pumpUntil([&] {
            for (auto& c : slow)
                if (!c.called) return false;
            return true;
        }, 10));
        for (auto& c : slow) EXPECT_TRUE(c.succeeded) << c.error;
    }
}

} // namespace
