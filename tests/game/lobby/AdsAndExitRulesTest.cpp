// The start-up ads' state machine and the exit dialog's choices, without a scene.
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <rapidjson/document.h>

#include "game/framework/ZQMData.h"
#include "game/framework/net/ReplyRead.h"
#include "game/lobby/AdsRules.h"
#include "game/lobby/ExitRules.h"
#include "testserver/AdPages.h"
#include "tests/support/EngineTest.h"

namespace {

// Checks the choices behind the start-up ads and the exit dialog as plain calls. For the ads, a
// reply body is built from small records, parsed and applied to an AdsRules, which decides between
// showing pages, opening the wheel and closing; current and advance then step through the pages.
// The exit dialog's functions take rows, seconds or heights and return what to show. The ads'
// tests also pass the shared ZQMData, where the offer codes and the first-entry flag are kept.
class AdsRulesTest : public EngineTest {};

// The arguments are joined into the JSON without escaping, so a quote or backslash in them would
// break the record.
std::string page(const char* sort, const char* big = "2", const char* code = "") {
    return std::string(R"({"advertisementSort":")") + sort + R"(","advertisementCode":")" + code +
           R"(","checkType":"0","bigType":")" + big + R"("})";
}

// The list of sorts stays empty unless the decision was Show.
struct Walk {
    std::vector<std::string> shown;
    AdsRules::Next next;
};

// Applies a body, then closes every shown page in turn, recording the sorts.
Walk walk(const std::string& body, const std::set<std::string>& layouts = {"Moneyless/Moneyless1.json",
                                                                            "Moneyless/Moneyless3.json"}) {
    AdsRules rules;
    ZQMData& data = *ZQMData::getInstance();
    rapidjson::Document doc;
    Walk w;
    // A body that does not parse never reaches apply and counts as Close, the same outcome as a
    // reply that apply turns down.
    w.next = ReplyRead::parse(doc, body) ? rules.apply(doc, data) : AdsRules::Next::Close;
    if (w.next != AdsRules::Next::Show) return w;
    // The layouts are checked against a set of file names, not the disk, so a test decides which
    // pages exist.
    auto exists = [&layouts](const std::string& f) { return layouts.count(f) > 0; };
    // Skipping happens inside current, which returns null once no page is left. Each round has to
    // call advance, or the same page would come back without end.
    for (const AdPage* p = rules.current(true, exists); p; p = rules.current(true, exists)) {
        // The sort is copied, because the rules object ends with this function.
        w.shown.push_back(p->sort);
        rules.advance();
    }
    return w;
}

