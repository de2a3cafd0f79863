// The effects node on its own: a count ends once at its time, the fast-forward,
// the counter's flight, and the reward count's end and flight.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/Director.h"
#include "engine/scene/Label.h"
#include "engine/scene/Scene.h"
#include "engine/services/BoxedBool.h"
#include "game/framework/ZQNotification.h"
#include "game/slot/ZQAnimation.h"
#include "tests/support/EngineTest.h"

namespace {

// Drives one ZQAnimation node through its chip count, fast-forward, label flight and reward count
// on simulated time. The fixture puts the node in a running scene and registers observers under a
// probe node, which turn notifications into short strings in one shared event list. Each test
// starts an effect, steps the clock to just before and just after the expected moment, and
// compares the event list and the label text. The paired checks pin a finish to a narrow window
// and also show that it does not repeat.
class ZQAnimationTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        scene = engine::Scene::create();
        engine::Director::getInstance()->runWithScene(scene);
        fx = new ZQAnimation();
        ASSERT_TRUE(fx->init());
        // Comes after init because a failed ASSERT_TRUE leaves SetUp at that point.
        fx->autorelease();
        scene->addChild(fx);
        // The probe is the owner key for the three observers, so a single removeAll in TearDown
        // drops them. Their lambdas capture this fixture and must not outlive it.
        engine::Ref* me = probe.get();
        ZQNotification::add(me, [this](engine::Ref*) { events.push_back("end"); }, "N_SLOTFINISHCALLBACK");
        ZQNotification::add(me, [this](engine::Ref*) { events.push_back("money"); }, "N_SETMONEY");
        ZQNotification::add(
            me,
            [this](engine::Ref* o) {
                // Only a BoxedBool holding false is recorded as "false"; a null object or another
                // type is recorded as "true".
                auto* b = dynamic_cast<engine::BoxedBool*>(o);
                events.push_back(b && !b->getValue() ? "false" : "true");
            },
            "N_SLOTJACKPOTEFFECT");
        runFrames(1);
    }
    void TearDown() override {
        ZQNotification::removeAll(probe.get());
        EngineTest::TearDown();
    }
    std::string counter() const { return fx->getChiplbl() ? fx->getChiplbl()->getString() : "<none>"; }
    size_t count(const std::string& e) const { return static_cast<size_t>(std::count(events.begin(), events.end(), e)); }

    engine::Scene* scene = nullptr;
    ZQAnimation* fx = nullptr;
    engine::RefPtr<engine::Node> probe{engine::Node::create()};
    std::vector<std::string> events;
};

TEST_F(ZQAnimationTest, InitSetsTheBonusFlag) { EXPECT_TRUE(fx->isBonusShown()); }

TEST_F(ZQAnimationTest, AnAmountOfZeroEndsAtOnce) {
    fx->ShowGetChips(100, 0, 500, nullptr);
    // Compared before any time passes: with no callback, the jackpot effect is switched off first
    // and the step end follows, both inside the call.
    EXPECT_EQ(events, (std::vector<std::string>{"false", "end"}));
    EXPECT_EQ(counter(), "500");
    advance(3);
    EXPECT_EQ(count("end"), 1u);
}

