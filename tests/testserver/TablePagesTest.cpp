// The test server's tables: seats of six, what the others at a table hear, the
// poll, likes, friend requests, pushes and the gift-shop page, over loopback.
#include <gtest/gtest.h>
#include <rapidjson/document.h>

#include "engine/net/HttpClient.h"
#include "engine/net/WebSocket.h"
#include "testserver/GamePages.h"
#include "testserver/Server.h"
#include "tests/engine/net/NetTestSupport.h"
#include "tests/support/EngineTest.h"

namespace {

using nettest::Completion;
using nettest::SocketLog;

// Gives each test a running server and lets it seat players in two ways: over a socket with
// join(), or directly through the room object. What a player hears collects in that player's own
// log. Tests wait until count() reaches the number they expect and then read the newest message
// with last(), which does not wait by itself. Pages, server and sockets are shared by the test
// body and the fixture.
class TablePages : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        // Installed ahead of start(), so that the first join already finds the room and its pages.
        pages = testserver::installGamePages(server);
        ASSERT_TRUE(server.start());
    }
    void TearDown() override {
        // Released before the engine is torn down and the server stopped, because the sockets
        // depend on both.
        for (auto* ws : sockets) ws->release();
        EngineTest::TearDown();
        server.stop();
    }
    // All players join level "2" unless told otherwise, which is how they come to share a table.
    // The log must be fresh, since the wait ends as soon as it holds any message.
    engine::WebSocket* join(SocketLog& log, const std::string& user, const std::string& level = "2") {
        auto* ws = new engine::WebSocket();
        sockets.push_back(ws);
        EXPECT_TRUE(ws->init(log, server.socketBase() + user + "/" + level + "/-1/0/" + server.signatureFor(user)));
        EXPECT_TRUE(pumpUntil([&] { return !log.messages.empty(); }, 5));
        return ws;
    }
    static rapidjson::Document parse(const std::string& text) {
        rapidjson::Document d;
        d.Parse(text.c_str());
        return d;
    }
    // The last message of a type, parsed ("" type: none yet).
    static rapidjson::Document last(const SocketLog& log, const std::string& type) {
        // The newest match wins. Without a match the result is an empty object, so callers wait on
        // count() first and do not read fields of a message that has yet to come.
        for (auto it = log.messages.rbegin(); it != log.messages.rend(); ++it)
            if (it->find("\"WebType\":\"" + type + "\"") != std::string::npos) return parse(*it);
        return parse("{}");
    }
    static size_t count(const SocketLog& log, const std::string& type) {
        size_t n = 0;
        // Each message adds at most one, as the comparison yields 0 or 1.
        for (const auto& m : log.messages) n += m.find("\"WebType\":\"" + type + "\"") != std::string::npos;
        return n;
    }
    testserver::Server server;
    testserver::GamePages pages;
    std::vector<engine::WebSocket*> sockets;
};

