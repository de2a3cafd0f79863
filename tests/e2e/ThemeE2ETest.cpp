// The themes' own mechanics end to end over the room socket: the jackpot
// label under the props pushed to the room, the lantern
// meter from the room and the lantern symbols, the big symbols laid over the
// reels and faded by the next spin, and a sticky wild kept three spins.
#include <string>

#include <gtest/gtest.h>

#include "engine/input/InputSimulator.h"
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
    // The jackpot-chance prop: each symbol 4000 of the next result gets its marker.
    server.sendToSockets({testserver::PropHandlers::propState(2)});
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
    EXPECT_EQ(text(slot, "dragon_jackpot_lbl"), "2/10");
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

} // namespace
