// The room-socket controller on the scripted transport: registry, routing,
// lifetimes of socket events, the room path check and the writer form.
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <rapidjson/document.h>

#include "engine/core/Log.h"
#include "engine/net/ScriptedWebSocketTransport.h"
#include "engine/scene/Node.h"
#include "game/framework/net/ReplyRead.h"
#include "game/framework/net/wsController.h"
#include "tests/support/EngineTest.h"

namespace {

using Strings = std::vector<std::string>;
using engine::ScriptedWebSocketTransport;

// A client that is a node, as screens are; it logs "<label>:<type>", errors and closes.
class Client : public engine::Node, public wsDelegate {
public:
    // Returns an autoreleased client, so the caller must take a reference, through a RefPtr or a
    // parent node, to keep it. The log is held as a raw pointer and has to outlive the client.
    static Client* create(std::string label, Strings* log) {
        auto* c = engine::createAutoreleased<Client>();
        c->label_ = std::move(label);
        c->log_ = log;
        return c;
    }
    // The registry does not keep its clients alive, so a client must take itself out before it
    // dies. One call by pointer covers every name it was set under.
    ~Client() override { wsController::getInstance()->removeClient(this); }
    // The entry is written before the hook runs, so it is recorded even if the hook exits or logs
    // in again. A root array adds "[]", which shows that the document arrived although it has no
    // WebType.
    void onWSMessage(const std::string& type, rapidjson::Document& doc) override {
        log_->push_back(label_ + ":" + type + (doc.IsArray() ? "[]" : ""));
        if (onMessage) onMessage();
    }
    // The text follows the number with nothing between them. An expected "err:error2" therefore
    // also requires the text to be empty.
    void onWSError(const ErrorCode& code, std::string text) override {
        log_->push_back(label_ + ":error" + std::to_string(static_cast<int>(code)) + text);
    }
    void onWSClose() override { log_->push_back(label_ + ":close"); }
    // Optional hook, run inside message delivery, for tests that change the controller or the
    // client from within a handler.
    std::function<void()> onMessage;

private:
    std::string label_;
    Strings* log_ = nullptr;
};

// A client that is not a Ref.
struct PlainClient : wsDelegate {
    // Nothing here unregisters on destruction. A test that registers one has to remove it, or
    // empty the registry, before it goes out of scope.
    Strings* log = nullptr;
    void onWSMessage(const std::string& type, rapidjson::Document&) override { log->push_back("plain:" + type); }
};

// Five segments split by slashes, the shape that wsLogin accepts.
const char* kSuffix = "100001/3/-1/0/0cc175b9c0f1b6a831c399e269772661";

// Members are public because the case tables reach them through a Socket reference, which
// protected access from the derived test class would not permit.
class Socket : public EngineTest {
public:
    void SetUp() override {
        EngineTest::SetUp();
        transport = ScriptedWebSocketTransport::make();
        engine::WebSocket::setTransport(transport);
        ws = wsController::getInstance();
        a = Client::create("a", &log);
        b = Client::create("b", &log);
    }
    // Logs in and opens connection `index`; counts open callbacks.
    void open(size_t index) {
        // A failed ASSERT leaves only this helper, and the calling test carries on. Connections
        // are numbered from 0 across the whole test, so a loop passes its own counter as the
        // index.
        ASSERT_TRUE(ws->wsLogin(kSuffix, [this] { ++opened; }));
        ASSERT_EQ(transport->count(), index + 1);
        transport->accept(index);
        // The open callback is checked only after a frame has run, since accept on the transport
        // comes first and the controller handles it during the frame.
        runFrames(1);
    }
    void frame(size_t index, const std::string& text) {
        transport->message(index, text);
        runFrames(1);
    }

