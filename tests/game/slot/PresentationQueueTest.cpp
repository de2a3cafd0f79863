/*
 * Checks which presentation steps follow a spin and in what order they run. result takes a
 * SpinState through one spin with a hand-written answer; runOrder fills a PresentationQueue from
 * that state and drains it by alternating stepEnded and advance. Filling also changes the state:
 * flags that brought in a step are cleared, so a second fill of the same state gives fewer steps.
 * The last test works a queue by hand to check its guard against a step that ends twice.
 */
#include <algorithm>

#include <gtest/gtest.h>
#include <rapidjson/document.h>

#include "engine/core/Log.h"
#include "game/slot/PresentationQueue.h"
#include "game/slot/SpinState.h"

namespace {

// The order the steps run in: last pushed first.
std::vector<std::string> runOrder(SpinState& s, const PresentationQueue::Context& c = {}) {
    PresentationQueue q;
    q.fill(s, c);
    std::vector<std::string> out;
    while (!q.empty()) {
        // The end of the current step must be reported, and accepted, before advance may hand out
        // the next; this also holds for the first step of a new queue.
        EXPECT_TRUE(q.stepEnded());
        out.push_back(q.advance());
    }
    return out;
}

// The answer is read only after begin and prepareRequest, in the order of a real spin. d and fx
// just receive outputs that these tests do not look at.
SpinState result(const std::string& param, const std::string& theme = "normal") {
    SpinState s;
    // With 100 on one line the money values read as multiples of the stake: 800 brings TypeBigWin
    // in the cases below, 300 does not.
    s.bets = {100};
    s.lineCount = 1;
    int d = 0;
    s.begin(100000, d);
    s.prepareRequest();
    rapidjson::Document doc;
    // param is spliced in as it stands, so it has to be a complete JSON value.
    doc.Parse((R"({"code":"0001","param":)" + param + "}").c_str());
    SpinState::Effects fx;
    s.onAnswer("gameEnd", doc, 100000, theme, fx);
    return s;
}

using Steps = std::vector<std::string>;

// Each case lists the steps as they run, the reverse of how they were pushed. TypeFinish closes
// each list, even for a loss that has nothing else to show.
TEST(PresentationQueue, RunOrders) {
    struct Case {
        const char* name;
        const char* param;
        Steps order;
    } cases[] = {
        {"loss", R"({"getMoney":0})", {"TypeFinish"}},
        {"three lines",
         R"({"getMoney":300,"viewLine":[{"lineNo":1,"areaArray":"5,6,7"},{"lineNo":2,"areaArray":"0,1,2"},
             {"lineNo":3,"areaArray":"10,11,12"}]})",
         {"TypeGoldShow", "win", "TypeFinish"}},
        {"big win, five of a kind",
         R"({"getMoney":800,"viewLine":[{"lineNo":1,"areaArray":"5,6,7,8,9"}]})",
         {"TypeFiveLine", "TypeGoldShow", "win", "TypeBigWin", "TypeFinish"}},
        {"free-spin award",
         R"({"getMoney":100,"currentFree":3,"freeCount":3,"viewLine":[{"lineNo":1,"areaArray":"5,6,7"}]})",
         {"TypeGoldShow", "win", "TypeFreeShow", "TypeFreeMulBack", "TypeFinish"}},
        {"scatter and bonus",
         R"({"getMoney":0,"scatterView":[{"lineNo":0,"areaArray":"0,7"}],"bonusView":[{"lineNo":0,"areaArray":"3"}]})",
         {"TypeCardBonus", "fruit", "TypeCardFree", "TypeFinish"}},
        {"gold card money, first time",
         R"({"getMoney":100,"goldcardMoney":40,"viewLine":[{"lineNo":1,"areaArray":"5,6,7"}]})",
         {"TypeGoldShow", "TypeCardLevRew", "TypeGetCardLevRew", "TypeGetCardLevTip", "win", "TypeFinish"}},
        {"last free spin",
         R"({"getMoney":0,"freeCount":0,"freeSpinGetMoney":900,"jackpoint_Line":[],"getjaskpotMoney":5})",
         {"Jackpotwin", "TypefreeSpinGetMoney", "TypeFinish"}},
        // A prop result alone is no jackpot, whatever it does to the amount.
        {"chips prop result", R"({"getMoney":0,"propType":0,"propNewNum":700})", {"TypeFinish"}},
        {"free-spin prop result",
         R"({"getMoney":0,"currentFree":3,"freeCount":3,"propType":5,"propNewNum":6})",
         {"TypeFreeShow", "TypeFreeMul", "TypeFreeMulBack", "TypeFinish"}},
        {"mega win, jackpot, five of a kind",
         R"({"getMoney":800,"getjaskpotMoney":2500,"isBreakSingle":1,"viewLine":[{"lineNo":1,"areaArray":"5,6,7,8,9"}]})",
         {"TypeFiveLine", "Jackpotwin", "TypeGoldShow", "win", "TypeBigWin", "break", "TypeFinish"}},
    };
    for (const auto& c : cases) {
        // A new state for each case, because filling the queue uses up its flags.
        SpinState s = result(c.param);
        EXPECT_EQ(runOrder(s), c.order) << c.name;
    }
}

