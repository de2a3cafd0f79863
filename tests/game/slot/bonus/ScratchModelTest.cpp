// The scratch lottery's server rules without a scene.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "game/slot/bonus/ScratchModel.h"

namespace {

using Failure = ScratchModel::Failure;

// The buffer handed to classify() holds exactly the characters of the text, with no terminating
// NUL, since the copy ends at s.end().
std::vector<char> bytes(const std::string& s) { return std::vector<char>(s.begin(), s.end()); }

TEST(ScratchModelTest, BodiesAskForThePanelOrACard) {
    // Whole-string compares fix the key order as well as the values; between the two requests only
    // bigType differs, 0 for the panel and 1 for a card.
    EXPECT_EQ(ScratchModel::body("100234", "abc", ScratchModel::kPanelData), "userCode=100234&md5=abc&bigType=0");
    EXPECT_EQ(ScratchModel::body("100234", "abc", ScratchModel::kBuyCard), "userCode=100234&md5=abc&bigType=1");
}

TEST(ScratchModelTest, ClassifyAndDialogsByRequest) {
    struct Case {
        const char* name;
        bool transportOk;
        const char* body;
        Failure failure;
        // What the row's failure must give from panelDialog() and cardDialog(); the zeros of the
        // None row are not compared, as the loop skips it first.
        int panelType, panelTag, cardType, cardTag;
        const char* text;
    };
    // Both "<html>" and the array "[]" count as NotJson, because the reply must be a JSON object.
    // Code 0001 alone is not success either: without param the row ends as Refused and shows its
    // msg, "x".
    const Case cases[] = {
        {"ok", true, R"({"code":"0001","msg":"","param":[]})", Failure::None, 0, 0, 0, 0, ""},
        {"transport", false, "", Failure::Transport, 3, 11, 3, 11, ""},
        {"not json", true, "<html>", Failure::NotJson, 3, 11, 3, 11, ""},
        {"not an object", true, "[]", Failure::NotJson, 3, 11, 3, 11, ""},
        {"refused", true, R"({"code":"0002","msg":"Not enough chips","param":[]})", Failure::Refused, 0, 11, 0, 12, "Not enough chips"},
        {"ok without param", true, R"({"code":"0001","msg":"x"})", Failure::Refused, 0, 11, 0, 12, "x"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        rapidjson::Document reply;
        const Failure f = ScratchModel::classify(c.transportOk, bytes(c.body), reply);
        EXPECT_EQ(f, c.failure);
        if (f == Failure::None) continue;
        const auto panel = ScratchModel::panelDialog(f, reply);
        const auto card = ScratchModel::cardDialog(f, reply);
        EXPECT_EQ(panel.type, c.panelType);
        EXPECT_EQ(panel.tag, c.panelTag);
        EXPECT_EQ(card.type, c.cardType);
        EXPECT_EQ(card.tag, c.cardTag);
        // Only a refusal carries the server's msg; the other failures leave the text empty. A
        // refusal's two dialogs share text and type 0 and differ in the tag, 11 for the panel and
        // 12 for a card.
        EXPECT_EQ(panel.text, f == Failure::Refused ? c.text : "");
        EXPECT_EQ(card.text, panel.text);
    }
}

TEST(ScratchModelTest, PanelTakesEveryTextValueThatHoldsAnInteger) {
    rapidjson::Document reply;
    ASSERT_EQ(ScratchModel::classify(true, bytes(R"({"code":"0001","msg":"","param":[{"winCode":"48213","jaskpot":"5000000",
        "enterMoney":"10000","lastWinName":"Ann","lastJaskPot":"4200000","lastTouxiangCode":"7"}]})"), reply), Failure::None);
    // One Panel takes both folds of this test, so the second can show which fields survive a reply
    // without usable values.
    ScratchModel::Panel panel;
    ScratchModel::foldPanel(panel, reply);
    EXPECT_EQ(panel.winCode, "48213");
    EXPECT_EQ(panel.jackpot, 5000000);
    EXPECT_TRUE(panel.hasPrice);
    EXPECT_EQ(panel.price, 10000);
    EXPECT_EQ(panel.lastWinName, "Ann");
    EXPECT_EQ(panel.lastPrize, 4200000);
    EXPECT_EQ(panel.lastHead, "7");
    // Values that hold no integer are not received; the fields keep theirs.
    ASSERT_EQ(ScratchModel::classify(true, bytes(R"({"code":"0001","param":[{"winCode":"abc","jaskpot":"lots",
        "enterMoney":[1]},7]})"), reply), Failure::None);
    // The bare 7 in param is no object and is passed over, and the array under enterMoney leaves
    // price at 10000.
    ScratchModel::foldPanel(panel, reply);
    EXPECT_EQ(panel.winCode, "48213");
    EXPECT_EQ(panel.jackpot, 5000000);
    EXPECT_EQ(panel.price, 10000);
}

TEST(ScratchModelTest, CardKeepsTheChipsWhenNoBalanceCame) {
    struct Case {
        const char* name;
        const char* body;
        const char* code;
        bool hasBalance;
        long long shown;  // resultChips with 90000 current chips
        bool win;
        bool hasPrice;
        long long price;
    };
    // In the loss row the balance sent equals the 90000 on hand, so only hasBalance tells it from
    // the fallback. The price comes from enterMoney or, as in the third row, from admissionFee. A
    // totalMoney too big for 64 bits becomes 9223372036854775807 and still counts as received.
    const Case cases[] = {
        {"loss", R"({"code":"0001","msg":"","param":[{"winCode":"73519","jaskpot":"5010000","enterMoney":"10000","totalMoney":"90000","isWin":"0"}]})",
         "73519", true, 90000, false, true, 10000},
        {"win", R"({"code":"0001","param":[{"winCode":"7","jaskpot":"5010000","totalMoney":"5100000","isWin":"1"}]})",
         "7", true, 5100000, true, false, 0},
        {"no totalMoney", R"({"code":"0001","param":[{"winCode":"1","isWin":"0","admissionFee":"500"}]})",
         "1", false, 90000, false, true, 500},
        {"code abc", R"({"code":"0001","param":[{"winCode":"abc","totalMoney":"x"}]})", "", false, 90000, false, false, 0},
        {"clamped", R"({"code":"0001","param":[{"totalMoney":"99999999999999999999999"}]})", "", true, 9223372036854775807LL, false, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        rapidjson::Document reply;
        ASSERT_EQ(ScratchModel::classify(true, bytes(c.body), reply), Failure::None);
        // A fresh Card per row keeps a field set by one reply out of the next row's checks.
        ScratchModel::Card card;
        ScratchModel::foldCard(card, reply);
        EXPECT_EQ(card.code, c.code);
        EXPECT_EQ(card.hasBalance, c.hasBalance);
        EXPECT_EQ(ScratchModel::resultChips(card, 90000), c.shown);
        EXPECT_EQ(card.win, c.win);
        EXPECT_EQ(card.hasPrice, c.hasPrice);
        if (c.hasPrice) {
            EXPECT_EQ(card.price, c.price);
        }
    }
}

} // namespace
