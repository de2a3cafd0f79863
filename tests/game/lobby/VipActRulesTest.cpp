// The points-activity panel's texts, its answer reader, its clock and where a
// row's gift card goes, without a scene.
#include <string>

#include <gtest/gtest.h>
#include <rapidjson/document.h>

#include "game/lobby/VipActRules.h"

namespace {

// Parse copies the strings into the document, so the text need not outlive the call. Bad JSON is
// not reported here; the callers pass well-formed text.
rapidjson::Document parse(const char* text) {
    rapidjson::Document d;
    d.Parse(text);
    return d;
}

// Seconds are cut off, not rounded: 3725 s is 1 h 2 min 5 s and shows as "01:02". Hours have at
// least two digits and do not wrap, so 360000 s shows as "100:00".
TEST(VipActRulesTest, ClockShowsHoursAndMinutesAndNothingBelowZero) {
    const struct {
        int seconds;
        const char* shown;
    } cases[] = {{3725, "01:02"}, {3600, "01:00"}, {59, "00:00"}, {0, "00:00"}, {-5, "00:00"}, {360000, "100:00"}};
    for (const auto& c : cases) EXPECT_EQ(VipActRules::clockText(c.seconds), c.shown) << c.seconds;
    EXPECT_EQ(VipActRules::pointsText(1200), "1,200");
}

// Each tick gives the number to show now and the value to keep for the next second. From 2 the
// pairs are 2 then 1, 1 then 0, and 0 then 0 from there on, which makes "21000".
TEST(VipActRulesTest, ClockRunsDownOneASecondAndStopsAtZero) {
    int left = 2;
    std::string shown;
    for (int second = 0; second < 5; ++second) {
        const VipActRules::Tick t = VipActRules::tick(left);
        ASSERT_TRUE(t.show);
        shown += std::to_string(t.shown);
        left = t.next;
    }
    EXPECT_EQ(shown, "21000");
    EXPECT_EQ(left, 0);
    EXPECT_FALSE(VipActRules::tick(-1).show);  // a negative time set by the server shows nothing
}

TEST(VipActRulesTest, ReadsTheAnswerAndItsRows) {
    rapidjson::Document d = parse(
        R"({"WebType":"CheckFbActivity","code":"0001","msg":"","param":{"activityIntegra":1200,"activityEndTime":3725,)"
        R"("isOpenOrdinary":1,"fbstr":[{"VipType":1,"number":0,"Requirement":0,"RewardName":"0","RewardAmazon":"0"},)"
        R"({"VipType":1,"number":1,"Requirement":500,"RewardName":"50000","RewardAmazon":"0"},7,)"
        R"({"VipType":0,"number":"3","Requirement":"800","RewardName":20000,"RewardAmazon":25}]}})");
    // The reader goes by the code "0001" and takes the param object. A row's node name is its
    // number plus one, so number 0 becomes "pel_1" and number "3" becomes "pel_4".
    const VipActRules::Answer a = VipActRules::read(d);
    ASSERT_TRUE(a.ok);
    EXPECT_EQ(a.points, 1200);
    EXPECT_EQ(a.secondsLeft, 3725);
    EXPECT_TRUE(a.ordinary);
    ASSERT_EQ(a.rows.size(), 3u);  // the element that is no object is left out
    EXPECT_TRUE(a.rows[0].vip);
    EXPECT_EQ(a.rows[0].nodeName(), "pel_1");
    EXPECT_FALSE(a.rows[0].hasCard());
    EXPECT_EQ(a.rows[1].requirementText(), "500");
    EXPECT_EQ(a.rows[1].rewardText(), "50K");
    EXPECT_STREQ(a.rows[1].tableName(), "vip_act_vip_bg");
    // Numbers sent as text and the reverse read alike.
    const VipActRules::Row& n = a.rows[2];
    EXPECT_FALSE(n.vip);
    EXPECT_STREQ(n.tableName(), "vip_act_nor_bg");
    EXPECT_EQ(n.nodeName(), "pel_4");
    EXPECT_EQ(n.requirement, 800);
    EXPECT_EQ(n.rewardName, "20000");
    EXPECT_TRUE(n.hasCard());
    EXPECT_EQ(n.cardText(), "$25");
}

// Three ways to get nothing: a refusing code although param holds points, an accepted code without
// param, and a root that is no object. In each the fields must keep their empty values instead of
// taking part of the answer.
TEST(VipActRulesTest, AnotherCodeOrAMissingParamReadsAsNothing) {
    for (const char* text : {R"({"WebType":"CheckFbActivity","code":"0003","msg":"","param":{"activityIntegra":5}})",
                             R"({"WebType":"CheckFbActivity","code":"0001"})", "[1,2]"}) {
        rapidjson::Document d = parse(text);
        const VipActRules::Answer a = VipActRules::read(d);
        EXPECT_TRUE(a.rows.empty()) << text;
        EXPECT_EQ(a.points, 0) << text;
        EXPECT_FALSE(a.ordinary) << text;
    }
    rapidjson::Document refused = parse(R"({"code":"0003","param":{}})");
    EXPECT_FALSE(VipActRules::read(refused).ok);
}

// The amount is kept as text, so an empty string and "0" both have to mean that there is no card.
TEST(VipActRulesTest, GiftCardOnlyForAValueOtherThanZero) {
    const struct {
        const char* amazon;
        bool card;
    } cases[] = {{"", false}, {"0", false}, {"25", true}};
    for (const auto& c : cases) {
        VipActRules::Row r;
        r.rewardAmazon = c.amazon;
        EXPECT_EQ(r.hasCard(), c.card) << c.amazon;
    }
}

// A Span holds x, width, anchor and scale, and its right edge is x + width * scale * (1 - anchor).
// besideX adds half the text's width to that edge, as the text is centred on the result.
TEST(VipActRulesTest, GiftTextGoesRightAfterTheRewardWhateverItsAnchor) {
    // Centred reward 60 wide at 240: right edge 270; a 20-wide text centred 10 further on.
    EXPECT_FLOAT_EQ(VipActRules::besideX({240, 60, 0.5f, 1}, 20), 280);
    // Left-anchored and scaled by 2: the edge is 120 right of x.
    EXPECT_FLOAT_EQ((VipActRules::Span{100, 60, 0, 2}).rightEdge(), 220);
    // With anchor 1 the node lies wholly left of x, so the edge is x itself. The extra parentheses
    // are needed because the macro would otherwise split the braced list at its commas.
    EXPECT_FLOAT_EQ((VipActRules::Span{100, 60, 1, 1}).rightEdge(), 100);
}

} // namespace