    std::shared_ptr<ScriptedWebSocketTransport> transport;
    wsController* ws = nullptr;
    // Declared before the clients, so it is destroyed after them and their raw pointers stay
    // valid.
    Strings log;
    engine::RefPtr<Client> a, b;
    int opened = 0;
};

TEST_F(Socket, MessageNamesAreDeclaredOnceEachWithTheirOwnName) {
    const Strings expected = {
        "gameOpen", "gameOpenSingle", "gameStart", "gameEnd", "gameCalculation", "gameEndSingle",
        "gameCalculationSingle", "effects_Enter", "effects_Leave", "effects_return", "effects_FreeTrun",
        "effects_JaskPot", "effects_Gifts", "effects_ClickLike", "effects_AddFriends", "effects_RedPage",
        "effects_LevelUp", "effects_FriendsInvite", "effects_Chat", "effects_GetRedPage", "effects_AgreeFriend",
        "Refresh", "SendAddFriend", "SendClickLike", "SendUserAddFriend", "SendUserClickLike", "SendGifts",
        "SendHandleFriend", "SendFriendsInvite", "CheckFriends", "SendChat", "SendRedPage", "SendGetRedPage",
        "SendFreeTrun", "SendGetFreeSpin", "CheckFbActivity", "CheckUserInfo", "Error", "Close"};
    // Comparing the whole table fixes its order and length as well, so a name that is added,
    // dropped or moved fails here.
    Strings declared(wsController::kMessageNames, wsController::kMessageNames + wsController::kMessageNameCount);
    EXPECT_EQ(declared, expected);
    EXPECT_STREQ(wsController::ws_gameOpen, "gameOpen");
    EXPECT_STREQ(wsController::ws_effects_JaskPot, "effects_JaskPot");
    EXPECT_STREQ(wsController::ws_Close, "Close");
}

TEST_F(Socket, Registry) {
    struct Case {
        const char* name;
        // The lambdas capture nothing and get the fixture as an argument, so each row states its
        // complete registration sequence.
        std::function<void(Socket&)> setup;
        Strings expected;  // after frames "gameEnd", "Refresh" and "Chat"
    };
    const Case cases[] = {
        {"a second client under a name replaces the first; removing the first keeps the second",
         [](Socket& t) {
             t.ws->setClient("gameEnd", t.a.get());
             t.ws->setClient("gameEnd", t.b.get());
             // The name now belongs to b, so removing a must compare the registered pointer and
             // leave this entry alone.
             t.ws->removeClient(t.a.get());
         },
         {"b:gameEnd"}},
        {"one removeClient drops every name of a client",
         [](Socket& t) {
             t.ws->setClient("gameEnd", t.a.get());
             t.ws->setClient("Refresh", t.a.get());
             t.ws->setClient("Chat", t.b.get());
             t.ws->removeClient(t.a.get());
         },
         {"b:Chat"}},
        {"removing by name leaves the client's other names",
         [](Socket& t) {
             t.ws->setClient("gameEnd", t.a.get());
             t.ws->setClient("Refresh", t.a.get());
             // Removal by name touches one entry, while removal by pointer touches all entries of
             // that client. Here "Refresh" must still reach a.
             t.ws->removeClient(std::string("gameEnd"));
         },
         {"a:Refresh"}},
        {"removeAllClient and StopWs empty the registry",
         [](Socket& t) {
             t.ws->setClient("gameEnd", t.a.get());
             t.ws->removeAllClient();
             t.ws->setClient("Refresh", t.b.get());
             t.ws->StopWs();
         },
         {}},
        {"a destroyed client is gone from every name",
         [](Socket& t) {
             t.ws->setClient("gameEnd", t.a.get());
             t.ws->setClient("Chat", t.a.get());
             // Dropping the reference runs the destructor, which clears both names. The frames
             // that follow would otherwise go to a dead client.
             t.a.reset();
         },
         {}},
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].name);
        log.clear();
        // New clients for each row, because a row may have destroyed a. Replaced clients
        // unregister themselves on the way out.
        a = Client::create("a", &log);
        b = Client::create("b", &log);
        ws->removeAllClient();
        open(i);
        cases[i].setup(*this);
        // The same three frames are sent for each row, so a missing log entry means nobody held
        // that name.
        for (const char* type : {"gameEnd", "Refresh", "Chat"})
            frame(i, std::string(R"({"WebType":")") + type + R"("})");
        EXPECT_EQ(log, cases[i].expected);
        // Ends this row's connection, so that the next row's login opens connection i + 1 with no
        // earlier socket held.
        ws->wsExit();
        runFrames(1);
    }
}

TEST_F(Socket, CheckExists) {
    PlainClient plain;
    plain.log = &log;
    ws->setClient("x", &plain);
    // A null client is accepted by the call but counts as absent in checkExists.
    ws->setClient("nothing", nullptr);
    EXPECT_TRUE(ws->checkExists("x"));
    EXPECT_FALSE(ws->checkExists("nothing"));
    EXPECT_FALSE(ws->checkExists("absent"));
    ws->removeClient(&plain);
    EXPECT_FALSE(ws->checkExists("x"));
}

