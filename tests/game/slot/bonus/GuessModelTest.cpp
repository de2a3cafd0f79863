// The double-up's rules without a scene.
#include <climits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "game/slot/bonus/GuessModel.h"

namespace {

using Result = GuessModel::Result;

// fold takes the reply as a plain character buffer. The copy has no terminating zero, so parsing
// must go by the buffer's size.
std::vector<char> bytes(const std::string& s) { return std::vector<char>(s.begin(), s.end()); }

// The order of the form fields is part of the contract, so whole strings are compared. The colour
// travels as type, 1 for red and 0 for black.
TEST(GuessModelTest, BodyKeepsTheServersOrderAndTheLogMasksTheSignature) {
    const std::string md5 = "0cc175b9c0f1b6a831c399e269772661";
    EXPECT_EQ(GuessModel::body("100234", "0", GuessModel::kRed, md5),
              "userCode=100234&bigType=0&type=1&md5=0cc175b9c0f1b6a831c399e269772661&activeType=0");
    EXPECT_EQ(GuessModel::body("100234", "0", GuessModel::kBlack, md5),
              "userCode=100234&bigType=0&type=0&md5=0cc175b9c0f1b6a831c399e269772661&activeType=0");
    // Values are encoded once by the form builder.
    EXPECT_EQ(GuessModel::body("a&b", "0", GuessModel::kRed, "x"), "userCode=a%26b&bigType=0&type=1&md5=x&activeType=0");
    // logBody takes no signature at all; the line gets a fixed *** in its place and otherwise
    // keeps the same fields in the same order.
    const std::string line = GuessModel::logBody("100234", "0", GuessModel::kRed);
    EXPECT_EQ(line, "userCode=100234&bigType=0&type=1&md5=***&activeType=0");
    EXPECT_EQ(line.find(md5), std::string::npos);
}

// The number picks the card by its remainder: r % 5 + 2. So 0 gives 2, 4 gives 6 and 5 wraps to 2
// again, while the colour chooses between the RT and BT endings.
TEST(GuessModelTest, CardPicturesRunFromTwoToSixByColour) {
    EXPECT_EQ(GuessModel::cardPicture(0, GuessModel::kRed), "quorvel/card/pk_2_RT.png");
    EXPECT_EQ(GuessModel::cardPicture(4, GuessModel::kBlack), "quorvel/card/pk_6_BT.png");
    EXPECT_EQ(GuessModel::cardPicture(5, GuessModel::kRed), "quorvel/card/pk_2_RT.png");
    EXPECT_EQ(GuessModel::cardPicture(UINT_MAX, GuessModel::kBlack), "quorvel/card/pk_2_BT.png");  // 4294967295 % 5 = 0
    // Fifty numbers pass ten times through the five remainders. The digit is read at the index
    // just behind the fixed prefix, so changing the path means changing that prefix here too.
    for (unsigned r = 0; r < 50; ++r) {
        const std::string name = GuessModel::cardPicture(r, GuessModel::kRed);
        const char digit = name[std::string("quorvel/card/pk_").size()];
        EXPECT_GE(digit, '2');
        EXPECT_LE(digit, '6');
    }
}

// Card n lies at (546 - 2n, 747 + 2n). For n = 7 that is 546 - 14 = 532 and 747 + 14 = 761.
TEST(GuessModelTest, PileGrowsTwoPixelsLeftAndUpPerCard) {
    EXPECT_EQ(GuessModel::pilePosition(0), engine::Vec2(546, 747));
    EXPECT_EQ(GuessModel::pilePosition(1), engine::Vec2(544, 749));
    EXPECT_EQ(GuessModel::pilePosition(7), engine::Vec2(532, 761));
}

// fold gets the transport result, the raw reply, the current amount (2000 here) and the picked
// colour. A settled reply replaces the amount, with 0 as a loss; any other outcome keeps 2000, so
// a broken reply costs the player nothing.
TEST(GuessModelTest, FoldDecidesOnlyOnTheServersAmount) {
    struct Case {
        const char* name;
        bool transportOk;
        const char* reply;
        int colour;
        Result result;
        int amount;
        bool won;
        // The colour of the turned card: the picked one after a win, the opposite one after a
        // loss. Compared for settled rows only; the value in the other rows is a filler.
        int shown;
        // A refusal gives type 0 with the server's msg as text. A reply that cannot be decided and
        // a failed transport both give type 3 with an empty text.
        int dialog;      // -1: no dialog
        const char* text;
        // False for a settled loss, where there is nothing left to double; true for wins and for
        // every outcome that did not settle.
        bool buttonsBack;
    };
    const int R = GuessModel::kRed, B = GuessModel::kBlack;
    // Two rows show how the amount is read. "99999999999" does not fit an int and is held at
    // INT_MAX. With elements 10, one without getMoney, and 0, the last readable value counts, so
    // the round is lost.
    const Case cases[] = {
        {"won red", true, R"({"code":"0001","msg":"","param":[{"getMoney":"4000"}]})", R, Result::Settled, 4000, true, R, -1, "", true},
        {"won black, a number", true, R"({"code":"0001","param":[{"getMoney":4000}]})", B, Result::Settled, 4000, true, B, -1, "", true},
        {"lost red shows black", true, R"({"code":"0001","msg":"","param":[{"getMoney":"0"}]})", R, Result::Settled, 0, false, B, -1, "", false},
        {"lost black shows red", true, R"({"code":"0001","param":[{"getMoney":"0"}]})", B, Result::Settled, 0, false, R, -1, "", false},
        {"clamped", true, R"({"code":"0001","param":[{"getMoney":"99999999999"}]})", R, Result::Settled, INT_MAX, true, R, -1, "", true},
        {"last element wins", true, R"({"code":"0001","param":[{"getMoney":"10"},{"x":1},{"getMoney":"0"}]})", R, Result::Settled, 0, false, B, -1, "", false},
        {"refused", true, R"({"code":"0007","msg":"Nothing to double","param":[]})", R, Result::Refused, 2000, false, B, 0, "Nothing to double", true},
        {"no param", true, R"({"code":"0001","msg":"m"})", R, Result::Refused, 2000, false, B, 0, "m", true},
        {"param not an array", true, R"({"code":"0001","msg":"","param":{"getMoney":"4000"}})", R, Result::Refused, 2000, false, B, 0, "", true},
        {"no getMoney", true, R"({"code":"0001","msg":"","param":[{}]})", R, Result::Undecided, 2000, false, B, 3, "", true},
        {"getMoney not a number", true, R"({"code":"0001","param":[{"getMoney":"abc"}]})", R, Result::Undecided, 2000, false, B, 3, "", true},
        {"not json", true, "<html>", R, Result::Undecided, 2000, false, B, 3, "", true},
        {"not an object", true, "[1]", R, Result::Undecided, 2000, false, B, 3, "", true},
        {"transport", false, "", R, Result::Transport, 2000, false, B, 3, "", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const GuessModel::Outcome out = GuessModel::fold(c.transportOk, bytes(c.reply), 2000, c.colour);
        EXPECT_EQ(out.result, c.result);
        EXPECT_EQ(out.amount, c.amount);
        EXPECT_EQ(out.won, c.won);
        EXPECT_EQ(out.buttonsBack, c.buttonsBack);
        // Shown colour and dialog exclude each other: a settled outcome is checked for its card,
        // any other for its dialog.
        if (c.result == Result::Settled) {
            EXPECT_EQ(out.shownColour, c.shown);
        } else {
            EXPECT_EQ(out.dialogType, c.dialog);
            EXPECT_EQ(out.dialogText, c.text);
        }
    }
}

} // namespace