TEST_F(ZQAnimationTest, ACountEndsOnceAtItsTimeAndASecondCountOnTheLabelToo) {
    fx->ShowGetChips(100, 1000, 1000, nullptr);  // ratio 10: D = 2.8 s
    EXPECT_EQ(counter(), "0");
    // Half of the 2.8 s, so the value should be near 500; the limits 300 and 700 leave room for
    // frame steps.
    advance(1.4);
    const int halfway = std::stoi(counter());
    EXPECT_GT(halfway, 300);
    EXPECT_LT(halfway, 700);
    EXPECT_GT(fx->getCounterScale(), 1.0f);  // pulses at the multiples of 100 x 4.1
    // The clock is now at 2.85 s, already past the 2.8 s count, and the end is still outstanding.
    // It must arrive by 2.95 s, so the finish trails the count slightly.
    advance(1.45);
    EXPECT_EQ(count("end"), 0u);
    advance(0.1);
    EXPECT_EQ(count("end"), 1u);
    EXPECT_EQ(counter(), "1000");
    engine::Label* label = fx->getChiplbl();
    // A second count continues on the label; a third started during it replaces its finish.
    fx->ShowGetChips(100, 500, 1500, nullptr);
    EXPECT_EQ(fx->getChiplbl(), label);
    advance(1.0);
    fx->ShowGetChips(100, 500, 2000, nullptr);
    advance(5);
    // One end belongs to the first count and one to the third. If the second count had kept its
    // own finish, this would be 3.
    EXPECT_EQ(count("end"), 2u);
    EXPECT_EQ(counter(), "2000");
    // Overlapping counts must not stack their pulses into an ever larger scale.
    EXPECT_LE(fx->getCounterScale(), 1.5f);
}

TEST_F(ZQAnimationTest, ACountDownPulsesAndEndsOnItsTarget) {
    // A negative amount with a final value of 0 starts the label at 1000, which is why one frame
    // later it still reads above 950.
    fx->ShowGetChips(100, -1000, 0, [this] { events.push_back("callback"); });
    runFrames(1);
    EXPECT_GT(std::stoi(counter()), 950);
    advance(1.5);
    EXPECT_GT(fx->getCounterScale(), 1.0f);
    advance(2);
    EXPECT_EQ(counter(), "0");
    EXPECT_EQ(count("callback"), 1u);
    // A supplied callback takes the place of the end notification, so the step is not ended twice.
    EXPECT_EQ(count("end"), 0u);
}

TEST_F(ZQAnimationTest, QuickChipShowsTheFinalValueAndEndsTheStepOnce) {
    fx->quickChip();  // no count: nothing
    EXPECT_TRUE(events.empty());
    // Creates the timeline that quickChip is later expected to move to its last frame.
    fx->ShowChipdown({360, 400});
    fx->ShowGetChips(100, 5000, 5000, nullptr);
    advance(0.5);
    fx->quickChip();
    EXPECT_EQ(counter(), "5000");
    EXPECT_EQ(events, (std::vector<std::string>{"false", "end"}));
    ASSERT_NE(fx->getChipTimeline(), nullptr);
    EXPECT_EQ(fx->getChipTimeline()->getCurrentFrame(), fx->getChipTimeline()->getDuration());
    // A repeated fast-forward, and the 8 s that would let a leftover finish fire, must both leave
    // the single end alone.
    fx->quickChip();
    advance(8);
    EXPECT_EQ(count("end"), 1u);
}

TEST_F(ZQAnimationTest, TheCounterFliesToAWorldPointAndTheNextCountMakesANewLabel) {
    // An offset node makes the two coordinate spaces differ: world (400, 1000) less (100, 50) is
    // (300, 950) locally.
    fx->setPosition(100, 50);
    fx->ShowGetChips(100, 0, 700, [] {});
    engine::RefPtr<engine::Label> label(fx->getChiplbl());  // outlives its removal for the checks
    fx->ChipsEndMove(0.3f, {400, 1000}, 0.4f, 0, 0);
    // The node gives up its label as soon as the flight starts, although the label itself is still
    // moving. That lets a new count begin without touching the old label.
    EXPECT_EQ(fx->getChiplbl(), nullptr);
    // The wait of 0.3 s and the flight of 0.4 s end at 0.7 s; the checks stand at 0.675 s and
    // 0.725 s.
    advance(0.675);
    EXPECT_EQ(count("money"), 0u);
    EXPECT_GT(label->getPosition().x, 300);  // nearly at (300, 950), the world point in this node's space
    EXPECT_LT(label->getPosition().x, 310);
    advance(0.05);
    EXPECT_EQ(count("money"), 1u);
    EXPECT_EQ(label->getParent(), nullptr);
    fx->ShowGetChips(100, 0, 5, [] {});
    EXPECT_NE(fx->getChiplbl(), nullptr);
    fx->ChipsEndMove(0, {0, 0}, 0, 0, 0);
    fx->ChipsEndMove(0, {0, 0}, 0, 0, 0);  // no label: nothing
    advance(0.1);
    // Two flights had a label and posted once each; the call without one added nothing.
    EXPECT_EQ(count("money"), 2u);
}

