// JackpotLbl: the endless climb from ratio x target to the target.
#include <gtest/gtest.h>

#include <string>

#include "engine/widgets/Text.h"
#include "game/ui/JackpotLbl.h"
#include "tests/game/ui/LblTestSupport.h"

namespace {

using Jackpot = lbltest::SceneTest;

TEST_F(Jackpot, ClimbsFromNinetyToOneHundredPercentInSixtySecondsAndRepeats) {
    auto* label = engine::AtlasText::create("", "font/number_atlas.png", 16, 24, "0");
    scene->addChild(label);
    auto* j = JackpotLbl::create(label, 100000, 0.9f, 60);
    scene->addChild(j);
    EXPECT_EQ(label->getString(), "90000");

    advance(30);
    const int half = std::stoi(label->getString());
    EXPECT_NEAR(half, 95000, 20);

    // The target shows for one frame about 60 s in, then the climb restarts.
    int framesToTop = 0;
    for (int i = 0; i < 1300 && label->getString() != "100000"; ++i, ++framesToTop) runFrames(1);
    ASSERT_EQ(label->getString(), "100000");
    EXPECT_NEAR(1200 + framesToTop, 2400, 2);
    // The frame after the restart shows one step above 90 % again.
    if (label->getString() == "100000") runFrames(1);  // a climbing step may have landed on it first
    if (label->getString() == "100000") runFrames(1);
    EXPECT_NEAR(std::stoi(label->getString()), 90004, 1);
    advance(30);
    EXPECT_NEAR(std::stoi(label->getString()), 95000, 20);
}

TEST_F(Jackpot, LowerTargetRestartsOnTheNextFrame) {
    auto* label = engine::Text::create("", "Arial", 20);
    scene->addChild(label);
    auto* j = JackpotLbl::create(label, 10000, 0.9f, 60);
    scene->addChild(j);
    advance(1);
    ASSERT_GT(std::stoi(label->getString()), 9000);
    j->setTargetMoney(5000);
    runFrames(1);
    EXPECT_EQ(label->getString(), "5000");
    runFrames(1);
    EXPECT_EQ(label->getString(), "4500");
    // The new rate: 10 % of 5000 over 60 s.
    advance(30);
    EXPECT_NEAR(std::stoi(label->getString()), 4750, 3);
}

TEST_F(Jackpot, OutlivingItsLabelIsSafe) {
    auto* label = engine::Text::create("", "Arial", 20);
    scene->addChild(label);
    scene->addChild(JackpotLbl::create(label, 1000, 0.5f, 10));
    label->removeFromParent();
    advance(1);  // still drives the (retained) label, off stage
    EXPECT_GT(std::stoi(label->getString()), 500);
}

TEST_F(Jackpot, AboveTwoToTheTwentyFourEveryStepCounts) {
    // 40,000,000: 90 % to 100 % in 60 s is 1666.67 a frame, which a float
    // current would round to 1668 (its step there is 4) and run ahead.
    auto* label = engine::Text::create("", "Arial", 20);
    scene->addChild(label);
    scene->addChild(JackpotLbl::create(label, 40000000, 0.9f, 60));
    EXPECT_EQ(label->getString(), "36000000");
    advance(30);
    EXPECT_NEAR(std::stod(label->getString()), 38000000, 2);
}

} // namespace
