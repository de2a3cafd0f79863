// The egypt jugs against a scripted transport on the virtual clock.
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/scene/ParticleSystem.h"
#include "engine/services/FileUtils.h"
#include "engine/widgets/Widget.h"
#include "game/slot/bonus/JugGame.h"
#include "testserver/Form.h"
#include "tests/game/slot/bonus/FruitTestSupport.h"

namespace {

// Returns the first direct child of type T, or null; deeper descendants are not searched. The
// parent must not be null.
template <class T>
T* childOf(engine::Node* parent) {
    for (engine::Node* c : parent->getChildren())
        if (auto* t = dynamic_cast<T*>(c)) return t;
    return nullptr;
}

// Four prizes for a row of five jugs. A winArrayIndex counts into this list from 0, so "1" means
// 5000 and "9" names nothing.
const char* const kPrizes = R"("result":[{"money":"1000"},{"money":"5000"},{"money":"2000"},{"money":"8000"}])";

// A list reply naming prize `index` first, `spins` spin requests to come.
std::string jugList(int spins, const std::string& index = "1") {
    return std::string(R"({"code":"0001","msg":"","param":[{)") + kPrizes + R"(,"winArrayIndex":")" + index +
           R"(","getMultiSum":"3","totalMoney":"1016000","winMoney":"0","isHadRoul":")" + std::to_string(spins) +
           "\"}]}";
}

// A spin reply carries no prize list, only an index into the one already received. That index is
// for the next pick, not for the pick that asked.
std::string jugSpin(int index, int spinsLeft, const std::string& win = "5000") {
    return R"({"code":"0001","msg":"","param":[{"winArrayIndex":")" + std::to_string(index) +
           R"(","getMultiSum":"3","winMoney":")" + win + R"(","isHadRoul":")" + std::to_string(spinsLeft) + "\"}]}";
}

// Reuses the wheel's fixture because the jugs send their requests to the same page, so answer(),
// failLatest() and body() work unchanged.
class JugGameTest : public fruittest::FruitTest {
protected:
    void SetUp() override {
        fruittest::FruitTest::SetUp();
        // The level is what the request later reports as checkpoint=6. Money starts at 1000000 so
        // that 1016000 can only have come from a reply.
        ZQMData::getInstance()->setCurrentLevels(6, ZQMData::Multi);
        ZQMData::getInstance()->money = 1000000;
    }
    JugGame* open() {
        JugGame* g = JugGame::create("500", "25");
        if (!g) return nullptr;
        root->addChild(g, 8);
        runFrames(1);
        return g;
    }
    JugGame* game() const {
        for (engine::Node* c : root->getChildren())
            if (auto* g = dynamic_cast<JugGame*>(c)) return g;
        return nullptr;
    }
    // Opens the game on a list reply and lets the jugs land.
    JugGame* dealt(const std::string& list) {
        JugGame* g = open();
        if (!g) return nullptr;
        answer(list);
        advance(1.7);  // the fade in (0.8 s), then the drop (0.8 s)
        return g;
    }
    // Fetched anew by name each time. It needs an open game and an existing jug, as neither is
    // checked.
    engine::Widget* button(int i) const {
        return dynamic_cast<engine::Widget*>(game()->getJug(i)->getChildByName("btn_get"));
    }
    // Taps the button's place on screen, not its handler, so a disabled button really does swallow
    // the pick.
    void tap(int i) {
        engine::InputSimulator::tapAt(engine::InputSimulator::centreOf(button(i)));
        runFrames(1);
    }
    std::vector<bool> enabled() const {
        std::vector<bool> out;
        for (int i = 0; i < game()->getJugCount(); ++i) out.push_back(button(i)->isEnabled());
        return out;
    }
    std::string form(size_t n, const std::string& key) const {
        for (const auto& p : testserver::decodeForm(body(n)))
            if (p.key == key) return p.value;
        return "<none>";
    }
};

