// The jackpot label and the prop on a table: the label's roll from entry and
// its prop frame, "dragon"'s plain pool, the bitmap-font label, the prop icon
// beside the own seat, the jackpot-chance markers and the level hooks.
#include <string>

#include <gtest/gtest.h>

#include "engine/scene/SpriteFrameCache.h"
#include "engine/services/BoxedInt.h"
#include "engine/services/BoxedString.h"
#include "engine/widgets/LoadingBar.h"
#include "engine/widgets/Text.h"
#include "game/economy/PropLayer.h"
#include "game/framework/ZQNotification.h"
#include "game/slot/Card.h"
#include "game/slot/PropIcon.h"
#include "game/slot/SlotMachine.h"
#include "game/slot/SlotScreens.h"
#include "game/slot/SlotUserPel.h"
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

// The experience prop: a changed experience flies from the icon and the spin
// button and lands on the seat 2.5 s later; otherwise the seat shows it at once.
TEST_F(SlotPropsTest, TheExperiencePropFliesAChangedExperienceToTheSeat) {
    slot = table(with(roomState(), R"("isHaveProp":0)", R"("isHaveProp":1)"));
    auto* bar = dynamic_cast<engine::LoadingBar*>(
        SlotFunction::seekNodeByName(slot->getOwnSeat()->getTarget(), "ProgressBar_experience"));
    ASSERT_NE(bar, nullptr);
    ZQMData* data = ZQMData::getInstance();
    auto flights = [&] {
        size_t n = 0;
        for (engine::Node* c : slot->getChildren())
            if (c->getName() == Slot::kExperienceFlight) ++n;
        return n;
    };
    auto gain = [&](const char* experience) {
        data->experience = experience;
        data->experienceNeeded = "1000";
        ZQNotification::post("N_Experience");
    };
    const float before = bar->getPercent();
    // No prop: at once.
    gain("500");
    EXPECT_FLOAT_EQ(bar->getPercent(), SlotUserPel::experiencePercent(1000, 500));
    EXPECT_NE(bar->getPercent(), before);
    propState(R"({"propState":1,"propType":1})");
    // Unchanged with the prop on: at once, nothing flies.
    gain("500");
    runFrames(1);
    EXPECT_EQ(flights(), 0u);
    // Changed: the icon pulses, then two flights; the seat updates when they land.
    gain("800");
    advance(0.9);
    EXPECT_FLOAT_EQ(bar->getPercent(), SlotUserPel::experiencePercent(1000, 500));
    EXPECT_EQ(flights(), 0u);
    advance(0.2);
    EXPECT_EQ(flights(), 2u);
    advance(1.3);
    EXPECT_FLOAT_EQ(bar->getPercent(), SlotUserPel::experiencePercent(1000, 500));
    advance(0.2);
    EXPECT_FLOAT_EQ(bar->getPercent(), SlotUserPel::experiencePercent(1000, 800));
    advance(1.1);
    EXPECT_EQ(flights(), 0u);
}

// A cascade answer carrying the experience prop's gain flies it too.
TEST_F(SlotPropsTest, ACascadeAnswerWithTheExperiencePropsGainFliesIt) {
    slot = table(with(roomState(), R"("isHaveProp":0)", R"("isHaveProp":1)"), 9);  // "vampire"
    propState(R"({"propState":1,"propType":1})");
    tapSpin();
    advance(0.6);
    answer(R"({"WebType":"gameCalculation","msg":"","param":{"totalMoney":122500,"getMoney":0,"propType":1,)"
           R"("propNewNum":50,"viewSet":)" + view(20, 0) + "}}");
    advance(1.1);
    size_t flights = 0;
    for (engine::Node* c : slot->getChildren())
        if (c->getName() == Slot::kExperienceFlight) ++flights;
    EXPECT_EQ(flights, 2u);
}

// "egypt": the map button opens the map from the room's values and replaces
// an open one; a won piece flies, opens the map as won, and its close ends
// the step; a null map ends the step once.
TEST_F(SlotPropsTest, TheEgyptMapOpensFromItsButtonAndAfterAWonPiece) {
    std::vector<std::vector<int>> given;
    std::vector<engine::RefPtr<engine::Node>> maps;
    bool built = true;
    SlotScreens::setFactory(SlotScreens::Screen::cardMap, [&](const SlotScreens::Args& a) -> engine::Node* {
        given.push_back(a.numbers);
        if (!built) return nullptr;
        maps.emplace_back(engine::Node::create());
        return maps.back().get();
    });
    ZQMData::getInstance()->setCurrentLevels(6, ZQMData::Multi);
    slot = table(with(roomState(), R"("isHaveProp":0)",
                      R"("isHaveProp":0,"puzzleLevel":1,"puzzleSum":3,"puzzleSumMax":6,"puzzleMoney":50000)"),
                 6);
    ASSERT_NE(slot, nullptr);
    ASSERT_NE(slot->getMapButton(), nullptr);
    EXPECT_EQ(slot->getMapButton()->getName(), "cardmap_open");
    for (int i = 0; i < 2; ++i) {
        InputSimulator::tapAt(InputSimulator::centreOf(slot->getMapButton()));
        runFrames(1);
    }
    ASSERT_EQ(given.size(), 2u);
    EXPECT_EQ(given[0], (std::vector<int>{1, 3, 0, 0, 50000}));
    EXPECT_EQ(maps[0]->getParent(), nullptr);  // replaced
    EXPECT_EQ(maps[1]->getParent(), slot);
    EXPECT_EQ(maps[1]->getLocalZOrder(), Slot::kMapZ);
    maps[1]->removeFromParent();

    // A won piece: the map opens as won once the flight has grown, and holds the step.
    auto won = [&](int point) {
        tapSpin();
        advance(0.6);
        answer(gameEnd("0001", R"({"totalMoney":122500,"getMoney":0,"puzzlePoint":)" + std::to_string(point) +
                                   R"(,"puzzleSum":6,"viewSet":)" + view(15, 0) + "}"));
    };
    won(7);
    for (int i = 0; i < 200 && slot->getQueue().current() != "TypePuzzle"; ++i) runFrames(1);
    ASSERT_EQ(slot->getQueue().current(), "TypePuzzle");
    EXPECT_EQ(slot->getSpin().puzzlePoint, -1);
    EXPECT_EQ(given.size(), 2u);
    advance(1.0);
    ASSERT_EQ(given.size(), 3u);
    EXPECT_EQ(given[2], (std::vector<int>{1, 6, 1, 1, 50000}));
    EXPECT_EQ(maps[2]->getParent(), slot);
    EXPECT_EQ(maps[2]->getAnchorPoint(), engine::Vec2(0.5f, 0.5f));
    advance(3);
    EXPECT_EQ(slot->getQueue().current(), "TypePuzzle");
    maps[2]->removeFromParent();
    ZQNotification::post("N_SLOTFINISHCALLBACK");
    advance(3);
    EXPECT_EQ(slot->getQueue().current(), "TypeFinish");
    EXPECT_TRUE(slot->isSpinButtonEnabled());

    // Not built: the step ends once; a point off the reels asks for nothing.
    built = false;
    won(7);
    advance(4);
    EXPECT_EQ(given.size(), 4u);
    EXPECT_TRUE(slot->isSpinButtonEnabled());
    won(20);
    advance(4);
    EXPECT_EQ(given.size(), 4u);
    EXPECT_TRUE(slot->isSpinButtonEnabled());
    SlotScreens::setFactory(SlotScreens::Screen::cardMap, nullptr);
}

} // namespace
