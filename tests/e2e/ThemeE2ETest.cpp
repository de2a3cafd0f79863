// The themes' own mechanics end to end over the room socket: the jackpot
// label under the props pushed to the room, the lantern
// meter from the room and the lantern symbols, the big symbols laid over the
// reels and faded by the next spin, and a sticky wild kept three spins.
#include <string>

#include <gtest/gtest.h>

#include "engine/input/InputSimulator.h"
#include "engine/services/BoxedInt.h"
#include "game/framework/ZQNotification.h"
#include "engine/widgets/Text.h"
#include "game/framework/GameScene.h"
#include "game/framework/SlotFunction.h"
#include "game/framework/ZQMData.h"
#include "game/slot/BigCardAni.h"
#include "game/slot/Card.h"
#include "game/slot/PropIcon.h"
#include "game/slot/Slot.h"
#include "game/slot/SlotMachine.h"
#include "game/slot/SlotScene.h"
#include "game/slot/ZQAnimation.h"
#include "testserver/AccountPages.h"
#include "testserver/PropHandlers.h"
#include "testserver/Server.h"
#include "testserver/SlotRoom.h"
#include "testserver/SpinHandlers.h"
#include "tests/e2e/TableE2ESupport.h"

namespace {

using engine::InputSimulator;
using testserver::SpinHandlers;
using Kind = SpinHandlers::Result::Kind;

class ThemeE2E : public TableE2E {
protected:
    ThemeE2E() : TableE2E("e2e-theme") {}
    void installMore() override { spins = SpinHandlers::install(server); }
    bool atRest(Slot* slot) const {
        return slot->isSpinAllowed() && slot->isSpinButtonEnabled() && !slot->getSpin().outstanding &&
               slot->getQueue().current() == "TypeFinish";
    }
    // One tapped spin of the scripted result, to its end.
    void spin(Slot* slot, Kind kind) {
        spins->push({kind});
        InputSimulator::tapAt(InputSimulator::centreOf(SlotFunction::seekNodeByName(slot, "btn_start")));
        runFrames(2);
        ASSERT_FALSE(slot->isSpinAllowed());
        ASSERT_TRUE(pumpUntil([&] { return atRest(slot); }, 10));
    }
    std::string text(Slot* slot, const char* name) {
        auto* label = dynamic_cast<engine::LabelWidget*>(SlotFunction::seekNodeByName(slot, name));
        return label ? label->getString() : "<none>";
    }
    void leave() {
        InputSimulator::backKey();
        ASSERT_TRUE(pumpUntil([this] { return inLobby(); }, 10));
    }
    std::shared_ptr<SpinHandlers> spins;
};

TEST_F(ThemeE2E, NormalRollsTheJackpotUnderTheMultiplierPropAndMarksTheJackpotChances) {
    Slot* slot = join(1);
    ASSERT_NE(slot, nullptr);
    auto shown = [&] { return std::stoll(text(slot, "lbl_jackpot")); };
    const int pool = slot->getJackpotRoll().lastPool();
    ASSERT_GT(pool, 0);
    const long long first = shown();
    advance(2);
    EXPECT_GT(shown(), first);
    EXPECT_LE(shown(), pool);
    // The multiplier prop switched on: the pool times three under the prop's frame.
    server.sendToSockets({testserver::PropHandlers::propState(4)});
    ASSERT_TRUE(pumpUntil([&] { return slot->getPropIcon()->getCurrentPropType() == 4; }));
    runFrames(1);
    engine::Node* label = slot->getJaskPotText();
    EXPECT_NE(label->getParent()->getChildByName(Slot::kJackpotPropEffect), nullptr);
    EXPECT_GT(shown(), static_cast<long long>(pool) * 3 * 9 / 10 - 1);
    EXPECT_LE(shown(), static_cast<long long>(pool) * 3);
    // A push without "param" changes nothing; "propState" as a text still reads as the number.
    using Fault = testserver::PropHandlers::PushFault;
    server.sendToSockets({testserver::PropHandlers::propState(2, Fault::NoParam)});
    runFrames(5);
    EXPECT_EQ(slot->getPropIcon()->getCurrentPropType(), 4);
    // The jackpot-chance prop: each symbol 4000 of the next result gets its marker.
    server.sendToSockets({testserver::PropHandlers::propState(2, Fault::StateAsText)});
    ASSERT_TRUE(pumpUntil([&] { return slot->getPropIcon()->getCurrentPropType() == 2; }));
    spin(slot, Kind::Lanterns);
    for (int p : {2, 7})
        EXPECT_NE(slot->getMachine()->getCardByPos(p)->getChildByName("kPropJackpotChance"), nullptr) << p;
    EXPECT_EQ(label->getParent()->getChildByName(Slot::kJackpotPropEffect), nullptr);
    leave();
}

TEST_F(ThemeE2E, DragonRomanHolidayAndGwtwPlayTheirMechanics) {
    // "dragon": the room's meter, then two lantern symbols redraw it.
    Slot* slot = join(5);
    ASSERT_NE(slot, nullptr);
    EXPECT_EQ(text(slot, "dragon_jackpot_lbl"), "7/10");
    spin(slot, Kind::Lanterns);
    EXPECT_EQ(text(slot, "dragon_jackpot_lbl"), "9/10");
    EXPECT_NE(slot->getChildByTag(Slot::kLanternFireTag), nullptr);
    EXPECT_TRUE(slot->isSpinButtonEnabled());
    leave();

    // "romanholiday": one picture over the stacked 7s, tagged with the top cell; the next spin fades it.
    slot = join(12);
    ASSERT_NE(slot, nullptr);
    spin(slot, Kind::BigCard);
    engine::Node* layer = slot->getMachine()->getBigCardLayer();
    ASSERT_EQ(layer->getChildren().size(), 1u);
    auto* big = dynamic_cast<BigCardAni*>(layer->getChildByTag(11));
    ASSERT_NE(big, nullptr);
    EXPECT_EQ(big->getKind(), BigCardMale);
    spin(slot, Kind::Loss);
    EXPECT_TRUE(layer->getChildren().empty());
    leave();

    // "GWTW": a wild the server keeps three spins is placed once and leaves on the fourth.
    slot = join(14);
    ASSERT_NE(slot, nullptr);
    spin(slot, Kind::Wilds);
    engine::Node* wilds = slot->getChildByTag(Slot::kWildLayerTag);
    ASSERT_NE(wilds, nullptr);
    engine::Node* wild = wilds->getChildByTag(7);
    ASSERT_NE(wild, nullptr);
    for (int kept = 0; kept < 2; ++kept) {
        spin(slot, Kind::Wilds);
        ASSERT_EQ(wilds->getChildren().size(), 1u);
        EXPECT_EQ(wilds->getChildByTag(7), wild);
    }
    spin(slot, Kind::Loss);
    advance(1);
    EXPECT_TRUE(wilds->getChildren().empty());
    EXPECT_TRUE(slot->isSpinButtonEnabled());
    leave();
}

// The eight theme tags of the level table in turn, each spun with a result
// that calls on its own mechanics, each ending with the spin button given
// back and the back key reaching the lobby.
TEST_F(ThemeE2E, EveryThemeOfTheLevelTablePlaysItsOwnWay) {
    auto seated = [&](int level) {
        Slot* slot = join(level);
        EXPECT_NE(slot, nullptr) << level;
        return slot;
    };
    auto done = [&](Slot* slot) {
        EXPECT_TRUE(slot->isSpinButtonEnabled());
        leave();
    };
    auto atRows = [](Slot* slot) {
        SlotMachine* m = slot->getMachine();
        for (int p = 0; p < ReelModel::kCells; ++p) {
            const engine::Vec2 rest = m->model().cellCentre(ReelModel::columnOf(p), ReelModel::rowOf(p));
            if (std::abs(m->getCardByPos(p)->getPositionY() - rest.y) > 1 ||
                std::abs(m->getCardByPos(p)->getPositionX() - rest.x) > 1)
                return false;
        }
        return true;
    };

    // "normal": the label climbs from 0 towards the room's pool.
    Slot* slot = seated(1);
    ASSERT_NE(slot, nullptr);
    const long long entry = std::stoll(text(slot, "lbl_jackpot"));
    advance(3);
    const long long later = std::stoll(text(slot, "lbl_jackpot"));
    EXPECT_GT(later, entry);
    EXPECT_LT(later, slot->getJackpotRoll().lastPool());
    spin(slot, Kind::Loss);
    done(slot);

    // "dragon": the room's meter, raised by the lantern symbols.
    slot = seated(5);
    ASSERT_NE(slot, nullptr);
    EXPECT_EQ(text(slot, "dragon_jackpot_lbl"), "7/10");
    spin(slot, Kind::Lanterns);
    EXPECT_EQ(text(slot, "dragon_jackpot_lbl"), "9/10");
    done(slot);

    // "egypt": the map button; a won piece's step goes on (the map is not built) and clears the point.
    slot = seated(6);
    ASSERT_NE(slot, nullptr);
    ASSERT_NE(slot->getMapButton(), nullptr);
    EXPECT_TRUE(slot->getMapButton()->isVisible());
    spin(slot, Kind::Puzzle);
    EXPECT_EQ(slot->getSpin().puzzlePoint, -1);
    EXPECT_EQ(slot->getSpin().puzzleSum, 4);
    done(slot);

    // "vampire": a pop chain of two "gameCalculation" answers and a "gameEnd", the cells at rest.
    slot = seated(9);
    ASSERT_NE(slot, nullptr);
    const int asked = spins->cascadeRequests();
    spin(slot, Kind::Cascade);
    EXPECT_EQ(spins->cascadeRequests() - asked, 3);
    advance(1);
    EXPECT_TRUE(atRows(slot));
    done(slot);

    // "christmas": neighbouring lights alternate each second.
    slot = seated(11);
    ASSERT_NE(slot, nullptr);
    engine::Node* lights = SlotFunction::seekNodeByName(slot, "pel_light");
    ASSERT_NE(lights, nullptr);
    ASSERT_GE(lights->getChildren().size(), 2u);
    engine::Node* first = lights->getChildren()[0];
    engine::Node* second = lights->getChildren()[1];
    // Half a second after the first light turns, mid-phase.
    const bool was = first->isVisible();
    ASSERT_TRUE(pumpUntil([&] { return first->isVisible() != was; }, 3));
    advance(0.5);
    EXPECT_NE(first->isVisible(), second->isVisible());
    const bool now = first->isVisible();
    advance(1.0);
    EXPECT_NE(first->isVisible(), now);
    EXPECT_NE(first->isVisible(), second->isVisible());
    spin(slot, Kind::Loss);
    done(slot);

    // "romanholiday": one picture over the stacked 7s, no win lines drawn.
    slot = seated(12);
    ASSERT_NE(slot, nullptr);
    spin(slot, Kind::BigCard);
    EXPECT_EQ(slot->getMachine()->getBigCardLayer()->getChildren().size(), 1u);
    done(slot);

    // "Pirates": a shift chain, then the big win fires the table's cannons.
    slot = seated(13);
    ASSERT_NE(slot, nullptr);
    engine::RefPtr<engine::Node> probe(engine::Node::create());
    int volleys = 0;
    engine::Node* cannons = SlotFunction::seekNodeByName(slot->getLayoutRoot(), "Panel_cannon");
    ASSERT_NE(cannons, nullptr);
    ZQNotification::add(
        probe.get(),
        [&](engine::Ref* o) {
            auto* v = dynamic_cast<engine::BoxedInt*>(o);
            if (v && v->getValue() == 3 && cannons->getActionByTag(Slot::kCannonTag)) ++volleys;
        },
        "N_SLOTUSEREFFECT");
    const int shifted = spins->cascadeRequests();
    spin(slot, Kind::BigWin);
    advance(4);
    EXPECT_GT(spins->cascadeRequests(), shifted);
    EXPECT_GE(volleys, 1);
    EXPECT_TRUE(atRows(slot));
    ZQNotification::removeAll(probe.get());
    // A chain whose "newView" names column 3 still shifts to its end.
    SpinHandlers::Result wrong(Kind::Cascade, "", false, 2);
    wrong.fault = true;
    spins->push(wrong);
    InputSimulator::tapAt(InputSimulator::centreOf(SlotFunction::seekNodeByName(slot, "btn_start")));
    runFrames(2);
    ASSERT_TRUE(pumpUntil([&] { return atRest(slot); }, 10));
    advance(1);
    EXPECT_TRUE(atRows(slot));
    done(slot);

    // "GWTW": free spins bring the background in and take it out when they end.
    slot = seated(14);
    ASSERT_NE(slot, nullptr);
    engine::Node* panel = SlotFunction::seekNodeByName(slot, "effect_panel");
    ASSERT_NE(panel, nullptr);
    spins->push({Kind::FreeSpins});
    InputSimulator::tapAt(InputSimulator::centreOf(SlotFunction::seekNodeByName(slot, "btn_start")));
    ASSERT_TRUE(pumpUntil([&] { return slot->isFreeEffectOn(); }, 10));
    EXPECT_FALSE(panel->getChildren().empty());
    ASSERT_TRUE(pumpUntil([&] { return !slot->isFreeMode() && atRest(slot); }, 30));
    EXPECT_FALSE(slot->isFreeEffectOn());
    advance(1.5);
    EXPECT_TRUE(panel->getChildren().empty());
    done(slot);
}

} // namespace