TEST_F(JugGameTest, TheListIsAskedLastKeyIsFristAndTheJugsDropIn) {
    JugGame* g = open();
    ASSERT_NE(g, nullptr);
    ASSERT_EQ(wheelRequests().size(), 1u);
    const auto& list = transport->at(wheelRequests()[0]).exchange;
    EXPECT_EQ(list.tag, "Fruit_List");
    EXPECT_EQ(list.connectTimeout, 7);
    std::vector<std::string> keys;
    // md5 is kept as a bare key: its place in the order is checked, its value is not.
    for (const auto& p : testserver::decodeForm(list.body)) keys.push_back(p.key + (p.key == "md5" ? "" : "=" + p.value));
    EXPECT_EQ(keys, (std::vector<std::string>{"md5", "userCode=100234", "rouletteType=1", "betNum=500", "lineNum=25",
                                              "checkpoint=6", "checkType=0", "isFrist=1"}));
    ASSERT_NE(g->getChildByTag(JugGame::kBusyTag), nullptr);
    EXPECT_EQ(g->getChildByTag(JugGame::kBusyTag)->getLocalZOrder(), JugGame::kBusyZ);
    answer(jugList(2));
    EXPECT_EQ(g->getChildByTag(JugGame::kBusyTag), nullptr);
    ASSERT_EQ(g->getJugCount(), 5);
    EXPECT_EQ(ZQMData::getInstance()->money, 1016000);
    EXPECT_EQ(notices->count("N_SETMONEY"), 1u);
    // isHadRoul is 2, yet 3 picks remain: the last pick sends no request, so there is always one
    // pick more than requests to come.
    EXPECT_EQ(labelText(g, "txt_remain"), "3");
    EXPECT_EQ(labelText(g, "font_sum"), "3");
    EXPECT_EQ(labelText(g, "font_end"), "0");
    engine::Node* jug = g->getJug(2);
    EXPECT_FALSE(jug->isVisible());
    const float home = jug->getPositionY();
    advance(0.85);  // the enter fade (0.8 s), then the deal
    EXPECT_TRUE(jug->isVisible());
    // A jug drops from 500 above its place. Shortly after the fade it is still more than 450 up;
    // when the 0.8 s drop is over it stands exactly at home.
    EXPECT_GT(jug->getPositionY(), home + 450);
    advance(0.4);
    EXPECT_GT(jug->getPositionY(), home + 100);
    advance(0.4);
    EXPECT_FLOAT_EQ(jug->getPositionY(), home);
    EXPECT_EQ(enabled(), std::vector<bool>(5, true));
}

// Plays a whole game of three picks with two spin requests. The prize a jug shows is always known
// before the tap: the list names the first, each spin reply the next.
TEST_F(JugGameTest, APickAsksAndItsReplyBurstsTheJugOnTheNamedPrize) {
    JugGame* g = dealt(jugList(2));
    ASSERT_NE(g, nullptr);
    const float home = g->getJug(0)->getPositionY();
    tap(3);
    tap(1);  // buttons are disabled during the request
    // One list and one spin. The tap on jug 1 came while the spin was pending and sent nothing.
    ASSERT_EQ(wheelRequests().size(), 2u);
    EXPECT_EQ(transport->at(wheelRequests()[1]).exchange.tag, "Fruit_Get");
    EXPECT_EQ(form(1, "isFrist"), "0");
    EXPECT_EQ(enabled(), std::vector<bool>(5, false));
    answer(jugSpin(2, 1));
    // The reply enables the row again, except jug 3, which is broken and must not be picked twice.
    EXPECT_EQ(enabled(), (std::vector<bool>{true, true, true, false, true}));
    EXPECT_EQ(labelText(g, "txt_remain"), "2");
    EXPECT_EQ(labelText(g, "font_end"), "5000");
    // Looked up on every use because the batch removes itself after about 2 s; a stored pointer
    // would then point at a dead node.
    auto fire = [&] { return childOf<engine::ParticleBatchNode>(g->getJug(3)); };
    ASSERT_NE(fire(), nullptr);
    EXPECT_EQ(fire()->getChildrenCount(), 4u);  // one at each corner
    EXPECT_LT(static_cast<int>(fire()->getOpacity()), 40);  // fading in from 0
    engine::Node* reward = g->getJug(3)->getChildByName("font_reward");
    advance(0.8);  // the reply came a frame or two ago: 0.85 s into the break
    EXPECT_FALSE(reward->isVisible());
    advance(0.1);
    EXPECT_TRUE(reward->isVisible());
    EXPECT_EQ(labelText(g->getJug(3), "font_reward"), "5000");  // the list's "winArrayIndex" 1
    advance(1);
    EXPECT_FALSE(button(3)->isVisible());
    EXPECT_NE(fire(), nullptr);
    advance(0.2);
    EXPECT_EQ(fire(), nullptr);  // faded in over 1 s, held 1 s, gone
    // The second pick shows the prize the first reply named.
    tap(0);
    answer(jugSpin(3, 0, "7000"));
    advance(1);
    // Index 2 from the first spin reply gives 2000. The reply just answered named index 3, which
    // is kept for the last pick and shows there as 8000.
    EXPECT_EQ(labelText(g->getJug(0), "font_reward"), "2000");
    EXPECT_EQ(labelText(g, "txt_remain"), "1");
    // A row with jugs left is not dealt again.
    advance(3);
    EXPECT_FLOAT_EQ(g->getJug(0)->getPositionY(), home);
    EXPECT_FALSE(button(0)->isEnabled());
    // The last pick asks nothing; the step ends 5.3 s later.
    tap(4);
    // List plus two spins: the third pick adds no request, since its prize is already known.
    EXPECT_EQ(wheelRequests().size(), 3u);
    EXPECT_EQ(labelText(g, "txt_remain"), "0");
    EXPECT_EQ(labelText(g, "txt_bet"), "500");
    EXPECT_EQ(enabled(), std::vector<bool>(5, false));
    engine::Node* detail = SlotFunction::seekNodeByName(g, "img_detail");
    // The detail opens between 0.85 and 0.95 s after the last tap, after the reward has appeared.
    advance(0.85);
    EXPECT_FALSE(detail->isVisible());
    advance(0.1);
    EXPECT_TRUE(detail->isVisible());
    EXPECT_EQ(labelText(g->getJug(4), "font_reward"), "8000");
    // The 0.85 + 0.1 s already spent are added, so end counts from the last tap.
    const double end = untilStepEnd(10) + 0.95;
    EXPECT_NEAR(end, 5.3, 0.06);
    EXPECT_EQ(game(), nullptr);
    // Two more seconds would bring out a second step end from an action still running.
    advance(2);
    EXPECT_EQ(notices->count("N_SLOTFINISHCALLBACK"), 1u);
    EXPECT_EQ(wheelRequests().size(), 3u);
}