TEST_F(Socket, FramesRouteByTheirWebType) {
    struct Case {
        const char* name;
        std::string frame;
        // Whether b is registered under the empty name, which receives frames without a usable
        // WebType. The "Nobody" row sets it to show that an unknown name does not fall back to
        // that client.
        bool emptyRegistered;
        Strings expected;
    };
    const Case cases[] = {
        {"named frame", R"({"WebType":"gameEnd","code":"0001","param":{}})", false, {"a:gameEnd"}},
        {"unknown name is dropped", R"({"WebType":"Nobody"})", true, {}},
        {"no WebType, nobody under \"\"", R"({"code":"0001"})", false, {}},
        {"no WebType reaches the \"\" client", R"({"code":"0001"})", true, {"b:"}},
        {"a non-text WebType counts as none", R"({"WebType":5})", true, {"b:"}},
        {"a non-text WebType never reaches the client of its digits", R"({"WebType":5})", false, {}},
        {"a JSON array has no WebType", R"([{"WebType":"gameEnd"}])", true, {"b:[]"}},
        {"invalid JSON is error 2", R"({"WebType":"gameEnd")", true, {"err:error2"}},
        {"an empty frame is error 2", "", false, {"err:error2"}},
    };
    // Registered under "5" to catch a number being turned into text. If WebType 5 were converted,
    // the log would hold "plain:5" instead of "b:" or nothing.
    PlainClient digits;
    digits.log = &log;
    engine::RefPtr<Client> err(Client::create("err", &log));
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.name);
        log.clear();
        open(i);
        ws->setClient("gameEnd", a.get());
        ws->setClient("5", &digits);
        ws->setClient("Error", err.get());
        if (c.emptyRegistered) ws->setClient("", b.get());
        frame(i, c.frame);
        EXPECT_EQ(log, c.expected);
        // Exiting with a held socket also empties the registry, so the empty-name client of one
        // row cannot answer in the next.
        ws->wsExit();
        runFrames(1);
    }
}

TEST_F(Socket, OpenCallbackRunsOnceAndOnlyForTheHeldSocket) {
    open(0);
    EXPECT_EQ(opened, 1);
    // The callback was used up by the first open, so a second report for the same held socket
    // leaves the count at 1.
    ws->onOpen(ws->getSocket());  // an engine that reports open twice
    EXPECT_EQ(opened, 1);
}

TEST_F(Socket, ForeignSocketEventsAreIgnored) {
    open(0);
    ws->setClient("gameEnd", a.get());
    ws->setClient("Error", a.get());
    ws->setClient("Close", a.get());
    // This socket reports to the same controller but is not the one it holds. Its events do arrive
    // at the handlers and must be told apart by the socket pointer.
    engine::RefPtr<engine::WebSocket> foreign(engine::WebSocket::create());
    ASSERT_TRUE(foreign->init(*ws, "ws://127.0.0.1:1/Velkor/websocket/x"));
    // The foreign socket is connection 1, because open(0) took 0. Its message, bad JSON and
    // failure would log a:gameEnd, a:error2, a:error1 and a:close if they were let through.
    transport->accept(1);
    transport->message(1, R"({"WebType":"gameEnd"})");
    transport->message(1, "not json");
    transport->fail(1, 1);
    runFrames(1);
    EXPECT_EQ(log, Strings{});
    // The held socket still delivers, so the foreign failure did not disturb the controller's own
    // state.
    frame(0, R"({"WebType":"gameEnd"})");
    EXPECT_EQ(log, Strings{"a:gameEnd"});
}

TEST_F(Socket, FailedConnectionGivesErrorOneThenClose) {
    ASSERT_TRUE(ws->wsLogin(kSuffix, [this] { ++opened; }));
    ws->setClient("Error", a.get());
    ws->setClient("Close", b.get());
    transport->fail(0, 1);
    runFrames(1);
    // Error and close go to different clients, but both write to one log, which makes their order
    // visible.
    EXPECT_EQ(log, (Strings{"a:error1", "b:close"}));
    EXPECT_EQ(opened, 0);
}

