// The GWTW hero pick against a scripted room socket on the virtual clock.
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/input/InputSimulator.h"
#include "engine/services/BoxedInt.h"
#include "engine/services/FileUtils.h"
#include "engine/widgets/Text.h"
#include "engine/widgets/Widget.h"
#include "game/framework/SlotFunction.h"
#include "game/framework/ZQNotification.h"
#include "game/slot/bonus/Bonus_select_hero.h"
#include "game/ui/csDialog.h"
#include "tests/game/slot/SlotTestSupport.h"

namespace {

// The plain winning answer: three free spins, with the number sent as JSON number, not text.
const char* const kWon = R"({"WebType":"ChoiceLSSmallGame","code":"0001","msg":"","param":{"freespin":3}})";

// param is inserted as raw JSON, so "{}" and an object with freespin both work. code and msg are
// put between quotes and must not contain any themselves.
std::string answerWith(const std::string& param, const std::string& code = "0001", const std::string& msg = "") {
    return R"({"WebType":"ChoiceLSSmallGame","code":")" + code + R"(","msg":")" + msg + R"(","param":)" + param + "}";
}

class HeroGameTest : public SlotSceneTest {
protected:
    void SetUp() override {
        SlotSceneTest::SetUp();
        runFrames(1);
        // A post whose object is not a BoxedInt is stored as -1, so a wrong payload shows up in
        // the comparison and is not lost.
        ZQNotification::add(probe.get(), [this](engine::Ref* o) {
            auto* n = dynamic_cast<engine::BoxedInt*>(o);
            free.push_back(n ? n->getValue() : -1);
        }, "N_SETFREE");
        ZQNotification::add(probe.get(), [this](engine::Ref*) { ++stepEnds; }, "N_SLOTFINISHCALLBACK");
        // The login opens connection 0 and accept completes it. Both happen before a test opens
        // the game, since a pick is sent over this socket.
        ASSERT_TRUE(wsController::getInstance()->wsLogin("100234/14/103/0/abcdef", [] {}));
        socket->accept(0);
        runFrames(1);
    }
    void TearDown() override {
        // Both observers capture the fixture, so they are removed before the base tears down;
        // closing the scene there could otherwise still post into them.
        ZQNotification::removeAll(probe.get());
        SlotSceneTest::TearDown();
    }
    // Null is a valid result here: create refuses a layout without a hero to pick, and one test
    // relies on seeing that.
    Bonus_select_hero* open() {
        Bonus_select_hero* g = Bonus_select_hero::create();
        if (!g) return nullptr;
        root->addChild(g, 8);
        runFrames(1);
        return g;
    }
    Bonus_select_hero* game() const {
        for (engine::Node* c : root->getChildren())
            if (auto* g = dynamic_cast<Bonus_select_hero*>(c)) return g;
        return nullptr;
    }
    // Every hero has a child called btn, so the search starts below the hero's own panel; a search
    // from the game would not tell the heroes apart. The tap goes through screen coordinates, as a
    // player's would.
    void tapHero(int i) {
        engine::Node* hero = SlotFunction::seekNodeByName(game(), "BONUS_L_" + std::to_string(i));
        ASSERT_NE(hero, nullptr);
        engine::InputSimulator::tapAt(engine::InputSimulator::centreOf(SlotFunction::seekNodeByName(hero, "btn")));
        runFrames(1);
    }
    // Keeps the choice messages in sending order and drops whatever else went out on connection 0.
    std::vector<std::string> choicesSent() const {
        std::vector<std::string> out;
        for (const auto& s : socket->at(0).sent)
            if (s.find("ChoiceLSSmallGame") != std::string::npos) out.push_back(s);
        return out;
    }
    // Delivers one text frame on connection 0, then runs a frame so that the game has handled it
    // when this returns.
    void frame(const std::string& text) {
        socket->message(0, text);
        runFrames(1);
    }
    // Needs an open game: game() is dereferenced without a check. Null means the game shows no
    // dialog.
    csDialog* dialog() const {
        for (engine::Node* c : game()->getChildren())
            if (auto* d = dynamic_cast<csDialog*>(c)) return d;
        return nullptr;
    }
    void pressOk(csDialog* d) {
        engine::InputSimulator::tapAt(engine::InputSimulator::centreOf(SlotFunction::seekNodeByName(d, "btn_ok")));
        runFrames(2);
    }
    // Counts virtual time in 0.05 s slices until the game has left the scene. The result may be
    // one slice late; a value at or past the limit means it did not close.
    double untilGone(double limit) {
        double t = 0;
        while (game() && t < limit) {
            advance(0.05);
            t += 0.05;
        }
        return t;
    }