// Six requests mean seven picks, more than the five jugs of a row, so the row has to be dealt
// again in mid-game.
TEST_F(JugGameTest, ABrokenRowIsDealtAgainOneAndAHalfSecondsAfterItsLastBreak) {
    JugGame* g = dealt(jugList(6));
    ASSERT_NE(g, nullptr);
    const float home = g->getJug(0)->getPositionY();
    for (int i = 0; i < 5; ++i) {
        tap(i);
        // i % 4 keeps the index inside the four prizes, and isHadRoul counts down 5, 4, 3, 2, 1.
        // So picks are still left when the fifth jug breaks.
        answer(jugSpin(i % 4, 5 - i));
        // The pause is shorter than a burst, so breaks overlap. None follows the fifth, which
        // leaves the wait below counting from the last break alone.
        if (i < 4) advance(0.2);
    }
    EXPECT_EQ(enabled(), std::vector<bool>(5, false));  // every jug of the row is broken
    advance(1.4);  // the reply came a frame or two ago
    EXPECT_FALSE(button(0)->isEnabled());
    advance(0.1);
    EXPECT_EQ(enabled(), std::vector<bool>(5, true));
    EXPECT_TRUE(button(0)->isVisible());
    // Breaking a jug hides its button and shows its reward; a new deal has to undo both, or the
    // new row would keep the old one's looks.
    EXPECT_EQ(button(0)->getOpacity(), 255);
    EXPECT_GT(g->getJug(0)->getPositionY(), home + 400);  // dropping from 500 above
    EXPECT_FALSE(g->getJug(0)->getChildByName("font_reward")->isVisible());
    advance(0.8);
    EXPECT_FLOAT_EQ(g->getJug(0)->getPositionY(), home);
    EXPECT_EQ(g->getModel().jugsLeft(), 5);
}