TEST_F(Socket, ReloginWhileHeldKeepsClientsAndHidesTheOldClose) {
    // With this off, a close request leaves the connection able to send, which is needed to
    // produce the late events below.
    transport->setCloseOnRequest(false);  // the old connection ends when the test says
    open(0);
    ws->setClient("gameOpen", a.get());
    ws->setClient("Close", b.get());
    ws->setClient("Error", b.get());
    // Adds 10 where the first login's callback adds 1. The final 11 proves that each ran exactly
    // once, while 2 or 20 would show one of them running twice.
    ASSERT_TRUE(ws->wsLogin(kSuffix, [this] { opened += 10; }));
    EXPECT_TRUE(transport->at(0).closeRequested);
    transport->accept(1);
    // Late events of the old socket, after the new one opened.
    transport->message(0, R"({"WebType":"gameOpen"})");
    transport->error(0, 2);
    transport->serverClose(0);
    runFrames(1);
    EXPECT_EQ(opened, 11);
    // The old socket object must be released once its connection has really ended, leaving only
    // the new one.
    EXPECT_EQ(engine::WebSocket::liveCount(), 1u);
    frame(1, R"({"WebType":"gameOpen"})");
    // A single entry, from connection 1. The old socket's message, error and close reached nobody,
    // although clients were registered for all three.
    EXPECT_EQ(log, Strings{"a:gameOpen"});
}

TEST_F(Socket, ExitWhileConnectedReachesNoCloseClient) {
    open(0);
    ws->setClient("Close", a.get());
    // Exit drops the held socket and the registry before the close comes through, so the client
    // set for "Close" hears nothing.
    ws->wsExit();
    runFrames(1);
    EXPECT_TRUE(transport->at(0).ended);
    EXPECT_EQ(ws->getSocket(), nullptr);
    EXPECT_EQ(ws->clientCount(), 0u);
    EXPECT_EQ(log, Strings{});
    EXPECT_EQ(engine::WebSocket::liveCount(), 0u);
}

TEST_F(Socket, ExitWithoutASocketChangesNothing) {
    ws->setClient("gameEnd", a.get());
    ws->wsExit();
    // The registry is emptied only when there is a socket to leave. Clients registered before a
    // login survive an exit that comes too early.
    EXPECT_TRUE(ws->checkExists("gameEnd"));
}

TEST_F(Socket, ServerCloseReachesTheCloseClient) {
    open(0);
    ws->setClient("Close", a.get());
    transport->serverClose(0);
    runFrames(1);
    EXPECT_EQ(log, Strings{"a:close"});
}

TEST_F(Socket, ClientMayExitAndDestroyItselfInsideItsHandler) {
    engine::RefPtr<engine::Node> screen(engine::Node::create());
    // A raw pointer, so the test adds no reference of its own. After removeFromParent only the
    // controller's hold for the call keeps the client alive.
    Client* c = Client::create("c", &log);
    screen->addChild(c);  // the screen holds the only reference
    open(0);
    ws->setClient("gameEnd", c);
    ws->setClient("Close", c);
    // The hook is stored inside c, so capturing a RefPtr to c would make a cycle and c would never
    // be freed.
    c->onMessage = [c] {
        wsController::getInstance()->wsExit();
        c->removeFromParent();
        c->setTag(7);  // still alive: the controller holds it for the call
    };
    transport->message(0, R"({"WebType":"gameEnd"})");
    // Queued before either message is handled. The first handler exits, so this one has no held
    // socket or client left and only one entry is logged.
    transport->message(0, R"({"WebType":"gameEnd"})");
    runFrames(2);
    EXPECT_EQ(log, Strings{"c:gameEnd"});
    EXPECT_EQ(screen->getChildrenCount(), 0u);
    EXPECT_EQ(ws->getSocket(), nullptr);
}

TEST_F(Socket, ClientMayLogInAgainInsideItsHandler) {
    open(0);
    ws->setClient("gameOpen", a.get());
    // The login replaces the held socket while a message of the old one is still being delivered,
    // so the controller must not rely on that socket after the call.
    a->onMessage = [this] { ASSERT_TRUE(ws->wsLogin(kSuffix, [this] { opened += 10; })); };
    frame(0, R"({"WebType":"gameOpen"})");
    ASSERT_EQ(transport->count(), 2u);
    // Without this the next message would log in a third time.
    a->onMessage = nullptr;
    transport->accept(1);
    frame(1, R"({"WebType":"gameOpen"})");
    EXPECT_EQ(opened, 11);
    EXPECT_EQ(log, (Strings{"a:gameOpen", "a:gameOpen"}));
}

