// The test server's social checks: gifts priced by its own offers within the
// giver's balance, friends to invite, friend answers that need a request, and
// red envelopes (a granted send, one catch per player, none by the sender, the
// server's prize), over loopback.
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <rapidjson/document.h>

#include "engine/net/HttpClient.h"
#include "engine/net/WebSocket.h"
#include "testserver/GamePages.h"
#include "testserver/Server.h"
#include "testserver/SocialPages.h"
#include "testserver/SpinHandlers.h"
#include "tests/engine/net/NetTestSupport.h"
#include "tests/support/EngineTest.h"

namespace {

using nettest::Completion;
using nettest::SocketLog;

// Runs a real server with the game pages installed and talks to it both ways: posted forms for the
// gift page and sockets for the room. Each test joins its players with a log of their own, then
// uses ask() to pair a frame with its answer, while messages nobody asked for are found by
// counting them in the log. Balances and friendships live in the server, so a change made one way
// shows up in the other.
class SocialPagesTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        // The pages are installed before the server starts, so they are in place for the first
        // request.
        pages = testserver::installGamePages(server);
        ASSERT_TRUE(server.start());
    }
    void TearDown() override {
        // The sockets go first, while the engine and the server they talk to are still up; the
        // server stops last.
        for (auto* ws : sockets) ws->release();
        EngineTest::TearDown();
        server.stop();
    }
    engine::WebSocket* join(SocketLog& log, const std::string& user) {
        auto* ws = new engine::WebSocket();
        // Recorded before init so that TearDown releases the socket even when the connection
        // fails.
        sockets.push_back(ws);
        EXPECT_TRUE(ws->init(log, server.socketBase() + user + "/1/-1/0/" + server.signatureFor(user)));
        // Any first message counts as joined, so the log must be empty on entry; one already in
        // use would end the wait at once.
        EXPECT_TRUE(pumpUntil([&] { return !log.messages.empty(); }, 5));
        return ws;
    }
    static rapidjson::Document parse(const std::string& text) {
        rapidjson::Document d;
        d.Parse(text.c_str());
        return d;
    }
    // Sends `frame` and waits for the answer of its type.
    rapidjson::Document ask(engine::WebSocket* ws, SocketLog& log, const std::string& type, const std::string& frame) {
        // Counting first lets one log serve repeated questions: with one SendRedPage answer
        // already in, the wait is for a second. The answer type is given apart from the frame
        // because they can differ, as with gameStart, which is answered by gameEnd.
        const size_t before = count(log, type);
        ws->send(frame);
        EXPECT_TRUE(pumpUntil([&] { return count(log, type) > before; }, 5)) << frame;
        // Searched from the back to get the newest answer. After a timeout this can be an older
        // one of the same type, or the empty object when there is none.
        for (auto it = log.messages.rbegin(); it != log.messages.rend(); ++it)
            if (it->find("\"WebType\":\"" + type + "\"") != std::string::npos) return parse(*it);
        return parse("{}");
    }
    static size_t count(const SocketLog& log, const std::string& type) {
        size_t n = 0;
        // Matches the exact text without spaces. The closing quote keeps a type from matching a
        // longer one that starts with it.
        for (const auto& m : log.messages) n += m.find("\"WebType\":\"" + type + "\"") != std::string::npos;
        return n;
    }
    rapidjson::Document post(const std::string& body) {
        Completion c;
        engine::HttpClient::getInstance()->sendImmediate(nettest::makeRequest(
            engine::HttpRequest::Type::Post, server.pageBase() + "friendInteractive.asp", body, &c));
        // The request holds the address of the local completion, so the function has to stay here
        // until it has been called.
        EXPECT_TRUE(pumpUntil([&] { return c.called; }, 10));
        return parse(c.body);
    }
    testserver::Server server;
    testserver::GamePages pages;
    // Holds one reference for each socket that join() created, given back in TearDown.
    std::vector<engine::WebSocket*> sockets;
};