TEST_F(TablePages, SixSeatsATableEntriesAndLeavesHeardByTheOthers) {
    // Accounts 900 to 903 take seats 0 to 3 without a socket. The level must be the one join()
    // uses, or the next player would not land at their table.
    for (int i = 0; i < 4; ++i) EXPECT_EQ(pages.room->seatAccount("2", "90" + std::to_string(i)), i);
    SocketLog a, b, c;
    join(a, "100301");
    rapidjson::Document open = last(a, "gameOpen");
    const auto& p = open["param"];
    EXPECT_EQ(p["seatsize"].GetInt(), 4);
    // Kept to tell this table from the one opened for the seventh player.
    const int table = p["tablesize"].GetInt();
    ASSERT_EQ(p["resultStr"].Size(), 5u);  // every seated player, the own included
    // The first four entries are the accounts seated above, so the joining player is at index 4,
    // which is also the seat number.
    const auto& own = p["resultStr"][4];
    EXPECT_EQ(own["seatsize"].GetInt(), 4);
    EXPECT_STREQ(own["userCode"].GetString(), "100301");
    EXPECT_TRUE(own["totalmoney"].IsNumber());
    EXPECT_TRUE(own["touxiangCode"].IsString());
    EXPECT_EQ(own["isFriend"].GetInt(), 0);

    // Set before the second player joins, because the entry message carries the friend flag: 1
    // here, against 0 in the first player's own entry.
    pages.room->setFriends("100301", "100302");
    engine::WebSocket* wsB = join(b, "100302");
    // Seat 5 is the sixth and last one at this table.
    EXPECT_EQ(last(b, "gameOpen")["param"]["seatsize"].GetInt(), 5);
    ASSERT_TRUE(pumpUntil([&] { return count(a, "effects_Enter") == 1; }, 5));
    rapidjson::Document enter = last(a, "effects_Enter");
    EXPECT_EQ(enter["param"]["sendSeatSize"].GetInt(), 5);
    EXPECT_STREQ(enter["param"]["sendUserCode"].GetString(), "100302");
    EXPECT_EQ(enter["param"]["isFriend"].GetInt(), 1);

    // The table is full: the next player opens a new one.
    join(c, "100303");
    // Seats are numbered per table, so the count starts again at 0 and only the table number
    // differs.
    EXPECT_EQ(last(c, "gameOpen")["param"]["seatsize"].GetInt(), 0);
    EXPECT_NE(last(c, "gameOpen")["param"]["tablesize"].GetInt(), table);

    wsB->close();
    // The message names the seat that was given up, and the player at the other table must not
    // hear it.
    ASSERT_TRUE(pumpUntil([&] { return count(a, "effects_Leave") == 1; }, 5));
    EXPECT_EQ(last(a, "effects_Leave")["param"]["sendSeatSize"].GetInt(), 5);
    EXPECT_EQ(count(c, "effects_Leave"), 0u);
    // Leaving clears the place altogether; -1 stands for no table.
    EXPECT_EQ(pages.room->placeOf("100302").table, -1);
    // The gap at the first table is filled before the second table grows, where the next seat
    // would have been 1.
    EXPECT_EQ(pages.room->seatAccount("2", "100304"), 5);  // the lowest free seat
}

TEST_F(TablePages, SpinsPollLikesAndFriendRequests) {
    SocketLog a, b;
    engine::WebSocket* wsA = join(a, "100311");
    engine::WebSocket* wsB = join(b, "100312");
    wsA->send(R"({"WebType":"gameStart","lineNum":25,"betNum":100})");
    // The spin's result goes to the other player as effects_return, naming the spinner's seat 0
    // and the balance after the spin.
    ASSERT_TRUE(pumpUntil([&] { return count(b, "effects_return") == 1; }, 5));
    rapidjson::Document ret = last(b, "effects_return");
    EXPECT_EQ(ret["param"]["sendSeatSize"].GetInt(), 0);
    EXPECT_EQ(ret["param"]["sendUserTotalMoney"].GetInt64(), server.balance("100311"));
    EXPECT_TRUE(ret["param"]["texiaoType"].IsInt());

    wsA->send(R"({"WebType":"Refresh"})");
    ASSERT_TRUE(pumpUntil([&] { return count(a, "Refresh") == 1; }, 5));
    rapidjson::Document poll = last(a, "Refresh");
    // 1 while this player's like is unused; the second poll below reads 0.
    EXPECT_EQ(poll["param"]["isLike"].GetInt(), 1);
    EXPECT_EQ(poll["param"]["pujaskNum"].GetInt(), 5000000);
    // The poll leaves out the player who asks, unlike the list sent on joining, so two at the
    // table give one entry.
    ASSERT_EQ(poll["param"]["playerList"].Size(), 1u);
    EXPECT_STREQ(poll["param"]["playerList"][0]["userCode"].GetString(), "100312");

    // Neither the player's own account nor one that is not at the table can be liked. Both get an
    // answer, and the code is read from the newest.
    for (const char* target : {"100311", "999999"}) {
        wsA->send(std::string(R"({"WebType":"SendClickLike","seeUserCode":")") + target + "\"}");
    }
    ASSERT_TRUE(pumpUntil([&] { return count(a, "SendClickLike") == 2; }, 5));
    EXPECT_STREQ(last(a, "SendClickLike")["code"].GetString(), "0002");
    wsA->send(R"({"WebType":"SendClickLike","seeUserCode":"100312"})");
    ASSERT_TRUE(pumpUntil([&] { return count(a, "SendClickLike") == 3; }, 5));
    rapidjson::Document liked = last(a, "SendClickLike");
    EXPECT_STREQ(liked["code"].GetString(), "0001");
    EXPECT_STREQ(liked["msg"].GetString(), "Liked");
    // The liker is told the seat of the player liked, 1, while that player is told the liker's
    // seat, 0.
    EXPECT_EQ(liked["param"]["requestSeatSize"].GetInt(), 1);
    ASSERT_TRUE(pumpUntil([&] { return count(b, "effects_ClickLike") == 1; }, 5));
    EXPECT_EQ(last(b, "effects_ClickLike")["param"]["sendSeatSize"].GetInt(), 0);
    wsA->send(R"({"WebType":"SendClickLike","seeUserCode":"100312"})");  // once per table
    // The poll doubles as a marker: it is sent after the like, so once its answer is in, the
    // like's answer is expected to be there too. The newest like answer was 0001 until then, so
    // reading 0002 shows that a new one came.
    wsA->send(R"({"WebType":"Refresh"})");
    ASSERT_TRUE(pumpUntil([&] { return count(a, "Refresh") == 2; }, 5));
    EXPECT_STREQ(last(a, "SendClickLike")["code"].GetString(), "0002");
    EXPECT_EQ(last(a, "Refresh")["param"]["isLike"].GetInt(), 0);

    wsB->send(R"({"WebType":"SendAddFriend","seeUserCode":"100311"})");
    // The request reaches its target as a message of another type, which names the player who
    // asked.
    ASSERT_TRUE(pumpUntil([&] { return count(a, "effects_AddFriends") == 1; }, 5));
    EXPECT_STREQ(last(a, "effects_AddFriends")["param"]["sendUserCode"].GetString(), "100312");
    EXPECT_STREQ(last(b, "SendAddFriend")["msg"].GetString(), "Request sent");

    // Pushes with the type's default param, or a fault's.
    pages.wall->push("100311", "effects_RedPage");
    pages.wall->push("100311", "effects_Leave", "{}", "0002");
    pages.wall->push("100311", "effects_Enter", R"({"sendSeatSize":"x"})", "");
    // Two, because the second player's join already produced one effects_Enter. It is pushed last,
    // so waiting for it covers the two before it.
    ASSERT_TRUE(pumpUntil([&] { return count(a, "effects_Enter") == 2; }, 5));
    EXPECT_STREQ(last(a, "effects_RedPage")["param"]["giftCode"].GetString(), "red1");
    EXPECT_STREQ(last(a, "effects_Leave")["code"].GetString(), "0002");
    EXPECT_FALSE(last(a, "effects_Enter").HasMember("code"));
}