TEST_F(Socket, RoomPathMustBeFiveSafeSegments) {
    struct Case {
        const char* name;
        // Rows with a question mark, a hash, dots or a space still have five segments, so it is
        // their content that is refused. The slash in the table code makes six segments and fails
        // on the count.
        std::string suffix;
        bool ok;
    } cases[] = {
        {"valid room join", "100001/3/-1/0/0cc175b9c0f1b6a831c399e269772661", true},
        {"valid rejoin of a single level", "100001/12/-1/1/abc", true},
        {"table code with a slash", "100001/3/5/1/0/abc", false},
        {"question mark", "100001/3/-1?x=1/0/abc", false},
        {"hash", "100001/3/-1/0/abc#frag", false},
        {"dot-dot", "100001/../-1/0/abc", false},
        {"empty user code", "/3/-1/0/abc", false},
        {"four segments", "100001/3/-1/0", false},
        {"six segments", "100001/3/-1/0/abc/def", false},
        {"space", "100 001/3/-1/0/abc", false},
    };
    // Counts accepted rows only, so a refused path must not have opened a connection.
    size_t connections = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        engine::LogCapture capture;
        ws->setClient("gameEnd", a.get());
        EXPECT_EQ(ws->wsLogin(c.suffix, [] {}), c.ok);
        if (c.ok) ++connections;
        EXPECT_EQ(transport->count(), connections);
        // Neither a refused nor an accepted login may drop registered clients.
        EXPECT_TRUE(ws->checkExists("gameEnd"));
        if (!c.ok) {
            EXPECT_TRUE(capture.contains("room path refused"));
        }
        // Pieces of the path must stay out of the log for accepted logins too, not only in the
        // refusal message.
        for (const auto& piece : {std::string("100001"), std::string("abc"), std::string("0cc175b9")})
            EXPECT_FALSE(capture.contains(piece)) << piece;
        if (c.ok) {
            EXPECT_EQ(transport->at(connections - 1).url.target, "/Velkor/websocket/" + c.suffix);
        }
    }
}

TEST_F(Socket, WriterFormEscapesStringsAndKeepsOrdinaryFramesUnchanged) {
    // Sent without a socket and not kept for later: after open, only the two frames below are
    // counted.
    ws->sendMsg("gameStart", std::string("{}"));  // no socket: nothing happens
    open(0);
    rapidjson::Document spin(rapidjson::kObjectType);
    auto& al = spin.GetAllocator();
    spin.AddMember("WebType", "gameStart", al);
    spin.AddMember("lineNum", 25, al);
    spin.AddMember("betNum", 100, al);
    ws->sendMsg(wsController::ws_gameStart, spin);
    rapidjson::Document chat(rapidjson::kObjectType);
    chat.AddMember("WebType", "SendChat", chat.GetAllocator());
    // The allocator form of Value copies the text into the document. It holds a quote, a backslash
    // and a newline, the characters that break a frame if written unescaped.
    chat.AddMember("text", rapidjson::Value("say \"hi\"\\ \n", chat.GetAllocator()), chat.GetAllocator());
    ws->sendMsg(wsController::ws_SendChat, chat);
    ASSERT_EQ(transport->at(0).sent.size(), 2u);
    // Compact output in insertion order, so an ordinary frame keeps exactly these bytes.
    EXPECT_EQ(transport->at(0).sent[0], R"({"WebType":"gameStart","lineNum":25,"betNum":100})");
    EXPECT_EQ(transport->at(0).sent[1], R"({"WebType":"SendChat","text":"say \"hi\"\\ \n"})");
    rapidjson::Document back;
    // Reading the frame back proves that the escaping loses nothing.
    ASSERT_TRUE(ReplyRead::parse(back, transport->at(0).sent[1]));
    EXPECT_EQ(ReplyRead::getText(back, "text"), "say \"hi\"\\ \n");
}

TEST_F(Socket, SocketRepliesReadParamAsAnObjectByDefault) {
    open(0);
    struct Reader : wsDelegate {
        // Both start at 99, a value no frame here yields, so a handler that never ran cannot pass
        // for an empty result.
        unsigned object = 99, array = 99;
        void onWSMessage(const std::string&, rapidjson::Document& doc) override {
            object = ReplyRead::socketParam(doc).MemberCount();
            array = ReplyRead::socketParamArray(doc).Size();
        }
    } reader;
    ws->setClient("SendUserAddFriend", &reader);
    // An array param read as an object gives 0 members rather than failing, while the array reader
    // sees 2 entries. The object frame below gives the reverse, 1 and 0.
    frame(0, R"({"WebType":"SendUserAddFriend","code":"0001","param":[{"a":1},{"b":2}]})");
    EXPECT_EQ(reader.object, 0u);
    EXPECT_EQ(reader.array, 2u);
    frame(0, R"({"WebType":"SendUserAddFriend","code":"0001","param":{"a":1}})");
    EXPECT_EQ(reader.object, 1u);
    EXPECT_EQ(reader.array, 0u);
    // The reader is a local that does not unregister itself, so it must leave the registry before
    // the function returns.
    ws->removeClient(&reader);
}

} // namespace
