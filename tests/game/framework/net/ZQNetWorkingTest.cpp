// The HTTP request layer on the scripted transport: dispatch, cancel, sweep,
// time-outs and base addresses.
#include <cctype>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/net/HttpClient.h"
#include "engine/net/HttpResponse.h"
#include "engine/net/ScriptedHttpTransport.h"
#include "engine/scene/Node.h"
#include "engine/services/Settings.h"
#include "game/framework/GameScene.h"
#include "game/framework/net/ZQNetWorking.h"
#include "tests/support/EngineTest.h"

namespace {

using engine::ScriptedHttpTransport;
using Strings = std::vector<std::string>;

// A screen that sends requests and cancels them when it goes, as every owner does.
class Screen : public engine::Node {
public:
    // The flag is shared with the test, so it can still be read after the screen is gone. A null
    // flag is accepted for screens whose end is of no interest.
    static Screen* create(std::shared_ptr<bool> destroyed) {
        auto* s = engine::createAutoreleased<Screen>();
        s->destroyed_ = std::move(destroyed);
        return s;
    }
    // Requests are cancelled by owner address, so this has to happen before the memory is
    // released. Otherwise a late reply could run a callback that uses a destroyed screen.
    ~Screen() override {
        ZQNetWorking::removeNetresquest(this);
        if (destroyed_) *destroyed_ = true;
    }
    std::shared_ptr<bool> destroyed_;
};

std::string bodyOf(engine::HttpResponse* r) {
    return std::string(r->getResponseData().begin(), r->getResponseData().end());
}

class NetLayer : public EngineTest {
public:
    // The base set-up runs first. Each test then gets its own transport, so its exchange indexes
    // start at 0 in the order the requests are sent.
    void SetUp() override {
        EngineTest::SetUp();
        transport = ScriptedHttpTransport::make();
        engine::HttpClient::getInstance()->setTransport(transport);
    }

    // A callback that logs "<label>:<body>".
    ZQNetWorking::Callback logAs(const std::string& label, std::function<void()> then = {}) {
        // The delivery is recorded before the follow-up action runs, so the log keeps the true
        // order even when that action cancels or sends requests.
        return [this, label, then](engine::HttpClient*, engine::HttpResponse* r) {
            delivered.push_back(label + ":" + bodyOf(r));
            if (then) then();
        };
    }
    void post(engine::Ref* owner, const std::string& tag, const std::string& label, std::function<void()> then = {}) {
        ZQNetWorking::link_post(owner, "page.asp", "a=1", tag, logAs(label, std::move(then)));
    }
    // GETs start at once, so several can be open together and be answered in either order. Posts
    // wait behind the first, which is why the cases with reversed replies use this helper.
    void get(engine::Ref* owner, const std::string& tag, const std::string& label) {
        ZQNetWorking::link_get(owner, "TXImag/" + label + ".jpeg", tag, logAs(label));
    }
    // Answers exchange i with the body "<i>", then lets the reply reach the main thread.
    void answer(size_t i) {
        // The body is a hash sign and the index, so exchange 0 answers "#0". A log entry then
        // shows which reply reached which callback.
        transport->respond(i, 200, "#" + std::to_string(i));
        runFrames(1);
    }

