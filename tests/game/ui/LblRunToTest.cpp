// uiLblRunTo on the three label kinds through UILabelParent: formats, the speed
// and duration forms, retargets, and surviving a stop of the label's actions.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "engine/widgets/Text.h"
#include "game/ui/uiLblRunTo.h"
#include "tests/game/ui/LblTestSupport.h"

using engine::RefPtr;
using engine::UILabelParent;

namespace {

// Runs uiLblRunTo actions on labels frame by frame and compares the texts they show, after
// checking the static formatter on its own. An action is kept in a RefPtr, since tests go on
// asking it for its state, retarget it or attach it again after the label has dropped it. This
// helper strips the grouping commas, so that shown texts can be compared as numbers.
int number(std::string s) {
    s.erase(std::remove(s.begin(), s.end(), ','), s.end());
    return std::stoi(s);
}

struct FormatCase {
    double value;
    uiLblRunTo::LblType type;
    int limit;
    const char* expected;
};

class RunToFormat : public ::testing::TestWithParam<FormatCase> {};

TEST_P(RunToFormat, FormatsTheIntegerPart) {
    const FormatCase& c = GetParam();
    EXPECT_EQ(uiLblRunTo::format(c.value, c.type, c.limit), c.expected) << c.value << " format " << c.type;
}

INSTANTIATE_TEST_SUITE_P(
    Formats, RunToFormat,
    ::testing::Values(FormatCase{1234567.9, uiLblRunTo::Plain, 4, "1234567"},
                      FormatCase{1234567, uiLblRunTo::Comma, 4, "1,234,567"},
                      FormatCase{-1234, uiLblRunTo::Comma, 4, "-1,234"},
                      FormatCase{1234567, uiLblRunTo::LenPlain, 4, "1234K"},
                      FormatCase{1234567, uiLblRunTo::LenComma, 4, "1,234K"},
                      FormatCase{1234567, uiLblRunTo::ShortPlain, 0, "1.23M"},
                      FormatCase{1234567, uiLblRunTo::ShortComma, 0, "1.23M"},
                      FormatCase{1050, uiLblRunTo::ShortPlain, 0, "1.04K"},  // the float quotient, unchanged
                      FormatCase{33554433, uiLblRunTo::LenComma, 8, "33,554,433"},
                      FormatCase{33554433, uiLblRunTo::LenComma, 4, "33.5M"},
                      FormatCase{5e12, uiLblRunTo::Plain, 0, "2147483647"},     // clamped to int
                      FormatCase{-5e12, uiLblRunTo::Plain, 0, "-2147483648"},
                      FormatCase{77, static_cast<uiLblRunTo::LblType>(9), 0, "77"}));

class RunTo : public lbltest::SceneTest {
protected:
    // The three label kinds, on stage.
    engine::Text* text() {
        auto* t = engine::Text::create("", "Arial", 20);
        scene->addChild(t);
        return t;
    }
    engine::BitmapText* bitmap() {
        auto* b = engine::BitmapText::create("", "font/number_gold.fnt");
        scene->addChild(b);
        return b;
    }
    engine::AtlasText* atlas() {
        auto* a = engine::AtlasText::create("", "font/number_atlas.png", 16, 24, "0");
        scene->addChild(a);
        return a;
    }
    // UILabelParent does not offer the text here, so the cast goes across to the label's other
    // base, LabelWidget.
    static std::string shown(UILabelParent* l) { return dynamic_cast<engine::LabelWidget*>(l)->getString(); }
    // Frames until the action reports its target shown.
    void runUntilFinished(uiLblRunTo* a, int maxFrames = 4000) {
        // The cap stops a count that never ends from hanging the run; the checks after the call
        // then fail instead.
        for (int i = 0; i < maxFrames && !a->isFinished(); ++i) runFrames(1);
    }
};

TEST_F(RunTo, SpeedSixEndsExactlyOnTheTargetOnEveryLabelKind) {
    for (UILabelParent* label : {static_cast<UILabelParent*>(text()), static_cast<UILabelParent*>(bitmap()),
                                 static_cast<UILabelParent*>(atlas())}) {
        RefPtr<uiLblRunTo> a(uiLblRunTo::create(0, 123456, uiLblRunTo::Plain, 0, 6));
        label->runAction(a.get());
        runFrames(1);
        EXPECT_NE(shown(label), "0");
        runUntilFinished(a.get());
        ASSERT_TRUE(a->isFinished());
        EXPECT_EQ(shown(label), "123456");
        // It stays on the label, idle.
        EXPECT_FALSE(a->isDone());
        EXPECT_EQ(label->getActionByTag(uiLblRunTo::kActionTag), a.get());
    }
}

TEST_F(RunTo, CountAbove2To24KeepsEveryUnit) {
    auto* t = text();
    // 33554433 is 2 to the 25th plus 1, which a float cannot hold; a count kept in a float would
    // end on 33,554,432.
    RefPtr<uiLblRunTo> a(uiLblRunTo::create(0, 33554433, uiLblRunTo::LenComma, 8, 6));
    t->runAction(a.get());
    runUntilFinished(a.get());
    EXPECT_EQ(t->getString(), "33,554,433");
}

TEST_F(RunTo, DurationFormIsLinear) {
    auto* t = text();
    // The leading float selects the duration form: 0 to 1000 in 2 s.
    RefPtr<uiLblRunTo> a(uiLblRunTo::create(2.0f, 0, 1000, uiLblRunTo::Comma, 0, 0));
    t->runAction(a.get());
    runFrames(1);
    EXPECT_EQ(t->getString(), "12");  // 500 per second for 0.025 s
    advance(1.0);
    // 1.025 s at 500 per second is 512.5, and the fraction is cut.
    EXPECT_EQ(t->getString(), "512");
    runUntilFinished(a.get());
    EXPECT_EQ(t->getString(), "1,000");
}

TEST_F(RunTo, CreatedAtZeroShowsZeroAndWaits) {
    auto* t = text();
    // Start and target are equal, so the action is finished after its first frame and then idles
    // on the label.
    RefPtr<uiLblRunTo> a(uiLblRunTo::create(0, 0, uiLblRunTo::LenComma, 4, 4));
    t->runAction(a.get());
    runFrames(1);
    EXPECT_EQ(t->getString(), "0");
    EXPECT_TRUE(a->isFinished());
    t->setString("seat text");  // nothing is set while idle
    advance(1.0);
    EXPECT_EQ(t->getString(), "seat text");
    // The arguments are the new target, the speed and the digit limit; an idle action wakes up
    // without being run again.
    a->setLblBySpeed(4000, 4, 4);
    runFrames(1);
    EXPECT_NE(t->getString(), "seat text");
    runUntilFinished(a.get());
    EXPECT_EQ(t->getString(), "4,000");  // four digits fit the limit, grouped
}

TEST_F(RunTo, RetargetContinuesFromTheShownValueAndMayReverse) {
    auto* t = text();
    RefPtr<uiLblRunTo> a(uiLblRunTo::create(0, 100000, uiLblRunTo::Plain, 0, 6));
    t->runAction(a.get());
    runFrames(5);
    const int mid = std::stoi(t->getString());
    ASSERT_GT(mid, 0);
    ASSERT_LT(mid, 100000);
    a->setLblBySpeed(200000, 6);
    runFrames(1);
    EXPECT_GT(std::stoi(t->getString()), mid);  // no restart from 0
    const int higher = std::stoi(t->getString());
    // The new target lies below the shown value, so the direction must turn in the middle of a
    // run.
    a->setLblBySpeed(10, 6);
    runFrames(1);
    EXPECT_LT(std::stoi(t->getString()), higher);
    runUntilFinished(a.get());
    EXPECT_EQ(t->getString(), "10");
}

TEST_F(RunTo, HeldActionCountsOnAfterTheLabelStoppedItsActions) {
    auto* t = text();
    RefPtr<uiLblRunTo> a(uiLblRunTo::create(0, 5000, uiLblRunTo::LenComma, 8, 6));
    t->runAction(a.get());
    runUntilFinished(a.get());
    ASSERT_EQ(t->getString(), "5,000");
    t->stopAllActions();  // a seat's clean-up
    EXPECT_EQ(t->getActionByTag(uiLblRunTo::kActionTag), nullptr);

    // The action has lost its label but still knows that it showed 5000. It is put back first and
    // then retargeted, and counts on from there.
    a->ensureRunningOn(t);
    a->setLblBySpeed(9000, 6, 8);
    runFrames(1);
    const int first = number(t->getString());
    EXPECT_GT(first, 5000);  // from the value shown, not from 0
    runUntilFinished(a.get());
    EXPECT_EQ(t->getString(), "9,000");
    // Running already: asking again adds nothing.
    a->ensureRunningOn(t);
    // A second copy under way would make two actions write the same label.
    EXPECT_EQ(t->getNumberOfRunningActions(), 1u);
}

TEST_F(RunTo, CloneCopiesTheCount) {
    RefPtr<uiLblRunTo> a(uiLblRunTo::create(0, 300, uiLblRunTo::Comma, 4, 6));
    // Only the copy is run, so start, target, type and limit must all have come over from an
    // action that never ran.
    RefPtr<uiLblRunTo> b(a->clone());
    auto* t = text();
    t->runAction(b.get());
    runUntilFinished(b.get());
    EXPECT_EQ(t->getString(), "300");
    EXPECT_EQ(b->getLimit(), 4);
}

} // namespace
