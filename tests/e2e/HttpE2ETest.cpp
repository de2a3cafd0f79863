// The HTTP request layer end to end: real sockets against the in-process test
// server, the game pointed at it through a settings file.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <rapidjson/document.h>

#include "engine/core/Log.h"
#include "engine/net/HttpResponse.h"
#include "engine/services/Settings.h"
#include "game/framework/Md5.h"
#include "game/framework/ZQMData.h"
#include "game/framework/net/FormBody.h"
#include "game/framework/net/ReplyRead.h"
#include "game/framework/net/ZQNetWorking.h"
#include "testserver/Server.h"
#include "tests/support/EngineTest.h"

namespace {

using Strings = std::vector<std::string>;
using testserver::Fault;

// What one callback saw.
struct Reply {
    // Set by the callback, and what the tests wait on. The other fields mean nothing while it is
    // false.
    bool called = false;
    bool ok = false;
    // Stays 0 when the exchange fails before any HTTP answer, as with a closed port; a page that
    // is not found gives 404.
    long status = 0;
    std::string body;
    std::string error;
    // Builds a callback that writes into this object, so the object must stay in place until the
    // reply has come. With an order list, the label is added last: a test that sees it there can
    // read the other fields as well.
    ZQNetWorking::Callback into(Strings* order = nullptr, std::string label = "") {
        return [this, order, label](engine::HttpClient*, engine::HttpResponse* r) {
            called = true;
            ok = r->isSucceed();
            status = r->getResponseCode();
            // The bytes are copied, so the checks do not depend on the response after the callback
            // has returned.
            body.assign(r->getResponseData().begin(), r->getResponseData().end());
            error = r->getErrorBuffer();
            if (order) order->push_back(label);
        };
    }
};

// A port nobody listens on.
int closedPort() {
    // Binds a socket to port 0, which lets the system pick a free port, reads the number back and
    // closes the socket. As listen() was never called, a connection to that port is refused.
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    // Zeroed, so the port asked for is 0.
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    socklen_t len = sizeof addr;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
    ::close(fd);
    // The port is stored in network byte order and has to be turned round before it can be put
    // into an address as text.
    return ntohs(addr.sin_port);
}

// Runs the request layer against a server started anew for each test. Replies arrive while frames
// are pumped, so a test sends, waits for its Reply objects and then looks at both ends: what the
// callback saw and what the server recorded.
class HttpE2E : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        ASSERT_TRUE(server.start());
        pointAt(server.settingsJson());
        // The signature is made for this user code, and several tests spell out the same "100001"
        // in the bodies they expect.
        ZQMData::getInstance()->userCode = "100001";
    }
    void TearDown() override {
        // The client side goes down while the server still runs; stopping the server first would
        // cut off requests that are still out.
        EngineTest::TearDown();
        server.stop();
    }
    void pointAt(const std::string& json) {
        std::string path = writablePath() + "settings.json";
        // The stream is a temporary, so the file is flushed and closed at the end of this
        // statement. With a named stream, the load below could read a file that is not yet
        // complete.
        std::ofstream(path) << json;
        ASSERT_TRUE(engine::Settings::load(path));
    }
    // Takes the user code and signature as they are at the time of the call, so a body made before
    // a change of user would carry the old pair.
    std::string signedBody() const {
        ZQMData* d = ZQMData::getInstance();
        return FormBody().add("userCode", d->userCode).add("md5", d->md5key()).str();
    }
    bool wait(const Reply& r, double seconds = 5) {
        return pumpUntil([&] { return r.called; }, seconds);
    }
    // The result of the parse is dropped here. Tests about bodies that are not JSON call
    // ReplyRead::parse() themselves and check what it returns.
    static rapidjson::Document parsed(const Reply& r) {
        rapidjson::Document doc;
        ReplyRead::parse(doc, r.body);
        return doc;
    }
    testserver::Server server;
};

