// The tournament pieces without a scene: the signed page bodies, a live row's
// countdown, and the sidebar's machine fed seconds, frames, replies and answers.
#include <string>

#include <gtest/gtest.h>

#include "game/framework/ZQMData.h"
#include "game/framework/net/ReplyRead.h"
#include "game/lobby/ActivityRules.h"
#include "game/lobby/LeftRankMachine.h"
#include "tests/support/EngineTest.h"

namespace {

using ActivityRules::LiveTimes;
using Machine = LeftRankMachine;

// Drives a LeftRankMachine by hand, with poll rows and answers built by small helpers and fed to
// apply and answer. One call of tick stands for one second and one call of frame for a slice of a
// second, so a test sets the time by counting calls. Each test makes its own machine, and the
// order of calls within a test is part of what it checks. The signed bodies, the live row's times
// and the touch rule are compared as plain values.
class ActivityRulesTest : public EngineTest {
protected:
    // The expected bodies below spell out this same user code, so changing it here breaks the byte
    // comparison.
    void SetUp() override {
        EngineTest::SetUp();
        ZQMData::getInstance()->userCode = "100234";
    }
};

// Whole strings are compared, so the order of the fields is fixed along with their values. The
// signature is read from the shared data, and it must not be empty, or the comparisons could pass
// with nothing after "md5=".
TEST_F(ActivityRulesTest, FourBodiesByteForByteSignatureLast) {
    const std::string md5 = ZQMData::getInstance()->md5key();
    ASSERT_FALSE(md5.empty());
    EXPECT_EQ(ActivityRules::rankBody(ActivityRules::LiveList), "userCode=100234&bigType=0&md5=" + md5);
    EXPECT_EQ(ActivityRules::rankBody(ActivityRules::SidebarPoll, 4),
              "userCode=100234&bigType=1&checkpoint=4&md5=" + md5);
    // The 4 passed here does not reach the body: bigType 2 carries no checkpoint.
    EXPECT_EQ(ActivityRules::rankBody(ActivityRules::Prizes, 4), "userCode=100234&bigType=2&md5=" + md5);
    EXPECT_EQ(ActivityRules::rankBody(ActivityRules::RewardTable, 9),
              "userCode=100234&bigType=3&checkpoint=9&md5=" + md5);
}

// The bar shows the part already used up: with 90 s left of 3600 it stands at 3510 / 3600, which
// is 97.5 percent.
TEST_F(ActivityRulesTest, LiveRowClockAndBar) {
    struct Case {
        int length, left;
        const char* clock;
        float percent;
    } cases[] = {
        {3600, 90, "01:30", (3600 - 90) / 3600.0f * 100},
        {7200, 3600, "60:00", 50},  // minutes are not wrapped into hours
        {0, 30, "00:30", 100},      // no length: no division, the bar full
        {-5, 30, "00:30", 100},
        {3600, 0, "00:00", 100},
    };
    for (const Case& c : cases) {
        LiveTimes t{c.length, c.left};
        EXPECT_EQ(t.clock(), c.clock) << c.length << "/" << c.left;
        EXPECT_FLOAT_EQ(t.percent(), c.percent) << c.length << "/" << c.left;
    }
    // The first tick takes the last second away and the second must stop at 0, so a row that is
    // ticked on after its end never shows a negative time.
    LiveTimes last{60, 1};
    last.tick();
    EXPECT_TRUE(last.over());
    last.tick();
    EXPECT_EQ(last.residualTime, 0);
}

// The result of the parse is dropped, so the readers get whatever document it leaves, including
// one that is no object. A rapidjson document cannot be copied; the return moves it.
rapidjson::Document json(const std::string& text) {
    rapidjson::Document d;
    ReplyRead::parse(d, text);
    return d;
}

Machine::PollRow running(int total, int elapsed) {
    Machine::PollRow row;
    row.running = true;
    row.total = total;
    row.elapsed = elapsed;
    return row;
}

Machine::PollRow over() {
    Machine::PollRow row;
    row.over = true;
    return row;
}

// Seconds until (and including) the next poll, from the machine's start.
std::vector<int> pollTicks(Machine& m, int seconds) {
    // Collects each second whose tick asks for a poll, not just the first. The machine keeps its
    // state, so the caller can go on from the last second.
    std::vector<int> out;
    for (int s = 1; s <= seconds; ++s)
        if (m.tick(true).poll) out.push_back(s);
    return out;
}

// The poll asked at creation starts the cool-down, so asking again at once is refused. The refusal
// does not shift the rhythm: the timed polls still come at 12 and 24.
TEST_F(ActivityRulesTest, PollsEveryTwelveSecondsAndSkipsDuringTheCoolDown) {
    Machine m;
    ASSERT_TRUE(m.askPoll());  // the first poll at creation
    EXPECT_FALSE(m.askPoll());
    EXPECT_EQ(pollTicks(m, 24), (std::vector<int>{12, 24}));
    // Asked 3 s after the poll at 24: still cooling down; at 6 s it goes.
    for (int i = 0; i < 3; ++i) m.tick(true);
    EXPECT_FALSE(m.askPoll());
    for (int i = 0; i < 3; ++i) m.tick(true);
    EXPECT_TRUE(m.askPoll());
}

TEST_F(ActivityRulesTest, CountdownRunsAndNothingElapsedHidesAtTheNextTick) {
    Machine m;
    m.apply(running(3600, 1800), true);
    // After one tick the clock still reads the full 30 minutes while the bar already stands at
    // 1801 of 3600, so the two are one second apart.
    Machine::Second s = m.tick(true);
    EXPECT_EQ(s.clock, "00:30:00");
    EXPECT_FALSE(s.hide);
    EXPECT_FLOAT_EQ(s.percent, 1801 / 3600.0f * 100);
    m.apply(running(3600, 0), true);  // "MLeaveTime" 0
    s = m.tick(true);
    EXPECT_EQ(s.clock, "00:00:00");
    EXPECT_TRUE(s.hide);
    EXPECT_FLOAT_EQ(s.percent, 100);
    EXPECT_FALSE(m.tick(false).hide);  // already hidden
}

// The first end row starts the wait for the result, and a second one during that wait neither asks
// again nor starts the wait anew.
TEST_F(ActivityRulesTest, TwoEndPollsAskOneResultTenSecondsAfterTheFirst) {
    Machine m;
    Machine::Applied a = m.apply(over(), true);
    EXPECT_TRUE(a.resultAsked);
    EXPECT_FALSE(a.visible);
    EXPECT_FALSE(m.apply(over(), true).resultAsked);
    int due = 0, frames = 0;
    // The loop stops once a frame reports the result due, and the count includes that frame: 400
    // times 0.025 s is 10 s.
    for (; frames < 800 && !due; ++frames) due += m.frame(0.025f);
    EXPECT_EQ(due, 1);
    EXPECT_EQ(frames, 400);  // 10 s of 0.025 s frames
    // Twenty more seconds without an answer bring no second request.
    for (int i = 0; i < 800; ++i) EXPECT_FALSE(m.frame(0.025f));
    EXPECT_FALSE(m.answered());
    // Even an empty answer ends the wait, which is what lets the next end row ask again.
    m.answer({}, true);
    EXPECT_TRUE(m.answered());
    EXPECT_TRUE(m.apply(over(), true).resultAsked);  // the next end asks again
}

// The second argument of apply is the stored flag. With it off, an end row starts no wait and the
// machine counts as answered.
TEST_F(ActivityRulesTest, AnEndWithTheResultShownAsksNothing) {
    Machine m;
    EXPECT_FALSE(m.apply(over(), false).resultAsked);
    EXPECT_TRUE(m.answered());
    // A running poll arms the flag again.
    EXPECT_TRUE(m.apply(running(3600, 10), false).setWinShow);
}

TEST_F(ActivityRulesTest, AnswersByTheStoredFlag) {
    auto read = [](const char* param) { return Machine::Answer::read(json(param)); };
    const auto win = read(R"({"score":2,"isGetDrawn":1,"myRewardMoney":150000,"selfid":881,"propNewNum":180000})");
    const auto lose = read(R"({"score":15,"isGetDrawn":0,"TotalRewardMoney":5000000,"getProp":1})");
    const auto noScore = read(R"({"isGetDrawn":1,"myRewardMoney":1})");
    // The reply holds two amounts, and the bonus comes from "propNewNum", not from
    // "myRewardMoney".
    EXPECT_EQ(win.bonus, 180000);
    // With neither amount in the reply the bonus is -1, which keeps it apart from a real 0.
    EXPECT_EQ(read(R"({"score":2,"isGetDrawn":1})").bonus, -1);

    Machine m;
    m.apply(over(), true);
    Machine::Outcome o = m.answer(lose, false);  // the flag is off: only answered changes
    EXPECT_TRUE(m.answered());
    EXPECT_EQ(o.result, Machine::Result::None);
    EXPECT_FALSE(o.clearWinShow);
    EXPECT_FALSE(o.showPropIcon);

    o = m.answer(win, true);
    EXPECT_EQ(o.result, Machine::Result::Win);
    EXPECT_TRUE(o.clearWinShow);
    o = m.answer(lose, true);
    EXPECT_EQ(o.result, Machine::Result::Lose);
    EXPECT_TRUE(o.showPropIcon);
    // An answer without a score decides nothing even with the flag on, and leaves the flag set.
    o = m.answer(noScore, true);
    EXPECT_EQ(o.result, Machine::Result::None);
    EXPECT_FALSE(o.clearWinShow);
}

// The shown sum climbs from 90 to 100 percent of the score in 60 s. For 5000000 that is 500000 in
// all, so half the time adds 250000 and gives 4750000.
TEST_F(ActivityRulesTest, JackpotClimbsFromNinetyToAHundredInAMinuteAndAgain) {
    Machine m;
    m.setScores(5000000);
    // A frame of no length brings out the starting value without moving the climb on.
    m.frame(0.0f);
    EXPECT_EQ(m.jackpotShown(), 4500000u);
    for (int i = 0; i < 1200; ++i) m.frame(0.025f);  // 30 s
    EXPECT_NEAR(m.jackpotShown(), 4750000.0, 2.0);
    // Together with the 1200 frames before, this makes 60.025 s, one frame past the end of the
    // climb.
    for (int i = 0; i < 1201; ++i) m.frame(0.025f);  // past 60 s
    EXPECT_LT(m.jackpotShown(), 4510000u);            // started again
    EXPECT_GE(m.jackpotShown(), 4500000u);
}

// The numbers arrive as strings and are read as numbers, while the rank code stays text. A row
// with "continueTime" but no "MLeaveTime" is not running, and neither is a body that is an array.
TEST_F(ActivityRulesTest, PollRowsRead) {
    const auto row = Machine::PollRow::read(json(
        R"({"continueTime":"3600","MLeaveTime":"1800","jaskMoney":"5000000","myRankCode":"7",
            "limitRank":[{"rankCode":"1","userName":"Bob","score":"98000"},{"rankCode":"7","userName":"me","score":"10"}]})"));
    EXPECT_TRUE(row.running);
    EXPECT_EQ(row.total, 3600);
    EXPECT_EQ(row.elapsed, 1800);
    EXPECT_FALSE(row.over);
    EXPECT_EQ(row.jackpot, 5000000u);
    EXPECT_EQ(row.myRankCode, "7");
    // The size is asserted because reading top[1] from a shorter list would be undefined.
    ASSERT_EQ(row.top.size(), 2u);
    EXPECT_EQ(row.top[1].userName, "me");
    EXPECT_TRUE(Machine::PollRow::read(json(R"({"timeDifference":"0"})")).over);
    EXPECT_FALSE(Machine::PollRow::read(json(R"({"continueTime":"3600"})")).running);
    EXPECT_FALSE(Machine::PollRow::read(json("[1]")).running);
}

// closesPanel is given only the panel's state and x, so visible and inside matter to takes alone.
// The values 200 and 300 lie on either side of the panel's edge, and no row both takes the touch
// and closes the panel.
TEST_F(ActivityRulesTest, TouchRule) {
    struct Case {
        bool visible, inside, panelOpen;
        float x;
        bool takes, closes;
    } cases[] = {
        {false, true, false, 100, false, false},  // hidden
        {true, true, false, 100, true, false},    // inside
        {true, false, true, 200, false, true},    // outside, panel open, left of its edge: closes it
        {true, false, true, 300, true, false},    // outside, panel open, right of it: taken
        {true, false, false, 300, false, false},  // outside, panel closed
    };
    for (const Case& c : cases) {
        EXPECT_EQ(LeftRankTouch::takes(c.visible, c.inside, c.panelOpen, c.x), c.takes) << c.x;
        EXPECT_EQ(LeftRankTouch::closesPanel(c.panelOpen, c.x), c.closes) << c.x;
    }
}

} // namespace
