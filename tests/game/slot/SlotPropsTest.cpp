// The jackpot label and the prop on a table: the label's roll from entry and
// its prop frame, "dragon"'s plain pool, the bitmap-font label, the prop icon
// beside the own seat, the jackpot-chance markers and the level hooks.
#include <string>

#include <gtest/gtest.h>

#include "engine/scene/SpriteFrameCache.h"
#include "engine/services/BoxedInt.h"
#include "engine/services/BoxedString.h"
#include "engine/widgets/Text.h"
#include "game/economy/PropLayer.h"
#include "game/framework/ZQNotification.h"
#include "game/slot/Card.h"
#include "game/slot/PropIcon.h"
#include "game/slot/SlotMachine.h"
#include "tests/game/slot/SlotSpinSupport.h"
#include "tests/support/TestHost.h"

namespace {

using namespace slottest;

class SlotPropsTest : public SlotSpinTest {
protected:
    void SetUp() override {
        SlotSpinTest::SetUp();
        // Preloaded with the level by the joining screen.
        engine::SpriteFrameCache::instance().addSpriteFramesWithFile("effect/common_effect.plist");
    }
    std::string shown() {
        auto* label = dynamic_cast<engine::LabelWidget*>(slot->getJaskPotText());
        return label ? label->getString() : "<none>";
    }
    static std::string pool(int amount) {
        return with(roomState(), R"("pujaskNum":900)", R"("pujaskNum":)" + std::to_string(amount));
    }
    long long shownNumber() { return std::stoll(shown()); }
    void propState(const std::string& param) {
        answer(R"({"WebType":"effects_PropState","code":"0001","msg":"","param":)" + param + "}");
    }
    size_t propFrames() {
        size_t n = 0;
        for (engine::Node* c : slot->getJaskPotText()->getParent()->getChildren())
            if (c->getName() == Slot::kJackpotPropEffect) ++n;
        return n;
    }
};

TEST_F(SlotPropsTest, TheLabelClimbsFromZeroAndTheJackpotPropMultipliesItUnderItsFrame) {
    slot = table(pool(600000));
    ASSERT_NE(slot->getJaskPotText(), nullptr);
    EXPECT_EQ(slot->getJaskPotText()->getName(), "lbl_jackpot");
    EXPECT_LT(shownNumber(), 100);
    advance(60);
    EXPECT_NEAR(static_cast<double>(shownNumber()), 60000, 100);
    // Another type of object shows the last pool again: a restart at 90 percent.
    ZQNotification::post("N_JACKPOT", engine::BoxedString::create("5"));
    runFrames(1);
    EXPECT_NEAR(static_cast<double>(shownNumber()), 540000, 100);

    propState(R"({"propState":1,"propType":4,"other":3})");
    EXPECT_EQ(propFrames(), 1u);
    EXPECT_NEAR(static_cast<double>(shownNumber()), 1620000, 300);
    long long highest = 0;
    for (int i = 0; i < 2500; ++i) {
        runFrames(1);
        highest = std::max(highest, shownNumber());
    }
    EXPECT_EQ(highest, 1800000);
    ZQNotification::post("N_JACKPOT", engine::BoxedInt::create(600000));
    EXPECT_EQ(propFrames(), 1u);
    // A prop change drops the frame with the next pool.
    propState(R"({"propState":1,"propType":1})");
    ZQNotification::post("N_JACKPOT", engine::BoxedInt::create(600000));
    EXPECT_EQ(propFrames(), 0u);
    runFrames(1);
    EXPECT_LE(shownNumber(), 600000);
}

TEST_F(SlotPropsTest, DragonShowsThePoolAndTheBitmapFontLabelRollsElsewhere) {
    slot = table(pool(777), 5);
    EXPECT_EQ(shown(), "777");
    advance(5);
    EXPECT_EQ(shown(), "777");
    ZQNotification::post("N_JACKPOT", engine::BoxedInt::create(1500000000));
    EXPECT_EQ(shown(), "1500000000");

    slot = table(pool(600000), 6);  // "egypt"
    ASSERT_NE(slot->getJaskPotText(), nullptr);
    EXPECT_EQ(slot->getJaskPotText()->getName(), "fnt_jackpot");
    advance(1);
    EXPECT_NEAR(static_cast<double>(shownNumber()), 1000 + 2 * 25, 1);  // the two frames of the join too
}

TEST_F(SlotPropsTest, ThePropIconIsHiddenWhileTheRoomHasNoPropOn) {
    slot = table();
    ASSERT_NE(slot->getPropIcon(), nullptr);
    EXPECT_FALSE(slot->getPropIcon()->isVisible());
}

TEST_F(SlotPropsTest, ThePropIconSitsAtTheOwnSeatsCornerWhileTheRoomSaysSoAndOpensThePropsList) {
    slot = table(with(roomState(), R"("isHaveProp":0)", R"("isHaveProp":1)"));
    PropIcon* icon = slot->getPropIcon();
    ASSERT_NE(icon, nullptr);
    engine::Node* seat = node("pel_self");
    EXPECT_EQ(icon->getParent(), seat);
    EXPECT_EQ(icon->getLocalZOrder(), Slot::kPropIconZ);
    EXPECT_EQ(icon->getPosition(), engine::Vec2(0, seat->getContentSize().height));
    EXPECT_TRUE(icon->isVisible());
    // The prop flights start at the icon's centre, wherever it stands.
    icon->setPosition(40, 10);
    EXPECT_EQ(slot->propStart(), icon->convertToWorldSpace({50, 50}));
    EXPECT_EQ(slot->propStart(), seat->convertToWorldSpace({40, 10}));
    icon->setPosition(0, seat->getContentSize().height);
    ASSERT_TRUE(InputSimulator::tap("GProp_btn"));
    runFrames(1);
    size_t lists = 0;
    for (engine::Node* c : slot->getChildren())
        if (dynamic_cast<PropLayer*>(c)) ++lists;
    EXPECT_EQ(lists, 1u);
    // The room's prop pushes reach the icon through the table's socket.
    propState(R"({"propState":1,"propType":2})");
    EXPECT_EQ(icon->getCurrentPropType(), 2);
}

TEST_F(SlotPropsTest, JackpotChanceMarkersFlipOntoTheUnmarkedSymbols4000AndPostOnce) {
    slot = table();
    int ends = 0;
    engine::RefPtr<engine::Node> probe(engine::Node::create());
    ZQNotification::add(probe.get(), [&](engine::Ref*) { ++ends; }, "N_SLOTFINISHCALLBACK");
    propState(R"({"propState":1,"propType":2})");
    // Without a symbol 4000 the step ends after the pause.
    tapSpin();
    advance(0.6);
    answer(gameEnd("0001", R"({"totalMoney":122500,"getMoney":0,"viewSet":)" + view(15, 0) + "}"));
    advance(3);
    EXPECT_EQ(slot->getQueue().current(), "TypeFinish");
    EXPECT_TRUE(slot->isSpinButtonEnabled());

    std::string viewSet = view(15, 0);
    viewSet = with(viewSet, R"({"cardId":3})", R"({"cardId":4000})");
    viewSet = with(viewSet, R"({"cardId":8})", R"({"cardId":4000})");
    tapSpin();
    advance(0.6);
    answer(gameEnd("0001", R"({"totalMoney":122500,"getMoney":0,"viewSet":)" + viewSet + "}"));
    advance(1.2);  // the reels land
    SlotMachine* m = slot->getMachine();
    ASSERT_EQ(m->getCodeByindex(2), 4000);
    ASSERT_EQ(m->getCodeByindex(7), 4000);
    ends = 0;
    advance(3);
    EXPECT_EQ(ends, 2);  // the markers' end, then "TypeFinish"'s own
    for (int p : {2, 7}) {
        engine::Node* marker = m->getCardByPos(p)->getChildByName("kPropJackpotChance");
        ASSERT_NE(marker, nullptr) << p;
        EXPECT_TRUE(marker->isVisible());
        EXPECT_FLOAT_EQ(m->getCardByPos(p)->getScaleX(), 1.0f);
    }
    EXPECT_TRUE(slot->isSpinButtonEnabled());
    ZQNotification::removeAll(probe.get());
}

TEST_F(SlotPropsTest, TheLevelHooksFollowTheResultsLevel) {
    TestHost host;
    slot = table();
    for (int level : {2, 3}) {
        host.clearCalls();
        tapSpin();
        advance(0.6);
        answer(gameEnd("0001", R"({"totalMoney":122500,"getMoney":0,"level":)" + std::to_string(level) +
                                   R"(,"viewSet":)" + view(15, 0) + "}"));
        advance(3);
        ASSERT_EQ(host.countOf("setTDLevel"), 1u) << level;
        EXPECT_EQ(host.callsTo("setTDLevel")[0].integer(0), level);
        EXPECT_EQ(host.countOf("tapjoyaction"), level > 2 ? 1u : 0u) << level;
    }
}

} // namespace
