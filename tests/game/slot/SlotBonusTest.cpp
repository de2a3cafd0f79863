// The "fruit" step of each theme on a scripted table: the wheel, or the seam
// of a game not built yet, and the queue going on when the game ends.
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "game/framework/ZQNotification.h"
#include "game/slot/SlotScreens.h"
#include "game/slot/bonus/Fruit.h"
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
    // A losing spin that awards a bonus, with or without a bonus line.
    void bonusSpin(bool bonusLine) {
        tapSpin();
        advance(0.6);
        answer(gameEnd("0001", R"({"totalMoney":122500,"getMoney":0,"hadRoulCount":2,"viewSet":)" + view(15, 3) +
                                   (bonusLine ? R"(,"bonusView":[{"lineNo":0,"areaArray":"1,8,13"}])" : "") + "}"));
        settle(6.0);
    }
};

TEST_F(SlotBonusTest, TheFruitStepOpensTheWheelOrGoesOnThroughTheSeam) {
    struct Case {
        const char* theme;
        int level;
        bool bonusLine;
        const char* seam;  // nullptr: the wheel opens
    };
    const Case cases[] = {
        {"normal", 1, false, nullptr},
        // The bonus cells light first ("TypeCardBonus" runs before "fruit" and
        // empties the bonus lines), then the wheel opens.
        {"normal with a bonus line", 1, true, nullptr},
        {"vampire with a bonus line", 9, true, nullptr},
        {"romanholiday", 12, false, nullptr},
        {"dragon", 5, false, "LanternGame"},
        {"egypt", 6, false, "JugGame"},
        {"Pirates", 13, false, "BonusGame"},
        {"GWTW", 14, false, "Bonus_select_hero"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.theme);
        engine::LogCapture log;
        ZQMData::getInstance()->setCurrentLevels(c.level, ZQMData::Multi);
        slot = table(roomState(), c.level);
        ASSERT_NE(slot, nullptr);
        const size_t before = http->count();
        bonusSpin(c.bonusLine);
        EXPECT_EQ(slot->getSpin().bonusCount, 0);
        EXPECT_TRUE(slot->getSpin().bonusLines.empty());
        if (c.seam) {
            EXPECT_EQ(wheel(), nullptr);
            EXPECT_TRUE(log.contains(std::string("not built yet: ") + c.seam)) << log.text();
            EXPECT_EQ(slot->getQueue().current(), "TypeFinish");
            EXPECT_TRUE(slot->isSpinButtonEnabled());
        } else {
            Fruit* w = wheel();
            ASSERT_NE(w, nullptr);
            EXPECT_EQ(w->getLocalZOrder(), Slot::kBonusGameZ);
            EXPECT_FALSE(w->isLobby());
            EXPECT_EQ(slot->getQueue().current(), "fruit");
            ASSERT_EQ(http->count(), before + 1);
            const auto& list = http->at(before).exchange;
            EXPECT_EQ(list.tag, "Fruit_List");
            EXPECT_NE(list.body.find("&betNum=" + slot->getCurrentBet() + "&lineNum=" + slot->getCurrentLine() +
                                     "&checkpoint=" + std::to_string(c.level) + "&"),
                      std::string::npos)
                << list.body;
            // The game waits for its list; the table holds the step until the game goes.
            advance(2);
            EXPECT_EQ(slot->getQueue().current(), "fruit");
            EXPECT_FALSE(slot->isSpinButtonEnabled());
            w->removeFromParent();
            advance(0.5);
            EXPECT_EQ(slot->getQueue().current(), "TypeFinish");
            EXPECT_TRUE(slot->isSpinButtonEnabled());
        }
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

} // namespace
