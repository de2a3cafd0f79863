// The lion dance and the wheel inside it, on a bare scene and the virtual clock.
#include <filesystem>
#include <fstream>
#include <string>

#include "engine/core/Log.h"
#include "engine/services/FileUtils.h"
#include "engine/widgets/Timeline.h"
#include "engine/widgets/Widget.h"
#include "game/slot/bonus/LionGame.h"
#include "testserver/Form.h"
#include "tests/game/slot/bonus/FruitTestSupport.h"

namespace {

using fruittest::slotList;

// Plays the lion step from its opening to its end under a bare root node. open() puts the game on
// stage, the lion drops in and loops, and a tapped light stops the loop and leads about a second
// later to a wheel, whose list request the test answers. Tests can swap the wheel factory or put a
// layout of their own in front of the packaged one to reach the failing paths. Timeline frames,
// log lines and recorded notices show which stage the game has reached.
class LionGameTest : public fruittest::FruitTest {
protected:
    void SetUp() override {
        fruittest::FruitTest::SetUp();
        ZQMData::getInstance()->setCurrentLevels(5, ZQMData::Multi);
    }
    void TearDown() override {
        // The factory is static and outlives a test, so the one that returns null would otherwise
        // still be set for the next test.
        LionGame::setWheelFactory(nullptr);
        fruittest::FruitTest::TearDown();
    }
    LionGame* open() {
        // The first value is the reward shown in "txt_reward", the second the bet that the wheel
        // sends as "betNum".
        LionGame* game = LionGame::create("8000", "500");
        if (!game) return nullptr;
        root->addChild(game, 5);
        runFrames(1);
        return game;
    }
    LionGame* game() const {
        for (engine::Node* c : root->getChildren())
            if (auto* g = dynamic_cast<LionGame*>(c)) return g;
        return nullptr;
    }
    engine::Widget* light(int i) const {
        return dynamic_cast<engine::Widget*>(SlotFunction::seekNodeByName(game(), "img_light_" + std::to_string(i)));
    }
    void tapLight(int i) {
        engine::Widget* l = light(i);
        ASSERT_NE(l, nullptr);
        engine::InputSimulator::tapAt(engine::InputSimulator::centreOf(l));
        runFrames(1);
    }
    // Takes the parent from the caller because the wheel sits in "img_bg" or, in a layout without
    // it, on the layout root. A null parent gives null.
    static Fruit* wheelIn(engine::Node* parent) {
        if (!parent) return nullptr;
        for (engine::Node* c : parent->getChildren())
            if (auto* f = dynamic_cast<Fruit*>(c)) return f;
        return nullptr;
    }
    // A lion layout of the test's own, found before the packaged one.
    void useLayout(const std::string& folder, const std::string& json) {
        const std::string base = writablePath() + folder + "/";
        std::filesystem::create_directories(base + "LevelDragon");
        std::ofstream(base + "LevelDragon/lion.csb") << json;
        engine::FileUtils::instance().addSearchPath(base, engine::FileUtils::Position::Front);
        // Drops remembered lookups, so "lion.csb" is searched again; a test that sets two layouts
        // in turn needs this for the second.
        engine::FileUtils::instance().purgeCachedEntries();
    }
    static std::string value(const std::vector<testserver::FormPair>& form, const std::string& key) {
        for (const auto& p : form)
            if (p.key == key) return p.value;
        return "<none>";
    }
};

TEST_F(LionGameTest, OneTappedLightOpensTheWheelInTheBackgroundAndItsEndClosesTheGame) {
    // Counted before the game exists; the same number at the end shows that the game took its own
    // observer away.
    const size_t observers = engine::NotificationCenter::instance().observerCount("N_SLOTFINISHCALLBACK");
    ASSERT_NE(open(), nullptr);
    EXPECT_EQ(labelText(game(), "txt_reward"), "8000");
    engine::Node* lion = SlotFunction::seekNodeByName(game(), "pel_lion");
    ASSERT_NE(lion, nullptr);
    // The layout's own place, read while the lion is still hidden; the drop has to end within 0.5
    // of it.
    const engine::Vec2 place = lion->getPosition();
    EXPECT_FALSE(lion->isVisible());
    advance(1.0);  // the rise in from below, then the lion drops and jumps in 0.8 s
    EXPECT_TRUE(lion->isVisible());
    advance(1.0);
    EXPECT_NEAR(lion->getPosition().y, place.y, 0.5);
    ASSERT_NE(game()->getTimeline(), nullptr);
    // Once landed, the lion loops up to frame 195 until a light is tapped.
    EXPECT_TRUE(game()->getTimeline()->isLooping());
    EXPECT_EQ(game()->getTimeline()->getEndFrame(), 195);
    // Another step's end is not this game's: it stays.
    ZQNotification::post("N_SLOTFINISHCALLBACK");
    runFrames(1);
    ASSERT_NE(game(), nullptr);

    tapLight(1);
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_FALSE(light(i)->isEnabled());
        // Only the tapped light, number 1, gets a "light" child, while all three are disabled.
        EXPECT_EQ(light(i)->getChildByName("light") != nullptr, i == 1);
    }
    // The tap ends the loop and plays frames 260 to 275 once.
    EXPECT_FALSE(game()->getTimeline()->isLooping());
    EXPECT_EQ(game()->getTimeline()->getStartFrame(), 260);
    EXPECT_EQ(game()->getTimeline()->getEndFrame(), 275);
    // Calls the handler past the disabled widgets, so the handler itself has to ignore it; the
    // single wheel request further down shows that it did.
    game()->menucallback(light(0));  // a second tap, had it got through
    advance(0.9);
    engine::Node* bg = SlotFunction::seekNodeByName(game(), "img_bg");
    // No wheel 0.9 s after the tap, but one 0.2 s later: it is made after about a second.
    EXPECT_EQ(wheelIn(bg), nullptr);
    advance(0.2);
    Fruit* wheel = wheelIn(bg);
    ASSERT_NE(wheel, nullptr);
    EXPECT_TRUE(wheel->isEndFly());
    EXPECT_EQ(wheel->getBackGround(), nullptr);
    EXPECT_FALSE(wheel->isLobby());
    // With the wheel in place the timeline has moved on to a third stretch, which starts at 280.
    EXPECT_EQ(game()->getTimeline()->getStartFrame(), 280);
    advance(2);
    ASSERT_EQ(wheelRequests().size(), 1u);  // one wheel, one list
    const auto form = testserver::decodeForm(body(0));
    EXPECT_EQ(value(form, "lineNum"), "");
    EXPECT_EQ(value(form, "betNum"), "500");
    EXPECT_EQ(value(form, "checkpoint"), "5");

