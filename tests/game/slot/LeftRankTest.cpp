// The tournament sidebar at a multi-seat table on scripted transports: its
// poll and cool-down, the slide, the end and the result request, the result
// dialogs it opens through the table, its rows, its panel and its touches.
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/input/InputSimulator.h"
#include "engine/input/Touch.h"
#include "engine/services/BoxedBool.h"
#include "engine/widgets/Text.h"
#include "engine/widgets/Timeline.h"
#include "game/framework/SlotFunction.h"
#include "game/framework/ZQNotification.h"
#include "game/framework/net/wsController.h"
#include "game/lobby/leftRank.h"
#include "game/slot/Slot.h"
#include "game/slot/SlotScene.h"
#include "game/slot/SlotScreens.h"
#include "tests/game/slot/SlotTestSupport.h"
#include "tests/support/TestHost.h"

namespace {

// Puts a leftRank on a real multi-seat SlotScene and feeds it scripted answers on both of its
// channels: HTTP replies for the ranking polls and room socket messages for the result. open()
// comes first in each test, since it logs in, builds the table and fills the connection index that
// push() and resultFrames() rely on. From there a test answers polls, posts notifications or calls
// the sidebar directly, moves the clock with runFrames() and advance(), and checks nodes, sent
// frames and recorded dialogs. Polls and frames are counted from the start of the test, so
// expected numbers grow along its timeline.
std::string pollReply(const std::string& element) {
    return R"({"code":"0001","msg":"","param":[)" + element + "]}";
}
// The time left is the length less the elapsed part: 3600 - 1800 leaves 1800 s, shown as
// "00:30:00". The default list holds two rows, and the second has the player's own rank 7.
std::string runningPoll(int elapsed = 1800, const std::string& top =
                            R"([{"rankCode":"1","userName":"Bob","score":"98000"},{"rankCode":"7","userName":"me","score":"12000"}])") {
    return pollReply(R"({"continueTime":"3600","MLeaveTime":")" + std::to_string(elapsed) +
                     R"(","jaskMoney":"5000000","myRankCode":"7","limitRank":)" + top + "}");
}
// An ended tournament: a time difference of 0, with no running times and no ranking list.
const std::string kOverPoll = pollReply(R"({"timeDifference":"0","jaskMoney":"5000000","myRankCode":"7"})");
// isGetDrawn 1 selects the win dialog. Its numbers arrive in another order than in this text:
// score, myRewardMoney, propNewNum, selfid.
const std::string kWin =
    R"({"WebType":"TTReward","code":"0001","msg":"","param":{"score":2,"isGetDrawn":1,"myRewardMoney":150000,"selfid":881,"propNewNum":180000}})";
// isGetDrawn 0 selects the lose dialog, which gets just the score and TotalRewardMoney, here 15
// and 5000000.
const std::string kLose =
    R"({"WebType":"TTReward","code":"0001","msg":"","param":{"score":15,"isGetDrawn":0,"TotalRewardMoney":5000000}})";

