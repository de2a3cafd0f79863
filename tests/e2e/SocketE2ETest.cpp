// The room socket end to end: wsController over the Beast client against the
// in-process test server, the game pointed at it through a settings file.
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <rapidjson/document.h>

#include "engine/core/Log.h"
#include "engine/scene/Node.h"
#include "engine/services/Settings.h"
#include "game/framework/ZQMData.h"
#include "game/framework/net/ReplyRead.h"
#include "game/framework/net/wsController.h"
#include "testserver/Server.h"
#include "tests/support/EngineTest.h"

namespace {

using Strings = std::vector<std::string>;

// A table-side client: keeps every frame it got, errors and closes.
class Room : public engine::Node, public wsDelegate {
public:
    static Room* create() { return engine::createAutoreleased<Room>(); }
    // The controller is a singleton and outlasts each test, so the room takes its registrations
    // out of it on destruction.
    ~Room() override { wsController::getInstance()->removeClient(this); }
    void onWSMessage(const std::string& type, rapidjson::Document& doc) override {
        events.push_back(type);
        frames.emplace_back();
        // The copy goes into the kept document's own allocator, so the frame stays readable after
        // the controller's document is gone.
        frames.back().CopyFrom(doc, frames.back().GetAllocator());
    }
    void onWSError(const ErrorCode& code, std::string) override {
        events.push_back("error" + std::to_string(static_cast<int>(code)));
    }
    void onWSClose() override { events.push_back("close"); }
    bool has(const std::string& e) const {
        for (const auto& x : events)
            if (x == e) return true;
        return false;
    }
    Strings events;
    // Only messages add a frame, while errors and closes add just an event, so an index into one
    // list does not fit the other.
    std::vector<rapidjson::Document> frames;
};

class SocketE2E : public EngineTest {
protected:
    // The server has to be running before the game is pointed at it, and userCode has to be set
    // before suffix() reads it. A failed assertion here skips the test body, but TearDown still
    // runs.
    void SetUp() override {
        EngineTest::SetUp();
        ASSERT_TRUE(server.start());
        ASSERT_TRUE(pointGameAt(server));
        ZQMData::getInstance()->userCode = "100001";
        ws = wsController::getInstance();
        room = Room::create();
        // One room listens under every name the tests wait for. "Unknown" is left out on purpose:
        // the frame test sends that type and expects no event from it.
        for (const char* name : {"gameOpen", "gameOpenSingle", "gameEnd", "Error", "Close", "pushed"})
            ws->setClient(name, room.get());
    }
    void TearDown() override {
        EngineTest::TearDown();
        server.stop();
    }
    // The path the level loader builds: user, level, table, kind, signature.
    std::string suffix(const std::string& kind, const std::string& signature = "") const {
        // For kind "0" this gives "100001/3/-1/0/" followed by the signature, which is the current
        // md5key unless a test passes its own.
        ZQMData* d = ZQMData::getInstance();
        return d->userCode + "/3/-1/" + kind + "/" + (signature.empty() ? d->md5key() : signature);
    }
    bool waitFor(const std::string& event, double seconds = 5) {
        // The whole recorded history is searched, so an event from an earlier step satisfies the
        // wait at once. Tests that expect the same event twice clear the list first.
        return pumpUntil([&] { return room->has(event); }, seconds);
    }
    testserver::Server server;
    wsController* ws = nullptr;
    engine::RefPtr<Room> room;
};

TEST_F(SocketE2E, JoinAnswerFollowsTheLevelKind) {
    struct Case {
        const char* kind;
        const char* answer;
    } cases[] = {{"0", "gameOpen"}, {"-1", "gameOpen"}, {"1", "gameOpenSingle"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kind);
        // The first two kinds both answer "gameOpen". Without the clearing, the second wait would
        // end on the first answer and frames.at(0) would be the old frame.
        room->events.clear();
        room->frames.clear();
        int opened = 0;
        ASSERT_TRUE(ws->wsLogin(suffix(c.kind), [&opened] { ++opened; }));
        ASSERT_TRUE(waitFor(c.answer));
        EXPECT_EQ(opened, 1);
        const rapidjson::Document& open = room->frames.at(0);
        EXPECT_EQ(ReplyRead::code(open), "0001");
        EXPECT_EQ(ReplyRead::msg(open), "");
        const rapidjson::Value& state = ReplyRead::socketParam(open);
        EXPECT_GT(ReplyRead::getInt64(state, "totalMoney"), 0);
        EXPECT_EQ(ReplyRead::getArray(state, "viewSet").Size(), 15u);
        // "param" is an object in this answer, so the array reader yields an empty array instead
        // of failing.
        EXPECT_EQ(ReplyRead::socketParamArray(open).Size(), 0u);
        auto joins = server.joins();
        EXPECT_EQ(joins.back().kind, c.kind);
        EXPECT_EQ(joins.back().userCode, "100001");
    }
}

TEST_F(SocketE2E, WriterBuiltSpinGetsItsResultAndExitReachesTheServer) {
    ASSERT_TRUE(ws->wsLogin(suffix("0"), {}));
    ASSERT_TRUE(waitFor("gameOpen"));
    rapidjson::Document spin(rapidjson::kObjectType);
    auto& al = spin.GetAllocator();
    // StringRef stores the pointer without copying, so the text must outlive the document, as the
    // controller's constant does.
    spin.AddMember("WebType", rapidjson::StringRef(wsController::ws_gameStart), al);
    spin.AddMember("lineNum", 25, al);
    spin.AddMember("betNum", 100, al);
    ws->sendMsg(wsController::ws_gameStart, spin);
    ASSERT_TRUE(waitFor("gameEnd"));
    const rapidjson::Document& end = room->frames.back();
    EXPECT_EQ(ReplyRead::code(end), "0001");
    const rapidjson::Value& result = ReplyRead::socketParam(end);
    // The bet is 25 lines times 100, so 2500 leaves the starting chips and this answer adds no
    // win.
    EXPECT_EQ(ReplyRead::getInt64(result, "totalMoney"), testserver::Server::kStartingChips - 2500);
    EXPECT_EQ(ReplyRead::getArray(result, "viewSet").Size(), 15u);
    ASSERT_EQ(server.frames().size(), 1u);
    // The members are written in the order they were added, so reordering the AddMember calls
    // would break this comparison.
    EXPECT_EQ(server.frames()[0].text, R"({"WebType":"gameStart","lineNum":25,"betNum":100})");

    ws->wsExit();
    ASSERT_TRUE(pumpUntil([&] { return server.socketsClosedByClient() == 1; }));
    // The engine keeps the socket until its close has been delivered.
    ASSERT_TRUE(pumpUntil([&] { return engine::WebSocket::liveCount() == 0; }));
    // Checked only after both waits, when a close that was going to be delivered would already
    // have been recorded.
    EXPECT_FALSE(room->has("close")) << "the registry was emptied before the close";
    EXPECT_EQ(ws->clientCount(), 0u);
}

TEST_F(SocketE2E, BadSignatureIsRefused) {
    // The login call itself succeeds even with a wrong signature; the refusal arrives later, as an
    // error followed by a close.
    ASSERT_TRUE(ws->wsLogin(suffix("0", "0123456789abcdef0123456789abcdef"), {}));
    ASSERT_TRUE(waitFor("close"));
    EXPECT_EQ(room->events, (Strings{"error1", "close"}));

    testserver::SocketScript script;
    // With this set, the server answers the same wrong signature with a "gameOpen" frame carrying
    // code "0005".
    script.signatureFrame = true;
    server.setSocketScript(script);
    room->events.clear();
    ASSERT_TRUE(ws->wsLogin(suffix("0", "0123456789abcdef0123456789abcdef"), {}));
    ASSERT_TRUE(waitFor("gameOpen"));
    EXPECT_EQ(ReplyRead::code(room->frames.back()), "0005");
}

TEST_F(SocketE2E, ServerFramesThatAreNotJsonReachErrorTwo) {
    testserver::SocketScript script;
    // "pushed" comes last, so once it arrives the three frames before it have been handled. Only
    // the first gives "error2"; the ones without a WebType or with an unregistered one leave no
    // event.
    script.afterJoin = {{"this is not json", testserver::OutFrame::Mode::Text},
                        {R"({"code":"0001"})", testserver::OutFrame::Mode::Text},
                        {R"({"WebType":"Unknown"})", testserver::OutFrame::Mode::Text},
                        {R"({"WebType":"pushed","param":[{"a":1},{"b":2}]})", testserver::OutFrame::Mode::Fragmented}};
    server.setSocketScript(script);
    ASSERT_TRUE(ws->wsLogin(suffix("0"), {}));
    ASSERT_TRUE(waitFor("pushed"));
    EXPECT_EQ(room->events, (Strings{"gameOpen", "error2", "pushed"}));
    EXPECT_EQ(ReplyRead::socketParamArray(room->frames.back()).Size(), 2u);
    // Here "param" is an array, so the object reader yields an empty object, the reverse of the
    // join answer.
    EXPECT_EQ(ReplyRead::socketParam(room->frames.back()).MemberCount(), 0u);
    // An unscripted client frame is recorded and ignored; the socket stays open.
    ws->sendMsg("x", std::string(R"({"WebType":"Nothing"})"));
    ASSERT_TRUE(pumpUntil([&] { return server.frames().size() == 1; }));
    EXPECT_EQ(server.openSockets(), 1u);
}

TEST_F(SocketE2E, ServerCloseReachesClose) {
    ASSERT_TRUE(ws->wsLogin(suffix("0"), {}));
    ASSERT_TRUE(waitFor("gameOpen"));
    server.closeSockets();
    ASSERT_TRUE(waitFor("close"));
    // A close from the server arrives without an error before it.
    EXPECT_EQ(room->events, (Strings{"gameOpen", "close"}));
}

TEST_F(SocketE2E, ReloginKeepsTheClients) {
    ASSERT_TRUE(ws->wsLogin(suffix("0"), {}));
    ASSERT_TRUE(waitFor("gameOpen"));
    room->events.clear();
    int reopened = 0;
    // The first socket is still open here, so this login has to replace it while the registered
    // clients stay.
    ASSERT_TRUE(ws->wsLogin(suffix("0"), [&reopened] { ++reopened; }));
    ASSERT_TRUE(waitFor("gameOpen"));
    ASSERT_TRUE(pumpUntil([&] { return server.socketsClosedByClient() == 1; }));
    // One live socket means the old one is fully gone, so the event check below cannot miss a late
    // close.
    ASSERT_TRUE(pumpUntil([&] { return engine::WebSocket::liveCount() == 1; }));
    EXPECT_EQ(room->events, Strings{"gameOpen"}) << "no close of the old connection";
    EXPECT_EQ(reopened, 1);
    EXPECT_EQ(server.joins().size(), 2u);
}

TEST_F(SocketE2E, LogHoldsNoSocketPathOrSignature) {
    engine::LogCapture capture;
    ASSERT_TRUE(ws->wsLogin(suffix("0"), {}));
    ASSERT_TRUE(waitFor("gameOpen"));
    // The trailing "?x" makes the login fail at once. The path still holds the user, level and
    // signature, so the logging of a refused login is covered too.
    ASSERT_FALSE(ws->wsLogin("100001/3/-1/0/" + ZQMData::getInstance()->md5key() + "?x", {}));
    ws->wsExit();
    ASSERT_TRUE(pumpUntil([&] { return server.socketsClosedByClient() == 1; }));
    // An empty capture would let every search below pass without proving anything.
    ASSERT_FALSE(capture.text().empty());
    for (const std::string& secret : {ZQMData::getInstance()->md5key(), engine::Settings::get().signingKey(),
                                      std::string("100001/3"), std::string("websocket/100001")})
        EXPECT_FALSE(capture.contains(secret)) << secret;
}

} // namespace
