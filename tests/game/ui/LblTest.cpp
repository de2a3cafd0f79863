// Number modes and the per-frame count of ZQLbl, with its state in the value slot.
#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <string>
#include <vector>

#include "engine/widgets/Text.h"
#include "game/ui/ZQLbl.h"
#include "tests/game/ui/LblTestSupport.h"

using engine::Text;
using engine::Value;

namespace {

// Checks ZQLbl's number formatting on its own and then the count it runs on a label. setStringNub
// shows a number at once; setStringRunNub schedules a per-frame count under kScheduleKey and keeps
// its state as a map in the label's value slot. Because the state sits on the label and not in the
// ZQLbl object, many tests use a temporary wrapper and the count goes on without it. A count is
// over when its schedule entry is gone.
struct FormatCase {
    const char* digits;
    int mode;
    bool comma;
    const char* expected;
};

class LblFormat : public ::testing::TestWithParam<FormatCase> {};

// Modes 4, 5 and 7 give the number of digits that may show. Thousands are cut off until the rest
// fits: in mode 5 25000000000 stops at 25,000M, in mode 4 it goes on to 25B. Cut digits are
// dropped without rounding, so 999999 becomes 999K. Mode -3 stops at K and keeps the fraction.
TEST_P(LblFormat, Formats) {
    const FormatCase& c = GetParam();
    EXPECT_EQ(ZQLblCore::StrToEnglishNub(c.digits, c.comma, c.mode), c.expected)
        << c.digits << " mode " << c.mode << " comma " << c.comma;
}

// The worked table: each input under modes -3, -1, 4, 5, 7 (comma on) and 4 (comma off).
INSTANTIATE_TEST_SUITE_P(
    WorkedTable, LblFormat,
    ::testing::Values(
        FormatCase{"500", -3, true, "500"}, FormatCase{"1000", -3, true, "1K"}, FormatCase{"1500", -3, true, "1.5K"},
        FormatCase{"12345", -3, true, "12.345K"}, FormatCase{"999999", -3, true, "999.999K"},
        FormatCase{"1234567", -3, true, "1234.567K"}, FormatCase{"25000000000", -3, true, "25000000K"},
        FormatCase{"500", -1, true, "500"}, FormatCase{"1000", -1, true, "1,000"},
        FormatCase{"1500", -1, true, "1,500"}, FormatCase{"12345", -1, true, "12,345"},
        FormatCase{"999999", -1, true, "999,999"}, FormatCase{"1234567", -1, true, "1,234,567"},
        FormatCase{"25000000000", -1, true, "25,000,000,000"},
        FormatCase{"500", 4, true, "500"}, FormatCase{"1000", 4, true, "1,000"}, FormatCase{"1500", 4, true, "1,500"},
        FormatCase{"12345", 4, true, "12K"}, FormatCase{"999999", 4, true, "999K"},
        FormatCase{"1234567", 4, true, "1,234K"}, FormatCase{"25000000000", 4, true, "25B"},
        FormatCase{"500", 5, true, "500"}, FormatCase{"1000", 5, true, "1,000"}, FormatCase{"1500", 5, true, "1,500"},
        FormatCase{"12345", 5, true, "12,345"}, FormatCase{"999999", 5, true, "999K"},
        FormatCase{"1234567", 5, true, "1,234K"}, FormatCase{"25000000000", 5, true, "25,000M"},
        FormatCase{"500", 7, true, "500"}, FormatCase{"1000", 7, true, "1,000"}, FormatCase{"1500", 7, true, "1,500"},
        FormatCase{"12345", 7, true, "12,345"}, FormatCase{"999999", 7, true, "999,999"},
        FormatCase{"1234567", 7, true, "1,234,567"}, FormatCase{"25000000000", 7, true, "25,000M"},
        FormatCase{"500", 4, false, "500"}, FormatCase{"1000", 4, false, "1000"}, FormatCase{"1500", 4, false, "1500"},
        FormatCase{"12345", 4, false, "12K"}, FormatCase{"999999", 4, false, "999K"},
        FormatCase{"1234567", 4, false, "1234K"}, FormatCase{"25000000000", 4, false, "25B"}));

// The sign does not count as a digit: -1234 still fits mode 4, and -123 gets no comma after its
// sign. Values beyond the int range pass because the formatter works on the digits as text.
INSTANTIATE_TEST_SUITE_P(
    MoreRows, LblFormat,
    ::testing::Values(
        // Short thousands: trailing zeros go, the comma flag is ignored.
        FormatCase{"25000", -3, false, "25K"}, FormatCase{"1250", -3, false, "1.25K"},
        FormatCase{"1500000", -3, true, "1500K"}, FormatCase{"10000", -3, false, "10K"},
        FormatCase{"1000000", -3, true, "1000K"}, FormatCase{"999", -3, true, "999"},
        FormatCase{"1001", -3, true, "1.001K"},
        // Signs are kept in front of the formatted digits.
        FormatCase{"-123", -1, true, "-123"}, FormatCase{"-1234", -1, true, "-1,234"},
        FormatCase{"-1234", 4, true, "-1,234"}, FormatCase{"-12345", 4, true, "-12K"},
        FormatCase{"-500", -3, true, "-500"}, FormatCase{"-1500", -3, true, "-1.5K"},
        FormatCase{"-2147483648", -1, true, "-2,147,483,648"},
        // Longer than any int.
        FormatCase{"123456789012", -1, true, "123,456,789,012"}, FormatCase{"123456789012", 4, true, "123B"},
        FormatCase{"123456789012", 5, false, "123B"}, FormatCase{"1234567890123", 4, true, "1,234B"},
        FormatCase{"98765432109", 7, true, "98,765M"},
        // Modes below 3 other than -3 leave the digits as they are.
        FormatCase{"12345", 2, true, "12,345"}, FormatCase{"12345", 0, false, "12345"},
        FormatCase{"", -1, true, ""}, FormatCase{"", -3, true, ""}));

using Lbl = lbltest::SceneTest;

// The parent holds the label, so the returned pointer is good only while the label stays in the
// tree.
Text* makeText(engine::Node* parent) {
    Text* t = Text::create("", "Arial", 20);
    parent->addChild(t);
    return t;
}

// Runs until the count unschedules itself; returns every text shown on the way.
std::vector<std::string> countFrames(Text* t, int maxFrames, const std::function<void()>& frame) {
    std::vector<std::string> shown;
    // The schedule is checked before each frame, so the last text collected is the one from the
    // frame that ended the count. Reaching maxFrames also ends the loop, which is why callers
    // check isScheduled themselves.
    for (int i = 0; i < maxFrames && t->isScheduled(ZQLblCore::kScheduleKey); ++i) {
        frame();
        shown.push_back(t->getString());
    }
    return shown;
}

TEST_F(Lbl, EmptySlotGetsTheDefaultMapAndPlainText) {
    Text* t = makeText(scene);
    ZQLbl<Text>(t).setStringNub("1234567", -1, false);
    EXPECT_EQ(t->getString(), "1234567");
    const Value& slot = t->getValueSlot();
    ASSERT_EQ(slot.getType(), Value::Type::IntKeyMap);
    const auto& map = slot.asIntKeyMap();
    EXPECT_EQ(map.size(), 7u);
    EXPECT_EQ(map.at(ZQLblCore::kMode).asInt(), -1);
    // The text form shows 1234567 but leaves the stored current value at 0; a later count that
    // starts from the stored value would not know of it.
    EXPECT_EQ(map.at(ZQLblCore::kCurrent).asInt(), 0);
    EXPECT_FLOAT_EQ(map.at(ZQLblCore::kRate).asFloat(), 0.0f);
    EXPECT_FALSE(map.at(ZQLblCore::kComma).asBool());
}

TEST_F(Lbl, IntFormStoresTheValueAndUsesTheStoredMode) {
    Text* t = makeText(scene);
    ZQLbl<Text> lbl(t);
    // The arguments are start, target, comma flag, factor, mode and seconds. Here the call serves
    // to put mode 4 and the comma flag into the slot.
    lbl.setStringRunNub(0, 12345, true, 1, 4, -1);   // stores mode 4
    // The mode passed is -1, yet the stored mode 4 decides: 98765 has five digits and shows as
    // 98K.
    lbl.setStringNub(98765, -1);
    EXPECT_EQ(t->getString(), "98K");
    EXPECT_EQ(t->getValueSlot().asIntKeyMap().at(ZQLblCore::kCurrent).asInt(), 98765);
    // The text form never stores.
    lbl.setStringNub("5", 4, true);
    EXPECT_EQ(t->getValueSlot().asIntKeyMap().at(ZQLblCore::kCurrent).asInt(), 98765);
}

TEST_F(Lbl, ASlotHoldingOtherDataIsLeftAlone) {
    Text* t = makeText(scene);
    t->setValueSlot(Value("button data"));
    ZQLbl<Text>(t).setStringNub("1500", -1, true);
    EXPECT_EQ(t->getString(), "1,500");
    EXPECT_EQ(t->getValueSlot().asString(), "button data");
    // The slot already holds a string, so there is no map to keep a count in. The string must not
    // be overwritten, and the label still reaches 100 within a few frames.
    ZQLbl<Text>(t).setStringRunNub(0, 100, true, 1, -1, -1);
    runFrames(5);
    EXPECT_EQ(t->getValueSlot().asString(), "button data");
    EXPECT_EQ(t->getString(), "100");
}

TEST_F(Lbl, FactorOneEndsOnTheTargetWithUnitSteps) {
    Text* t = makeText(scene);
    ZQLbl<Text>(t).setStringRunNub(0, 1000, false, 1, -1, -1);
    EXPECT_EQ(t->getString(), "0");
    std::vector<int> values;
    // The cap keeps a count that never settles from looping for ever; the schedule check below
    // then reports it.
    for (int i = 0; i < 2000 && t->isScheduled(ZQLblCore::kScheduleKey); ++i) {
        runFrames(1);
        values.push_back(std::stoi(t->getString()));
    }
    ASSERT_FALSE(t->isScheduled(ZQLblCore::kScheduleKey));
    ASSERT_GE(values.size(), 3u);
    EXPECT_EQ(values.front(), 25);  // 2.5 % of 1000 in the first frame
    EXPECT_EQ(values.back(), 1000);
    // The approach ends in steps of one.
    size_t n = values.size();
    EXPECT_EQ(values[n - 2], 1000);  // reached, then the reached frame shows it again
    // Steps shrink with the distance left but not below one, otherwise the count would stall short
    // of the target.
    EXPECT_EQ(values[n - 3], 999);
    for (size_t i = 1; i < n; ++i) EXPECT_GE(values[i], values[i - 1]);
}

TEST_F(Lbl, TimedCountStepsLinearlyAndOvershootsOneFrame) {
    Text* t = makeText(scene);
    // 1000 in 2 s is 500 per second, or 12.5 a frame of 0.025 s, cut to 12.
    ZQLbl<Text>(t).setStringRunNub(0, 1000, true, 1, -1, 2);
    std::vector<std::string> shown = countFrames(t, 400, [this] { runFrames(1); });
    ASSERT_FALSE(t->isScheduled(ZQLblCore::kScheduleKey));
    EXPECT_EQ(shown.front(), "12");  // int(500 x 0.025)
    ASSERT_GE(shown.size(), 2u);
    // 83 steps of 12 give 996, still short, so the 84th goes to 1008. The frame after it corrects
    // the text to the target.
    EXPECT_EQ(shown[shown.size() - 2], "1,008");
    EXPECT_EQ(shown.back(), "1,000");
    EXPECT_EQ(shown.size(), 85u);  // 84 steps of 12, then the target
}

TEST_F(Lbl, CountDownEnds) {
    Text* t = makeText(scene);
    ZQLbl<Text> lbl(t);
    // The int form stores 5000 as the current value, which the next call picks up.
    lbl.setStringNub(5000, -1);
    // A start of -1 means the stored current value, so this count runs from 5000 down to 1200.
    lbl.setStringRunNub(-1, 1200, true, 2, -1, -1);
    EXPECT_EQ(t->getString(), "5,000");
    countFrames(t, 4000, [this] { runFrames(1); });
    EXPECT_FALSE(t->isScheduled(ZQLblCore::kScheduleKey));
    EXPECT_EQ(t->getString(), "1,200");
}

TEST_F(Lbl, TargetEqualToCurrentStopsOnTheNextFrame) {
    Text* t = makeText(scene);
    // The count is scheduled even with nothing to do and takes itself off when it finds the target
    // reached.
    ZQLbl<Text>(t).setStringRunNub(700, 700, true, 1, -1, -1);
    EXPECT_TRUE(t->isScheduled(ZQLblCore::kScheduleKey));
    runFrames(2);
    EXPECT_FALSE(t->isScheduled(ZQLblCore::kScheduleKey));
    EXPECT_EQ(t->getString(), "700");
}

TEST_F(Lbl, StaleRateTowardsALowerTargetStillEnds) {
    Text* t = makeText(scene);
    ZQLbl<Text> lbl(t);
    lbl.setStringRunNub(0, 1000, true, 1, -1, 2);  // leaves a rate of +500 behind
    countFrames(t, 400, [this] { runFrames(1); });
    ASSERT_EQ(t->getString(), "1,000");
    // Without a time of its own this count finds the old rate of +500 in the slot, which points
    // away from 100. It must still come down and end.
    lbl.setStringRunNub(-1, 100, true, 1, -1, -1);
    countFrames(t, 4000, [this] { runFrames(1); });
    EXPECT_FALSE(t->isScheduled(ZQLblCore::kScheduleKey));
    EXPECT_EQ(t->getString(), "100");
}

TEST_F(Lbl, LinearCountToTheIntLimitEndsThere) {
    Text* t = makeText(scene);
    // A step is about 26.8 million, so the last one would pass the largest int. The count must
    // stop at the limit and not wrap round to negative values.
    ZQLbl<Text>(t).setStringRunNub(0, INT_MAX, false, 1, -1, 2);
    countFrames(t, 400, [this] { runFrames(1); });
    EXPECT_FALSE(t->isScheduled(ZQLblCore::kScheduleKey));
    EXPECT_EQ(t->getString(), "2147483647");
    // And down to the lowest.
    ZQLbl<Text>(t).setStringRunNub(0, INT_MIN, false, 1, -1, 1);
    countFrames(t, 400, [this] { runFrames(1); });
    EXPECT_FALSE(t->isScheduled(ZQLblCore::kScheduleKey));
    EXPECT_EQ(t->getString(), "-2147483648");
}

TEST_F(Lbl, ReturnedSizeIsTheFinalTexts) {
    Text* t = makeText(scene);
    // The size returned is that of the finished text, so a caller can lay out for it while the
    // label still shows "0".
    engine::Size size = ZQLbl<Text>(t).setStringRunNub(0, 1234567, true, 1, -1, -1);
    // The probe uses the same font and size as the label, which makes the two sizes comparable.
    Text* probe = Text::create("1,234,567", "Arial", 20);
    EXPECT_EQ(size, probe->getContentSize());
    EXPECT_EQ(t->getString(), "0");
    EXPECT_LT(t->getContentSize().width, size.width);
}

TEST_F(Lbl, BitmapFontLabelCountsToo) {
    engine::BitmapText* b = engine::BitmapText::create("", "font/number_gold.fnt");
    scene->addChild(b);
    ZQLbl<engine::BitmapText>(b).setStringRunNub(0, 2500000, false, 1, -1, 3);
    // The count takes 3 s; the extra 0.2 s leaves room for the frames that pass the target and
    // then set it.
    advance(3.2);
    EXPECT_FALSE(b->isScheduled(ZQLblCore::kScheduleKey));
    EXPECT_EQ(b->getString(), "2500000");
    EXPECT_FLOAT_EQ(b->getContentSize().width, 7 * 20.0f);  // the font's digit advance
}

} // namespace