class LeftRankTest : public SlotSceneTest {
protected:
    // The base set-up runs first. The screen factories have to be in place before open() builds
    // the table that uses them.
    void SetUp() override {
        SlotSceneTest::SetUp();
        host = std::make_unique<TestHost>();
        // With no replacement factory the table builds the real leftRank, which open() then looks
        // for among its children.
        SlotScreens::setFactory(SlotScreens::Screen::leftRank, nullptr);
        // Both result dialogs are replaced by an empty node, so a test sees which one was asked
        // for and with which numbers without loading its layout. The screen is captured by value
        // because the loop variable is gone when the factory runs.
        for (auto screen : {SlotScreens::Screen::Act_Winner, SlotScreens::Screen::Act_Winner_Lose})
            SlotScreens::setFactory(screen, [this, screen](const SlotScreens::Args& a) -> engine::Node* {
                results.push_back({screen == SlotScreens::Screen::Act_Winner, a.numbers});
                return engine::Node::create();
            });
    }
    // Reverse order of SetUp: the host goes before the base fixture that was there first.
    void TearDown() override {
        host.reset();
        SlotSceneTest::TearDown();
    }
    // Logs in, accepts the connection, then shows a level 4 table and returns its sidebar. The
    // result is null when the scene has no slot or the slot has no leftRank child, so tests that
    // use the pointer depend on that not happening.
    leftRank* open() {
        EXPECT_TRUE(wsController::getInstance()->wsLogin("100234/4/-1/0/abc", nullptr));
        // The login has just opened the newest connection, so its index is the count less one.
        conn = socket->count() - 1;
        socket->accept(conn);
        runFrames(1);
        rapidjson::Document doc = parse(roomState());
        ZQMData::getInstance()->setCurrentLevels(4, ZQMData::Multi);
        SlotScene* scene = SlotScene::create(4, doc, ZQMData::Multi);
        root->showScreen(scene, GameScene::ModeSlot, false);
        runFrames(1);
        slot = scene->getSlot();
        if (!slot) return nullptr;
        for (engine::Node* c : slot->getChildren())
            if (auto* r = dynamic_cast<leftRank*>(c)) return r;
        return nullptr;
    }
    // The bigType=1 in the body sets the sidebar's poll apart from the panel's own request, which
    // carries bigType=3.
    static bool isPoll(const engine::ScriptedHttpTransport::Record& r) {
        return r.exchange.url.find("getLimitActRank.asp") != std::string::npos &&
               r.exchange.body.find("bigType=1") != std::string::npos;
    }
    // Counts answered and waiting polls alike over the whole test.
    size_t polls() const {
        size_t n = 0;
        for (const auto& r : http->records()) n += isPoll(r);
        return n;
    }
    // Answers the oldest poll not answered yet: posts go out one after another.
    void answerPoll(const std::string& body) {
        // One call answers one poll. A reply that makes the sidebar visible can send another poll
        // at once, and that one stays waiting for the next call. The two frames let the reply be
        // delivered and acted on.
        for (size_t i : http->waiting())
            if (isPoll(http->at(i))) {
                http->respond(i, 200, body);
                runFrames(2);
                return;
            }
        ADD_FAILURE() << "no poll waiting";
    }
    // Result requests sent on this connection since it opened, oldest first.
    std::vector<std::string> resultFrames() const {
        std::vector<std::string> out;
        for (const auto& f : socket->at(conn).sent)
            if (f.find("TTReward") != std::string::npos) out.push_back(f);
        return out;
    }
    // A failed ASSERT leaves only this helper; the calling test goes on.
    void push(const std::string& text) {
        ASSERT_TRUE(socket->message(conn, text));
        runFrames(1);
    }
    static std::string text(engine::Node* root, const std::string& name) {
        auto* t = dynamic_cast<engine::LabelWidget*>(SlotFunction::seekNodeByName(root, name));
        return t ? t->getString() : "<none>";
    }
    // A node that is not found counts as hidden, so a false result alone does not prove that the
    // node exists.
    static bool shown(engine::Node* root, const std::string& name) {
        engine::Node* n = SlotFunction::seekNodeByName(root, name);
        return n && n->isVisible();
    }

    // One request for a result dialog; the numbers keep the order in which the table passed them.
    struct Result {
        bool win;
        std::vector<int> numbers;
    };
    std::vector<Result> results;
    std::unique_ptr<TestHost> host;
    size_t conn = 0;
    Slot* slot = nullptr;
};