TEST_F(TablePages, ThePlayerRecordOverTheRoomCarriesNumbers) {
    SocketLog a;
    engine::WebSocket* ws = join(a, "100311");
    ws->send(R"({"WebType":"CheckUserInfo","seeUserCode":"100235"})");
    ASSERT_TRUE(pumpUntil([&] { return count(a, "CheckUserInfo") == 1; }, 5));
    rapidjson::Document answer = last(a, "CheckUserInfo");
    ASSERT_STREQ(answer["code"].GetString(), "0001");
    const auto& record = answer["param"][0];
    EXPECT_STREQ(record["userName"].GetString(), "Alice");
    // IsInt64 fails for a number written as a string, so this pins the room's record to real
    // numbers. The key is printed to show which field broke.
    for (const char* key : {"level", "vipLevel", "totalmoney", "empiricValue", "totalEmpiricValue", "likeNum",
                            "ifFriend", "isJoin", "isOnling", "timeLimit", "surplusTime"})
        EXPECT_TRUE(record[key].IsInt64()) << key;
    EXPECT_EQ(record["totalmoney"].GetInt64(), server.balance("100235"));
    EXPECT_EQ(record["level"].GetInt(), 12);
}

TEST_F(TablePages, TheGiftShopPageIsSignedAndAnswersInStrings) {
    // Waits for the answer before returning, because the request points at the local completion.
    auto post = [this](const std::string& body) {
        Completion c;
        engine::HttpClient::getInstance()->sendImmediate(nettest::makeRequest(
            engine::HttpRequest::Type::Post, server.pageBase() + "friendInteractive.asp", body, &c));
        EXPECT_TRUE(pumpUntil([&] { return c.called; }, 10));
        return parse(c.body);
    };
    server.setBalance("100321", 125000);
    rapidjson::Document ok = post("userCode=100321&AccessTpye=1&seeUserCode=100235&chanel=1&md5=" +
                                  server.signatureFor("100321"));
    ASSERT_STREQ(ok["code"].GetString(), "0001");
    const auto& e = ok["param"][0];
    // Here the balance is text, where the room's player record carries it as a number.
    EXPECT_STREQ(e["totalmoney"].GetString(), "125000");
    EXPECT_STREQ(e["seeUserCode"].GetString(), "100235");
    EXPECT_TRUE(e["coin"].IsString());
    // Stops the test on an empty list, since the next check reads the first offer.
    ASSERT_GT(e["result"].Size(), 0u);
    EXPECT_STREQ(e["result"][0]["giftCode"].GetString(), "chips10k");
    EXPECT_STREQ(post("userCode=100321&AccessTpye=1&seeUserCode=100235&chanel=1&md5=bad")["code"].GetString(), "0005");
    // Correctly signed, but a gift request without a giftCode, so it is refused with 0002 and not
    // with the signature's 0005.
    EXPECT_STREQ(post("userCode=100321&AccessTpye=2&seeUserCode=100235&chanel=1&md5=" + server.signatureFor("100321"))
                     ["code"]
                         .GetString(),
                 "0002");
}