    // The test posted this same notice itself earlier; emptying the record leaves only the one
    // from the wheel's end to count.
    notices->posts.clear();
    answer(slotList(0));
    advance(14);
    EXPECT_EQ(game(), nullptr);
    EXPECT_EQ(notices->count("N_SLOTFINISHCALLBACK"), 1u);
    EXPECT_EQ(engine::NotificationCenter::instance().observerCount("N_SLOTFINISHCALLBACK"), observers);
}

TEST_F(LionGameTest, WithoutAWheelTheGameClosesAndPostsNothing) {
    // Stands in for a wheel that can't be made, so the game has to close without one.
    LionGame::setWheelFactory([](const std::string&) -> Fruit* { return nullptr; });
    ASSERT_NE(open(), nullptr);
    advance(1.1);  // in, and the lion mid-drop
    engine::LogCapture log;
    tapLight(2);
    advance(0.9);
    // The lion's landing does not take the tap's frames back.
    EXPECT_EQ(game()->getTimeline()->getStartFrame(), 260);
    EXPECT_FALSE(game()->getTimeline()->isLooping());
    // Passes the second after the tap, when the wheel is asked for and the factory gives null.
    advance(0.2);
    EXPECT_TRUE(log.contains("LionGame: the wheel could not be made")) << log.text();
    advance(2.0);
    EXPECT_EQ(game(), nullptr);
    // In the other tests the notice comes with a wheel's end; here there was no wheel, so the game
    // leaves silently.
    EXPECT_EQ(notices->count("N_SLOTFINISHCALLBACK"), 0u);
    EXPECT_TRUE(wheelRequests().empty());
}

TEST_F(LionGameTest, LayoutsWithoutTheBackgroundOrWithoutLights) {
    // No "img_bg": the wheel goes on the layout root.
    useLayout("nobg", R"({"root":{"type":"panel","name":"lion","size":[720,1280],"children":[
        {"type":"image","name":"img_light_1","texture":"Load_icon.png","position":[360,900],"touchEnabled":true}]}})");
    ASSERT_NE(open(), nullptr);
    advance(1.0);
    // The only light in this layout is "img_light_1", and it has neither lion nor reward label;
    // the tap still has to lead to a wheel.
    tapLight(1);
    advance(1.1);
    ASSERT_NE(game(), nullptr);
    EXPECT_TRUE(game()->hasWheel());
    EXPECT_NE(wheelIn(game()->getLayout()), nullptr);
    game()->removeFromParent();
    runFrames(1);

    // No light at all: no game, and nothing posted.
    useLayout("nolights", R"({"root":{"type":"panel","name":"lion","size":[720,1280],"children":[
        {"type":"image","name":"img_bg","texture":"Load_icon.png"}]}})");
    // The first game left with a wheel inside, so the record is emptied to speak for the failed
    // create alone.
    notices->posts.clear();
    engine::LogCapture log;
    EXPECT_EQ(LionGame::create("8000", "500"), nullptr);
    runFrames(1);
    EXPECT_TRUE(log.contains("LionGame: no light")) << log.text();
    EXPECT_TRUE(notices->posts.empty());
}

} // namespace