TEST_F(LeftRankTest, StartsHiddenPollsAndShowsARunningTournament) {
    leftRank* r = open();
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->getLocalZOrder(), Slot::kLeftRankZ);
    EXPECT_FALSE(r->isVisible());
    EXPECT_TRUE(wsController::getInstance()->checkExists("TTReward"));
    // Opening the table sends the first poll by itself, before any timer runs out.
    ASSERT_EQ(polls(), 1u);
    EXPECT_EQ(http->at(http->waiting().front()).exchange.body,
              "userCode=100234&bigType=1&checkpoint=4&md5=" + ZQMData::getInstance()->md5key());
    // Switched off first, so that the check below proves the running poll turned it on.
    ZQMData::getInstance()->setActivityWinShow(false);
    answerPoll(runningPoll());
    EXPECT_TRUE(r->isVisible());
    EXPECT_TRUE(ZQMData::getInstance()->getActivityWinShow());
    advance(1.0);
    EXPECT_EQ(text(r->getRoot(), "txt_time"), "00:30:00");
    // Rows: Bob first, the player (rank 7) second and highlighted, the third cleared.
    EXPECT_EQ(text(r->getRoot(), "LeftAct_u_0"), "<none>");
    // The three rows use the same child names, so each label has to be looked up below its own row
    // node.
    engine::Node* row0 = SlotFunction::seekNodeByName(r->getRoot(), "LeftAct_u_0");
    engine::Node* row1 = SlotFunction::seekNodeByName(r->getRoot(), "LeftAct_u_1");
    engine::Node* row2 = SlotFunction::seekNodeByName(r->getRoot(), "LeftAct_u_2");
    EXPECT_EQ(text(row0, "txt_u_rank"), "NO.1");
    EXPECT_EQ(text(row0, "txt_u_name"), "Bob");
    EXPECT_FALSE(shown(row0, "LeftAct_Select"));
    EXPECT_TRUE(shown(row1, "LeftAct_Select"));
    EXPECT_EQ(text(r->getRoot(), "txt_score"), "12,000");
    EXPECT_EQ(text(row2, "txt_u_rank"), "");
    EXPECT_EQ(text(row2, "txt_u_name"), "");
    EXPECT_EQ(text(row2, "txt_u_score"), "");
    EXPECT_FALSE(shown(row2, "LeftAct_Select"));
    EXPECT_EQ(text(r->getRoot(), "txt_ranking"), "7");
    EXPECT_TRUE(shown(r->getRoot(), "img_ranking"));
}

TEST_F(LeftRankTest, WallRefreshShowsItSlidOutAndBackAfterFiveSeconds) {
    leftRank* r = open();
    answerPoll(runningPoll());
    // The visit flag is posted before the show request, and both are handled within the next
    // frame.
    ZQNotification::post("N_LeftRankVisit", engine::BoxedBool::create(true));
    ZQNotification::post("N_LeftRankShow");
    runFrames(1);
    EXPECT_TRUE(r->isOpen());
    EXPECT_EQ(r->getTimeline()->getStartFrame(), 35);
    advance(1.0);  // 51 frames of 1/60 s, then the open idle loop
    EXPECT_EQ(r->getTimeline()->getStartFrame(), 100);
    EXPECT_TRUE(r->getTimeline()->isLooping());
    // Six seconds after the request in all, which covers the slide and the five seconds open.
    advance(5.0);
    EXPECT_FALSE(r->isOpen());
    ZQNotification::post("N_LeftRankShow");  // only the first time
    runFrames(1);
    EXPECT_FALSE(r->isOpen());
}

TEST_F(LeftRankTest, PollsEveryTwelveSecondsAndAVisibleMakingReplyPollsOnlyAfterTheCoolDown) {
    leftRank* r = open();
    // The opening poll stays unanswered for 7 s, long enough for its cool-down to pass. The reply
    // therefore finds polling allowed again, while the timed poll 5 s after the next one is held
    // back.
    advance(7.0);
    answerPoll(runningPoll());  // answered after 7 s: showing polls once more
    EXPECT_TRUE(r->isVisible());
    EXPECT_EQ(polls(), 2u);
    answerPoll(runningPoll());  // already visible: no poll
    EXPECT_EQ(polls(), 2u);
    // Hidden by hand, so that a later running reply has to make the sidebar visible again.
    ZQNotification::post("N_LeftRankVisit", engine::BoxedBool::create(false));
    advance(5.0);  // the timed poll at 12 s falls in the cool-down of the one at 7 s
    EXPECT_EQ(polls(), 2u);
    advance(12.0);  // 24 s
    ASSERT_EQ(polls(), 3u);
    advance(3.0);
    answerPoll(runningPoll());  // 3 s after that poll: visible again, but cooling down
    EXPECT_TRUE(r->isVisible());
    EXPECT_EQ(polls(), 3u);
    advance(9.0);
    EXPECT_EQ(polls(), 4u);  // 36 s
}

