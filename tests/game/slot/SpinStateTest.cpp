/*
 * Drives the spin's state on its own, with no table, reels or socket: the tests feed it answers as
 * JSON text and read back its fields and the Effects it asks its owner to carry out. The order is
 * the one a table must keep: begin() checks and prices the spin, prepareRequest() opens a request,
 * and onAnswer() takes one answer for it. A cascade reopens the request with prepareRequest()
 * alone, without a new begin(). begin() refuses a further spin until spinAllowed is set again.
 * Where a test sets `outstanding` by hand, it skips these steps to look at the reading of one
 * answer.
 */
#include <gtest/gtest.h>
#include <rapidjson/document.h>

#include "engine/core/Log.h"
#include "game/slot/SpinState.h"

namespace {

// A parse error is reported with the text but does not stop the test, so a typo in a fixture shows
// up here before the checks that depend on it.
rapidjson::Document json(const std::string& text) {
    rapidjson::Document d;
    d.Parse(text.c_str());
    EXPECT_FALSE(d.HasParseError()) << text;
    return d;
}

// A table with one bet of 100 on 20 lines.
SpinState table(int bet = 100, int lines = 20) {
    // With the defaults a spin costs 100 * 20 = 2000, the number most deductions and refunds below
    // are built on.
    SpinState s;
    s.bets = {bet};
    s.lineCount = lines;
    s.maxLines = 25;
    return s;
}

// Starts and sends a spin; returns the deduction.
int spin(SpinState& s, int balance) {
    // Starts at -1, which no deduction can be, so a begin() that forgets to write the value is not
    // mistaken for a free spin.
    int deduction = -1;
    EXPECT_TRUE(s.begin(balance, deduction));
    // Without this the request stays closed and the next answer would be dropped.
    s.prepareRequest();
    return deduction;
}

// `balance` is what the player holds when the answer arrives, so after a paid spin the callers
// pass it with the bet already taken off.
SpinState::Answer answer(SpinState& s, const std::string& type, const std::string& text, int balance,
                         SpinState::Effects& fx, const std::string& theme = "normal") {
    auto d = json(text);
    return s.onAnswer(type, d, balance, theme, fx);
}

// The numbers must stand without quotes. Switching to the cascade type changes "WebType" alone;
// lines and bet are repeated as they are.
TEST(SpinState, RequestTextWithBareNumbers) {
    SpinState s = table();
    spin(s, 5000);
    EXPECT_EQ(s.requestText(), R"({"WebType":"gameStart","lineNum":20,"betNum":100})");
    s.messageType = SpinState::kCascade;
    EXPECT_EQ(s.requestText(), R"({"WebType":"gameCalculation","lineNum":20,"betNum":100})");
}

// Only a paid start takes chips: 2000 is just enough for the bet, while at 1999 the spin still
// begins but deducts nothing and leaves the refusal to the server. Free spins and cascade steps
// cost nothing at any balance.
TEST(SpinState, DeductionRule) {
    struct Case {
        int balance, freeCount;
        const char* type;
        int deducted;
    } cases[] = {
        {2000, 0, SpinState::kStart, 2000},
        {1999, 0, SpinState::kStart, 0},
        {5000, 3, SpinState::kStart, 0},
        {5000, 0, SpinState::kCascade, 0},
    };
    for (const auto& c : cases) {
        SpinState s = table();
        s.freeCount = c.freeCount;
        s.messageType = c.type;
        EXPECT_EQ(spin(s, c.balance), c.deducted) << c.balance << " " << c.freeCount << " " << c.type;
        // The total is worked out even when nothing is deducted, since the big-win test measures
        // against it.
        EXPECT_EQ(s.totalBet, 2000);
        EXPECT_TRUE(s.outstanding);
    }
}

// Two ways to have no usable bet, an empty list and a bet of 0; both must be refused although the
// balance would do.
TEST(SpinState, NoSpinWithoutAPositiveBetOrWhileOneRuns) {
    int d = 0;
    SpinState empty;
    empty.lineCount = 20;
    EXPECT_FALSE(empty.begin(5000, d));
    SpinState zero = table(0);
    EXPECT_FALSE(zero.begin(5000, d));
    SpinState s = table();
    EXPECT_TRUE(s.begin(5000, d));
    EXPECT_FALSE(s.begin(5000, d));  // spin not allowed until the reels land
}

// A win is big from five times the total bet: on 100, 499 is not and 500 is. A total of 0 must
// never count, or every win would reach five times nothing.
TEST(SpinState, BigWinTest) {
    struct Case {
        const char* theme;
        int bet, lines;
        std::vector<int> wins;
        bool big;
    } cases[] = {
        {"normal", 100, 1, {499}, false},
        {"normal", 100, 1, {500}, true},
        {"normal", 0, 1, {500}, false},
    };
    for (const auto& c : cases) {
        SpinState s = table(c.bet, c.lines);
        s.totalBet = c.bet * c.lines;  // also a total of 0, which begin() would refuse
        // begin() would refuse the zero bet, so the request is opened by hand.
        s.outstanding = true;
        SpinState::Effects fx;
        answer(s, "gameEnd", R"({"code":"0001","param":{"getMoney":)" + std::to_string(c.wins[0]) + "}}", 0, fx,
               c.theme);
        EXPECT_EQ(s.bigWin, c.big) << c.wins[0] << " on " << s.totalBet;
    }
    // "vampire" counts the spin's sum: 200 then 300 on 100 is big at the second step.
    SpinState v = table(100, 1);
    spin(v, 10000);
    SpinState::Effects fx;
    answer(v, "gameCalculation", R"({"param":{"getMoney":200}})", 0, fx, "vampire");
    EXPECT_FALSE(v.bigWin);
    // Each answer closes its request, so the chain has to open it again before the second step.
    v.prepareRequest();
    answer(v, "gameCalculation", R"({"param":{"getMoney":300}})", 0, fx, "vampire");
    // The second win is only 300, below the 500 needed; 200 + 300 reaches it.
    EXPECT_TRUE(v.bigWin);
}

// In a chain "totalMoney" stays at the balance without the chain's wins, so they are added up
// here: 10000 + 100 = 10100, then 10000 + 100 + 50 = 10150. Adding just the latest win would show
// 10050 and make the balance drop.
TEST(SpinState, CascadeBalanceIsTotalMoneyPlusTheSpinsWins) {
    SpinState s = table();
    spin(s, 20000);
    SpinState::Effects a;
    EXPECT_EQ(answer(s, "gameCalculation", R"({"param":{"totalMoney":10000,"getMoney":100}})", 18000, a),
              SpinState::Answer::Cascade);
    // The balance passed in, 18000, plays no part once the answer brings its own.
    EXPECT_EQ(*a.balance, 10100);
    // The first answer finds the reels turning and has to stop them, and the queue waits for the
    // landing. Later ones find them at rest, so no landing would start the queue and the answer
    // must do it itself.
    EXPECT_TRUE(a.stopReels);
    EXPECT_FALSE(a.startQueue);
    s.prepareRequest();
    SpinState::Effects b;
    answer(s, "gameCalculation", R"({"param":{"totalMoney":10000,"getMoney":50}})", 10100, b);
    EXPECT_EQ(*b.balance, 10150);
    EXPECT_TRUE(b.startQueue);  // the reels are already at rest
    EXPECT_FALSE(b.stopReels);
    EXPECT_EQ(s.messageType, SpinState::kCascade);
}

// Every case starts with one old line and the display on, so "kept" and "replaced" can be told
// apart. An empty array changes nothing; a missing or non-array member switches the display off
// but leaves the old list in place.
TEST(SpinState, ViewLineReading) {
    struct Case {
        const char* viewLine;  // the member's JSON, or null for none
        bool display;
        size_t lines;
        bool five;
    } cases[] = {
        {R"([{"lineNo":1,"areaArray":"5,6,7"},{"lineNo":2,"areaArray":"0,1,2,3"}])", true, 2, false},
        {"[]", true, 1, false},  // keeps the earlier list and display
        {nullptr, false, 1, false},
        {R"([{"lineNo":3,"areaArray":"0,1,2,3,4"}])", true, 1, true},
        {R"([{"lineNo":4,"areaArray":"5,x,99"}])", true, 1, false},
        {R"("not an array")", false, 1, false},
    };
    engine::LogCapture log;
    for (const auto& c : cases) {
        SpinState s = table();
        s.outstanding = true;
        s.winLines = {{9, {1, 2, 3}}};
        s.lineDisplay = true;
        std::string param = c.viewLine ? std::string(R"({"viewLine":)") + c.viewLine + "}" : "{}";
        SpinState::Effects fx;
        answer(s, "gameEnd", R"({"code":"0001","param":)" + param + "}", 0, fx);
        EXPECT_EQ(s.lineDisplay, c.display) << param;
        EXPECT_EQ(s.winLines.size(), c.lines) << param;
        // Five of a kind needs a line with five cells; four cells, or a list whose entries are
        // unreadable, do not set it.
        EXPECT_EQ(s.fiveOfAKind, c.five) << param;
    }
    SpinState s = table();
    s.outstanding = true;
    SpinState::Effects fx;
    answer(s, "gameEnd", R"({"code":"0001","param":{"viewLine":[{"lineNo":1,"areaArray":"5,x,99"}]}})", 0, fx);
    // Of "5,x,99" only 5 survives: x is no number and 99 is no cell. The line is kept with what is
    // left.
    EXPECT_EQ(std::get<1>(s.winLines[0]), std::vector<int>{5});
    // Sorted longest first.
    s.outstanding = true;
    answer(s, "gameEnd",
           R"({"code":"0001","param":{"viewLine":[{"lineNo":1,"areaArray":"5,6,7"},{"lineNo":2,"areaArray":"0,1,2,3"}]}})",
           0, fx);
    EXPECT_EQ(std::get<0>(s.winLines[0]), 2);
}

// Equal lengths must give false both ways round; std::sort needs a strict order and may misbehave
// without one.
TEST(SpinState, SortWin) {
    WinLine three{1, {5, 6, 7}}, four{2, {0, 1, 2, 3}};
    EXPECT_TRUE(sort_win(four, three));
    EXPECT_FALSE(sort_win(three, four));
    EXPECT_FALSE(sort_win(three, three));
}

// The first result closes the request, so the same text sent again must not pay twice: the sum
// stays 300, not 600, and the effects stay empty.
TEST(SpinState, AnswersWithoutARequestAreDropped) {
    engine::LogCapture log;
    SpinState s = table();
    spin(s, 5000);
    const std::string end = R"({"code":"0001","param":{"getMoney":300,"totalMoney":7000}})";
    SpinState::Effects first, dup;
    EXPECT_EQ(answer(s, "gameEnd", end, 3000, first), SpinState::Answer::Result);
    EXPECT_EQ(s.winSum, 300);
    EXPECT_EQ(answer(s, "gameEnd", end, 7000, dup), SpinState::Answer::Dropped);
    EXPECT_EQ(s.winSum, 300);
    EXPECT_FALSE(dup.stopReels);
    EXPECT_FALSE(dup.balance.has_value());
    EXPECT_TRUE(log.contains("no request open"));
    // "0004" keeps the request open for the answer that follows.
    SpinState t = table();
    spin(t, 5000);
    SpinState::Effects step, later;
    // A step report is no result: the reels keep turning and the real answer is still taken
    // afterwards without another prepareRequest().
    EXPECT_EQ(answer(t, "gameEnd", R"({"code":"0004","param":{}})", 3000, step), SpinState::Answer::StepReport);
    EXPECT_TRUE(step.stepReport);
    EXPECT_FALSE(step.stopReels);
    EXPECT_EQ(answer(t, "gameEnd", end, 3000, later), SpinState::Answer::Result);
}

// The bet was taken locally when the spin began, so a failure has to return 2000 unless the server
// has given its own balance. That is why "0003" with "totalMoney" returns 0: adding the bet to a
// settled balance would create chips. Too few chips is not shown as a failure, and a missing
// "code" counts as one.
TEST(SpinState, FailedSpinsGiveBackTheLocalDebit) {
    struct Case {
        const char* text;
        SpinState::Answer kind;
        int giveBack;
        bool showFailure;
    } cases[] = {
        {R"({"code":"9999","msg":"x","param":{}})", SpinState::Answer::Failed, 2000, true},
        {R"({"msg":"no code","param":{}})", SpinState::Answer::Failed, 2000, true},
        {R"({"code":"0002","param":{}})", SpinState::Answer::TooFewChips, 2000, false},
        {R"({"code":"0003","param":{"totalMoney":1500}})", SpinState::Answer::TooFewChips, 0, false},
    };
    for (const auto& c : cases) {
        SpinState s = table();
        EXPECT_EQ(spin(s, 5000), 2000);
        SpinState::Effects fx;
        EXPECT_EQ(answer(s, "gameEnd", c.text, 3000, fx), c.kind) << c.text;
        EXPECT_EQ(fx.giveBack, c.giveBack) << c.text;
        EXPECT_EQ(s.showFailure, c.showFailure) << c.text;
        EXPECT_FALSE(s.resultOk);
        // Even a failed spin must bring the reels to a stop, or the table would stay in motion.
        EXPECT_TRUE(fx.stopReels);
    }
    // A cascade answer of this spin carried "totalMoney": the server has settled it.
    SpinState s = table();
    spin(s, 5000);
    SpinState::Effects a, b;
    answer(s, "gameCalculation", R"({"param":{"totalMoney":3000,"getMoney":100}})", 3000, a);
    // The failure below has no "totalMoney" itself; what counts is that an earlier answer of the
    // same spin had one.
    s.prepareRequest();
    answer(s, "gameEnd", R"({"code":"9999","param":{}})", 3100, b);
    EXPECT_EQ(b.giveBack, 0);
}

// If the chain's state survived the failure, the next spin's first cascade answer would be taken
// for a later step. It would then start the queue over turning reels instead of stopping them.
TEST(SpinState, AChainEndedByAFailureLeavesTheNextSpinNew) {
    SpinState s = table();
    spin(s, 50000);
    SpinState::Effects a, b, c;
    answer(s, "gameCalculation", R"({"param":{"totalMoney":48000,"getMoney":100}})", 48000, a);
    EXPECT_TRUE(a.stopReels);
    s.prepareRequest();
    answer(s, "gameEnd", R"({"code":"9999","param":{}})", 48100, b);
    // Set by hand in place of the landing; begin() inside spin() would refuse otherwise.
    s.spinAllowed = true;  // the reels landed
    EXPECT_EQ(s.messageType, SpinState::kStart);
    spin(s, 48100);
    answer(s, "gameCalculation", R"({"param":{"totalMoney":46100,"getMoney":100}})", 46100, c);
    EXPECT_TRUE(c.stopReels);
    EXPECT_FALSE(c.startQueue);
}

// One answer with many keys, some in the wrong type or out of range, shows that a bad member costs
// only itself and not the rest of the answer.
TEST(SpinState, NormalResultKeysWithTypedReads) {
    SpinState s = table();
    spin(s, 5000);
    SpinState::Effects fx;
    const std::string text = R"({"code":"0001","param":{
        "goldCards":[{"cardId":5},{"cardId":"7"}], "totalMoney":"4200", "getMoney":1200, "level":3,
        "telphoneSum":12, "freeCount":3, "currentFree":3, "wildSet":[{"point":3},{"point":40},{"point":"x"}],
        "scatterView":[{"lineNo":0,"areaArray":"0,6,12"}], "bonusView":[{"lineNo":0,"areaArray":"1"}],
        "bigCardStr":[{"cardPoint":2},{"cardPoint":-4}], "puzzlePoint":99, "isGuess":1, "pujaskNum":777,
        "viewSet":[{"cardId":1}], "propType":0, "propNewNum":50}})";
    EXPECT_EQ(answer(s, "gameEnd", text, 3000, fx), SpinState::Answer::Result);
    // The "7" sent as text is read as a number, as is the "4200" of the balance.
    EXPECT_EQ(*fx.goldCards, (std::vector<int>{5, 7}));
    EXPECT_EQ(*fx.balance, 4200);
    EXPECT_EQ(s.win, 1200);
    EXPECT_EQ(*fx.level, 3);
    // The opposite direction: this number is handed on as text.
    EXPECT_EQ(*fx.secondBalance, "12");
    EXPECT_TRUE(fx.postChip);
    EXPECT_EQ(s.freeCount, 3);
    EXPECT_EQ(s.currentFree, 3);
    // Point 40 is outside the table and "x" is no number, so only 3 is left.
    EXPECT_EQ(s.wilds, std::vector<int>{3});
    EXPECT_EQ(s.scatterLines.size(), 1u);
    EXPECT_EQ(s.bonusCount, 1);
    EXPECT_EQ(s.bigCards, std::vector<int>{2});
    // A puzzle point off the table becomes -1, not a clamped cell.
    EXPECT_EQ(s.puzzlePoint, -1);
    EXPECT_EQ(s.guess, 1);
    EXPECT_EQ(*fx.jackpotPool, 777);
    EXPECT_TRUE(fx.hasViewSet);
    EXPECT_EQ(s.propResults.at(0), 50);
    EXPECT_EQ(s.jackpotAmount, 50);  // "propNewNum" also replaces the jackpot amount
    EXPECT_TRUE(s.resultOk);
    EXPECT_TRUE(s.storedReply.IsObject());
}

