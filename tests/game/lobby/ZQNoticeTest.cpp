/*
 * Checks the notice ticker in two layers: first the plain rules that read a reply, count failures
 * and time a line, then the ticker node in a running scene. The node's requests go to a scripted
 * transport and its movement runs in virtual time, so a test decides both the answer and the
 * moment it looks. A good reply fills a queue that is shown line by line, and an empty queue leads
 * to the next request. A reply without lines counts as a failed attempt, just like a broken one.
 */
#include <gtest/gtest.h>

#include "engine/core/Director.h"
#include "engine/net/HttpClient.h"
#include "engine/net/ScriptedHttpTransport.h"
#include "engine/scene/Label.h"
#include "game/framework/GameScene.h"
#include "game/lobby/LobbyScreens.h"
#include "game/lobby/ZQNotice.h"
#include "tests/support/EngineTest.h"

namespace {

using engine::ScriptedHttpTransport;
using Line = NoticeRules::Line;

// The return value says only whether the body was JSON; a refusing code or a param without lines
// still returns true with an empty queue. Notices come before hints, a notice without a message is
// dropped, and one without a sender keeps its message with an empty name.
TEST(NoticeRulesTest, ReadsNoticesThenHintsEachWithItsOwnSender) {
    struct Case {
        const char* name;
        const char* body;
        bool parses;
        std::deque<Line> lines;
    } cases[] = {
        {"notices and a hint",
         R"({"code":"0001","msg":"","param":[{"CustServNotice":[{"serverName":"Service","message":"Hi"},{"serverName":"Bob","message":"Yo"}],"guide":[{"gameN":"Hold SPIN"}]}]})",
         true, {{"Service", "Hi"}, {"Bob", "Yo"}, {"", "Hold SPIN"}}},
        {"guide only", R"({"code":"0001","param":[{"guide":[{"gameN":"a"},{"gameN":"b"}]}]})", true, {{"", "a"}, {"", "b"}}},
        {"no sender, no message", R"({"code":"0001","param":[{"CustServNotice":[{"message":"m"},{"serverName":"S"}]}]})",
         true, {{"", "m"}}},
        {"another code", R"({"code":"0009","msg":"x","param":[{"guide":[{"gameN":"a"}]}]})", true, {}},
        {"no lines", R"({"code":"0001","param":[{}]})", true, {}},
        {"not JSON", "<html>", false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::deque<Line> lines;
        EXPECT_EQ(NoticeRules::readLines(c.body, lines), c.parses);
        EXPECT_EQ(lines, c.lines);
    }
}

// The argument is the number of failures already counted. The first two failures ask again at once
// and raise the count to 1 and 2; the third waits 20 s and sets it back to 0, so a new group of
// three begins.
TEST(NoticeRulesTest, ThreeAttemptsInARowThenATwentySecondPause) {
    EXPECT_EQ(NoticeRules::afterFailure(0).delay, 0.0f);
    EXPECT_EQ(NoticeRules::afterFailure(0).attempts, 1);
    EXPECT_EQ(NoticeRules::afterFailure(1).delay, 0.0f);
    EXPECT_EQ(NoticeRules::afterFailure(1).attempts, 2);
    EXPECT_EQ(NoticeRules::afterFailure(2).delay, 20.0f);
    EXPECT_EQ(NoticeRules::afterFailure(2).attempts, 0);
    EXPECT_FLOAT_EQ(NoticeRules::lineSeconds(250), 1.0f + 0.3f + 0.045f + 3.0f + 2.5f);
}

class ZQNoticeTest : public EngineTest {
protected:
    // The scripted transport must be in place before a ticker is opened, because the ticker sends
    // its first request without being asked.
    void SetUp() override {
        EngineTest::SetUp();
        http = ScriptedHttpTransport::make();
        engine::HttpClient::getInstance()->setTransport(http);
        root = GameScene::create();
        engine::Director::getInstance()->runWithScene(root);
        runFrames(1);
    }
    ZQNotice* open() {
        LobbyScreens::Args args;
        args.number = 30;
        auto* notice = dynamic_cast<ZQNotice*>(LobbyScreens::create(LobbyScreens::Screen::ZQNotice, args));
        // EXPECT and not ASSERT, because a fatal assertion can only be used in a function
        // returning void. The explicit return below does its work.
        EXPECT_NE(notice, nullptr);
        if (!notice) return nullptr;
        notice->setSize({600, 40});
        root->addChild(notice);
        return notice;
    }
    // Counts the ticker's requests since the fixture was set up and checks the body of each on the
    // way. Tests that open several tickers therefore compare against an earlier count.
    size_t requests() const {
        size_t n = 0;
        for (const auto& r : http->records())
            if (r.exchange.url.find("notice.asp") != std::string::npos) {
                EXPECT_EQ(r.exchange.body, "bigType=2");
                ++n;
            }
        return n;
    }
    // Gives "?" when there is no line or its first child is no label, which keeps those cases
    // apart from a line whose sender is an empty string.
    std::string shownSender(ZQNotice* notice) const {
        engine::Node* line = notice->getChildByTag(ZQNotice::kLineTag);
        if (!line || line->getChildren().empty()) return "?";
        auto* label = dynamic_cast<engine::Label*>(line->getChildren().front());
        return label ? label->getString() : "?";
    }
    std::shared_ptr<ScriptedHttpTransport> http;
    GameScene* root = nullptr;
};

TEST_F(ZQNoticeTest, EachLineSlidesRestsAndScrollsOutThenItFetchesAgain) {
    http->when("notice.asp", ScriptedHttpTransport::reply(200,
        R"({"code":"0001","msg":"","param":[{"CustServNotice":[{"serverName":"Service","message":"Welcome to the lobby!"},{"serverName":"Bob","message":"A much longer second notice that scrolls out slowly"}]}]})"));
    ZQNotice* notice = open();
    runFrames(2);
    ASSERT_EQ(requests(), 1u);
    ASSERT_EQ(notice->queued(), 2u);
    engine::Node* line = notice->getChildByTag(ZQNotice::kLineTag);
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(shownSender(notice), "Service: ");
    EXPECT_FLOAT_EQ(line->getPositionX(), 600);  // just outside the right edge
    EXPECT_FLOAT_EQ(line->getPositionY(), 20);
    // The expected time comes from the width the line really has, so the test does not depend on
    // font metrics.
    const float first = NoticeRules::lineSeconds(line->getContentSize().width);
    advance(first - 0.1);
    // The line being shown stays in the queue until it has scrolled out, hence still 2.
    EXPECT_EQ(notice->queued(), 2u);
    advance(0.15);
    ASSERT_EQ(notice->queued(), 1u);
    EXPECT_EQ(shownSender(notice), "Bob: ");
    // The same line node is filled again for the next notice, so this pointer now gives the width
    // of Bob's line.
    const float second = NoticeRules::lineSeconds(line->getContentSize().width);
    EXPECT_GT(second, first);  // the longer line leaves more slowly
    // This stops 0.25 s before both lines are done, since the steps so far overshot the first by
    // 0.05 s. The next step ends 0.1 s after.
    advance(second - 0.3);
    EXPECT_EQ(requests(), 1u) << first << " " << second;
    advance(0.35);
    EXPECT_EQ(requests(), 2u);  // at once after the last line
}

TEST_F(ZQNoticeTest, FailedAttemptsAskThreeTimesInARowThenPauseTwentySeconds) {
    const struct {
        const char* name;
        ScriptedHttpTransport::Answer answer;
    } cases[] = {
        {"no lines", ScriptedHttpTransport::reply(200, R"({"code":"0001","msg":"","param":[]})")},
        {"0009", ScriptedHttpTransport::reply(200, R"({"code":"0009","msg":"busy","param":[{"guide":[{"gameN":"x"}]}]})")},
        {"not JSON", ScriptedHttpTransport::reply(200, "<html>")},
        {"transport", ScriptedHttpTransport::failure("refused")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        http->clearRules();
        http->when("notice.asp", c.answer);
        // Earlier cases have left their requests in the transport's records, so this case counts
        // from here.
        const size_t before = requests();
        ZQNotice* notice = open();
        runFrames(4);
        EXPECT_EQ(requests(), before + 3);
        // The pause is bracketed: nothing new at 19.8 s, three more requests at 20.2 s.
        advance(19.8);
        EXPECT_EQ(requests(), before + 3);
        advance(0.4);
        EXPECT_EQ(requests(), before + 6);  // the next group of three
        EXPECT_EQ(notice->getChildByTag(ZQNotice::kLineTag), nullptr);
        // Removes the ticker before the next case, so that its own retries cannot add to that
        // case's count.
        notice->removeFromParent();
        runFrames(1);
    }
}

TEST_F(ZQNoticeTest, GuideLinesShowWithoutASender) {
    http->when("notice.asp", ScriptedHttpTransport::reply(200,
        R"({"code":"0001","msg":"","param":[{"guide":[{"gameN":"Hold SPIN for one second to auto-spin."}]}]})"));
    ZQNotice* notice = open();
    runFrames(2);
    EXPECT_EQ(notice->attempts(), 0);
    // An empty string means that a line is up with an empty sender label; without a line the
    // helper would give "?".
    EXPECT_EQ(shownSender(notice), "");
}

// No rule is set for the address, so the request stays open until respond() answers it by hand. By
// then the ticker has left the scene, and even a usable reply must neither crash nor cause another
// request.
TEST_F(ZQNoticeTest, AReplyAfterTheTickerIsGoneReachesNothing) {
    ZQNotice* notice = open();
    runFrames(1);
    ASSERT_EQ(requests(), 1u);
    notice->removeFromParent();
    runFrames(1);
    http->respond(0, 200, R"({"code":"0001","param":[{"guide":[{"gameN":"late"}]}]})");
    runFrames(2);
    EXPECT_EQ(requests(), 1u);
}

} // namespace