TEST_F(LeftRankTest, AnEndHidesAndAsksOneResultTenSecondsLater) {
    leftRank* r = open();
    answerPoll(runningPoll());
    // link() gets a poll out between the timed ones, so the end arrives at about 6 s instead of
    // waiting for the one at 12 s.
    advance(6.0);
    r->link();
    runFrames(1);
    answerPoll(kOverPoll);
    EXPECT_FALSE(r->isVisible());
    // 9.9 s and then 0.2 s bracket the ten-second wait: nothing at 9.9, one request at 10.1.
    advance(9.9);
    EXPECT_TRUE(resultFrames().empty());
    advance(0.2);
    ASSERT_EQ(resultFrames().size(), 1u);
    EXPECT_EQ(resultFrames()[0], R"({"WebType":"TTReward"})");
    advance(8.0);  // the timed poll at 24 s, still over: no second request while one is pending
    answerPoll(kOverPoll);
    advance(1.0);
    EXPECT_EQ(resultFrames().size(), 1u);
    push(kWin);
    ASSERT_EQ(results.size(), 1u);
    EXPECT_TRUE(results[0].win);
    EXPECT_EQ(results[0].numbers, (std::vector<int>{2, 150000, 180000, 881}));
    // Showing the result turns the flag off, and that is what blocks the next request.
    EXPECT_FALSE(ZQMData::getInstance()->getActivityWinShow());
    // The result was shown: a further end asks nothing until a running poll arms it.
    advance(11.0);
    answerPoll(kOverPoll);
    // Longer than the ten-second wait, so a second request would have shown up by now.
    advance(11.0);
    EXPECT_EQ(resultFrames().size(), 1u);
    advance(1.0);
    answerPoll(runningPoll());
    EXPECT_TRUE(ZQMData::getInstance()->getActivityWinShow());
    EXPECT_TRUE(r->isVisible());
}

TEST_F(LeftRankTest, ALoseAnswerOpensTheLoseDialogAndAnAnswerWhileShownChangesNothing) {
    open();
    // The first answer is already an end: the result is asked for without a running poll before
    // it.
    answerPoll(kOverPoll);
    advance(10.1);
    ASSERT_EQ(resultFrames().size(), 1u);
    push(kLose);
    ASSERT_EQ(results.size(), 1u);
    EXPECT_FALSE(results[0].win);
    EXPECT_EQ(results[0].numbers, (std::vector<int>{15, 5000000}));
    int propPosts = 0;
    // The notification needs a node as its owner; the RefPtr keeps it alive until it is removed
    // below.
    engine::RefPtr<engine::Node> owner(engine::Node::create());
    ZQNotification::add(owner.get(), [&propPosts](engine::Ref*) { ++propPosts; }, "N_SETPROPICONVISIT");
    push(R"({"WebType":"TTReward","code":"0001","msg":"","param":{"score":2,"isGetDrawn":1,"getProp":1}})");
    EXPECT_EQ(results.size(), 1u);  // the flag is off: nothing but the answered flag
    EXPECT_EQ(propPosts, 0);
    // With the flag on again the same getProp field is acted on. The answer has no isGetDrawn, so
    // it opens no dialog.
    ZQMData::getInstance()->setActivityWinShow(true);
    push(R"({"WebType":"TTReward","code":"0001","msg":"","param":{"getProp":1}})");
    EXPECT_EQ(propPosts, 1);
    EXPECT_EQ(results.size(), 1u);
    // The callback holds a reference to the local counter, so it must be removed before the test
    // returns.
    ZQNotification::removeAll(owner.get());
}

TEST_F(LeftRankTest, BackgroundNotificationCarriesTimeRankAndJackpot) {
    open();
    answerPoll(runningPoll(600));
    // True means going to the background and shows the notification, false means coming back and
    // hides it. The time is 3600 - 600 = 3000 s.
    ZQNotification::post("N_ONBACK", engine::BoxedBool::create(true));
    ZQNotification::post("N_ONBACK", engine::BoxedBool::create(false));
    auto shows = host->callsTo("ShowActTimeNotification");
    ASSERT_EQ(shows.size(), 1u);
    EXPECT_EQ(shows[0].integer(0), 3000);
    EXPECT_EQ(shows[0].integer(1), 7);
    EXPECT_EQ(shows[0].integer(2), 5000000);
    EXPECT_EQ(host->countOf("HideActTimeNotification"), 1u);
}