// A reply may hold several elements, but it answers one pick, so a single jug may break. The last
// element sets what remains.
TEST_F(JugGameTest, TwoElementsBreakOneJugAndAnUnknownIndexStillEndsTheGame) {
    JugGame* g = dealt(jugList(1));
    ASSERT_NE(g, nullptr);
    tap(0);
    // isHadRoul reads "1" and then "0"; the last one counts, giving 0 + 1 = 1 pick left. Both name
    // index 9, beyond the four prizes, and that is what the last pick will draw.
    answer(R"({"code":"0001","msg":"","param":[{"winArrayIndex":"9","isHadRoul":"1"},{"winArrayIndex":"9","isHadRoul":"0"}]})");
    EXPECT_EQ(labelText(g, "txt_remain"), "1");
    advance(1.5);
    int broken = 0;
    // A broken jug hides its button, so the hidden ones are counted.
    for (int i = 0; i < 5; ++i) broken += !button(i)->isVisible();
    EXPECT_EQ(broken, 1);
    // The last pick's index is outside the list: no burst, the detail, and the close.
    tap(2);
    EXPECT_EQ(wheelRequests().size(), 2u);
    advance(0.1);
    EXPECT_TRUE(SlotFunction::seekNodeByName(g, "img_detail")->isVisible());
    EXPECT_TRUE(button(2)->isVisible());
    // With no burst to wait for, the close takes 4 + 0.4 s from the tap. 0.1 s of it has passed
    // already, which leaves 4.3.
    const double end = untilStepEnd(10);
    EXPECT_NEAR(end, 4.3, 0.06);  // 4 s, then the 0.4 s fade
    EXPECT_EQ(game(), nullptr);
}

// The list itself names index 9, so the first pick has no prize to show. The pick still costs its
// request, and the jug stays whole.
TEST_F(JugGameTest, AnIndexOutsideTheListMidGameLeavesTheJugsToPick) {
    JugGame* g = dealt(jugList(2, "9"));
    ASSERT_NE(g, nullptr);
    tap(1);
    answer(jugSpin(0, 1));
    EXPECT_EQ(enabled(), std::vector<bool>(5, true));  // nothing burst: every jug enabled again at once
    // The same jug can be tapped again and sends the next spin: list, first spin, second spin make
    // three requests.
    tap(1);
    EXPECT_EQ(wheelRequests().size(), 3u);
}

