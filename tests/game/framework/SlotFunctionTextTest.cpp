/*
 * Table tests for the number and text helpers of SlotFunction, for parseIntClamped and for two
 * point helpers. They need no engine fixture, since each function is checked by its return value
 * alone. Where a number helper has both an int and a text form, the same rows run through both, so
 * the two have to agree.
 */
#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "game/framework/SlotFunction.h"
#include "game/framework/TextNumber.h"

namespace {

struct AbbrevCase {
    // Wider than int for the literals, but each row must fit an int because the loop narrows it.
    long long v;
    // Sets how long a number may be before it is shortened: with 3, 999 stays whole and 1000
    // becomes 1K; with 6, 12345 stays whole and 1234567 turns into thousands.
    int n;
    bool comma;
    const char* expected;
};

TEST(SlotFunctionNumbers, AbbreviationTable) {
    // Surplus digits are cut, not rounded, so 1999999 is 1.99M and not 2M, and trailing zeros go,
    // so 1304 passes from 1.30 to 1.3K. 1050 gives 1.04K because 1.05 as a float lies just below
    // 1.05 and the cut then drops to 1.04.
    const AbbrevCase cases[] = {
        // The worked table (n = 3 is convertStrShot).
        {999, 3, false, "999"},
        {1000, 3, false, "1K"},
        {1500, 3, false, "1.5K"},
        {1234, 3, false, "1.23K"},
        {1034, 3, false, "1.03K"},
        {1304, 3, false, "1.3K"},
        {25000, 3, false, "25K"},
        {25300, 3, false, "25.3K"},
        {123456, 3, false, "123K"},
        {1234567, 3, false, "1.23M"},
        {2000000000, 3, false, "2B"},
        {2147483647, 3, false, "2.14B"},
        {12345, 6, true, "12,345"},
        {1234567, 6, true, "1,234K"},
        {1234567, 6, false, "1234K"},
        // The single-precision cut.
        {1050, 3, false, "1.04K"},
        {1999999, 3, false, "1.99M"},
        // n = 0 is empty for every value, n <= 2 means 3.
        {0, 0, false, ""},
        {123456, 0, true, ""},
        {-5, 0, false, ""},
        {5, 1, false, "5"},
        {1234, 2, false, "1.23K"},
        {9999, -1, false, "9.99K"},
        // Negatives: the magnitude is abbreviated, the sign goes in front.
        {-999, 3, false, "-999"},
        {-1234, 3, false, "-1.23K"},
        {-12345, 6, true, "-12,345"},
        {INT_MIN, 3, false, "-2.14B"},
        {0, 3, false, "0"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(SlotFunction::convertEnNubLen(int(c.v), c.n, c.comma), c.expected)
            << c.v << " n=" << c.n << " comma=" << c.comma;
        // A row with n = 3 has to hold for four calls: both functions, each with an int and with
        // text.
        if (c.n == 3) {
            EXPECT_EQ(SlotFunction::convertStrShot(int(c.v), c.comma), c.expected) << c.v;
            EXPECT_EQ(SlotFunction::convertStrShot(std::to_string(c.v), c.comma), c.expected) << c.v;
        }
        EXPECT_EQ(SlotFunction::convertEnNubLen(std::to_string(c.v), c.n, c.comma), c.expected) << c.v;
    }
}

TEST(SlotFunctionNumbers, TextFormsReadTheNumberCheckedAndClamped) {
    // Leading blanks and one sign are accepted, and reading stops at the first character that is
    // not a digit. Text with no number at its start counts as 0, as in " - 5", where a blank
    // follows the sign.
    const std::pair<const char*, const char*> cases[] = {
        {"99999999999", "2.14B"},   // past INT_MAX: formats as INT_MAX
        {"-99999999999", "-2.14B"}, // past INT_MIN: formats as INT_MIN
        {"  1500", "1.5K"},
        {"+1500", "1.5K"},
        {"1500abc", "1.5K"},
        {"abc", "0"},
        {"", "0"},
        {"-", "0"},
        {" - 5", "0"},
    };
    for (const auto& [text, expected] : cases) EXPECT_EQ(SlotFunction::convertStrShot(text), expected) << text;
}

TEST(TextNumber, ParsesLeadingDigitsAndClamps) {
    // 2147483648 and -2147483649 lie one past each limit. The 30-digit row exceeds even 64 bits,
    // so the clamp has to act before the running value wraps. Leading zeros do not count towards
    // overflow, and a second sign ends the number.
    const std::pair<const char*, int> cases[] = {
        {"0", 0},           {"42", 42},          {"\t\n 7x", 7},          {"-2147483648", INT_MIN},
        {"2147483647", INT_MAX}, {"2147483648", INT_MAX}, {"-2147483649", INT_MIN},
        {"000000000000000000012", 12}, {"123456789012345678901234567890", INT_MAX}, {"x12", 0},
        {"+-3", 0},
    };
    for (const auto& [text, expected] : cases) EXPECT_EQ(parseIntClamped(text), expected) << text;
}

TEST(SlotFunctionNumbers, CommaGrouping) {
    // Groups are counted from the right without the sign, so -123 gets no comma and -1234 becomes
    // -1,234. INT_MIN has no positive int counterpart, so a plain negation in int would overflow.
    const std::pair<long long, const char*> ints[] = {
        {1234567, "1,234,567"}, {123456, "123,456"}, {1000, "1,000"}, {999, "999"}, {12, "12"}, {0, "0"},
        {-123, "-123"},         {-1234, "-1,234"},   {-123456, "-123,456"}, {-12, "-12"},
        {INT_MIN, "-2,147,483,648"}, {INT_MAX, "2,147,483,647"},
    };
    for (const auto& [v, expected] : ints) {
        EXPECT_EQ(SlotFunction::convertEnNub(int(v)), expected) << v;
        EXPECT_EQ(SlotFunction::convertEnNub(std::to_string(v)), expected) << v;
    }
    // Empty text and a lone sign come back unchanged, unlike the abbreviating form, which turns
    // both into "0".
    EXPECT_EQ(SlotFunction::convertEnNub(std::string("")), "");
    EXPECT_EQ(SlotFunction::convertEnNub(std::string("-")), "-");
}

TEST(SlotFunctionTexts, ClockText) {
    EXPECT_EQ(SlotFunction::convertTime(0), "00:00:00");
    EXPECT_EQ(SlotFunction::convertTime(59), "00:00:59");
    EXPECT_EQ(SlotFunction::convertTime(3661), "01:01:01");
    EXPECT_EQ(SlotFunction::convertTime(86399), "23:59:59");
    // Hours do not wrap at a day and may take three digits: 360000 / 3600 = 100.
    EXPECT_EQ(SlotFunction::convertTime(360000), "100:00:00");
}

TEST(SlotFunctionTexts, SplittingKeepsEmptyPieces) {
    using V = std::vector<std::string>;
    // The number of pieces is the number of separators plus one, so empty text gives one empty
    // piece and not an empty vector.
    EXPECT_EQ(SlotFunction::separateStr("a,,b", ","), (V{"a", "", "b"}));
    EXPECT_EQ(SlotFunction::separateStr("", ","), (V{""}));
    EXPECT_EQ(SlotFunction::separateStr(",", ","), (V{"", ""}));
    EXPECT_EQ(SlotFunction::separateStr("self,all,7,100", ","), (V{"self", "all", "7", "100"}));
    // The separator matches as a whole, so the single colon at the end stays in the last piece.
    EXPECT_EQ(SlotFunction::separateStr("a::b:", "::"), (V{"a", "b:"}));
}

TEST(SlotFunctionTexts, LevelPictureByThemeTag) {
    // Tags compare case-sensitively: "Pirates" has a picture, "pirates" has none. A tag that is
    // not known gives an empty path, while "normal" puts the level itself into the name.
    const std::pair<const char*, const char*> cases[] = {
        {"normal", "Level3.png"},      {"dragon", "Level5.png"},   {"egypt", "Level6.png"},
        {"vampire", "Level9.png"},     {"romanholiday", "Level12.png"}, {"Pirates", "Level13.png"},
        {"GWTW", "Level14.png"},       {"christmas", ""},          {"pirates", ""}, {"", ""},
    };
    for (const auto& [tag, expected] : cases) EXPECT_EQ(SlotFunction::getLevelPathByTag(3, tag), expected) << tag;
    EXPECT_EQ(SlotFunction::getLevelPathByTag(11, "normal"), "Level11.png");
}

TEST(SlotFunctionTexts, SafeCodeValidator) {
    // Only ASCII letters, digits, '-' and '_' pass, with a length of 1 to 64. The zero-byte row
    // needs its explicit length of 3; as a C string it would end after "a" and be valid.
    const std::pair<std::string, bool> cases[] = {
        {"100234", true}, {"-1", true}, {"a_b-C", true}, {"", false}, {"a/b", false}, {"..", false},
        {"a?b", false},   {"\xc3\xa9", false}, {"a b", false}, {std::string("a\0b", 3), false},
        {std::string(64, 'x'), true}, {std::string(65, 'x'), false},
    };
    for (const auto& [text, ok] : cases) EXPECT_EQ(SlotFunction::isSafeCode(text), ok) << text;
    // The second argument replaces the limit of 64 and is inclusive.
    EXPECT_TRUE(SlotFunction::isSafeCode("abcd", 4));
    EXPECT_FALSE(SlotFunction::isSafeCode("abcde", 4));
}

TEST(SlotFunctionPoints, SizeFractionsAndDistance) {
    // The size is multiplied per axis: 200 * 0.5 = 100 and 100 * 0.25 = 25.
    EXPECT_EQ(SlotFunction::getPointBySize({200, 100}, {0.5f, 0.25f}), engine::Vec2(100, 25));
    EXPECT_FLOAT_EQ(SlotFunction::lengthByP2P({1, 1}, {4, 5}), 5.0f);
}

} // namespace