    std::shared_ptr<ScriptedHttpTransport> transport;
    Strings delivered;
};

// The whole delivery log is compared with the expected list, so a missing, extra, swapped or
// misrouted reply fails the case.
struct DispatchCase {
    const char* name;
    std::function<void(NetLayer&, engine::Node* scene, Screen* a, Screen* b)> run;
    Strings expected;
};

// GoogleTest finds this function by argument-dependent lookup and uses it in its messages. Without
// it a failing parameter would be printed as raw bytes.
void PrintTo(const DispatchCase& c, std::ostream* os) { *os << c.name; }

class Dispatch : public NetLayer, public ::testing::WithParamInterface<DispatchCase> {};

TEST_P(Dispatch, EachReplyReachesItsOwnLiveRequest) {
    const DispatchCase& c = GetParam();
    // The scene is held here while the two screens are held as its children. Taking a screen out
    // of the scene can therefore destroy it, and the raw pointers a and b do not prevent that.
    engine::RefPtr<engine::Node> scene(engine::Node::create());
    scene->onEnter();
    auto aGone = std::make_shared<bool>(false);
    Screen* a = Screen::create(aGone);
    Screen* b = Screen::create(nullptr);
    scene->addChild(a);
    scene->addChild(b);
    c.run(*this, scene.get(), a, b);
    EXPECT_EQ(delivered, c.expected);
}

const DispatchCase kDispatch[] = {
    {"same owner and tag, replies in send order",
     [](NetLayer& t, engine::Node*, Screen* a, Screen*) {
         t.get(a, "img", "r1");
         t.get(a, "img", "r2");
         t.answer(0);
         t.answer(1);
     },
     {"r1:#0", "r2:#1"}},
    {"same owner and tag, replies in reverse order",
     [](NetLayer& t, engine::Node*, Screen* a, Screen*) {
         t.get(a, "img", "r1");
         t.get(a, "img", "r2");
         // Replies are matched to the request itself. A search by owner and tag would find r1
         // first and hand it the body of exchange 1.
         t.answer(1);
         t.answer(0);
     },
     {"r2:#1", "r1:#0"}},
    {"two owners sharing a tag",
     [](NetLayer& t, engine::Node*, Screen* a, Screen* b) {
         t.get(a, "img", "a");
         t.get(b, "img", "b");
         t.answer(1);
         t.answer(0);
     },
     {"b:#1", "a:#0"}},
    {"a cancelled owner's callback never runs",
     [](NetLayer& t, engine::Node*, Screen* a, Screen* b) {
         t.post(a, "x", "a");
         t.post(b, "x", "b");
         // Both requests have already been sent. The first exchange keeps its index and is still
         // answered, but that reply has no live request to go to.
         ZQNetWorking::removeNetresquest(a);
         t.answer(0);
         t.answer(1);
     },
     {"b:#1"}},
    {"an owner-less request is delivered, and cancelling null cancels nothing",
     [](NetLayer& t, engine::Node*, Screen*, Screen*) {
         t.post(nullptr, "x", "none");
         // A request without an owner stores null, so a plain comparison of owners would cancel it
         // here. Null has to be handled as a case of its own.
         ZQNetWorking::removeNetresquest(nullptr);
         t.answer(0);
     },
     {"none:#0"}},
    {"a callback cancels its own owner, then sends again",
     [](NetLayer& t, engine::Node*, Screen* a, Screen*) {
         t.post(a, "first", "r1", [&t, a] {
             // Cancelling covers the requests that exist at this moment. r2 is dropped, while r3,
             // sent afterwards for the same owner, stays live and gets exchange 2. Both changes
             // happen while the reply to r1 is still being delivered.
             ZQNetWorking::removeNetresquest(a);
             t.post(a, "third", "r3");
         });
         t.post(a, "second", "r2");
         t.answer(0);
         t.answer(1);
         t.answer(2);
     },
     {"r1:#0", "r3:#2"}},
    {"a callback cancels another owner",
     [](NetLayer& t, engine::Node*, Screen* a, Screen* b) {
         // The reply to b comes after the cancel, so its callback must not run even though b
         // itself is still alive.
         t.post(a, "x", "a", [b] { ZQNetWorking::removeNetresquest(b); });
         t.post(b, "x", "b");
         t.answer(0);
         t.answer(1);
     },
     {"a:#0"}},
    {"a callback removes its own screen, which lives until the callback returns",
     [](NetLayer& t, engine::Node*, Screen* a, Screen*) {
         // Starts as true, so the later check for false also fails if the callback never ran.
         auto destroyedInside = std::make_shared<bool>(true);
         ZQNetWorking::link_post(a, "page.asp", "", "x",
                                 [&t, a, destroyedInside](engine::HttpClient*, engine::HttpResponse*) {
                                     a->removeFromParent();  // the parent held the last reference
                                     *destroyedInside = *a->destroyed_;
                                     // Touches the screen after its removal, which is valid just
                                     // because the layer keeps the owner alive for the length of
                                     // the callback.
                                     t.delivered.push_back("a:" + std::to_string(a->getChildrenCount()));
                                 });
         t.post(a, "y", "later");
         t.answer(0);
         EXPECT_FALSE(*destroyedInside);
         t.answer(1);  // the destructor cancelled it
     },
     {"a:0"}},
};

INSTANTIATE_TEST_SUITE_P(Cases, Dispatch, ::testing::ValuesIn(kDispatch),
                         [](const ::testing::TestParamInfo<DispatchCase>& info) {
                             // GoogleTest accepts letters, digits and underscores in these names,
                             // so other characters become underscores: "owner-less" turns into
                             // "owner_less". Case names must stay distinct after this replacement,
                             // or the generated test names would clash.
                             std::string n;
                             for (const char* p = info.param.name; *p; ++p) n += std::isalnum(*p) ? *p : '_';
                             return n;
                         });

// Complements the case above: the reference that protects the owner during its callback must be
// dropped within the same frame, not held until a later sweep.
TEST_F(NetLayer, RemovedScreenIsDestroyedRightAfterItsCallback) {
    engine::RefPtr<engine::Node> scene(engine::Node::create());
    scene->onEnter();
    auto gone = std::make_shared<bool>(false);
    Screen* a = Screen::create(gone);
    scene->addChild(a);
    ZQNetWorking::link_post(a, "page.asp", "", "x",
                            [a](engine::HttpClient*, engine::HttpResponse*) { a->removeFromParent(); });
    answer(0);
    EXPECT_TRUE(*gone);
}

TEST_F(NetLayer, RootSceneCancelsItsRequestsWhenDestroyed) {
    bool called = false;
    // The scene is passed straight in and no pointer to it is kept. Being the owner of a pending
    // request must not keep it alive, or it would survive the next frame.
    ZQNetWorking::link_post(GameScene::create(), "userender.asp", "", "login",
                            [&called](engine::HttpClient*, engine::HttpResponse*) { called = true; });
    runFrames(1);  // nobody kept the scene: it is gone
    transport->respond(0, 200, "{}");
    runFrames(1);
    EXPECT_FALSE(called);
    // Cancelling marks the record as no longer live and leaves it in the list, so it can still be
    // inspected here. Removal is the job of the periodic sweep.
    EXPECT_FALSE(ZQNetWorking::getInstance()->getPending().at(0)->live);
}

TEST_F(NetLayer, SweepFreesOnlyRecordsThatAreNoLongerLive) {
    // This page is answered 5 seconds after the request. The other page has no scripted reply and
    // stays open until the test answers it.
    transport->when("done.asp", ScriptedHttpTransport::reply(200, "{}", 5.0));
    Strings got;
    auto note = [&got](const char* what) {
        return [&got, what](engine::HttpClient*, engine::HttpResponse*) { got.push_back(what); };
    };
    // The sweep starts with the layer, at time 0; the first runs at 6 s.
    ZQNetWorking::link_get(nullptr, "done.asp", "a", note("done"));
    ZQNetWorking::link_get(nullptr, "wait.asp", "b", note("wait"));
    // A reference, so the checks below see the list change. After the first sweep, index 0 refers
    // to the waiting request.
    const auto& pending = ZQNetWorking::getInstance()->getPending();
    // At 5.5 s the reply of 5 s has arrived but the sweep of 6 s has not run, so the finished
    // record is still listed, marked as not live.
    advance(5.5);
    ASSERT_EQ(got, Strings{"done"});
    ASSERT_EQ(pending.size(), 2u);
    EXPECT_FALSE(pending[0]->live);
    // At 6.5 s the first sweep has passed and has taken the finished record with it.
    advance(1.0);
    ASSERT_EQ(pending.size(), 1u);
    EXPECT_TRUE(pending[0]->live);
    // The clock reaches 66.5 s, past the sweeps at 12, 18 and so on up to 66 s. Age alone must not
    // remove a request that is still waiting.
    advance(60);  // ten more sweeps
    ASSERT_EQ(pending.size(), 1u);
    // Exchange 1 is the waiting request. Its callback must still work after the sweeps have
    // shifted the list around it.
    transport->respond(1, 200, "{}");
    runFrames(1);
    EXPECT_EQ(got, (Strings{"done", "wait"}));
}

// The caller gives the connect time-out, and the read time-out is 2 seconds longer: 4 gives 6 and
// 10 gives 12. The last post gives none and gets 7 and 9.
TEST_F(NetLayer, EachRequestCarriesItsOwnTimeOuts) {
    auto none = [](engine::HttpClient*, engine::HttpResponse*) {};
    ZQNetWorking::link_post(nullptr, "guess.asp", "", "guess", none, 4);
    ZQNetWorking::link_post(nullptr, "getLimitActRank.asp", "", "rank", none, 8);
    ZQNetWorking::link_get(nullptr, "TXImag/100001.jpeg", "img", none, 10);
    ZQNetWorking::link_post(nullptr, "userender.asp", "", "login", none);
    ASSERT_EQ(transport->count(), 4u);
    const double expected[][2] = {{4, 6}, {8, 10}, {10, 12}, {7, 9}};
    for (size_t i = 0; i < 4; ++i) {
        SCOPED_TRACE(transport->at(i).exchange.url);
        EXPECT_EQ(transport->at(i).exchange.connectTimeout, expected[i][0]);
        EXPECT_EQ(transport->at(i).exchange.readTimeout, expected[i][1]);
    }
    // "guess.asp" started first and is still running with its own values.
    EXPECT_TRUE(transport->at(0).started);
    // The second post is still queued, yet its own time-outs were already checked above. They
    // belong to the exchange and are not taken from a shared setting when it starts.
    EXPECT_FALSE(transport->at(1).started);
}

// Posts and GETs use the page address, and link_post_java uses the service address. The address is
// fixed when the request is made, so a later switch of servers does not redirect queued requests.
TEST_F(NetLayer, AddressesMethodsAndQueueingFollowTheServerSet) {
    auto none = [](engine::HttpClient*, engine::HttpResponse*) {};
    const engine::Settings& s = engine::Settings::get();
    // If both sets had the same page address, the URL checks below could not show that the switch
    // had any effect.
    ASSERT_NE(s.servers().page, s.testServers().page);
    ZQNetWorking::link_post(nullptr, "userender.asp", "userCode=1", "a", none);
    ZQNetWorking::link_post_java(nullptr, "goolgepay/servlet/paygoole", "b=2", "b", none);
    ZQNetWorking::link_get(nullptr, "TXImag/7.jpeg", "c", none);
    ZQNetWorking::getInstance()->ReloadNet(true);
    ZQNetWorking::link_post(nullptr, "userender.asp", "", "d", none);
    EXPECT_EQ(ZQNetWorking::getInstance()->getSocketBase(), s.testServers().socket);
    // The switch back comes before request d is checked, and d must still point to the test
    // servers.
    ZQNetWorking::getInstance()->ReloadNet(false);
    EXPECT_EQ(ZQNetWorking::getInstance()->getSocketBase(), s.servers().socket);

    struct Want {
        std::string url;
        engine::HttpExchange::Method method;
        bool immediate;
        std::string body;
        std::string tag;
    };
    using M = engine::HttpExchange::Method;
    const Want want[] = {
        {s.servers().page + "userender.asp", M::Post, false, "userCode=1", "a"},
        {s.servers().service + "goolgepay/servlet/paygoole", M::Post, false, "b=2", "b"},
        {s.servers().page + "TXImag/7.jpeg", M::Get, true, "", "c"},
        {s.testServers().page + "userender.asp", M::Post, false, "", "d"},
    };
    ASSERT_EQ(transport->count(), 4u);
    for (size_t i = 0; i < 4; ++i) {
        const auto& ex = transport->at(i).exchange;
        SCOPED_TRACE(want[i].url);
        EXPECT_EQ(ex.url, want[i].url);
        EXPECT_EQ(ex.method, want[i].method);
        EXPECT_EQ(ex.immediate, want[i].immediate);
        EXPECT_EQ(ex.body, want[i].body);
        EXPECT_EQ(ex.tag, want[i].tag);
    }
    // The GET runs at once while the posts wait behind the first.
    EXPECT_TRUE(transport->at(2).started);
    EXPECT_FALSE(transport->at(1).started);
}

TEST_F(NetLayer, CallbackSeesTheEngineSuccessFlagAndErrorText) {
    struct Seen {
        // Starts as true, so a callback that never runs fails the check instead of passing
        // unnoticed.
        bool ok = true;
        std::string error;
    };
    Seen a, b;
    // The returned callback writes to the caller's variable by reference, so a and b must exist
    // until the replies have been delivered.
    auto into = [](Seen& s) {
        return [&s](engine::HttpClient*, engine::HttpResponse* r) {
            s.ok = r->isSucceed();
            s.error = r->getErrorBuffer();
        };
    };
    ZQNetWorking::link_get(nullptr, "a.asp", "a", into(a));
    ZQNetWorking::link_get(nullptr, "b.asp", "b", into(b));
    // A completed exchange with status 500 still counts as a failure, and its error text is built
    // from the status. A transport failure has no status and passes its own text through.
    transport->respond(0, 500, "{}");
    transport->fail(1, "Connection refused");
    runFrames(1);
    EXPECT_FALSE(a.ok);
    EXPECT_EQ(a.error, "HTTP 500");
    EXPECT_FALSE(b.ok);
    EXPECT_EQ(b.error, "Connection refused");
}

} // namespace
