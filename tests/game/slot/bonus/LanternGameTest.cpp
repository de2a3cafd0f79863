// The dragon lanterns and the wheel inside them, on the virtual clock.
#include <filesystem>
#include <fstream>
#include <string>

#include "engine/core/Log.h"
#include "engine/services/FileUtils.h"
#include "engine/widgets/Widget.h"
#include "game/slot/bonus/LanternGame.h"
#include "testserver/Form.h"
#include "tests/game/slot/bonus/FruitTestSupport.h"

namespace {

using fruittest::reply;
using fruittest::slotList;

// Plays the lantern step from its opening to its end under a bare root node. open() puts the game
// on stage, a simulated tap picks a lantern, and advancing the clock runs the lift until a wheel
// appears inside the game and sends its list request, which the test answers. The end of the step
// is read from the recorded "N_SLOTFINISHCALLBACK" posts. The finders search the tree on each call
// instead of keeping pointers, so a game or wheel that has left reads as null.
class LanternGameTest : public fruittest::FruitTest {
protected:
    void SetUp() override {
        fruittest::FruitTest::SetUp();
        // The wheel's request carries this level as "checkpoint", which the first test reads back
        // as "5".
        ZQMData::getInstance()->setCurrentLevels(5, ZQMData::Multi);
    }
    LanternGame* open(const std::string& spins = "3") {
        LanternGame* game = LanternGame::create(spins, "500");
        // Null is handed on, so the ASSERT_NE in the calling test stops it there.
        if (!game) return nullptr;
        root->addChild(game, 5);
        runFrames(1);
        return game;
    }
    LanternGame* game() const {
        for (engine::Node* c : root->getChildren())
            if (auto* g = dynamic_cast<LanternGame*>(c)) return g;
        return nullptr;
    }
    engine::Widget* lantern(int i) const {
        return dynamic_cast<engine::Widget*>(SlotFunction::seekNodeByName(game(), "lantern_" + std::to_string(i)));
    }
    // Null without a game, without "panel_roll" or before a wheel is in it, so tests can ask both
    // too early and after the end.
    Fruit* innerWheel() const {
        engine::Node* roll = game() ? SlotFunction::seekNodeByName(game(), "panel_roll") : nullptr;
        if (!roll) return nullptr;
        for (engine::Node* c : roll->getChildren())
            if (auto* f = dynamic_cast<Fruit*>(c)) return f;
        return nullptr;
    }
    void tapLantern(int i) {
        engine::Widget* l = lantern(i);
        // An ASSERT in a helper leaves the helper only; the calling test runs on.
        ASSERT_NE(l, nullptr);
        engine::InputSimulator::tapAt(engine::InputSimulator::centreOf(l));
        runFrames(1);
    }
    static std::string value(const std::vector<testserver::FormPair>& form, const std::string& key) {
        for (const auto& p : form)
            if (p.key == key) return p.value;
        // Keeps a missing key apart from one sent empty, as "lineNum" is.
        return "<none>";
    }
};

TEST_F(LanternGameTest, AnyLanternShowsTheSpinsAndOpensOneWheelInsideAfterTheLift) {
    for (int picked = 0; picked < 3; ++picked) {
        SCOPED_TRACE(picked);
        // Emptied for each lantern, because the round ends by expecting exactly one notice of its
        // own.
        notices->posts.clear();
        // Requests pile up over the three rounds, so this round's wheel request is the one at
        // index before.
        const size_t before = wheelRequests().size();
        ASSERT_NE(open("3"), nullptr);
        advance(1.0);  // the rise in from below
        tapLantern(picked);
        advance(0.1);
        // The second tap goes to the neighbour, wrapping from 2 to 0; getChosen still has to give
        // the first.
        tapLantern((picked + 1) % 3);  // within 0.25 s: nothing more
        for (int i = 0; i < 3; ++i) EXPECT_FALSE(lantern(i)->isEnabled());
        EXPECT_EQ(game()->getChosen(), picked);
        advance(1.9);  // 15, 20 and 30 frame intervals and the 0.5 s wait: 2.125 s after the tap
        EXPECT_EQ(innerWheel(), nullptr);
        engine::Node* lit = lantern(picked)->getChildByName("lantern_body");
        ASSERT_NE(lit, nullptr);
        EXPECT_TRUE(lit->getChildByName("lantern_light")->isVisible());
        EXPECT_EQ(labelText(lit, "bitmap_value"), "3");
        EXPECT_FALSE(lantern(picked)->getChildByName("lantern_shadow")->isVisible());
        for (int i = 0; i < 3; ++i)
            if (i != picked) {
                // The other lanterns are faded out but stay in the tree, where lantern(i) still
                // finds them.
                EXPECT_EQ(lantern(i)->getOpacity(), 0);
            }
        // Takes the waits since the tap from 2.0 s to 2.2 s, single frames aside, and so past the
        // 2.125 s at which the wheel is made.
        advance(0.2);
        Fruit* wheel = innerWheel();
        ASSERT_NE(wheel, nullptr);
        EXPECT_FALSE(wheel->isLobby());
        ASSERT_EQ(wheelRequests().size(), before + 1);
        const auto form = testserver::decodeForm(body(before));
        EXPECT_EQ(value(form, "lineNum"), "");
        EXPECT_EQ(value(form, "betNum"), "500");
        EXPECT_EQ(value(form, "checkpoint"), "5");
        advance(5);
        EXPECT_EQ(wheelRequests().size(), before + 1);  // one wheel, one list
        // The wheel's end ends the step once and takes the lantern with it.
        answer(slotList(0));
        advance(14);
        EXPECT_EQ(game(), nullptr);
        EXPECT_EQ(notices->count("N_SLOTFINISHCALLBACK"), 1u);
    }
}

TEST_F(LanternGameTest, TheWheelsClosingDialogEndsTheStepOnce) {
    ASSERT_NE(open(), nullptr);
    advance(1.0);
    tapLantern(0);
    advance(2.5);
    Fruit* wheel = innerWheel();
    ASSERT_NE(wheel, nullptr);
    // A refusal in place of the list makes the wheel put up a dialog with its closing tag.
    answer(R"({"code":"0002","msg":"No bonus","param":[]})");
    csDialog* d = dialogOn(wheel);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->getTag(), WheelModel::kCloseTag);
    pressOk(d);
    // The wheel is gone right after OK; the game gets two more seconds to leave, and the whole
    // route posts one notice.
    EXPECT_EQ(innerWheel(), nullptr);
    advance(2);
    EXPECT_EQ(game(), nullptr);
    EXPECT_EQ(notices->count("N_SLOTFINISHCALLBACK"), 1u);
}