// Follow answers are kept, and taken once per prompt: a spin's follow reward
// pushes its prompt ahead of the answer, the push on command one more.
TEST_F(TablePages, FollowAnswersAreTakenOncePerPrompt) {
    SocketLog log;
    engine::WebSocket* ws = join(log, "100321");
    // Asks the server afresh on each call, so the waits below see answers as they are recorded.
    auto answers = [this] { return pages.activity->followAnswers(); };
    // Recorded although nothing was offered, and not accepted. It becomes entry 0 of the list
    // checked at the end.
    ws->send(R"({"WebType":"effects_FBfollow","prizeNumber":6})");  // no prompt yet
    ASSERT_TRUE(pumpUntil([&] { return answers().size() == 1; }, 5));

    testserver::SpinHandlers::Result spin(testserver::SpinHandlers::Result::Kind::Loss);
    spin.followReward = true;
    // Must be queued before gameStart, as the next spin takes it.
    pages.spins->push(spin);
    ws->send(R"({"WebType":"gameStart","lineNum":25,"betNum":100})");
    ASSERT_TRUE(pumpUntil([&] { return count(log, "gameEnd") == 1; }, 5));
    // Checked as soon as gameEnd is in, with no further wait, because the prompt has to be there
    // by then.
    ASSERT_EQ(count(log, "effects_FBfollow"), 1u);
    // Both positions start at 0, so a message that was not found cannot pass the strict
    // comparison.
    size_t prompt = 0, end = 0;
    for (size_t i = 0; i < log.messages.size(); ++i) {
        if (log.messages[i].find("effects_FBfollow") != std::string::npos) prompt = i;
        if (log.messages[i].find("gameEnd") != std::string::npos) end = i;
    }
    EXPECT_LT(prompt, end);
    // The second open prompt: the one from the spin has not been answered yet, so two answers can
    // now be accepted.
    pages.activity->offerFollow("100321");
    ASSERT_TRUE(pumpUntil([&] { return count(log, "effects_FBfollow") == 2; }, 5));

    for (const char* frame : {R"({"WebType":"effects_FBfollow","prizeNumber":7})",
                              R"({"WebType":"effects_FBfollow","prizeNumber":"6"})",
                              R"({"WebType":"effects_FBfollow","prizeNumber":5})",
                              R"({"WebType":"effects_FBfollow","prizeNumber":6})",
                              R"({"WebType":"effects_FBfollow","prizeNumber":7})"})
        ws->send(frame);
    ASSERT_TRUE(pumpUntil([&] { return answers().size() == 6; }, 5));
    const auto a = answers();
    // Entry 0 came before any prompt. Then 7 takes the first prompt, the string "6" is recorded as
    // -1, and 5 is refused; neither of those two uses up a prompt, so 6 still takes the second.
    // The last 7 finds none left and is refused, though the same number was accepted earlier.
    const std::pair<int, bool> expected[] = {{6, false}, {7, true}, {-1, false}, {5, false}, {6, true}, {7, false}};
    for (size_t i = 0; i < a.size(); ++i) {
        // Adds the entry's index to a failure message, since the checks look alike for all six.
        SCOPED_TRACE(i);
        EXPECT_EQ(a[i].userCode, "100321");
        EXPECT_EQ(a[i].prizeNumber, expected[i].first);
        EXPECT_EQ(a[i].accepted, expected[i].second);
    }
    EXPECT_EQ(count(log, "effects_FBfollow"), 2u);  // answers get no reply
}

} // namespace