TEST_F(ZQAnimationTest, RewardCountEndsWithTheCallbackOrTheFlagOrNothing) {
    int called = 0;
    engine::Ref* arg = nullptr;
    fx->ShowGetMoney(100000, 1000000, true, [&](engine::Ref* r) { ++called; arg = r; }, "nub1.fnt", {360, 640}, 1, 0);
    EXPECT_EQ(fx->getRewardPulses(), 2);
    EXPECT_FLOAT_EQ(fx->getRewardSeconds(), 1.3f);
    // The count takes 1.3 s and the close comes 0.5 s later, at 1.8 s, between the checks at 1.75
    // s and 1.85 s.
    advance(1.75);
    EXPECT_EQ(called, 0);
    advance(0.1);
    EXPECT_EQ(called, 1);
    EXPECT_EQ(arg, fx);
    EXPECT_EQ(fx->getRewardLabel()->getString(), "1000000");
    // The flag was true here as well, so a callback takes precedence over the notifications the
    // flag would cause.
    EXPECT_TRUE(events.empty());
    fx->ShowGetMoney(100000, 100, true, nullptr, "nub1.fnt", {360, 640}, 1, 0);
    advance(1.6);
    EXPECT_EQ(events, (std::vector<std::string>{"false", "end"}));
    events.clear();
    // With neither callback nor flag, the count finishes silently.
    fx->ShowGetMoney(100000, 100, false, nullptr, "nub1.fnt", {360, 640}, 1, 0);
    advance(2);
    EXPECT_TRUE(events.empty());
    // A negative ratio: no count time, the value at once, the close 0.5 s later.
    fx->ShowGetMoney(100, -300, false, [&](engine::Ref*) { ++called; }, "nub1.fnt", {0, 0}, 1, 0);
    EXPECT_EQ(fx->getRewardLabel()->getString(), "-300");
    advance(0.55);
    EXPECT_EQ(called, 2);
}

TEST_F(ZQAnimationTest, GoldFlyWithoutALabelOnlyStopsAndWithoutACallbackPostsSetMoney) {
    fx->Gold_Fly(0.2f, {0, 0}, 0.4f, nullptr);
    advance(1);
    EXPECT_TRUE(events.empty());
    fx->ShowGetMoney(100000, 300000, false, nullptr, "nub1.fnt", {360, 640}, 1, 0);
    advance(0.3);
    // Kept as a raw pointer because the node lets go of the label below; it is read only while the
    // flight is still running.
    engine::Label* label = fx->getRewardLabel();
    ASSERT_NE(label, nullptr);
    fx->Gold_Fly(0.2f, {10, 20}, 0.4f, nullptr);
    EXPECT_EQ(fx->getRewardLabel(), nullptr);
    // Taking off 0.3 s into the count must not leave a half-counted number, so the label jumps to
    // its final value.
    EXPECT_EQ(label->getString(), "300000");
    // The delay of 0.2 s plus the flight of 0.4 s land at 0.6 s, between 0.55 s and 0.65 s.
    advance(0.55);
    EXPECT_EQ(count("money"), 0u);
    advance(0.1);
    EXPECT_EQ(count("money"), 1u);
    int flown = 0;
    fx->ShowGetMoney(100000, 300000, false, nullptr, "nub1.fnt", {360, 640}, 1, 0);
    fx->Gold_Fly(0, {10, 20}, 0.1f, [&](engine::Ref* r) { flown += r != nullptr; });
    advance(0.2);
    EXPECT_EQ(flown, 1);
    // Still 1 from the earlier flight: a callback replaces the N_SETMONEY post.
    EXPECT_EQ(count("money"), 1u);
}

} // namespace