TEST_F(SocialPagesTest, GiftsArePricedByTheServersOwnOfferWithinTheBalance) {
    const std::string giver = "100321", md5 = "&md5=" + server.signatureFor(giver);
    server.setBalance(giver, 15000);
    server.setBalance("100235", 150000);
    // The client's "money" is not read: the offer's own amount goes.
    rapidjson::Document ok = post("userCode=100321&seeUserCode=100235&AccessTpye=2&giftCode=chips10k&chanel=1&giftType=1"
                                  "&money=999999" + md5);
    ASSERT_STREQ(ok["code"].GetString(), "0001");
    // The offer costs 10000: 15000 - 10000 leaves the giver 5000, and 150000 + 10000 gives the
    // receiver 160000. The page writes these amounts as strings, unlike the room's answer further
    // down.
    EXPECT_STREQ(ok["param"][0]["totalMoney"].GetString(), "5000");
    EXPECT_STREQ(ok["param"][0]["seeUserTotalMoney"].GetString(), "160000");
    EXPECT_TRUE(ok["param"][0]["telephoneSum_surplue"].IsString());
    // The same gift again, but the 5000 left do not cover 10000. It is refused and the balance
    // stays as it was.
    rapidjson::Document poor = post("userCode=100321&seeUserCode=100235&AccessTpye=2&giftCode=chips10k&chanel=1&giftType=1" + md5);
    EXPECT_STREQ(poor["code"].GetString(), "0003");
    EXPECT_EQ(server.balance(giver), 5000);
    // A wrong signature has its own code, 0005, apart from the 0002 that the signed request for
    // "diamond" gets.
    EXPECT_STREQ(post("userCode=100321&AccessTpye=2&seeUserCode=100235&giftCode=rose&chanel=0&md5=bad")["code"].GetString(),
                 "0005");
    EXPECT_STREQ(post("userCode=100321&AccessTpye=2&seeUserCode=100235&giftCode=diamond&chanel=0" + md5)["code"].GetString(),
                 "0002");

    SocketLog log;
    engine::WebSocket* ws = join(log, giver);
    server.setBalance(giver, 20000);
    // The frame says prizeNumber 1, yet 10000 moves: 20000 becomes 10000. The receiver goes from
    // the 160000 left by the posted gift to 170000, so both routes work on the same balances.
    rapidjson::Document room = ask(ws, log, "SendGifts",
                                   R"({"WebType":"SendGifts","seeUserCode":"100235","prizeNumber":1,"giftCode":"chips10k","giftType":0})");
    ASSERT_STREQ(room["code"].GetString(), "0001");
    EXPECT_EQ(room["param"]["totalMoney"].GetInt64(), 10000);
    EXPECT_EQ(room["param"]["seeTotalMoney"].GetInt64(), 170000);
}

TEST_F(SocialPagesTest, FriendsToInviteAndAnswersThatNeedARequest) {
    SocketLog log;
    engine::WebSocket* ws = join(log, "100322");
    rapidjson::Document friends = ask(ws, log, "CheckFriends", R"({"WebType":"CheckFriends","seeUserCode":"100322","numMin":0})");
    ASSERT_STREQ(friends["code"].GetString(), "0001");
    const auto& list = friends["param"]["myFriend"];
    ASSERT_EQ(list.Size(), 2u);
    EXPECT_STREQ(list[0]["userName"].GetString(), "Bob");
    EXPECT_EQ(list[0]["isInvite"].GetInt(), 1);
    EXPECT_STREQ(list[1]["userCode"].GetString(), testserver::SocialPages::kEve);
    EXPECT_EQ(list[1]["isInvite"].GetInt(), 0);
    EXPECT_TRUE(list[1]["vipLevel"].IsInt());
    // numMin is where the list starts: 10 lies past the two friends, so the array is empty.
    EXPECT_EQ(ask(ws, log, "CheckFriends", R"({"WebType":"CheckFriends","numMin":10})")["param"]["myFriend"].Size(), 0u);

    const std::string accept = R"({"WebType":"SendHandleFriend","isAddFriend":1,"seeUserCode":"100237"})";
    // The test sends no request from 100237 beforehand; one is already waiting for this player on
    // the server.
    EXPECT_STREQ(ask(ws, log, "SendHandleFriend", accept)["code"].GetString(), "0001");
    EXPECT_TRUE(pages.panel->isFriend("100322", "100237"));
    // The request is answered: a second answer has none to answer.
    EXPECT_STREQ(ask(ws, log, "SendHandleFriend", accept)["code"].GetString(), "0007");
    // An account with no request waiting gets the same code as one whose request has been used up.
    EXPECT_STREQ(ask(ws, log, "SendHandleFriend", R"({"WebType":"SendHandleFriend","isAddFriend":1,"seeUserCode":"100240"})")
                     ["code"].GetString(),
                 "0007");
}