TEST_F(LeftRankTest, PanelOpenCloseAndReopenKeepOneLivePanelReloadedByTheNextPoll) {
    leftRank* r = open();
    answerPoll(runningPoll());
    r->panelVisit(true);
    Act_Left_Panel* first = r->getPanel();
    ASSERT_NE(first, nullptr);
    EXPECT_TRUE(r->isOpen());
    r->panelVisit(false);
    // getPanel() lets go of the panel at once, even if its node is still among the children while
    // it closes.
    EXPECT_EQ(r->getPanel(), nullptr);
    r->panelVisit(true);
    runFrames(1);
    Act_Left_Panel* second = r->getPanel();
    ASSERT_NE(second, nullptr);
    // Time for the first panel to finish closing. Its end must not clear the pointer to the second
    // one.
    advance(0.3);
    int panels = 0;
    for (engine::Node* c : r->getChildren()) panels += dynamic_cast<Act_Left_Panel*>(c) ? 1 : 0;
    EXPECT_EQ(panels, 1);
    EXPECT_EQ(r->getPanel(), second);
    auto tables = [this] {
        size_t n = 0;
        for (size_t i = 0; i < http->count(); ++i) n += http->at(i).exchange.body.find("bigType=3") != std::string::npos;
        return n;
    };
    // Opening the panels may already have asked for the table, so only the growth over the next 12
    // s is compared.
    const size_t before = tables();
    advance(12.0);
    EXPECT_EQ(tables(), before + 1);
    for (size_t i : http->waiting())
        if (http->at(i).exchange.body.find("bigType=3") != std::string::npos)
            http->respond(i, 200, R"({"code":"0001","msg":"","param":[{"limitRank":[{"Reward":"1000000"},{"Reward":"500000"}]}]})");
    // Two rewards fill rows 0 and 1; the icons and labels of the rows after them stay hidden.
    runFrames(2);
    EXPECT_EQ(text(second->getRoot(), "txt_score_0"), "1,000,000");
    EXPECT_TRUE(shown(second->getRoot(), "chips_icon_1"));
    EXPECT_FALSE(shown(second->getRoot(), "chips_icon_2"));
    EXPECT_FALSE(shown(second->getRoot(), "txt_score_5"));
}

TEST_F(LeftRankTest, TouchesAtTheSidebar) {
    leftRank* r = open();
    engine::Touch at(0, {300, 300});
    EXPECT_FALSE(r->onTouchBagen(&at));  // hidden
    answerPoll(runningPoll());
    r->leftPanelVisiti(true, 0);
    // The slide has to end before the position is read, or the point would miss the node.
    advance(1.0);
    engine::Node* detail = SlotFunction::seekNodeByName(r->getRoot(), "LeftAct_detail_bg");
    // A position is relative to the parent, so the parent converts it to world space. The 10 by 10
    // offset moves the point off the corner and into the node.
    const engine::Vec2 inside = detail->getParent()->convertToWorldSpace(detail->getPosition()) + engine::Vec2{10, 10};
    at.moveTo({inside.x, inside.y});
    EXPECT_TRUE(r->onTouchBagen(&at));
    at.moveTo({300, 300});
    EXPECT_FALSE(r->onTouchBagen(&at));  // outside, panel closed
    r->panelVisit(true);
    EXPECT_TRUE(r->onTouchBagen(&at));   // outside, panel open, right of its edge
    EXPECT_NE(r->getPanel(), nullptr);
    // The panel's edge lies between x 200 and x 300: the same touch is kept at 300 and closes the
    // panel at 200.
    at.moveTo({200, 300});
    EXPECT_FALSE(r->onTouchBagen(&at));  // left of the edge: the panel closes
    EXPECT_EQ(r->getPanel(), nullptr);
}

TEST_F(LeftRankTest, LeavingTheTableUnregisters) {
    leftRank* r = open();
    ASSERT_NE(r, nullptr);
    ASSERT_TRUE(wsController::getInstance()->checkExists("TTReward"));
    root->showScreen(nullptr, GameScene::ModeLobby, false);
    runFrames(2);
    EXPECT_FALSE(wsController::getInstance()->checkExists("TTReward"));
    // Replies that arrive after the table is gone must find no listener. Nothing is asserted here;
    // the test just has to get through these frames.
    for (size_t i : http->waiting()) http->respond(i, 200, runningPoll());
    runFrames(2);
}

} // namespace
