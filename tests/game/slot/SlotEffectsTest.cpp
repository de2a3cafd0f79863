// The table's effect steps on a scripted room socket: which effect each step
// plays, in what order and how each step ends; the free-spin labels of the
// last step; the mega-win announcement across a rejoin; the red moon.
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "engine/input/InputSimulator.h"
#include "engine/scene/Label.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/SpriteFrameCache.h"
#include "game/framework/SlotFunction.h"
#include "game/slot/RedMoon.h"
#include "game/slot/Slot.h"
#include "game/slot/SlotScene.h"
#include "game/slot/ZQAnimation.h"
#include "game/slot/ZQBreakSingle.h"
#include "tests/game/slot/EffectTestSupport.h"

namespace {

// Puts param into the envelope unquoted, so it must itself be a complete JSON object. The closing
// brace added at the end belongs to the envelope, not to param.
std::string gameEnd(const std::string& param) {
    return R"({"WebType":"gameEnd","code":"0001","msg":"","param":)" + param + "}";
}

// Builds fifteen cells whose ids run from 1 to 10 and start over: cell 9 gets 10, cell 10 gets 1
// and cell 14 gets 5.
std::string view() {
    std::string s = "[";
    for (int i = 0; i < 15; ++i) s += (i ? "," : "") + std::string("{\"cardId\":") + std::to_string(1 + i % 10) + "}";
    return s + "]";
}

class SlotEffectsTest : public EffectSceneTest {
protected:
    // Logs in, answers the newest socket and puts a new table on screen. The login opens the
    // connection, so conn can only be read after it. Later answers must go to that same index. The
    // half second at the end lets the table come in before a test touches it.
    Slot* table(int level = kNormal) {
        EXPECT_TRUE(wsController::getInstance()->wsLogin("100234/1/-1/0/abc", nullptr));
        conn = socket->count() - 1;
        socket->accept(conn);
        rapidjson::Document doc = parse(roomState());
        scene = SlotScene::create(level, doc, ZQMData::Multi);
        root->showScreen(scene, GameScene::ModeSlot, false);
        run(0.5);
        return scene->getSlot();
    }
    // One spin answered with `param`; the steps that ran, each with its start.
    void spin(Slot* slot, const std::string& param, double upTo = 30) {
        // Samples the queue once per frame instead of hooking into it, so a recorded start is up
        // to one frame late, which is why the tests allow 0.06 s. A step that starts and ends
        // within one frame is not recorded. The list is cleared first, so it describes the latest
        // spin only.
        steps.clear();
        slot->Start(nullptr);
        run(0.55);
        socket->message(conn, gameEnd(param));
        // The step that is current when the answer has been handled serves as the baseline. It
        // enters the list only if the queue leaves it and comes back.
        std::string last = slot->getQueue().current();
        for (double t = 0; t < upTo; t += kFrame) {
            run(kFrame);
            const std::string& cur = slot->getQueue().current();
            if (cur != last && !cur.empty()) steps.emplace_back(cur, now);
            // An empty name is remembered too, so the same step running again after a gap counts
            // as a new entry, while two runs without a gap would merge into one.
            last = cur;
            // TypeFinish alone is not enough to stop, because the queue must also have drained. If
            // that never happens, upTo ends the loop and the checks on the names report what ran.
            if (!steps.empty() && steps.back().first == "TypeFinish" && slot->getQueue().empty()) break;
        }
    }
    std::vector<std::string> names() const {
        std::vector<std::string> out;
        for (const auto& s : steps) out.push_back(s.first);
        return out;
    }
    // Gives the first start if a step ran more than once, and -1 if it never ran. Two missing
    // steps differ by 0, which still fails the checks because each expects at least 0.1 s.
    double startOf(const std::string& name) const {
        for (const auto& s : steps)
            if (s.first == name) return s.second;
        return -1;
    }
    SlotScene* scene = nullptr;
    size_t conn = 0;
    std::vector<std::pair<std::string, double>> steps;
};

// The answer carries a five-cell line, a jackpot, the mega-win flag and a win, so each of these
// effects has a reason to run. The limit is 60 s here because their lengths add up.
TEST_F(SlotEffectsTest, AWinWithEveryEffectRunsThemInOrderEachAfterThePause) {
    Slot* slot = table();
    const std::string param = R"({"totalMoney":200000,"getMoney":12500,"viewSet":)" + view() +
                              R"(,"viewLine":[{"lineNo":1,"areaArray":"5,6,7,8,9"}],"getjaskpotMoney":2500,)" +
                              R"("isBreakSingle":1,"historyMaxMoney":40000})";
    spin(slot, param, 60);
    const std::vector<std::string> order = names();
    // Guards the indexing below. With at least six entries, the first three and the last three
    // cannot overlap, and whatever runs between them is left open.
    ASSERT_GE(order.size(), 6u);
    EXPECT_EQ(order[0], "TypeFiveLine");
    EXPECT_EQ(order[1], "Jackpotwin");
    EXPECT_EQ(order[2], "TypeGoldShow");
    const std::vector<std::string> tail(order.end() - 3, order.end());
    EXPECT_EQ(tail, (std::vector<std::string>{"TypeBigWin", "break", "TypeFinish"}));
    // Each effect starts 0.1 s after the previous one's end.
    const double five = startOf("TypeFiveLine");
    EXPECT_NEAR(startOf("Jackpotwin") - five, lengthOf("fiveline.csb") + 0.1, 0.06);
    EXPECT_NEAR(startOf("TypeGoldShow") - startOf("Jackpotwin"), 3.0 + 0.1, 0.06);
    EXPECT_NEAR(startOf("break") - startOf("TypeBigWin"), lengthOf("WINEFFECT/BIGEFFECT.csb") + 0.1, 0.06);
    EXPECT_NEAR(startOf("TypeFinish") - startOf("break"), lengthOf("WINEFFECT/MAGEEFFECT.csb") + 0.1, 0.06);
    EXPECT_EQ(slot->getChildByName(Slot::kBreakName), nullptr);
    EXPECT_TRUE(slot->isSpinButtonEnabled());
}

// The answer says currentFree 3 but also brings a prop worth 6, so the test can tell which of the
// two numbers the table keeps.
TEST_F(SlotEffectsTest, AFreeSpinPropAwardShowsTheBannerItsPropAndEntersFreeMode) {
    Slot* slot = table();
    ZQAnimation* fx = slot->getWinCounter();
    ASSERT_NE(fx, nullptr);
    const std::string param = R"({"totalMoney":200000,"getMoney":0,"viewSet":)" + view() +
                              R"(,"currentFree":3,"freeCount":6,"propType":5,"propNewNum":6})";
    spin(slot, param);
    // "TypeFreeMulBack" continues at once, so only the effects list sees it.
    EXPECT_EQ(names(), (std::vector<std::string>{"TypeFreeShow", "TypeFreeMul", "TypeFinish"}));
    EXPECT_EQ(slot->getEffectsRun(), (std::vector<std::string>{"TypeFreeShow", "TypeFreeMul", "TypeFreeMulBack"}));
    EXPECT_NEAR(startOf("TypeFreeMul") - startOf("TypeFreeShow"), lengthOf("FreeShow/FreeLayer.csb") + 0.1, 0.06);
    // Two pauses of 0.1 s are counted here, one before TypeFreeMulBack and one after it. That step
    // takes no time itself, so TypeFinish comes 3.7 + 0.2 = 3.9 s after TypeFreeMul starts.
    EXPECT_NEAR(startOf("TypeFinish") - startOf("TypeFreeMul"), 3.7 + 0.2, 0.06);
    EXPECT_TRUE(slot->isFreeMode());
    EXPECT_EQ(slot->getSpin().currentFree, 6);  // the award became the prop's value
}

// Steps frame by frame to the moment the banner loses its name, then checks both sides of one
// second: still attached after 0.95 s, detached after 1.05 s.
TEST_F(SlotEffectsTest, TheBannerGoesASecondAfterTheAwardSteps) {
    Slot* slot = table();
    ZQAnimation* fx = slot->getWinCounter();
    const std::string param = R"({"totalMoney":200000,"getMoney":0,"viewSet":)" + view() +
                              R"(,"currentFree":3,"freeCount":3})";
    slot->Start(nullptr);
    run(0.55);
    socket->message(conn, gameEnd(param));
    // "TypeFreeMulBack" unnames the banner at once.
    engine::RefPtr<engine::Node> banner;
    bool unnamed = false;
    for (double t = 0; t < 8 && !unnamed; t += kFrame) {
        run(kFrame);
        // The banner can be found by name only until the name is cleared, so it is caught while it
        // still has one. The RefPtr keeps the node alive after its removal, which lets the last
        // check read its parent.
        if (!banner) banner = fx->getChildByName("FreeLayer");
        unnamed = banner && banner->getName().empty();
    }
    ASSERT_TRUE(unnamed);
    run(0.95);
    EXPECT_EQ(banner->getParent(), fx);
    run(0.1);
    EXPECT_EQ(banner->getParent(), nullptr);
}

// Runs until the badge first appears and notes the step in that same frame, since the queue may
// have moved on by the next one. The multiple of 3 turns the win of 300 into 900.
TEST_F(SlotEffectsTest, AMultiplierBadgeComesBeforeTheExtraCount) {
    Slot* slot = table(kGWTW);
    ZQAnimation* fx = slot->getWinCounter();
    const std::string param = R"({"totalMoney":200000,"getMoney":300,"viewSet":)" + view() +
                              R"(,"viewLine":[{"lineNo":1,"areaArray":"5,6,7"}],"lSMultiple":3,"newgetMoney":900})";
    slot->Start(nullptr);
    run(0.55);
    socket->message(conn, gameEnd(param));
    engine::Node* badge = nullptr;
    std::string stepAtBadge;
    for (double t = 0; t < 20 && !badge; t += kFrame) {
        run(kFrame);
        badge = SlotFunction::seekNodeByName(fx, "GWTW_Multiply");
        if (badge) stepAtBadge = slot->getQueue().current();
    }
    ASSERT_NE(badge, nullptr);
    EXPECT_EQ(stepAtBadge, "TypeMultipleEffect");
    ASSERT_NE(fx->getChiplbl(), nullptr);
    const engine::Rect box = fx->getChiplbl()->getBoundingBox();
    // The badge sits on the lower right corner of the win label's box, so the label has to exist
    // before the badge can be placed.
    EXPECT_EQ(badge->getPosition(), engine::Vec2(box.getMaxX(), box.getMinY()));
    auto* value = dynamic_cast<engine::Sprite*>(SlotFunction::seekNodeByName(badge, "value"));
    ASSERT_NE(value, nullptr);
    // The picture follows the multiple in the answer: lSMultiple 3 shows BONUS_3.png.
    EXPECT_TRUE(value->isFrameDisplayed(engine::SpriteFrameCache::instance().getSpriteFrameByName("BONUS_3.png")));
    run(2.7);
    EXPECT_EQ(slot->getQueue().current(), "TypeMultipleOld");
}

// The answer has a prop result of 700 but no jackpot amount. The prop must therefore bring its own
// step exactly once and must not be taken for a jackpot.
TEST_F(SlotEffectsTest, AChipsPropResultAlonePushesNoJackpot) {
    Slot* slot = table();
    const std::string param = R"({"totalMoney":200000,"getMoney":300,"viewSet":)" + view() +
                              R"(,"viewLine":[{"lineNo":1,"areaArray":"5,6,7"}],"propType":0,"propNewNum":700})";
    spin(slot, param);
    const std::vector<std::string> order = names();
    EXPECT_EQ(std::count(order.begin(), order.end(), "Jackpotwin"), 0) << ::testing::PrintToString(order);
    EXPECT_EQ(std::count(order.begin(), order.end(), "TypePropsChipsEffect"), 1);
    EXPECT_EQ(order.back(), "TypeFinish");
}

// The light animation is started by hand and given 4 s to put its node into the row. A spin with
// no win and freeCount 0 then goes straight to TypeFinish, which has to remove that node, drop the
// pointer to it and show all twelve lights again.
TEST_F(SlotEffectsTest, TheLastStepRestoresTheLightRowWhenFreeSpinsEnd) {
    Slot* slot = table();
    ZQAnimation* fx = slot->getWinCounter();
    engine::Node* row = SlotFunction::seekNodeByName(slot, "pel_light");
    ASSERT_NE(row, nullptr);
    fx->ShowLightEj(row);
    run(4);
    ASSERT_NE(row->getChildByName("lightnode"), nullptr);
    spin(slot, R"({"totalMoney":200000,"getMoney":0,"freeCount":0,"viewSet":)" + view() + "}");
    EXPECT_EQ(names(), std::vector<std::string>{"TypeFinish"});
    EXPECT_EQ(row->getChildByName("lightnode"), nullptr);
    EXPECT_EQ(fx->getLightNode(), nullptr);
    for (int i = 0; i < 12; ++i) EXPECT_TRUE(row->getChildByName("light_" + std::to_string(i))->isVisible()) << i;
}

// The old table is replaced while its announcement is still up. The announcement's end is still
// posted, and the new table must not take it for the end of one of its own steps.
TEST_F(SlotEffectsTest, AMegaWinOnTheOldTableMovesNoStepOfTheRejoinedOne) {
    Slot* old = table();
    old->addChild(ZQBreakSingle::create("1", "2", 0), Slot::kBreakZ, Slot::kBreakName);
    socket->serverClose(conn);
    run(0.05);
    engine::Node* dialog = old->getChildByTag(Slot::kLeftTableTag);
    ASSERT_NE(dialog, nullptr);
    // Sockets are numbered from zero, so the count before the tap is also the index of the
    // connection that the tap opens.
    const size_t before = socket->count();
    engine::InputSimulator::tapAt(engine::InputSimulator::centreOf(SlotFunction::seekNodeByName(dialog, "btn_ok")));
    run(0.05);
    ASSERT_EQ(socket->count(), before + 1);
    socket->accept(before);
    run(0.05);
    // Cleared right before the room state arrives, so the single step end counted below can only
    // come from the change of tables.
    posts.clear();
    socket->message(before, roomState());
    run(0.05);
    Slot* fresh = scene->getSlot();
    ASSERT_NE(fresh, old);
    EXPECT_EQ(stepEnds().size(), 1u);  // the old announcement's end, heard by no table
    run(0.5);
    EXPECT_EQ(fresh->getQueue().current(), "TypeFinish");
    EXPECT_FALSE(fresh->getQueue().advancePending());
}

// Taps the same button at the same place twice, under the announcement and after it has gone. The
// second tap starts a spin, which shows that the first was stopped by the announcement and not by
// a missed target.
TEST_F(SlotEffectsTest, UnderTheAnnouncementTheSpinButtonStartsNothing) {
    Slot* slot = table();
    ASSERT_TRUE(slot->isSpinButtonEnabled());
    engine::Node* start = SlotFunction::seekNodeByName(slot, "btn_start");
    slot->addChild(ZQBreakSingle::create("1", "2", 0), Slot::kBreakZ, Slot::kBreakName);
    run(0.05);
    engine::InputSimulator::tapAt(engine::InputSimulator::centreOf(start));
    run(1);
    EXPECT_FALSE(slot->getSpin().outstanding);
    // Together with the 1.05 s already run, this passes the full length of the animation, so the
    // announcement has removed itself before the second tap.
    run(lengthOf("WINEFFECT/MAGEEFFECT.csb"));
    ASSERT_EQ(slot->getChildByName(Slot::kBreakName), nullptr);
    engine::InputSimulator::tapAt(engine::InputSimulator::centreOf(start));
    run(1);
    EXPECT_TRUE(slot->getSpin().outstanding);
}

TEST_F(SlotEffectsTest, NoMoonWithoutItsPanel) {
    Slot* normal = table(kNormal);
    EXPECT_EQ(SlotFunction::seekNodeByName(normal, "pel_redmoon"), nullptr);
    // Walks the whole node tree with its own stack, so a moon hung under some other parent would
    // be found as well, not just one in the missing panel.
    std::vector<engine::Node*> open{normal};
    while (!open.empty()) {
        engine::Node* n = open.back();
        open.pop_back();
        EXPECT_EQ(dynamic_cast<RedMoon*>(n), nullptr);
        for (engine::Node* c : n->getChildren()) open.push_back(c);
    }
}

TEST_F(SlotEffectsTest, TheMoonRisesOnlyOverATableWithItsPanel) {
    engine::SpriteFrameCache::instance().addSpriteFramesWithFile("LevelVampire/vampire_moon.plist");
    Slot* vampire = table(kVampire);
    engine::Node* panel = SlotFunction::seekNodeByName(vampire, "pel_redmoon");
    ASSERT_NE(panel, nullptr);
    ASSERT_EQ(panel->getChildrenCount(), 1u);
    auto* moon = dynamic_cast<RedMoon*>(panel->getChildren()[0]);
    ASSERT_NE(moon, nullptr);
    // Only a change of position over two seconds is checked, not the path or its direction.
    const engine::Vec2 first = moon->getMoon()->getPosition();
    run(2);
    EXPECT_NE(moon->getMoon()->getPosition(), first);
}

} // namespace