// Steps asked for by a flag must come once per answer. Here the answer has no win lines, and
// filling the queue marks the lines as shown by itself.
TEST(PresentationQueue, FlagsConsumedAndLinesShownWithoutLines) {
    SpinState s = result(R"({"getMoney":0,"isRedPack":1,"Limited_package":1})");
    s.linesShown = false;
    Steps order = runOrder(s);
    EXPECT_EQ(order, (Steps{"Laiseewin", "specaloffers", "TypeFinish"}));
    EXPECT_TRUE(s.linesShown);
    EXPECT_EQ(s.redPack, 0);
    EXPECT_EQ(runOrder(s), Steps{"TypeFinish"});  // pushed once
    // The card-level tip shows only while the setting is 0.
    SpinState g = result(R"({"getMoney":100,"goldcardMoney":40,"viewLine":[{"lineNo":1,"areaArray":"5,6,7"}]})");
    PresentationQueue::Context seen;
    // The default context leaves the setting at 0, which is why the gold card case in RunOrders
    // includes the tip.
    seen.firstCardLevTip = 1;
    Steps withoutTip = runOrder(g, seen);
    EXPECT_EQ(std::count(withoutTip.begin(), withoutTip.end(), "TypeGetCardLevTip"), 0);
    // Theme steps.
    SpinState w = result(R"({"getMoney":0})", "GWTW");
    PresentationQueue::Context gwtw;
    gwtw.theme = "GWTW";
    EXPECT_EQ(runOrder(w, gwtw), (Steps{"TypeWildsetOFF", "TypeWildsetNO", "TypeFinish"}));
    // The theme is given twice, once when the answer is read and once in the context when the
    // queue is filled. Under "dragon" this view, with its card 4000, brings in TypeDragonJackpot.
    SpinState d = result(R"({"getMoney":0,"viewSet":[{"cardId":4000},{"cardId":1}]})", "dragon");
    PresentationQueue::Context dragon;
    dragon.theme = "dragon";
    EXPECT_EQ(runOrder(d, dragon), (Steps{"TypeDragonJackpot", "TypeFinish"}));
}

// Winning and amount are kept apart: 2500 sets the flag, then the prop result changes the amount
// to 5000. Filling clears the flag but keeps the amount, which the jackpot step still needs while
// it runs.
TEST(PresentationQueue, JackpotWonFlagPushesOnceAndKeepsTheAmountShown) {
    // "propNewNum" replaces the amount shown, not whether a jackpot was won.
    SpinState s = result(R"({"getMoney":0,"getjaskpotMoney":2500,"propType":4,"propNewNum":5000})");
    EXPECT_TRUE(s.jackpotWon);
    EXPECT_EQ(runOrder(s), (Steps{"Jackpotwin", "TypeFinish"}));
    EXPECT_FALSE(s.jackpotWon);
    EXPECT_EQ(s.jackpotAmount, 5000);
    EXPECT_EQ(runOrder(s), Steps{"TypeFinish"});
    // The field alone is not enough; an amount of 0 counts as no jackpot.
    SpinState none = result(R"({"getMoney":0,"getjaskpotMoney":0})");
    EXPECT_FALSE(none.jackpotWon);
}

// Between stepEnded and advance the queue is in a pause. A second end that arrives in the pause
// must be refused, or it would skip a step that was never shown.
TEST(PresentationQueue, TwoStepEndsInOnePauseAdvanceOnce) {
    engine::LogCapture log;
    PresentationQueue q;
    // A new queue counts as finished, so its first stepEnded is accepted like that of a real step.
    EXPECT_EQ(q.current(), "TypeFinish");
    q.push("TypeFinish");
    q.push("win");
    q.push("TypeGoldShow");
    EXPECT_TRUE(q.stepEnded());
    EXPECT_FALSE(q.stepEnded());  // a second end inside the pause
    EXPECT_TRUE(log.contains("ignored"));
    EXPECT_EQ(q.advance(), "TypeGoldShow");
    EXPECT_EQ(q.current(), "TypeGoldShow");
    // Three steps were pushed and one taken, leaving "TypeFinish" and "win".
    EXPECT_EQ(q.steps().size(), 2u);  // "win" was not skipped
    EXPECT_TRUE(q.stepEnded());
    // During the pause no step is current, so the name is empty.
    EXPECT_EQ(q.current(), "");
    EXPECT_EQ(q.advance(), "win");
    // Clears the queue while "win" is running: its end is still accepted, but advance finds
    // nothing, returns an empty name and logs the error.
    q.clear();
    EXPECT_TRUE(q.stepEnded());
    EXPECT_EQ(q.advance(), "");
    EXPECT_TRUE(log.contains("roll end list finish error !"));
}

} // namespace