TEST_F(HttpE2E, SignedPostIsAcceptedAndAnotherKeyIsRefused) {
    Reply right, wrong;
    ZQNetWorking::link_post(nullptr, "changeVersion.asp", signedBody(), "ver", right.into());
    // The user code is the right one and the digest is well formed; it differs just in the key it
    // was made with, so nothing but the signature can be the reason for the refusal.
    std::string otherKey = FormBody().add("userCode", "100001").add("md5", Md5::hex("100001another-key")).str();
    ZQNetWorking::link_post(nullptr, "changeVersion.asp", otherKey, "ver", wrong.into());
    ASSERT_TRUE(pumpUntil([&] { return right.called && wrong.called; }));
    ASSERT_TRUE(right.ok);
    EXPECT_EQ(ReplyRead::code(parsed(right)), "0001");
    // A refusal is still a successful HTTP exchange. It shows in the reply's code, so a caller
    // that looked at isSucceed() alone would take it for a success.
    ASSERT_TRUE(wrong.ok);
    EXPECT_EQ(ReplyRead::code(parsed(wrong)), "0005");
    EXPECT_EQ(ReplyRead::msg(parsed(wrong)), "signature refused");
    EXPECT_EQ(server.count("changeVersion.asp"), 2);
}

TEST_F(HttpE2E, ValuesArriveExactlyAsTyped) {
    // Pairs a body built by FormBody with what the server must get after decoding. In the second
    // case "x&userCode=1" has to arrive as one value; unescaped, it would add a second "userCode"
    // pair.
    struct Case {
        const char* name;
        FormBody body;
        std::vector<testserver::FormPair> pairs;
    } cases[] = {
        {"reserved and non-ASCII bytes",
         FormBody().add("userCode", "100001").add("mood", "a b&c+\xC3\xA9").add("sign", "ab+c/="),
         {{"userCode", "100001"}, {"mood", "a b&c+\xC3\xA9"}, {"sign", "ab+c/="}}},
        {"a value that tries to add a pair", FormBody().add("name", "x&userCode=1").add("userCode", "100001"),
         {{"name", "x&userCode=1"}, {"userCode", "100001"}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The records are emptied for each case, so the single request found below belongs to it.
        server.clearRecords();
        Reply r;
        ZQNetWorking::link_post(nullptr, "echo.asp", c.body.str(), "t", r.into());
        ASSERT_TRUE(wait(r));
        auto recorded = server.requests();
        ASSERT_EQ(recorded.size(), 1u);
        EXPECT_EQ(recorded[0].form, c.pairs);
        // The raw body is compared too: the request layer must send it as it was built, without
        // escaping it a second time.
        EXPECT_EQ(recorded[0].body, c.body.str());
    }
    // Unreserved values go out byte-identical to the plain join.
    server.clearRecords();
    Reply r;
    FormBody plain;
    // The last value holds "-", ".", "_" and "~", in part shared with the others: the four marks
    // that URL encoding leaves as they are.
    plain.add("userCode", "100001").add("md5", ZQMData::getInstance()->md5key()).add("type", "-1").add("v", "1.0_a~b");
    ZQNetWorking::link_post(nullptr, "echo.asp", plain.str(), "t", r.into());
    ASSERT_TRUE(wait(r));
    EXPECT_EQ(server.requests().at(0).body,
              "userCode=100001&md5=" + ZQMData::getInstance()->md5key() + "&type=-1&v=1.0_a~b");
}

TEST_F(HttpE2E, PostsKeepSendOrderAndAGetOvertakesThem) {
    // The first post is held for 0.6 s. If posts ran side by side, "after" would finish before
    // "slow"; in a queue it has to wait.
    server.setPageFault("slow.asp", Fault::delay(0.6));
    Strings done;
    Reply slow, after, picture, servlet;
    ZQNetWorking::link_post(nullptr, "slow.asp", "n=1", "a", slow.into(&done, "slow"));
    ZQNetWorking::link_post(nullptr, "after.asp", "n=2", "b", after.into(&done, "after"));
    ZQNetWorking::link_post_java(nullptr, "goolgepay/servlet/paygoole", "n=3", "c", servlet.into(&done, "servlet"));
    ZQNetWorking::link_get(nullptr, "TXImag/100001.jpeg", "img", picture.into(&done, "get"));
    ASSERT_TRUE(pumpUntil([&] { return done.size() == 4; }));
    // The GET was sent last and finishes first, so it does not stand in the queue of the posts.
    // The servlet call does, although it goes through another function.
    EXPECT_EQ(done, (Strings{"get", "slow", "after", "servlet"}));
    // The finishing order alone does not show when the posts were sent, so their order of arrival
    // at the server is checked as well.
    Strings posts;
    for (const auto& r : server.requests())
        if (r.method == "POST") posts.push_back(r.route);
    EXPECT_EQ(posts, (Strings{"slow.asp", "after.asp", "goolgepay/servlet/paygoole"}));
    EXPECT_TRUE(picture.ok);
    EXPECT_GT(picture.body.size(), 100u);
    // A JPEG file begins with the bytes FF D8, so this is the picture itself and not an error
    // page.
    EXPECT_EQ(picture.body.substr(0, 2), "\xFF\xD8");
    EXPECT_EQ(ReplyRead::code(parsed(servlet)), "0009");
}

TEST_F(HttpE2E, Failures) {
    server.setPageFault("e500.asp", Fault::of(Fault::Kind::Status500));
    server.setPageFault("empty.asp", Fault::of(Fault::Kind::Empty200));
    server.setPageFault("html.asp", Fault::of(Fault::Kind::NotJson));
    server.setPageFault("hangup.asp", Fault::of(Fault::Kind::Close));
    Reply e500, empty, html, hangup, missing;
    ZQNetWorking::link_post(nullptr, "e500.asp", "a=1", "t", e500.into());
    ZQNetWorking::link_post(nullptr, "empty.asp", "a=1", "t", empty.into());
    ZQNetWorking::link_post(nullptr, "html.asp", "a=1", "t", html.into());
    ZQNetWorking::link_post(nullptr, "hangup.asp", "a=1", "t", hangup.into());
    ZQNetWorking::link_get(nullptr, "TXImag/unknown.jpeg", "img", missing.into());
    ASSERT_TRUE(pumpUntil([&] { return e500.called && empty.called && html.called && hangup.called && missing.called; }));
    rapidjson::Document doc;
    EXPECT_FALSE(e500.ok);
    EXPECT_EQ(e500.error, "HTTP 500");
    // At the HTTP level an empty or non-JSON 200 counts as a success. It is the parse that fails,
    // so callers need to check both.
    EXPECT_TRUE(empty.ok);
    EXPECT_FALSE(ReplyRead::parse(doc, empty.body)) << "an empty 200 is not a reply";
    EXPECT_TRUE(html.ok);
    EXPECT_FALSE(ReplyRead::parse(doc, html.body));
    EXPECT_FALSE(hangup.ok);
    // The wording of a broken connection's error is left open; it just must not be empty.
    EXPECT_FALSE(hangup.error.empty());
    EXPECT_FALSE(missing.ok);
    EXPECT_EQ(missing.status, 404);
}

TEST_F(HttpE2E, SilentPageFailsOnItsOwnShortTimeOut) {
    server.setPageFault("silent.asp", Fault::of(Fault::Kind::NoAnswer));
    Reply silent;
    // The last argument is this request's own time-out in seconds.
    ZQNetWorking::link_post(nullptr, "silent.asp", "a=1", "t", silent.into(), 1);
    // Connect 1 s, whole exchange 3 s; the default 7 s would need 9.
    ASSERT_TRUE(wait(silent, 5.5));
    EXPECT_FALSE(silent.ok);
    EXPECT_FALSE(silent.error.empty());
}

TEST_F(HttpE2E, ClosedPortFailsAtOnceWithAnErrorText) {
    std::string base = "http://127.0.0.1:" + std::to_string(closedPort()) + "/";
    pointAt(R"({"servers":{"page":")" + base + R"(Velkor/","service":")" + base + R"(","socket":"ws://127.0.0.1:1/"}})");
    // Comes after the new settings have been loaded and before the request that is meant for the
    // new address.
    ZQNetWorking::getInstance()->ReloadNet(false);
    Reply r;
    ZQNetWorking::link_post(nullptr, "userender.asp", "a=1", "t", r.into());
    // Nothing listens on the port, so the connection is refused without waiting for a time-out; 2
    // s is ample.
    ASSERT_TRUE(wait(r, 2));
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.status, 0);
    EXPECT_FALSE(r.error.empty());
}

TEST_F(HttpE2E, HttpRepliesReadParamAsAnArrayUnlessAskedForAnObject) {
    // This page sends its param as an object and the next one as an array. Each is then read both
    // ways.
    server.setPageHandler("limit.asp", [](const testserver::Request&) {
        return testserver::Reply::envelope("0001", "", R"({"rank":"3","list":[1,2]})");
    });
    server.setPageHandler("list.asp", [](const testserver::Request&) {
        return testserver::Reply::envelope("0001", "", R"([{"totalMoney":"125000"},{"totalMoney":"3000000000"}])");
    });
    Reply object, array;
    ZQNetWorking::link_post(nullptr, "limit.asp", signedBody(), "a", object.into());
    ZQNetWorking::link_post(nullptr, "list.asp", signedBody(), "b", array.into());
    ASSERT_TRUE(pumpUntil([&] { return object.called && array.called; }));
    auto o = parsed(object);
    // Asking for the wrong shape gives an empty value, not an error: an object read as an array
    // has size 0, and further down an array read as an object has no members.
    EXPECT_EQ(ReplyRead::httpParam(o).Size(), 0u);
    EXPECT_EQ(ReplyRead::getInt(ReplyRead::httpParamObject(o), "rank"), 3);
    auto a = parsed(array);
    EXPECT_EQ(ReplyRead::httpParam(a).Size(), 2u);
    EXPECT_EQ(ReplyRead::httpParamObject(a).MemberCount(), 0u);
    // 3000000000 does not fit into 32 bits and is held at 2147483647. The number also shows which
    // element paramMember() took: the first would have given 125000.
    EXPECT_EQ(ReplyRead::asInt(ReplyRead::paramMember(a, "totalMoney")), INT32_MAX);
    EXPECT_EQ(ZQNetWorking::checkhas(ReplyRead::httpParam(a)[0], "totalMoney"), "125000");
}

TEST_F(HttpE2E, LogHoldsNoBodyKeyOrSignature) {
    // Started before the first request, so that it sees the log of all three exchanges.
    engine::LogCapture capture;
    // One page fails on purpose, because the log text of an error must keep the same rule as that
    // of a success.
    server.setPageFault("e500.asp", Fault::of(Fault::Kind::Status500));
    Reply a, b, c;
    const std::string body = FormBody().add("userCode", "100001").add("md5", ZQMData::getInstance()->md5key())
                                 .add("mood", "secret mood").str();
    ZQNetWorking::link_post(nullptr, "changeVersion.asp", body, "a", a.into());
    ZQNetWorking::link_post(nullptr, "e500.asp", body, "b", b.into());
    ZQNetWorking::link_post_java(nullptr, "goolgepay/servlet/paygoole", body, "c", c.into());
    ASSERT_TRUE(pumpUntil([&] { return a.called && b.called && c.called; }));
    // On an empty log the checks below would pass without proving anything.
    ASSERT_FALSE(capture.text().empty()) << "the client logs each exchange";
    // Looks for the signature, the signing key, a field name, words from the typed value and the
    // servlet's path.
    for (const std::string& secret : {ZQMData::getInstance()->md5key(), engine::Settings::get().signingKey(),
                                      std::string("userCode="), std::string("secret"), std::string("mood"),
                                      std::string("paygoole")})
        EXPECT_FALSE(capture.contains(secret)) << secret;
}

} // namespace
