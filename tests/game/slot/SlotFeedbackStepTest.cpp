/*
 * Answers a spin that wins nothing but asks for feedback, then checks the queue step this causes.
 * While the dialog is on the table the step stays current and the spin button is off, and removing
 * the dialog lets the queue go on. If another node already holds the dialog's tag, no dialog is
 * made and the queue runs through to its last step.
 */
#include <gtest/gtest.h>

#include "game/economy/feedback.h"
#include "tests/game/slot/SlotSpinSupport.h"

namespace {

using slottest::gameEnd;
using slottest::view;

class SlotFeedbackStepTest : public slottest::SlotSpinTest {
protected:
    void spinWithFeedback() {
        tapSpin();
        advance(0.55);
        answer(gameEnd("0001", R"({"totalMoney":122500,"getMoney":0,"isShowFeedback":1,"viewSet":)" + view(15, 3) + "}"));
        settle(5.0);
    }
    // Searches by type and not by tag, so the plain node that occupies the tag in the second test
    // is not mistaken for a dialog.
    feedbackIndex* dialog() {
        for (engine::Node* c : slot->getChildren())
            if (auto* d = dynamic_cast<feedbackIndex*>(c)) return d;
        return nullptr;
    }
};

TEST_F(SlotFeedbackStepTest, TheStepShowsTheRateUsDialogAndGoesOnWhenItGoes) {
    slot = table();
    spinWithFeedback();
    feedbackIndex* shown = dialog();
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->getTag(), feedbackIndex::kSlotTag);
    EXPECT_EQ(shown->getLocalZOrder(), feedbackIndex::kSlotZ);
    EXPECT_EQ(slot->getQueue().current(), "feedback");
    EXPECT_FALSE(slot->isSpinButtonEnabled());
    shown->removeFromParent();
    settle(1.0);
    EXPECT_NE(slot->getQueue().current(), "feedback");
    EXPECT_TRUE(slot->isSpinButtonEnabled());
}

TEST_F(SlotFeedbackStepTest, WithItsTagTakenTheStepGoesOnAtOnce) {
    slot = table();
    engine::Node* taken = engine::Node::create();
    slot->addChild(taken, 1, feedbackIndex::kSlotTag);
    spinWithFeedback();
    EXPECT_EQ(dialog(), nullptr);
    EXPECT_EQ(slot->getQueue().current(), "TypeFinish");
    EXPECT_TRUE(slot->isSpinButtonEnabled());
}

} // namespace