TEST_F(LanternGameTest, ALanternGoneBeforeItsWheelEndsTheStepItself) {
    ASSERT_NE(open(), nullptr);
    // No lantern was tapped, so there is no wheel that could post the end and the game has to do
    // it.
    game()->removeFromParent();
    runFrames(1);
    EXPECT_EQ(notices->count("N_SLOTFINISHCALLBACK"), 1u);
    // With its wheel inside, only the wheel ends it.
    ASSERT_NE(open(), nullptr);
    advance(1.0);
    tapLantern(2);
    advance(2.5);
    ASSERT_NE(innerWheel(), nullptr);
    // Noted while the wheel is still there, so that its request can be answered after the wheel
    // has gone.
    const size_t pending = wheelRequests().back();
    game()->removeFromParent();
    runFrames(1);
    // The posts add up over both halves: one from the first game and one from this. A third would
    // mean that game and wheel had both posted.
    EXPECT_EQ(notices->count("N_SLOTFINISHCALLBACK"), 2u);
    transport->respond(pending, 200, slotList(0));  // reaches no wheel
    advance(10);
    EXPECT_EQ(notices->count("N_SLOTFINISHCALLBACK"), 2u);
}

TEST_F(LanternGameTest, ALayoutWithoutLanternsMakesNoGame) {
    const std::string folder = writablePath() + "nolanterns/";
    std::filesystem::create_directories(folder + "LevelDragon");
    std::ofstream(folder + "LevelDragon/lantern_Game.csb")
        << R"({"root":{"type":"panel","name":"lantern_Game","size":[720,1280]}})";
    // In front of the other folders, so this layout with a bare root is found before the packaged
    // one.
    engine::FileUtils::instance().addSearchPath(folder, engine::FileUtils::Position::Front);
    engine::LogCapture log;
    EXPECT_EQ(LanternGame::create("3", "500"), nullptr);
    runFrames(1);
    EXPECT_TRUE(log.contains("LanternGame: no lantern")) << log.text();
    // A game that was not made has no step to end; the null result is all the caller gets.
    EXPECT_EQ(notices->count("N_SLOTFINISHCALLBACK"), 0u);
}

} // namespace
