// The table's win lines and counter on a scripted room socket: the payline
// layer, the cycling display, the count-up steps, the chip flights and the
// fast-forward.
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/audio/AudioEngine.h"
#include "engine/scene/Label.h"
#include "engine/services/BoxedBool.h"
#include "game/framework/ZQNotification.h"
#include "game/framework/ZQSound.h"
#include "game/slot/DrawLines.h"
#include "game/slot/PaylineGeometry.h"
#include "game/slot/SlotMachine.h"
#include "game/slot/ZQAnimation.h"
#include "game/slot/ZQLine.h"
#include "tests/game/slot/SlotSpinSupport.h"

namespace {

using namespace slottest;

const char* kThreeLines = R"([{"lineNo":4,"areaArray":"10,6,2"},{"lineNo":1,"areaArray":"5,6,7,8,9"},)"
                          R"({"lineNo":2,"areaArray":"10,11,12,13"}])";
constexpr float kHighlight = 40 / 60.0f;  // the themes' "Card_Effect.csb"

// Counts the notifications the table posts and adds helpers that read the drawn lines, the
// flashing cells and the win label.
class SlotLinesTest : public SlotSpinTest {
protected:
    void SetUp() override {
        SlotSpinTest::SetUp();
        // The probe node serves only as the observer's identity, so one removeAll call can take
        // back all three handlers. They capture this fixture and must not outlive it.
        engine::Ref* me = probe_.get();
        ZQNotification::add(me, [this](engine::Ref*) { ++stepEnds; }, "N_SLOTFINISHCALLBACK");
        ZQNotification::add(me, [this](engine::Ref*) { ++setMoney; }, "N_SETMONEY");
        ZQNotification::add(
            me,
            [this](engine::Ref* o) {
                if (auto* b = dynamic_cast<engine::BoxedBool*>(o)) jackpotFlags.push_back(b->getValue());
            },
            "N_SLOTJACKPOTEFFECT");
    }
    void TearDown() override {
        ZQNotification::removeAll(probe_.get());
        SlotSpinTest::TearDown();
    }
    // Spins once with `param` as the answer and runs until the queue reaches
    // `step` (the effect steps before it take seconds of their own).
    void spinTo(const std::string& param, const std::string& step = "TypeGoldShow", const std::string& type = "gameEnd") {
        tapSpin();
        advance(0.6);
        answer(gameEnd("0001", param, type));
        for (int i = 0; i < 800 && slot->getQueue().current() != step; ++i) runFrames(1);
        ASSERT_EQ(slot->getQueue().current(), step);
    }
    // Here lines must be a JSON array, and extra must begin with its own comma because it is
    // appended directly after that array.
    static std::string win(int amount, const std::string& lines, const std::string& extra = "") {
        return R"({"totalMoney":130000,"getMoney":)" + std::to_string(amount) + R"(,"viewSet":)" + view(15, 3) +
               R"(,"viewLine":)" + lines + extra + "}";
    }
    // Needs the line layer to exist, which is not the case until the entry move has ended.
    // drawnLine tests for the layer before it calls this.
    const std::vector<engine::DrawNode::Primitive>& drawn() const { return slot->getDrawLines()->getPrimitives(); }
    // The line whose colour the first drawn segment has (lines 1, 2 and 4 differ), 0 for none.
    int drawnLine() const {
        if (!slot->getDrawLines() || drawn().empty()) return 0;
        const auto& c = drawn().front().fill;
        for (int n : {1, 2, 4}) {
            const auto rgb = PaylineGeometry::colour(n);
            if (c.r == rgb.r / 255.0f && c.g == rgb.g / 255.0f && c.b == rgb.b / 255.0f) return n;
        }
        return -1;
    }
    size_t effects() const { return slot->getMachine()->getEffectLayer()->getChildrenCount(); }
    // The placeholder keeps a missing label apart from one whose text is empty.
    std::string counter() const {
        engine::Label* l = slot->getWinCounter()->getChiplbl();
        return l ? l->getString() : "<none>";
    }