// In the first case the sorts are 1, ../x, 2 and 3. The second is refused for its name, and 2 has
// no file in the default layouts, which leaves 1 and 3. In the wheel case the list holds a page,
// but walk returns before stepping because the decision is not Show.
TEST_F(AdsRulesTest, RepliesAndTheWalkOverPromotions) {
    using testserver::AdPages;
    struct Case {
        const char* name;
        std::string body;
        AdsRules::Next next;
        std::vector<std::string> shown;
    } cases[] = {
        {"unsafe and layout-less sorts are skipped",
         AdPages::bodyWith("[" + page("1") + "," + page("../x") + "," + page("2") + "," + page("3") + "]"),
         AdsRules::Next::Show, {"1", "3"}},
        {"a record without a sort is not shown", AdPages::bodyWith(R"([{"bigType":"2"},)" + page("3") + "]"),
         AdsRules::Next::Show, {"3"}},
        {"an empty list closes at once", AdPages::bodyWith("[]"), AdsRules::Next::Close, {}},
        {"no list at all closes", R"({"code":"0001","param":[{"isHadRoulette":"0"}]})", AdsRules::Next::Close, {}},
        {"a waiting wheel comes first", AdPages::bodyWith("[" + page("1") + "]", "1"), AdsRules::Next::Wheel, {}},
        {"the code is not compared", R"({"code":"0009","param":[{"isHadRoulette":"0","Advertisement":[)" +
                                         page("1") + "]}]}",
         AdsRules::Next::Show, {"1"}},
        {"no code closes", R"({"param":[{"isHadRoulette":"0","Advertisement":[)" + page("1") + "]}]}",
         AdsRules::Next::Close, {}},
        {"an array body closes", "[1,2]", AdsRules::Next::Close, {}},
        {"a body that is no JSON closes", "<html>", AdsRules::Next::Close, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Walk w = walk(c.body);
        EXPECT_EQ(w.next, c.next);
        EXPECT_EQ(w.shown, c.shown);
    }
}

TEST_F(AdsRulesTest, OfferCodesPageFieldsAndSafeLayoutNames) {
    AdsRules rules;
    ZQMData& data = *ZQMData::getInstance();
    rapidjson::Document doc;
    ASSERT_TRUE(ReplyRead::parse(doc, testserver::AdPages::defaultBody()));
    EXPECT_EQ(rules.apply(doc, data), AdsRules::Next::Show);
    EXPECT_EQ(data.discountProductCode, "limited_499");
    EXPECT_EQ(data.noMoneyProductCode, "nomoney_199");
    // The count is asserted first, since the lines below index the pages directly.
    ASSERT_EQ(rules.count(), 3);
    const AdPage& level = rules.pages()[0];
    EXPECT_TRUE(level.hasCode);
    EXPECT_EQ(level.code, "3");
    EXPECT_EQ(level.levelType, 1);
    EXPECT_EQ(level.bigType, "0");
    EXPECT_EQ(rules.pages()[1].code, "promo_299");

    EXPECT_EQ(AdsRules::layoutFile("2"), "Moneyless/Moneyless2.json");
    // An empty result means that the sort gives no file. Path parts, dots and spaces are refused,
    // and so is the last name, which is 33 characters long.
    for (const char* bad : {"", "../x", "a/b", "1.json", "x y", "123456789012345678901234567890123"})
        EXPECT_EQ(AdsRules::layoutFile(bad), "") << bad;

    // Once the run's promotions are over, nothing shows, and no layout is asked for.
    bool asked = false;
    // The callback notes that it was called and would accept the layout, so neither a missing file
    // nor a refusal can explain the null page.
    EXPECT_EQ(rules.current(false, [&asked](const std::string&) { return asked = true; }), nullptr);
    EXPECT_FALSE(asked);
    // The flag is raised first so that the change made by finish can be seen.
    data.firstLobbyEntry = true;
    AdsRules::finish(data);
    EXPECT_FALSE(data.firstLobbyEntry);
}

// The result of failed says whether another attempt may follow: yes after the first and second
// failure, no after the third.
TEST_F(AdsRulesTest, ThreeAttemptsInAll) {
    AdsRules rules;
    EXPECT_TRUE(rules.failed());
    EXPECT_TRUE(rules.failed());
    EXPECT_FALSE(rules.failed());
    EXPECT_EQ(rules.failures(), AdsRules::kAttempts);
}

// Replaces the real lookup of level pictures. Level 9 gives an empty name, to test a level that
// has no picture.
std::string levelPicture(int level) { return level == 9 ? "" : "Level" + std::to_string(level) + ".png"; }

// Types 1 and 2 name a level and replace what an earlier row chose, so the last level row wins:
// levels 3 and then 6 give Level6.png. Between chips and a prop the first row wins. A prop keeps
// the golds' name and is told apart by its kind and its number.
TEST(ExitRulesTest, TheMainPictureOverRowLists) {
    using Row = SignInRewardRow;
    struct Case {
        const char* name;
        std::vector<Row> rows;
        int kind;
        // Holds the expected picture name; the underscore keeps it apart from the case's own name
        // above.
        std::string name_;
        int prop;
    } cases[] = {
        {"chips then free spins", {{0, "5000", ""}, {1, "3", "10"}}, 1, "Level3.png", 0},
        {"prop then chips", {{4, "5", ""}, {0, "5000", ""}}, 4, ExitRules::kGolds, 5},
        {"chips then prop", {{0, "5000", ""}, {4, "5", ""}}, 0, ExitRules::kGolds, 0},
        {"unlock", {{2, "4", ""}}, 2, "Level4.png", 0},
        {"scratch then unlock: the level wins", {{3, "2", ""}, {2, "4", ""}}, 2, "Level4.png", 0},
        {"two level rows: the last wins", {{1, "3", "5"}, {2, "6", ""}}, 2, "Level6.png", 0},
        {"scratch", {{3, "2", ""}}, 3, ExitRules::kScratch, 0},
        {"an unknown type chooses nothing", {{7, "1", ""}}, -1, ExitRules::kGolds, 0},
        {"a level without a picture", {{1, "9", "5"}}, 1, "", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ExitRules::Picture p = ExitRules::choosePicture(c.rows, levelPicture);
        EXPECT_EQ(p.kind, c.kind);
        EXPECT_EQ(p.name, c.name_);
        // The prop number is compared only where the prop was chosen; the 0 in the other rows is
        // just a filler.
        if (c.kind == 4) {
            EXPECT_EQ(p.prop, c.prop);
        }
    }
}

// From 3 the button appears at the third second, when the countdown reaches 0. From 0 it is there
// at opening. From -1 it is hidden at opening and appears after the first tick.
TEST(ExitRulesTest, WheelPanelOverFourSeconds) {
    struct Case {
        int countdown;
        // button visible when opened, then after each of four seconds
        std::vector<bool> button;
        std::vector<std::string> value;
    } cases[] = {
        {3, {false, false, false, true, true}, {"00:00:03", "00:00:02", "00:00:01", "00:00:00", "00:00:00"}},
        {0, {true, true, true, true, true}, {"00:00:00", "00:00:00", "00:00:00", "00:00:00", "00:00:00"}},
        {-1, {false, true, true, true, true}, {"00:00:00", "00:00:00", "00:00:00", "00:00:00", "00:00:00"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.countdown);
        int countdown = c.countdown;
        ExitRules::Wheel w = ExitRules::wheelAtOpen(countdown);
        for (size_t second = 0; second < 5; ++second) {
            // The countdown is stored as it is ticked, so the checks below compare the panel with
            // the new value. Round 0 looks at the panel as opened, before any tick.
            if (second > 0) w = ExitRules::wheelAfterTick(countdown = ExitRules::tick(countdown));
            EXPECT_EQ(w.buttonVisible, c.button[second]) << second;
            EXPECT_EQ(w.finishVisible, c.button[second]) << second;
            // The value shows only while seconds remain, so at opening with -1 neither it nor the
            // button is visible.
            EXPECT_EQ(w.valueVisible, countdown > 0) << second;
            EXPECT_EQ(w.value, c.value[second]) << second;
        }
    }
    // 3725 s is 3600 + 2 * 60 + 5, so one hour, two minutes and five seconds.
    EXPECT_EQ(ExitRules::wheelAtOpen(3725).value, "01:02:05");
}

// Zero or less shows the value and a positive amount the button in its place. The text has a comma
// between thousands.
TEST(ExitRulesTest, OfflinePanelAndSizing) {
    EXPECT_TRUE(ExitRules::offline(0).valueVisible);
    EXPECT_FALSE(ExitRules::offline(0).buttonVisible);
    EXPECT_EQ(ExitRules::offline(0).text, "0");
    EXPECT_TRUE(ExitRules::offline(-5).valueVisible);
    EXPECT_FALSE(ExitRules::offline(1500).valueVisible);
    EXPECT_TRUE(ExitRules::offline(1500).buttonVisible);
    EXPECT_EQ(ExitRules::offline(1500).text, "1,500");

    // A short list keeps the picture's height; a long one grows the panel by its excess.
    ExitRules::Sizing s = ExitRules::size(220, 170, -120);
    EXPECT_FLOAT_EQ(s.panelHeight, 220);
    EXPECT_FLOAT_EQ(s.grow, 0);
    s = ExitRules::size(100, 170, 0);
    EXPECT_FLOAT_EQ(s.panelHeight, 170);
    EXPECT_FLOAT_EQ(s.grow, 70);
    s = ExitRules::size(220, 170, 60);
    EXPECT_FLOAT_EQ(s.panelHeight, 280);
    EXPECT_FLOAT_EQ(s.grow, 60);
}

} // namespace
