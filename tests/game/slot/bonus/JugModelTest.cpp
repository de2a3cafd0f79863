// The jug pick's rules without a scene: which prize each pick shows, when the
// picks end, and which request a failure repeats.
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <rapidjson/document.h>

#include "game/slot/bonus/JugModel.h"

namespace {

// Feeds JugModel with parsed JSON and compares what it reports with written-out expectations.
// play() runs the pick loop: the list goes in first, then one spin reply for each request the
// model asks for, until no spin is needed and the last prize is read. Its steps are joined into
// one string, so their order counts as much as their content. The later tests call the model
// directly for the labels, the choice of request to repeat and the count of jugs in a row.
const char* const kPrizes = R"("result":[{"money":"1000"},{"money":"5000"},{"money":"2000"},{"money":"8000"}])";

// Makes the array the model reads; elements separated by commas become several steps in a single
// reply.
std::string param(const std::string& elements) { return "[" + elements + "]"; }

// Plays a list and then spin replies as the picks ask for them, writing what
// the game would do.
std::string play(const std::string& list, const std::vector<std::string>& spins) {
    JugModel m;
    std::vector<std::string> trace;
    // A count is traced only if the reply carried one, so a list without "isHadRoul" leaves no
    // "remain" entry.
    auto remain = [&trace](const JugModel::Labels& l) {
        if (l.remainSent) trace.push_back("remain " + JugModel::remainText(l.remain));
    };
    rapidjson::Document d;
    d.Parse(list.c_str());
    // The list has to go in before needsSpin is asked, as it brings the first index and the spins
    // left.
    remain(m.onList(d));
    size_t next = 0;
    for (int guard = 0; guard < 10; ++guard) {
        if (!m.needsSpin()) {
            const JugModel::Reveal r = m.lastPick();
            // An index with no prize reads "nothing". The words in brackets appear only if the
            // last flag contradicts the branch, and then the comparison fails.
            trace.push_back(std::string("last ") + (r.known ? r.prize : "nothing") + (r.last ? "" : " (not last?)"));
            break;
        }
        trace.push_back("spin");
        // Out of replies: the trace then ends in "spin", which matches no expected trace, so one
        // request too many fails the case.
        if (next == spins.size()) break;
        // Parsing again replaces the document's tree, so prizes shown from here on come from what
        // the model kept of the list.
        d.Parse(spins[next++].c_str());
        JugModel::Labels labels;
        // The prize returned belongs to the index known before this reply; the reply's own index
        // waits for the next pick. In the first case the list's index 1 gives 5000 here, and the
        // reply's 2 gives 2000 one round later.
        const JugModel::Reveal r = m.onSpin(d, labels);
        trace.push_back(std::string("break ") + (r.known ? r.prize : "nothing") + (r.last ? " (last?)" : ""));
        remain(labels);
    }
    std::string out;
    for (const auto& t : trace) out += (out.empty() ? "" : " | ") + t;
    return out;
}

TEST(JugModel, PicksRevealTheServersPrizesInOrderAndEnd) {
    struct Case {
        const char* name;
        std::string list;
        std::vector<std::string> spins;
        const char* trace;
    };
    // Indices count from zero into 1000, 5000, 2000, 8000. The remain figure is "isHadRoul" plus
    // one, as the pick about to be made counts too: 2 gives "remain 3". With two elements in one
    // reply, index 1 is passed over without a break and index 2 gives the last prize.
    const Case cases[] = {
        {"isHadRoul 2: three picks, two spin requests",
         param(std::string("{") + kPrizes + R"(,"winArrayIndex":"1","isHadRoul":"2"})"),
         {param(R"({"winArrayIndex":"2","isHadRoul":"1"})"), param(R"({"winArrayIndex":"3","isHadRoul":"0"})")},
         "remain 3 | spin | break 5000 | remain 2 | spin | break 2000 | remain 1 | last 8000"},
        {"without isHadRoul the first pick is the last",
         param(std::string("{") + kPrizes + R"(,"winArrayIndex":"2"})"), {}, "last 2000"},
        {"without winArrayIndex the list's first prize",
         param(std::string("{") + kPrizes + R"(,"isHadRoul":"1"})"),
         {param(R"({"winArrayIndex":"3","isHadRoul":"0"})")}, "remain 2 | spin | break 1000 | remain 1 | last 8000"},
        {"an index 9 mid-game breaks nothing and the picks go on",
         param(std::string("{") + kPrizes + R"(,"winArrayIndex":"9","isHadRoul":"2"})"),
         {param(R"({"winArrayIndex":"0","isHadRoul":"1"})"), param(R"({"winArrayIndex":"9","isHadRoul":"0"})")},
         "remain 3 | spin | break nothing | remain 2 | spin | break 1000 | remain 1 | last nothing"},
        {"two elements: one break, then each applies in order",
         param(std::string("{") + kPrizes + R"(,"winArrayIndex":"0","isHadRoul":"2"})"),
         {param(R"({"winArrayIndex":"1","isHadRoul":"1"},{"winArrayIndex":"2","isHadRoul":"0"})")},
         "remain 3 | spin | break 1000 | remain 1 | last 2000"},
        {"a negative index is outside the list",
         param(std::string("{") + kPrizes + R"(,"winArrayIndex":"-1"})"), {}, "last nothing"},
        {"no prize list at all",
         param(R"({"winArrayIndex":"0","isHadRoul":"1"})"), {param(R"({"isHadRoul":"0"})")},
         "remain 2 | spin | break nothing | remain 1 | last nothing"},
    };
    for (const Case& c : cases) EXPECT_EQ(play(c.list, c.spins), c.trace) << c.name;
}

TEST(JugModel, TheLabelsTakeTheMultiplierBalanceAndWin) {
    JugModel m;
    rapidjson::Document d;
    d.Parse(param(std::string("{") + kPrizes +
                  R"(,"getMulti":"2","getMultiSum":"3","totalMoney":"1016000","winMoney":"0","isHadRoul":"2"})").c_str());
    JugModel::Labels l = m.onList(d);
    EXPECT_EQ(l.multiplier, "3");  // the sum wins over the single multiplier
    EXPECT_TRUE(l.balanceSent);
    EXPECT_EQ(l.balance, "1016000");
    // A win of "0" still counts as sent: the flag, not the text, tells whether the server gave
    // one.
    EXPECT_TRUE(l.winSent);
    EXPECT_EQ(l.win, "0");
    EXPECT_EQ(m.prizes(), (std::vector<std::string>{"1000", "5000", "2000", "8000"}));
    d.Parse(param(R"({"getMulti":"2","winMoney":"5000","isHadRoul":"1"})").c_str());
    // onSpin writes into the caller's struct, so it is emptied first; otherwise a value of the
    // earlier reply could pass for one of this reply.
    l = {};
    m.onSpin(d, l);
    EXPECT_EQ(l.multiplier, "2");
    EXPECT_FALSE(l.balanceSent);
    EXPECT_EQ(l.win, "5000");
    d.Parse(param(R"({"isHadRoul":"0"})").c_str());
    l = {};
    m.onSpin(d, l);
    EXPECT_EQ(l.multiplier, "");  // neither: empty
    EXPECT_FALSE(l.winSent);
}

TEST(JugModel, TheRetryAsksForTheSpinOnceAnIndexIsKnownElseTheList) {
    JugModel m;
    for (int i = 0; i < 3; ++i) EXPECT_FALSE(m.retrySpin());  // a failing list, however often
    rapidjson::Document d;
    d.Parse(R"([{"result":[{"money":"1"}],"isHadRoul":"2"}])");
    m.onList(d);  // the list sets the index to 0 even without "winArrayIndex"
    EXPECT_EQ(m.prizeIndex(), 0);
    for (int i = 0; i < 3; ++i) EXPECT_TRUE(m.retrySpin());
}

// jugLeft takes one jug off the row and returns true for the one that empties it: of five dealt,
// four calls give false and the fifth true.
TEST(JugModel, TheRowIsDealtAgainWhenItsLastJugGoes) {
    JugModel m;
    m.deal(5);
    for (int i = 0; i < 4; ++i) EXPECT_FALSE(m.jugLeft());
    EXPECT_TRUE(m.jugLeft());
    m.deal(5);
    EXPECT_EQ(m.jugsLeft(), 5);
}

} // namespace