    int stepEnds = 0, setMoney = 0;
    std::vector<bool> jackpotFlags;

private:
    engine::RefPtr<engine::Node> probe_{engine::Node::create()};
};

TEST_F(SlotLinesTest, TheLineLayerIsMadeWhenTheEntryMoveEndsAtThePanelsWorldCorner) {
    slot = table();
    ASSERT_NE(slot->getWinCounter(), nullptr);
    EXPECT_EQ(slot->getWinCounter()->getLocalZOrder(), Slot::kWinCounterZ);
    EXPECT_EQ(slot->getDrawLines(), nullptr);  // still moving in
    std::vector<int> cells{5, 6, 7};
    // Both calls come before the layer exists and must do no harm. The same drawline call is
    // repeated further down, once there is something to draw on.
    slot->drawline(1, cells, true);
    slot->drawlineClear();
    advance(0.3);
    DrawLines* layer = slot->getDrawLines();
    ASSERT_NE(layer, nullptr);
    EXPECT_EQ(layer->getParent(), SlotFunction::seekNodeByName(slot, "Image_slot_bg"));
    EXPECT_EQ(layer->getLocalZOrder(), 1);
    EXPECT_FLOAT_EQ(layer->getOrigin().x, 35);
    EXPECT_FLOAT_EQ(layer->getOrigin().y, 520);
    EXPECT_FLOAT_EQ(layer->getTarget().width, 650);
    EXPECT_FLOAT_EQ(layer->getTarget().height, 390);
    slot->drawline(1, cells, true);
    ASSERT_FALSE(drawn().empty());
    EXPECT_FLOAT_EQ(drawn().front().radius, 3);
    EXPECT_FLOAT_EQ(drawn().front().points[0].x, 15);  // 20 left of the reels
}

TEST_F(SlotLinesTest, ThreeLinesCycleOneAtATimeInSortOrderAndWrap) {
    slot = table();
    spinTo(win(7500, kThreeLines));
    std::vector<int> order;
    std::vector<double> changes;
    double t = 0;
    for (int i = 0; i < 130; ++i) {
        const int line = drawnLine();
        if (order.empty() || order.back() != line) {
            order.push_back(line);
            changes.push_back(t);
        }
        runFrames(1);
        t += 0.025;
    }
    ASSERT_GE(order.size(), 4u);
    EXPECT_EQ(std::vector<int>(order.begin(), order.begin() + 4), (std::vector<int>{1, 2, 4, 1}));
    for (size_t i = 1; i < 4; ++i) EXPECT_NEAR(changes[i] - changes[i - 1], kHighlight, 0.05) << i;
    EXPECT_GT(effects(), 0u);  // the cells flash with the theme's effect
    // The next spin stops the display.
    advance(3);
    tapSpin();
    EXPECT_TRUE(drawn().empty());
    EXPECT_EQ(effects(), 0u);
}

// A hold turns on auto-spin, which sends the request itself. The answer is therefore given
// directly instead of through spinTo, which would tap the button first.
TEST_F(SlotLinesTest, WithTheStopButtonShowingAllLinesAreDrawnAtOnceAndRepeat) {
    slot = table();
    press();
    advance(1.1);  // hold: auto-spin on
    release();
    ASSERT_TRUE(slot->isAutoBtn());
    advance(0.5);
    answer(gameEnd("0001", win(7500, kThreeLines)));
    for (int i = 0; i < 200 && slot->getQueue().current() != "TypeGoldShow"; ++i) runFrames(1);
    runFrames(1);
    // The second argument is the number of cells on each line: five, four and three. Origin and
    // size are the ones the layer test finds, and 20 is the overhang to the left of the reels.
    const size_t all = PaylineGeometry::lineSegments(1, 5, {35, 520}, {650, 390}, 20).size() +
                       PaylineGeometry::lineSegments(2, 4, {35, 520}, {650, 390}, 20).size() +
                       PaylineGeometry::lineSegments(4, 3, {35, 520}, {650, 390}, 20).size();
    EXPECT_EQ(drawn().size(), all);
    // The three lines name 5 + 4 + 3 = 12 positions, but cells 6 and 10 each lie on two of them,
    // which leaves ten effects.
    EXPECT_EQ(effects(), 10u);  // each cell once: 2 and 5-13
    advance(kHighlight + 0.05);
    EXPECT_EQ(drawn().size(), all);  // drawn again after the highlight
    EXPECT_EQ(slot->getLineIndex(), 3u);
}

// Level 9 takes its result as gameCalculation and level 12 as gameEnd. Each round leaves its table
// and renews the transport, so the next one begins on a fresh connection.
TEST_F(SlotLinesTest, VampireAndRomanHolidayFlashTheCellsButDrawNoLine) {
    for (int level : {9, 12}) {
        slot = table(roomState(), level);
        advance(0.3);
        spinTo(win(7500, kThreeLines), "TypeGoldShow", level == 9 ? "gameCalculation" : "gameEnd");
        runFrames(2);
        EXPECT_TRUE(drawn().empty()) << level;
        EXPECT_GT(effects(), 0u) << level;
        slot->MSG_ToCustoms(nullptr);
        advance(0.5);
        newSocketTransport();
    }
}

// The next request needs both the line pass and the queue to be done, in either order. A win of
// 100 counts for about 2 s. One line takes 0.67 s and ends first, while four lines take 2.67 s and
// end after the count.
TEST_F(SlotLinesTest, ACascadeShowsOnePassThenTheNextStepWhetherTheQueueEndsBeforeOrAfter) {
    // One line: the pass ends before the count; four lines: after "TypeFinish".
    for (const char* lines : {R"([{"lineNo":1,"areaArray":"5,6,7"}])",
                              R"([{"lineNo":1,"areaArray":"5,6,7"},{"lineNo":2,"areaArray":"10,11,12"},)"
                              R"({"lineNo":3,"areaArray":"0,1,2"},{"lineNo":4,"areaArray":"10,6,2"}])"}) {
        slot = table(roomState(), 9);
        spinTo(win(100, lines), "TypeGoldShow", "gameCalculation");
        const size_t before = requests().size();
        advance(2.0);
        advance(2.0);
        EXPECT_EQ(requests().size(), before + 1) << lines;
        advance(4.0);
        EXPECT_EQ(requests().size(), before + 1) << lines;  // no second pass, no second request
        slot->MSG_ToCustoms(nullptr);
        advance(0.5);
        newSocketTransport();
    }
}

TEST_F(SlotLinesTest, StoppingMidHighlightCancelsThePendingLineAndClears) {
    slot = table();
    spinTo(win(7500, kThreeLines));
    runFrames(2);
    ASSERT_EQ(drawnLine(), 1);
    // Emptied so that the comparison below sees only what the stop call itself posts.
    jackpotFlags.clear();
    slot->ForeachCardWin(false);
    EXPECT_TRUE(drawn().empty());
    EXPECT_EQ(effects(), 0u);
    EXPECT_EQ(jackpotFlags, std::vector<bool>{false});
    advance(2 * kHighlight);
    EXPECT_TRUE(drawn().empty());  // the cancelled highlight calls nothing
    EXPECT_EQ(slot->getLineIndex(), 1u);
}

// No spin has been answered, so there are no lines to show. The missing tagged action proves that
// no later highlight is waiting either.
TEST_F(SlotLinesTest, AnEmptyListDrawsAndHighlightsNothing) {
    slot = table();
    advance(0.3);
    slot->ForeachCardWin(true);
    runFrames(2);
    EXPECT_TRUE(drawn().empty());
    EXPECT_EQ(effects(), 0u);
    EXPECT_EQ(slot->getMachine()->getEffectLayer()->getActionByTag(SlotMachine::kEffectSequenceTag), nullptr);
}

TEST_F(SlotLinesTest, TheWinCountsForItsCountTimeAndFliesOnTheNextSpin) {
    slot = table();
    spinTo(win(7500, kThreeLines));
    stepEnds = 0;
    const float d = slot->getWinCounter()->getCountSeconds();
    // The time is 2 s plus 4 s for every fifty units of 2500. Here 7500 / 2500 = 3, and 2 + 3 / 50
    // * 4 = 2.24.
    EXPECT_NEAR(d, 2.24f, 1e-4);  // 7500 / 2500
    advance(d + 0.05);
    EXPECT_EQ(slot->getQueue().current(), "TypeGoldShow");
    advance(0.1);
    EXPECT_EQ(counter(), "7500");
    EXPECT_NE(slot->getWinCounter()->getChildByName(ZQAnimation::kChipStackName), nullptr);
    advance(1.5);
    EXPECT_TRUE(slot->isSpinButtonEnabled());
    // The next spin's request flies the counter (N_SETMONEY 0.7 s later) and clears the stack.
    const size_t sent = requests().size();
    tapSpin();
    for (int i = 0; i < 40 && requests().size() == sent; ++i) runFrames(1);
    ASSERT_EQ(requests().size(), sent + 1);
    // Reset in the frame where the request goes out, so the flight is timed from there: nothing
    // after 0.65 s, one post after 0.75 s.
    setMoney = 0;
    EXPECT_EQ(slot->getWinCounter()->getChiplbl(), nullptr);
    EXPECT_EQ(slot->getWinCounter()->getChildByName(ZQAnimation::kChipStackName), nullptr);
    advance(0.65);
    EXPECT_EQ(setMoney, 0);
    advance(0.1);
    EXPECT_EQ(setMoney, 1);
}

// The count would last 2.24 s and is cut short at about half a second. The later wait runs well
// past its natural end, and a second step end there would move the queue twice.
TEST_F(SlotLinesTest, AReleaseDuringTheCountFastForwardsAndTheQueueAdvancesOnce) {
    slot = table();
    spinTo(win(7500, kThreeLines));
    stepEnds = 0;
    advance(0.5);
    press();
    runFrames(1);
    release();
    runFrames(1);
    EXPECT_EQ(counter(), "7500");
    EXPECT_EQ(stepEnds, 1);
    EXPECT_FALSE(slot->getWinCounter()->isCounting());
    advance(4);
    EXPECT_EQ(stepEnds, 1);
    EXPECT_TRUE(slot->isSpinButtonEnabled());
}

// The prop and the multiplier send a new total, so only the difference from 7500 is counted: 15000
// - 7500 = 7500. The gold card sends an extra amount, which is counted whole and added: 7500 +
// 5000 = 12500.
TEST_F(SlotLinesTest, PropAndMultiplierAndGoldCardStepsCountOnTheSameLabel) {
    struct Case {
        std::string extra;
        std::string step;
        int amount;  // counted by the step
        int sum;     // the win sum at its end
    };
    const std::vector<Case> cases = {
        {R"(,"propType":0,"propNewNum":15000)", "TypePropsChips", 15000 - 7500, 15000},
        {R"(,"lSMultiple":3,"newgetMoney":22500)", "TypeMultipleOld", 22500 - 7500, 22500},
        {R"(,"goldcardMoney":5000)", "TypeGetCardLevRew", 5000, 12500},
    };
    ZQMData::getInstance()->setFirstCardLevTip(1);
    for (const auto& c : cases) {
        slot = table();
        spinTo(win(7500, kThreeLines, c.extra), c.step);
        // The sum already has its final value while the label is still counting towards it.
        EXPECT_EQ(slot->getSpin().winSum, c.sum) << c.step;
        EXPECT_TRUE(slot->getWinCounter()->isCounting()) << c.step;
        EXPECT_NEAR(slot->getWinCounter()->getCountSeconds(),
                    2 + static_cast<float>(c.amount) / 2500 / 50 * 4, 1e-4) << c.step;
        advance(slot->getWinCounter()->getCountSeconds() + 0.15);
        EXPECT_EQ(counter(), std::to_string(c.sum)) << c.step;
        EXPECT_NE(slot->getQueue().current(), c.step);
        slot->MSG_ToCustoms(nullptr);
        advance(0.5);
        newSocketTransport();
    }
}

// The queue has finished by the time Gold_Romve is called, so its counts belong to no step and
// must not post a step end. A result of 15000 stays on the label, while 0 makes the label leave.
TEST_F(SlotLinesTest, DoubleUpSettlementPostsNoStepEndAndALossEndsInEndMoney) {
    slot = table();
    spinTo(win(7500, kThreeLines));
    advance(5);
    ASSERT_TRUE(slot->isSpinButtonEnabled());
    stepEnds = 0;
    slot->Gold_Romve(15000);
    advance(4);
    EXPECT_EQ(stepEnds, 0);
    EXPECT_EQ(counter(), "15000");
    setMoney = 0;
    slot->Gold_Romve(0);
    advance(2.5);
    EXPECT_EQ(stepEnds, 0);
    // endMoney flew the label: "N_SETMONEY" once the flight lands.
    EXPECT_EQ(slot->getWinCounter()->getChiplbl(), nullptr);
    advance(1);
    EXPECT_GE(setMoney, 1);
}

TEST_F(SlotLinesTest, ChipStackPlaysEffectFourForItsTimelineAndGoesOnce) {
    // The sounds are loaded and switched on before the table is made, so that the chip effect
    // shows up in the audio engine's list of calls.
    ZQSound::getInstance()->LoadRecMusic();
    ZQMData::getInstance()->SetEfficIsPlay(true);
    ZQSound::getInstance()->preloadMusic(1, ZQMData::Multi);
    slot = table();
    spinTo(win(7500, kThreeLines));
    ZQAnimation* fx = slot->getWinCounter();
    // Effect 4 plays until a stop call names its play.
    auto playing4 = [] {
        const auto& audio = engine::AudioEngine::instance();
        unsigned id = 0;
        for (const auto& c : audio.callsTo("playEffect"))
            if (c.file.find("effic_4") != std::string::npos) id = c.id;
        if (id == 0) return false;
        for (const auto& c : audio.callsTo("stopEffect"))
            if (c.id == id) return false;
        return true;
    };
    ASSERT_NE(fx->getChipTimeline(), nullptr);
    // The duration is in frames, and the frame interval turns it into seconds. The sound is then
    // checked 0.05 s before and after that moment.
    const float length = fx->getChipTimeline()->getDuration() * engine::Timeline::kFrameInterval;
    EXPECT_TRUE(playing4());
    advance(length - 0.05);
    EXPECT_TRUE(playing4());
    advance(0.1);
    EXPECT_FALSE(playing4());
    fx->RemoveChipdown({100, 100});
    EXPECT_EQ(fx->getChildByName(ZQAnimation::kChipStackName), nullptr);
    // Counted after the stack has lost its name but before its node is gone. The node stays a
    // child while it flies, so the count drops by one only later, and a second call no longer
    // finds it by name.
    size_t stacks = fx->getChildrenCount();
    advance(0.75);
    EXPECT_EQ(fx->getChildrenCount(), stacks - 1);
    fx->RemoveChipdown({100, 100});  // finds nothing
    EXPECT_EQ(fx->getChildrenCount(), stacks - 1);
}

} // namespace