// The result of a release depends on the queue's step: during the gold step it hurries the chips,
// while at the finish of a cascade it may start the next drop.
TEST(SpinState, ReleaseDuringTheQueue) {
    SpinState s;
    EXPECT_EQ(s.onRelease("TypeGoldShow"), SpinState::Release::QuickChip);
    EXPECT_TRUE(s.linesShown);
    EXPECT_FALSE(s.queueAtEnd);
    s.messageType = SpinState::kCascade;
    s.linesShown = false;
    EXPECT_EQ(s.onRelease("TypeFinish"), SpinState::Release::None);
    // The same release does nothing until the queue has reached its end. The flag is then used up,
    // so a second release cannot start the same cascade twice.
    s.queueAtEnd = true;
    EXPECT_EQ(s.onRelease("TypeFinish"), SpinState::Release::CascadeNow);
    EXPECT_FALSE(s.queueAtEnd);
    EXPECT_FALSE(s.linesShown);
    EXPECT_FALSE(s.finishRollOrShow(0));
    EXPECT_TRUE(s.finishRollOrShow(1));
}

} // namespace

namespace {

// The cell list must be replaced by each answer, not extended, in a cascade step as well as in the
// final result.
TEST(SpinState, CardHitsAreEachAnswersOwnInBothAnswerKinds) {
    SpinState s = table();
    spin(s, 50000);
    SpinState::Effects a, b, c;
    answer(s, "gameCalculationSingle",
           R"({"param":{"totalMoney":48000,"getMoney":0,"isGetCard":1,"cardNum":6,"cardLevel":1,
               "singlePoint":[{"cardPoint":6},{"cardPoint":8},{"cardPoint":15},{"cardPoint":-1}]}})",
           48000, a);
    // 15 is the first value above the range and -1 the first below it, so both edges are tried.
    EXPECT_EQ(s.singlePoints, (std::vector<int>{6, 8}));  // outside 0-14 is dropped
    EXPECT_EQ(s.cardNum, 6);
    EXPECT_EQ(s.cardLevel, 1);

    s.prepareRequest();
    answer(s, "gameEndSingle",
           R"({"code":"0001","param":{"getMoney":0,"isGetCard":1,"cardNum":10,"cardLevel":2,
               "singlePoint":[{"cardPoint":3}],"sWMoney":200000,"sWVipNum":5}})",
           48000, b);
    EXPECT_EQ(s.singlePoints, std::vector<int>{3});  // the first answer's cells are gone
    EXPECT_EQ(s.cardNum, 10);
    EXPECT_EQ(s.cardLevel, 2);
    // The chips and the VIP number are stored as pending values, here from the final answer.
    EXPECT_EQ(s.pendingChips, 200000);
    EXPECT_EQ(s.pendingVip, 5);

    // Without "isGetCard" 1 the cells and counts stay.
    SpinState t = table();
    // Preset values that differ from the answer's 9 and 1, so a read that ignores "isGetCard"
    // would be seen.
    t.singlePoints = {4};
    t.cardLevel = 2;
    spin(t, 50000);
    answer(t, "gameEndSingle", R"({"code":"0001","param":{"getMoney":0,"isGetCard":0,"cardNum":1,"cardLevel":1,
               "singlePoint":[{"cardPoint":9}]}})",
           48000, c);
    EXPECT_EQ(t.singlePoints, std::vector<int>{4});
    EXPECT_EQ(t.cardLevel, 2);
}

} // namespace