    // An empty node that serves as the observer's identity, so removeAll can take out both
    // registrations at once.
    engine::RefPtr<engine::Node> probe{engine::Node::create()};
    std::vector<int> free;
    int stepEnds = 0;
};

// Walks one pick from tap to close. The free spins are posted as soon as the answer arrives,
// before the reveal plays; the step end comes when the game goes.
TEST_F(HeroGameTest, ThePickSendsItsHerosTagOnceAndTheAnswerRevealsThenCloses) {
    Bonus_select_hero* g = open();
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(g->getHeroCount(), 3);
    EXPECT_TRUE(wsController::getInstance()->checkExists("ChoiceLSSmallGame"));
    EXPECT_TRUE(wsController::getInstance()->checkExists("CheckLSSmallGame"));
    tapHero(1);
    tapHero(0);  // before the answer: nothing more
    // The number sent belongs to the hero, not to its position: BONUS_L_1 sends 2. The tap on hero
    // 0 adds no second message because a choice is already waiting for its answer.
    EXPECT_EQ(choicesSent(), (std::vector<std::string>{R"({"WebType":"ChoiceLSSmallGame","prizeNumber":2})"}));
    frame(R"({"WebType":"CheckLSSmallGame","code":"0001","msg":"","param":{}})");  // registered and ignored
    advance(30);  // no time-out: it waits for its answer
    ASSERT_EQ(game(), g);
    EXPECT_TRUE(free.empty());
    engine::Node* hero = SlotFunction::seekNodeByName(g, "BONUS_L_1");
    engine::Node* head = SlotFunction::seekNodeByName(hero, "BONUS_head");
    engine::Node* panel = SlotFunction::seekNodeByName(hero, "pel_value");
    frame(kWon);
    EXPECT_EQ(free, std::vector<int>{3});
    // Checks on both sides of the half second: at 0.45 s the head still shows, at 0.55 s the value
    // panel has taken its place.
    advance(0.45);
    EXPECT_TRUE(head->isVisible());
    EXPECT_FALSE(panel->isVisible());
    advance(0.1);
    EXPECT_FALSE(head->isVisible());
    EXPECT_TRUE(panel->isVisible());
    advance(0.5);
    EXPECT_FLOAT_EQ(panel->getScaleX(), 1.0f);
    // 0.45 + 0.1 + 0.5 = 1.05 s have passed since the answer, so that is added to the measured
    // rest. The tolerance of 0.06 s covers one 0.05 s slice of untilGone.
    const double gone = 1.05 + untilGone(10);
    EXPECT_NEAR(gone, 4.25, 0.06);  // head 0.5 s, 3 s shown, outro of 30 frame intervals
    EXPECT_EQ(stepEnds, 1);
    EXPECT_FALSE(wsController::getInstance()->checkExists("ChoiceLSSmallGame"));
    frame(kWon);  // after the close it reaches no client
    EXPECT_EQ(free, std::vector<int>{3});
    EXPECT_EQ(stepEnds, 1);
}

// Each row plays a whole game: frames before the pick, the pick of hero 2, frames after it. One
// answer counts, namely the first that arrives after the pick.
TEST_F(HeroGameTest, AnswersAreHandledOncePerPick) {
    struct Case {
        const char* name;
        std::vector<std::string> beforePick;
        std::vector<std::string> afterPick;
        std::vector<int> free;    // N_SETFREE posts
        const char* dialogText;   // nullptr: the reveal, else the refusal's dialog
    };
    const Case cases[] = {
        {"freespin 0 still posts and reveals", {}, {answerWith(R"({"freespin":0})")}, {0}, nullptr},
        {"freespin as text", {}, {answerWith(R"({"freespin":"3"})")}, {3}, nullptr},
        {"no freespin is refused", {}, {answerWith("{}")}, {}, ""},
        {"freespin not a number", {}, {answerWith(R"({"freespin":"lots"})")}, {}, ""},
        {"a refusal", {}, {answerWith("{}", "0002", "No bonus")}, {}, "No bonus"},
        {"an answer before the pick is ignored", {kWon}, {kWon}, {3}, nullptr},
        {"a duplicate is ignored", {}, {kWon, kWon}, {3}, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // All rows run inside one fixture, so the records of the row before have to be cleared
        // here.
        free.clear();
        stepEnds = 0;
        engine::LogCapture log;
        ASSERT_NE(open(), nullptr);
        for (const auto& f : c.beforePick) frame(f);
        EXPECT_TRUE(free.empty());
        tapHero(2);
        for (const auto& f : c.afterPick) frame(f);
        EXPECT_EQ(free, c.free);
        // Rows with two frames hold exactly one that must be dropped, either too early or a
        // repeat, and the log has to say so.
        if (c.beforePick.size() + c.afterPick.size() > 1) {
            EXPECT_TRUE(log.contains("Bonus_select_hero: answer ignored")) << log.text();
        }
        if (c.dialogText) {
            csDialog* d = dialog();
            ASSERT_NE(d, nullptr);
            EXPECT_EQ(d->getType(), static_cast<csDialogType>(0));
            EXPECT_EQ(d->getLocalZOrder(), Bonus_select_hero::kDialogZ);
            auto* text = dynamic_cast<engine::LabelWidget*>(SlotFunction::seekNodeByName(d, "txt_content"));
            ASSERT_NE(text, nullptr);
            EXPECT_EQ(text->getString(), c.dialogText);
            // Ten seconds is far longer than the winning close of about 4.25 s, so a dialog that
            // closed by itself would be noticed.
            advance(10);
            EXPECT_NE(game(), nullptr);  // until its OK
            pressOk(d);
            EXPECT_EQ(game(), nullptr);
        } else {
            EXPECT_EQ(dialog(), nullptr);
            untilGone(10);
            EXPECT_EQ(game(), nullptr);
        }
        // A reveal and a refusal both end the step exactly once, so the table neither hangs nor
        // moves on twice.
        EXPECT_EQ(stepEnds, 1);
    }
}

// A hero can be picked only if its panel holds BONUS_show, whose tag is the number to send. With
// none left, create returns null and registers nothing on the socket.
TEST_F(HeroGameTest, ALayoutWithoutAHeroToPickMakesNoGame) {
    struct Case {
        const char* name;
        const char* layout;  // nullptr: not a layout
        int heroes;          // 0: no game
    };
    // Builds the JSON of one hero. With show false everything but BONUS_show is there, which
    // isolates that node as the deciding one.
    auto hero = [](int i, bool show) {
        return std::string(R"({"type":"panel","name":"BONUS_L_)") + std::to_string(i) +
               R"(","children":[{"type":"button","name":"btn","normal":"Load_icon.png"},)"
               R"({"type":"sprite","name":"BONUS_head","texture":"Load_icon.png"})" +
               (show ? R"(,{"type":"sprite","name":"BONUS_show","tag":7,"texture":"Load_icon.png"})" : "") + "]}";
    };
    // These two strings are named variables because the table stores their c_str(); temporaries
    // would leave it with dangling pointers.
    const std::string noShow = R"({"root":{"type":"panel","name":"BonusGame","children":[)" + hero(0, false) + "," +
                               hero(1, false) + "]}}";
    const std::string oneShow = R"({"root":{"type":"panel","name":"BonusGame","children":[)" + hero(0, false) + "," +
                                hero(2, true) + "]}}";
    const Case cases[] = {
        {"not a layout", nullptr, 0},
        {"no heroes", R"({"root":{"type":"panel","name":"BonusGame"}})", 0},
        {"no hero has BONUS_show", noShow.c_str(), 0},
        {"only the hero with BONUS_show is offered", oneShow.c_str(), 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        stepEnds = 0;
        // Replaces the layout on disk, so it must come before open(), which reads it.
        writeFixture("LevelGWTW/BonusGame.csb", c.layout ? c.layout : "not a layout");
        engine::LogCapture log;
        Bonus_select_hero* g = open();
        if (c.heroes == 0) {
            EXPECT_EQ(g, nullptr);
            EXPECT_TRUE(log.contains("Bonus_select_hero: no hero to pick")) << log.text();
            EXPECT_FALSE(wsController::getInstance()->checkExists("ChoiceLSSmallGame"));
            runFrames(2);
            EXPECT_EQ(stepEnds, 0);  // the table goes on by itself when create gives null
            continue;
        }
        ASSERT_NE(g, nullptr);
        EXPECT_EQ(g->getHeroCount(), c.heroes);
        // The hero keeps its name's index although it is the only one offered: BONUS_L_2 is tapped
        // and the tag 7 is sent, not 2 and not 0.
        tapHero(2);
        EXPECT_EQ(choicesSent().back(), R"({"WebType":"ChoiceLSSmallGame","prizeNumber":7})");
        // Taken off the scene while the choice is unanswered; the step must still end once.
        g->removeFromParent();
        runFrames(1);
        EXPECT_EQ(stepEnds, 1);
    }
}

// Removing the game must do everything its normal close does: drop both message types and end the
// step. An answer that comes afterwards finds no receiver, so no free spins are posted.
TEST_F(HeroGameTest, LeavingWhileWaitingLeavesTheSocketAndEndsOnce) {
    ASSERT_NE(open(), nullptr);
    tapHero(0);
    game()->removeFromParent();
    runFrames(1);
    EXPECT_EQ(stepEnds, 1);
    EXPECT_FALSE(wsController::getInstance()->checkExists("ChoiceLSSmallGame"));
    EXPECT_FALSE(wsController::getInstance()->checkExists("CheckLSSmallGame"));
    frame(kWon);
    EXPECT_TRUE(free.empty());
    EXPECT_EQ(stepEnds, 1);
}

// Checks the reading of an answer without scene or socket. Whole numbers from 0 up count, as a
// number or as text, so 0 is a win with no spins; "", -2, 2.5 and a param that is an array are not
// wins.
TEST(HeroAnswer, ReadsOnlyAnIntegerFreespinAsAWin) {
    struct Case {
        const char* frame;
        bool won;
        int spins;
    };
    const Case cases[] = {
        {R"({"code":"0001","param":{"freespin":3}})", true, 3},
        {R"({"code":"0001","param":{"freespin":"12"}})", true, 12},
        {R"({"code":"0001","param":{"freespin":0}})", true, 0},
        {R"({"code":"0001","param":{"freespin":""}})", false, 0},
        {R"({"code":"0001","param":{"freespin":"-2"}})", false, 0},
        {R"({"code":"0001","param":{"freespin":-2}})", false, 0},
        {R"({"code":"0001","param":{"freespin":2.5}})", false, 0},
        {R"({"code":"0001","param":[{"freespin":3}]})", false, 0},
        {R"({"code":1,"param":{"freespin":3}})", false, 0},
        {R"({"code":"0002","msg":"No bonus","param":{}})", false, 0},
    };
    for (const Case& c : cases) {
        rapidjson::Document d;
        d.Parse(c.frame);
        // On anything but a win spins must be 0, so a rejected value such as "-2" cannot leak out
        // through it.
        const Bonus_select_hero::Answer a = Bonus_select_hero::readAnswer(d);
        EXPECT_EQ(a.won, c.won) << c.frame;
        EXPECT_EQ(a.spins, c.spins) << c.frame;
    }
}

} // namespace