namespace {

TEST_F(SlotLinesTest, LinesOutsideTheTableDrawNothingButTheirCellsFlash) {
    slot = table();
    spinTo(win(5000, R"([{"lineNo":0,"areaArray":"5,6,7"},{"lineNo":26,"areaArray":"10,11,12"},)"
                     R"({"lineNo":3,"areaArray":"0,1,2,3,4,9"}])"));
    runFrames(1);
    // Sorted longest first: line 3 with six positions, its boxes clamped to five.
    const auto five = PaylineGeometry::lineSegments(3, 5, {35, 520}, {650, 390}, 20);
    EXPECT_EQ(drawn().size(), five.size());
    advance(kHighlight);
    EXPECT_TRUE(drawn().empty());  // line 0
    EXPECT_GT(effects(), 0u);
    advance(kHighlight);
    EXPECT_TRUE(drawn().empty());  // line 26
    EXPECT_GT(effects(), 0u);
}

} // namespace

namespace {

TEST_F(SlotLinesTest, EachLinePressLeavesOnePreviewAndTheSpinRemovesIt) {
    slot = table();
    engine::Node* line = SlotFunction::seekNodeByName(slot, "btn_line");
    for (int i = 0; i < 3; ++i) {
        InputSimulator::tapAt(InputSimulator::centreOf(line));
        runFrames(1);
        EXPECT_EQ(tagged(Slot::kLinePreviewTag), 1u) << i;
    }
    auto* preview = dynamic_cast<ZQLine*>(slot->getChildByTag(Slot::kLinePreviewTag));
    ASSERT_NE(preview, nullptr);
    EXPECT_EQ(preview->getLineNo(), 3);
    EXPECT_EQ(preview->getPoints(), PaylineGeometry::previewPoints(3));
    ASSERT_FALSE(preview->getDrawNode()->getPrimitives().empty());
    EXPECT_FLOAT_EQ(preview->getDrawNode()->getPrimitives().front().radius, 3);
    tapSpin();
    EXPECT_EQ(tagged(Slot::kLinePreviewTag), 0u);
}

} // namespace