// A failed list or spin keeps the game open under a dialog, and OK sends the same request again. A
// refusal shows type 0 with the server's text, all else type 3.
TEST_F(JugGameTest, EveryFailureRepeatsItsRequestOnOk) {
    struct Case {
        const char* name;
        bool atSpin;
        bool transport;
        const char* body;
        int type;
        // Null leaves the dialog's text unchecked in that row.
        const char* shown;
    };
    const Case cases[] = {
        {"list, transport", false, true, "", 3, nullptr},
        {"list, not json", false, false, "<html>busy</html>", 3, nullptr},
        {"list, refusal", false, false, R"({"code":"0003","msg":"Try later","param":[]})", 0, "Try later"},
        {"list, empty param", false, false, R"({"code":"0001","msg":"","param":[]})", 3, nullptr},
        {"spin, transport", true, true, "", 3, nullptr},
        {"spin, no code", true, false, R"({"msg":"x"})", 3, nullptr},
        {"spin, a success without an object", true, false, R"({"code":"0001","msg":"","param":[3]})", 3, nullptr},
        {"spin, refusal", true, false, R"({"code":"0002","msg":"No bonus","param":[]})", 0, "No bonus"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Notifications and host calls are cleared for each row, but the transport's list keeps
        // growing, so request counts are taken relative to earlier ones.
        notices->posts.clear();
        host->clearCalls();
        const size_t first = wheelRequests().size();
        JugGame* g = c.atSpin ? dealt(jugList(2)) : open();
        ASSERT_NE(g, nullptr);
        if (c.atSpin) tap(0);
        for (int round = 0; round < 3; ++round) {  // however often it fails
            if (c.transport) failLatest();
            else answer(c.body);
            csDialog* d = dialogOn(g);
            ASSERT_NE(d, nullptr);
            EXPECT_EQ(d->getType(), static_cast<csDialogType>(c.type));
            EXPECT_EQ(d->getLocalZOrder(), JugGame::kDialogZ);
            if (c.shown) {
                EXPECT_EQ(labelText(d, "txt_content"), c.shown);
            }
            // The count before OK is also the number of the request OK will send, so it serves
            // below to find the repeat.
            const size_t before = wheelRequests().size();
            pressOk(d);
            EXPECT_EQ(dialogOn(g), nullptr);
            ASSERT_EQ(wheelRequests().size(), before + 1);
            EXPECT_EQ(form(before, "isFrist"), c.atSpin ? "0" : "1");
            EXPECT_EQ(transport->at(wheelRequests()[before]).exchange.tag, c.atSpin ? "Fruit_Get" : "Fruit_List");
        }
        if (c.transport) {
            // One warning per round makes three. A spin reports "JugGame onEnter" and a list
            // "Fruit onEnter"; both strings are compared exactly.
            EXPECT_EQ(events("stts_netwarning", c.atSpin ? "JugGame onEnter" : "Fruit onEnter"), 3u);
        }
        // The repeat's good answer plays on.
        answer(c.atSpin ? jugSpin(2, 1) : jugList(2));
        // The failures used up no pick: a good spin reply with isHadRoul 1 leaves 2, a good list
        // with 2 leaves 3, just as without them.
        EXPECT_EQ(labelText(g, "txt_remain"), c.atSpin ? "2" : "3");
        EXPECT_EQ(notices->count("N_SLOTFINISHCALLBACK"), 0u);
        g->removeFromParent();
        runFrames(1);
        EXPECT_EQ(notices->count("N_SLOTFINISHCALLBACK"), 1u);
        EXPECT_GT(wheelRequests().size(), first);
    }
}

// The game opens even on an unusable layout and still asks for the list. It gives up when the
// reply arrives and there is no jug to deal, ending the step so the table can go on.
TEST_F(JugGameTest, AnUnplayableLayoutClosesOnTheListAndEndsTheStepOnce) {
    struct Case {
        const char* name;
        const char* layout;  // nullptr: no file at all
    };
    const Case cases[] = {
        {"no layout", nullptr},
        {"no jug row", R"({"root":{"type":"panel","name":"jugGame","size":[720,1280]}})"},
        {"jugs without btn_get",
         R"({"root":{"type":"panel","name":"jugGame","children":[{"type":"panel","name":"pel_jug","children":[)"
         R"({"type":"node","name":"jug_0","children":[{"type":"bitmap_text","name":"font_reward","fnt":"nub1.fnt"}]}]}]}})"},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        notices->posts.clear();
        // A folder of its own for every row, so no row finds the layout of the one before. A null
        // layout is written as a file with the text "not a layout".
        const std::string folder = writablePath() + "nojugs" + std::to_string(n++) + "/";
        std::filesystem::create_directories(folder + "LevelEgypt");
        std::ofstream(folder + "LevelEgypt/jugGame.csb") << (c.layout ? c.layout : "not a layout");
        auto& files = engine::FileUtils::instance();
        const std::vector<std::string> paths = files.searchPaths();
        // In front of the other search paths this folder's layout wins over the regular one. The
        // cached entries are purged so the lookup is made again.
        files.addSearchPath(folder, engine::FileUtils::Position::Front);
        files.purgeCachedEntries();
        engine::LogCapture log;
        ASSERT_NE(open(), nullptr);
        answer(jugList(2));
        EXPECT_EQ(game(), nullptr);
        EXPECT_TRUE(log.contains("JugGame: no jug holding btn_get")) << log.text();
        EXPECT_EQ(notices->count("N_SLOTFINISHCALLBACK"), 1u);
        // Puts the search paths back and purges once more; otherwise later games would still load
        // the unusable layout.
        files.setSearchPaths(paths);
        files.purgeCachedEntries();
    }
}

TEST_F(JugGameTest, LeavingWithARequestPendingCancelsItAndEndsOnce) {
    ASSERT_NE(dealt(jugList(2)), nullptr);
    tap(2);
    // The request's position is noted before the game goes, so that exactly this one can be
    // answered afterwards.
    const size_t pending = wheelRequests().back();
    game()->removeFromParent();
    runFrames(1);
    EXPECT_EQ(notices->count("N_SLOTFINISHCALLBACK"), 1u);
    // The result is not asserted, as the point is the effect: a late reply must not wake a removed
    // game. The 6 s that follow outlast the 5.3 s of a normal ending.
    transport->respond(pending, 200, jugSpin(2, 1));  // reaches no game
    advance(6);
    EXPECT_EQ(notices->count("N_SLOTFINISHCALLBACK"), 1u);
    EXPECT_EQ(ZQMData::getInstance()->money, 1016000);
}

} // namespace