TEST_F(SocialPagesTest, RedEnvelopesNeedAGrantAndAreCaughtOncePerPlayerButNotByTheSender) {
    SocketLog a, b, c;
    engine::WebSocket* wsA = join(a, "100331");
    engine::WebSocket* wsB = join(b, "100332");
    engine::WebSocket* wsC = join(c, "100333");
    const std::string send = R"({"WebType":"SendRedPage"})";
    // Before any grant the send is refused with 0002, and with no envelope out a catch gets 0005.
    EXPECT_STREQ(ask(wsA, a, "SendRedPage", send)["code"].GetString(), "0002");
    const std::string grab = R"({"WebType":"SendGetRedPage","giftCode":7,"lineNum":25,"betNum":100})";
    EXPECT_STREQ(ask(wsB, b, "SendGetRedPage", grab)["code"].GetString(), "0005");

    testserver::SpinHandlers::Result granted(testserver::SpinHandlers::Result::Kind::Loss);
    granted.extra = {{"isRedPack", 1}};
    // Queues the outcome for the next spin, so it must come before gameStart. The extra field
    // reaches the player in gameEnd, and that spin is what entitles the player to send.
    pages.spins->push(granted);
    rapidjson::Document spin = ask(wsA, a, "gameEnd", R"({"WebType":"gameStart","lineNum":25,"betNum":100})");
    EXPECT_EQ(spin["param"]["isRedPack"].GetInt(), 1);
    EXPECT_STREQ(ask(wsA, a, "SendRedPage", send)["code"].GetString(), "0001");
    // The others at the table hear of it; the sender does not.
    ASSERT_TRUE(pumpUntil([&] { return count(b, "effects_RedPage") == 1 && count(c, "effects_RedPage") == 1; }, 5));
    // Checked only after both others have heard, so a copy for the sender has had time to arrive.
    EXPECT_EQ(count(a, "effects_RedPage"), 0u);
    EXPECT_STREQ(ask(wsA, a, "SendRedPage", send)["code"].GetString(), "0002");  // one envelope per grant

    EXPECT_STREQ(ask(wsA, a, "SendGetRedPage", grab)["code"].GetString(), "0005");  // not the sender's own
    // Read rather than assumed, as the test sets no balance for this player; the checks below work
    // from the difference.
    const long long before = server.balance("100332");
    // The prize is the server's, whatever the bet and lines say.
    rapidjson::Document first = ask(wsB, b, "SendGetRedPage",
                                    R"({"WebType":"SendGetRedPage","giftCode":7,"lineNum":25,"betNum":100000})");
    ASSERT_STREQ(first["code"].GetString(), "0001");
    EXPECT_EQ(first["BackType"].GetInt(), 1);
    EXPECT_EQ(first["param"]["prizeNumber"].GetInt64(), 500);
    EXPECT_EQ(first["param"]["totalMoney"].GetInt64(), before + 500);
    // A repeated catch is still answered in full, with a prize of 0 and the total unchanged at
    // before + 500, so nothing is paid twice.
    rapidjson::Document again = ask(wsB, b, "SendGetRedPage", grab);
    EXPECT_STREQ(again["code"].GetString(), "0002");
    EXPECT_EQ(again["BackType"].GetInt(), 0);
    EXPECT_EQ(again["param"]["prizeNumber"].GetInt64(), 0);
    EXPECT_EQ(again["param"]["totalMoney"].GetInt64(), before + 500);
    // The switch drops only the total from the answer. The catch itself succeeds, which also shows
    // that one player's catch does not use up the envelope for the next.
    pages.social->setCatchWithoutTotal(true);
    rapidjson::Document third = ask(wsC, c, "SendGetRedPage", grab);
    EXPECT_STREQ(third["code"].GetString(), "0001");
    EXPECT_FALSE(third["param"].HasMember("totalMoney"));

    // A gift between two players at the table flies for the third.
    server.setBalance("100331", 50000);
    ASSERT_STREQ(ask(wsA, a, "SendGifts",
                     R"({"WebType":"SendGifts","seeUserCode":"100332","prizeNumber":10000,"giftCode":"chips10k","giftType":0})")
                     ["code"].GetString(),
                 "0001");
    ASSERT_TRUE(pumpUntil([&] { return count(c, "effects_Gifts") == 1; }, 5));
    rapidjson::Document heard;
    // The wait above ended at exactly one such message, so the document is parsed once.
    for (const auto& m : c.messages)
        if (m.find("effects_Gifts") != std::string::npos) heard.Parse(m.c_str());
    EXPECT_STREQ(heard["param"]["giftCode"].GetString(), "chips10k");
    EXPECT_EQ(heard["param"]["prizeNumber"].GetInt64(), 10000);
    // The total sent to the table is the receiver's, after the gift has been added.
    EXPECT_EQ(heard["param"]["requestTotalMoney"].GetInt64(), server.balance("100332"));
}

} // namespace
