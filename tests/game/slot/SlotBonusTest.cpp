// The "fruit" step of each theme on a scripted table: the wheel or the
// theme's own game, and the queue going on when the game ends.
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/widgets/Text.h"
#include "engine/scene/Layer.h"
#include "engine/widgets/Widget.h"
#include "game/framework/ZQNotification.h"
#include "game/slot/Card.h"
#include "game/slot/SlotMachine.h"
#include "game/slot/SlotScreens.h"
#include "game/slot/ZQAnimation.h"
#include "game/slot/bonus/BonusGame.h"
#include "game/slot/bonus/Bonus_select_hero.h"
#include "game/slot/bonus/JugGame.h"
#include "game/slot/bonus/Fruit.h"
#include "game/slot/bonus/LanternGame.h"
#include "tests/game/slot/SlotSpinSupport.h"

namespace {

using slottest::gameEnd;
using slottest::view;

class SlotBonusTest : public slottest::SlotSpinTest {
protected:
    Fruit* wheel() const {
        for (engine::Node* c : slot->getChildren())
            if (auto* f = dynamic_cast<Fruit*>(c)) return f;
        return nullptr;
    }
    static std::string labelOf(engine::Node* under, const std::string& name) {
        auto* l = dynamic_cast<engine::LabelWidget*>(SlotFunction::seekNodeByName(under, name));
        return l ? l->getString() : "<none>";
    }
    // The bonus game the step opened: the wheel or a theme's own.
    ZQShowLayer* game() const {
        for (engine::Node* c : slot->getChildren())
            if (dynamic_cast<Fruit*>(c) || dynamic_cast<BonusGame*>(c) || dynamic_cast<LanternGame*>(c) ||
                dynamic_cast<JugGame*>(c) || dynamic_cast<Bonus_select_hero*>(c))
                return dynamic_cast<ZQShowLayer*>(c);
        return nullptr;
    }
    // A losing spin that awards a bonus, with or without a bonus line.
    void bonusSpin(bool bonusLine) {
        tapSpin();
        advance(0.6);
        answer(gameEnd("0001", R"({"totalMoney":122500,"getMoney":0,"hadRoulCount":2,"viewSet":)" + view(15, 3) +
                                   (bonusLine ? R"(,"bonusView":[{"lineNo":0,"areaArray":"1,8,13"}])" : "") + "}"));
        settle(6.0);
    }
};

TEST_F(SlotBonusTest, TheFruitStepOpensTheWheelOrTheThemesOwnGame) {
    struct Case {
        const char* theme;
        int level;
        bool bonusLine;
        const char* firstTag = "Fruit_List";  // nullptr: the game asks nothing at first
        int z = Slot::kBonusGameZ;
    };
    const Case cases[] = {
        {"normal", 1, false},
        // The bonus cells light first ("TypeCardBonus" runs before "fruit" and
        // empties the bonus lines), then the wheel opens.
        {"normal with a bonus line", 1, true},
        {"vampire with a bonus line", 9, true},
        {"romanholiday", 12, false},
        // The lantern holds the spins won; its wheel comes after the pick.
        {"dragon", 5, false, nullptr, 5},
        {"egypt", 6, false},
        {"Pirates", 13, false, "BonusGame"},
        // The hero pick asks over the socket once a hero is picked.
        {"GWTW", 14, false, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.theme);
        ZQMData::getInstance()->setCurrentLevels(c.level, ZQMData::Multi);
        slot = table(roomState(), c.level);
        ASSERT_NE(slot, nullptr);
        const size_t before = http->count();
        bonusSpin(c.bonusLine);
        EXPECT_EQ(slot->getSpin().bonusCount, 0);
        EXPECT_TRUE(slot->getSpin().bonusLines.empty());
        ZQShowLayer* w = game();
        ASSERT_NE(w, nullptr);
        EXPECT_EQ(w->getLocalZOrder(), c.z);
        if (Fruit* f = wheel()) {
            EXPECT_FALSE(f->isLobby());
        }
        EXPECT_EQ(slot->getQueue().current(), "fruit");
        if (c.firstTag) {
            ASSERT_EQ(http->count(), before + 1);
            const auto& list = http->at(before).exchange;
            EXPECT_EQ(list.tag, c.firstTag);
            EXPECT_NE(list.body.find("&betNum=" + slot->getCurrentBet() + "&lineNum=" + slot->getCurrentLine() +
                                     "&checkpoint=" + std::to_string(c.level) + "&"),
                      std::string::npos)
                << list.body;
        } else if (dynamic_cast<LanternGame*>(w)) {
            EXPECT_EQ(http->count(), before);
            // The spins of the reply, read before the step cleared them.
            EXPECT_EQ(labelOf(w, "bitmap_value"), "");
            auto* first = dynamic_cast<engine::Widget*>(SlotFunction::seekNodeByName(w, "lantern_0"));
            ASSERT_NE(first, nullptr);
            dynamic_cast<LanternGame*>(w)->Click(first);
            advance(1.0);
            EXPECT_EQ(labelOf(SlotFunction::seekNodeByName(w, "lantern_0"), "bitmap_value"), "2");
        } else {
            EXPECT_EQ(http->count(), before);
            EXPECT_NE(dynamic_cast<Bonus_select_hero*>(w), nullptr);
        }
        // The game waits for its list; the table holds the step until the game goes.
        advance(2);
        EXPECT_EQ(slot->getQueue().current(), "fruit");
        EXPECT_FALSE(slot->isSpinButtonEnabled());
        w->removeFromParent();
        advance(0.5);
        EXPECT_EQ(slot->getQueue().current(), "TypeFinish");
        EXPECT_TRUE(slot->isSpinButtonEnabled());
        root->showScreen(nullptr, GameScene::ModeLevelLoader, true);
        runFrames(2);
        newSocketTransport();
    }
}

// A theme's own game comes from its factory with the bet and lines; the step
// waits for it as for the wheel.
TEST_F(SlotBonusTest, AThemesGameComesFromItsSeamAndHoldsTheStep) {
    std::vector<std::string> given;
    engine::RefPtr<engine::Node> made;
    SlotScreens::setFactory(SlotScreens::Screen::JugGame, [&](const SlotScreens::Args& a) {
        given = a.texts;
        made = engine::Node::create();
        return made.get();
    });
    ZQMData::getInstance()->setCurrentLevels(6, ZQMData::Multi);
    slot = table(roomState(), 6);
    ASSERT_NE(slot, nullptr);
    bonusSpin(false);
    ASSERT_TRUE(made);
    EXPECT_EQ(made->getParent(), slot);
    EXPECT_EQ(made->getLocalZOrder(), Slot::kBonusGameZ);
    EXPECT_EQ(given, (std::vector<std::string>{slot->getCurrentBet(), slot->getCurrentLine()}));
    EXPECT_EQ(slot->getQueue().current(), "fruit");
    made->removeFromParent();
    ZQNotification::post("N_SLOTFINISHCALLBACK");
    advance(0.5);
    EXPECT_EQ(slot->getQueue().current(), "TypeFinish");
}

// The bonus lines' highlight, driven directly: in "Pirates" (and
// "romanholiday", "GWTW") two lines end one step, after the last highlight;
// elsewhere the bonus symbols fly and the first arrival opens the game once.
TEST_F(SlotBonusTest, ForeachBounsWinEndsOneStepInPiratesAndOpensTheGameOnceElsewhere) {
    struct Case {
        const char* theme;
        int level;
        int stepEnds, games;
    };
    const Case cases[] = {{"Pirates", 13, 1, 0}, {"normal", 1, 0, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.theme);
        ZQMData::getInstance()->setCurrentLevels(c.level, ZQMData::Multi);
        slot = table(roomState(), c.level);
        ASSERT_NE(slot, nullptr);
        engine::RefPtr<engine::Node> probe(engine::Node::create());
        int ends = 0, games = 0;
        ZQNotification::add(probe.get(), [&](engine::Ref*) { ++ends; }, "N_SLOTFINISHCALLBACK");
        ZQNotification::add(probe.get(), [&](engine::Ref*) { ++games; }, "N_TOFURIT");
        slot->setBonusLines({TextLine{0, {"1", "8", "13"}}, TextLine{1, {"2", "7"}}});
        slot->ForeachBounsWin();
        EXPECT_TRUE(slot->getSpin().bonusLines.empty());
        advance(6);
        EXPECT_EQ(ends, c.stepEnds);
        EXPECT_EQ(games, c.games);
        ZQNotification::removeAll(probe.get());
        root->showScreen(nullptr, GameScene::ModeLevelLoader, true);
        runFrames(2);
        newSocketTransport();
    }
}

// Free spins awarded: "vampire" bites before the lights, the others light at
// once; only the award lights, not each free spin after it.
TEST_F(SlotBonusTest, AFreeSpinAwardRunsTheBloodToothBeforeTheLightsOnlyInVampire) {
    for (int level : {9, 1}) {
        SCOPED_TRACE(level);
        ZQMData::getInstance()->setCurrentLevels(level, ZQMData::Multi);
        slot = table(roomState(), level);
        ASSERT_NE(slot, nullptr);
        ZQAnimation* fx = slot->getWinCounter();
        tapSpin();
        advance(0.6);
        answer(gameEnd("0001", R"({"totalMoney":122500,"getMoney":0,"currentFree":3,"freeCount":3,"viewSet":)" +
                                   view(15, 3) + "}"));
        // Free mode comes on in "TypeFinish", with the award's effects.
        for (int i = 0; i < 400 && !slot->isFreeMode(); ++i) runFrames(1);
        ASSERT_TRUE(slot->isFreeMode());
        bool biting = false;
        for (engine::Node* c : fx->getChildren()) biting = biting || dynamic_cast<engine::LayerColor*>(c) != nullptr;
        EXPECT_EQ(biting, level == 9);
        EXPECT_EQ(fx->getLightNode() == nullptr, level == 9);
        advance(3);
        EXPECT_NE(fx->getLightNode(), nullptr);
        EXPECT_TRUE(slot->isFreeMode());
        root->showScreen(nullptr, GameScene::ModeLevelLoader, true);
        runFrames(2);
        newSocketTransport();
    }
}

} // namespace
