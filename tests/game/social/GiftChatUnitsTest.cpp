// The node-free rules of the gift shop, the invitations, the table chat and
// the red envelopes, and their frames and bodies.
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <rapidjson/document.h>

#include "game/framework/ZQMData.h"
#include "game/social/ChatRules.h"
#include "game/social/GiftOffers.h"
#include "game/social/InviteSelection.h"
#include "game/social/LaiseeAnswer.h"
#include "game/social/SocialRequests.h"
#include "tests/support/EngineTest.h"

namespace {

// Parse copies the strings into the document, so the result stays valid after the text is gone. A
// parse error is not reported here; the caller sees it as a document without the expected members.
rapidjson::Document parse(const std::string& text) {
    rapidjson::Document d;
    d.Parse(text.c_str());
    return d;
}

TEST(GiftOffers, ListCollapseAndAlternation) {
    rapidjson::Document d = parse(
        R"({"totalmoney":"150000","coin":"40","seeUserCode":"100235","result":[)"
        R"({"giftType":"0","giftCode":"chips10k","giftName":"10K","money":"10000","moneyType":"0","giftMoney":"10000"},)"
        R"({"giftType":"1","giftCode":"ghost"},{"giftType":"7","giftCode":"rose"},{"giftType":"1","giftCode":"a/b"},7]})");
    // The "result" array has five entries: four objects and a bare 7. The read keeps the four in
    // their order, so the indexes below match the order in the text.
    const GiftOffers::Record r = GiftOffers::read(d);
    EXPECT_EQ(r.totalmoney, "150000");
    EXPECT_EQ(r.coin, "40");
    EXPECT_EQ(r.seeUserCode, "100235");
    ASSERT_EQ(r.offers.size(), 4u);  // the number is no offer
    // "0" goes to the chips list and "1" to the featured one. "7" belongs to neither, yet its
    // offer is still read and keeps its index.
    EXPECT_EQ(GiftOffers::listOf(r.offers[0]), GiftOffers::List::Chips);
    EXPECT_EQ(GiftOffers::listOf(r.offers[1]), GiftOffers::List::Featured);
    EXPECT_EQ(GiftOffers::listOf(r.offers[2]), GiftOffers::List::None);
    EXPECT_EQ(r.offers[1].money, "");  // a missing key reads as empty
    // Only icons that exist, of codes that are safe, give a row.
    auto exists = [](const std::string& f) { return f == "give_gift/gift_chips10k_pel.csb"; };
    // The predicate stands in for the file system and knows only the chips10k layout. "ghost" is a
    // well-formed code and is refused only because its layout does not exist.
    EXPECT_TRUE(GiftOffers::shown(r.offers[0], exists));
    EXPECT_FALSE(GiftOffers::shown(r.offers[1], exists));
    EXPECT_EQ(GiftOffers::iconLayout("a/b"), "");
    // This predicate says yes to every path, so the refusal of "a/b" must come from the code
    // itself. The slash already gave an empty layout name above.
    EXPECT_FALSE(GiftOffers::shown(r.offers[3], [](const std::string&) { return true; }));
    // Rows alternate by index: even ones get 0 and odd ones the opacity passed in, here 200.
    const int opacity[] = {0, 200, 0, 200};
    for (size_t i = 0; i < 4; ++i) EXPECT_EQ(GiftOffers::rowOpacity(i, 200), opacity[i]) << i;
}

TEST(GiftOffers, GiftTextCarriesOnlySafeCodesAndACheckedAmount) {
    // Offers are filled by position, so reordering the fields of Offer changes what these cases
    // test.
    GiftOffers::Offer chips{"0", "chips10k", "", "10000", "0", ""};
    GiftOffers::Offer rose{"1", "rose", "", "5", "1", ""};
    GiftOffers::Offer odd{"0", "chips10k", "", "1,2", "0", ""};
    GiftOffers::Offer unsafe{"1", "ro,se", "", "0", "1", ""};
    // The text is four pieces joined by commas, so a comma inside any piece would shift the rest.
    // An odd amount such as "1,2" falls back to 0, while an odd gift code or user code gives no
    // text at all. The rose, of type "1", sends 0 although its offer says 5.
    EXPECT_EQ(GiftOffers::giftText("100235", chips), "self,100235,chips10k,10000");
    EXPECT_EQ(GiftOffers::giftText("100235", rose), "self,100235,rose,0");
    EXPECT_EQ(GiftOffers::giftText("100235", odd), "self,100235,chips10k,0");
    EXPECT_EQ(GiftOffers::giftText("100235", unsafe), "");
    EXPECT_EQ(GiftOffers::giftText("1,2", rose), "");
}

class GiftFramesTest : public EngineTest {
protected:
    // The user code is set before any frame is built, because checkFriends() and giveGift() put
    // 100234 in their output without being given it. The key is kept so that the expected bodies
    // end with the same one.
    void SetUp() override {
        EngineTest::SetUp();
        ZQMData::getInstance()->userCode = "100234";
        md5 = ZQMData::getInstance()->md5key();
    }
    std::string md5;
};

TEST_F(GiftFramesTest, RoomFramesKeepTheirTypes) {
    using R = SocialRequests;
    // The comparison is on exact text, so key order and quoting both count: prizeNumber is a bare
    // number while seeUserCode stays a string. An amount that is empty or not a number becomes 0,
    // which also keeps the extra "x" key of the third case out of the frame. In the invitation
    // list "1,3" is dropped, since its comma would read as two codes.
    const std::pair<std::string, std::string> cases[] = {
        {R::sendGifts("100235", "10000", "chips10k", 0),
         R"({"WebType":"SendGifts","seeUserCode":"100235","prizeNumber":10000,"giftCode":"chips10k","giftType":0})"},
        {R::sendGifts("100235", "", "rose", 1),
         R"({"WebType":"SendGifts","seeUserCode":"100235","prizeNumber":0,"giftCode":"rose","giftType":1})"},
        {R::sendGifts("100235", "abc\",\"x\":1", "rose", 1),
         R"({"WebType":"SendGifts","seeUserCode":"100235","prizeNumber":0,"giftCode":"rose","giftType":1})"},
        {R::checkFriends(10), R"({"WebType":"CheckFriends","seeUserCode":"100234","numMin":10})"},
        {R::sendFriendsInvite({"1001", "1002"}), R"({"WebType":"SendFriendsInvite","seeUserCode":"1001,1002"})"},
        {R::sendFriendsInvite({"1001", "1,3", "1002"}), R"({"WebType":"SendFriendsInvite","seeUserCode":"1001,1002"})"},
        {R::sendHandleFriend(true, "100237"), R"({"WebType":"SendHandleFriend","isAddFriend":1,"seeUserCode":"100237"})"},
        {R::sendHandleFriend(false, "100237"), R"({"WebType":"SendHandleFriend","isAddFriend":0,"seeUserCode":"100237"})"},
        {R::sendRedPage(), R"({"WebType":"SendRedPage"})"},
        {*R::sendGetRedPage("7", "25", "100"), R"({"WebType":"SendGetRedPage","giftCode":7,"lineNum":25,"betNum":100})"},
    };
    for (const auto& [got, want] : cases) EXPECT_EQ(got, want);
    // Trailing letters, an empty text, a lone sign and a number beyond 64 bits (20 nines, where
    // the unsigned limit is about 1.8e19) each give no frame instead of a wrong number.
    for (const char* bad : {"7x", "", "-", "99999999999999999999"})
        EXPECT_FALSE(R::sendGetRedPage(bad, "25", "100").has_value()) << bad;
    // One bad argument is enough to refuse the whole frame, here the line number with a space
    // inside.
    EXPECT_FALSE(R::sendGetRedPage("7", "2 5", "100").has_value());
}

TEST_F(GiftFramesTest, ChatEscapesEveryCharacterAndReadsBack) {
    // Quotes, backslashes and control characters must be escaped in JSON, while the two-byte and
    // four-byte UTF-8 characters must survive unchanged. The last text would add a second
    // "WebType" if its quotes went out raw.
    for (const std::string& text : {std::string("say \"hi\""), std::string("back\\slash"), std::string("two\nlines"),
                                   std::string("tab\there"), std::string("caf\xc3\xa9"),
                                   std::string("\xf0\x9f\x8e\xb0 777"), std::string("\",\"WebType\":\"x")}) {
        rapidjson::Document d = parse(SocialRequests::sendChat(text));
        ASSERT_TRUE(d.IsObject()) << text;
        // Exactly two members shows that no part of the text broke out of "message".
        EXPECT_EQ(d.MemberCount(), 2u);
        EXPECT_STREQ(d["WebType"].GetString(), "SendChat");
        EXPECT_EQ(d["message"].GetString(), text);
    }
}

TEST_F(GiftFramesTest, LobbyGiftBodiesAreSignedLast) {
    const std::string s = "&md5=" + md5;
    // The third argument picks between two bodies that differ in more than chanel: only the true
    // form carries giftType=1, and the two put AccessTpye and seeUserCode in opposite order. The
    // last argument adds tablesize when it is not empty, still ahead of the md5.
    EXPECT_EQ(SocialRequests::giveGift("100235", "chips10k", true, ""),
              "userCode=100234&seeUserCode=100235&AccessTpye=2&giftCode=chips10k&chanel=1&giftType=1" + s);
    EXPECT_EQ(SocialRequests::giveGift("100235", "chips10k", true, "3"),
              "userCode=100234&seeUserCode=100235&AccessTpye=2&giftCode=chips10k&chanel=1&giftType=1&tablesize=3" + s);
    EXPECT_EQ(SocialRequests::giveGift("100235", "rose", false, ""),
              "userCode=100234&AccessTpye=2&seeUserCode=100235&giftCode=rose&chanel=0" + s);
    EXPECT_EQ(SocialRequests::giveGift("100235", "rose", false, "3"),
              "userCode=100234&AccessTpye=2&seeUserCode=100235&giftCode=rose&chanel=0&tablesize=3" + s);
}

TEST(InviteSelection, SelectAllToggleAndCount) {
    InviteSelection s;
    s.add("1001", false);
    s.add("1002", false);
    s.add("1003", false);
    // selectAll() alternates: the first call marks all three rows, the next clears them. chosen()
    // gives the codes in the order they were added.
    s.selectAll();
    EXPECT_EQ(s.count(), 3);
    EXPECT_EQ(s.chosen(), (std::vector<std::string>{"1001", "1002", "1003"}));
    s.selectAll();
    EXPECT_EQ(s.count(), 0);
    EXPECT_TRUE(s.chosen().empty());
    // A row toggled by hand makes the next select-all select every row.
    s.selectAll();
    // Without this toggle the next selectAll() would clear the rows, as it did above. Unmarking
    // index 1 takes the count from 3 to 2 and puts the mode back to selecting.
    s.toggle(1);
    EXPECT_EQ(s.count(), 2);
    EXPECT_TRUE(s.selectAllMode());
    s.selectAll();
    EXPECT_EQ(s.count(), 3);
    // A mark the layout shows from the start counts.
    InviteSelection shown;
    shown.add("1001", true);
    EXPECT_EQ(shown.count(), 1);
    // Setting a mark that is already there must not count it twice.
    shown.set(0, true);
    EXPECT_EQ(shown.count(), 1);
}

TEST(ChatRules, FollowAndTouches) {
    // With 500 against 480 the rest position is 0, whatever the -20. With 138 against 480 it is
    // 342, which is 480 - 138.
    EXPECT_FLOAT_EQ(ChatRules::restY(500, 480, -20), 0);
    EXPECT_FLOAT_EQ(ChatRules::restY(138, 480, 342), 342);
    // The limit is exclusive: 39 away from the rest position still follows, exactly 40 no longer
    // does.
    EXPECT_TRUE(ChatRules::follows(-39, 0));
    EXPECT_FALSE(ChatRules::follows(-41, 0));
    EXPECT_FALSE(ChatRules::follows(-40, 0));
    EXPECT_TRUE(ChatRules::takesTouch(true, false));
    EXPECT_TRUE(ChatRules::takesTouch(false, true));
    EXPECT_FALSE(ChatRules::takesTouch(false, false));
    using T = ChatRules::TouchEnd;
    struct Case {
        bool open, beganList, endedList, beganPanel, endedPanel;
        T want;
    };
    // When open, only a touch that both began and ended outside the list closes, and the panel
    // flags change nothing. When closed, the end alone decides: on the panel it opens, wherever
    // the touch began.
    const Case cases[] = {
        {true, true, true, false, false, T::Nothing},   // inside the list
        {true, false, false, false, false, T::Close},   // outside both
        {true, true, false, false, false, T::Nothing},  // a drag out of the list
        {true, false, true, false, false, T::Nothing},  // a drag into the list
        {true, false, false, true, true, T::Close},     // on the bar's place
        {false, false, false, true, true, T::Open},
        {false, false, false, false, true, T::Open},
        {false, false, false, true, false, T::Nothing},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ChatRules::touchEnd(c.open, c.beganList, c.endedList, c.beganPanel, c.endedPanel), c.want)
            << c.open << c.beganList << c.endedList << c.beganPanel << c.endedPanel;
}

TEST(LaiseeAnswer, CodeBackTypeAndParam) {
    using K = LaiseeAnswer::Kind;
    struct Case {
        const char* json;
        K kind;
        bool caught;
        bool hasMoney;
    };
    const std::string param = R"("param":{"sendUserName":"Bob","touxiangCode":"5","prizeNumber":500,"totalMoney":1500})";
    const std::string noMoney = R"("param":{"prizeNumber":0})";
    // Open needs a code, a BackType and a param; with a code but without one of the other two the
    // answer is a Dialog, and without a code, or as an array, it is ignored. Caught needs BackType
    // 1 together with "0001" or "0002", so "0005" opens uncaught and its totalMoney of 1500 is not
    // passed on.
    const std::vector<std::pair<std::string, Case>> cases = {
        {R"({"code":"0001","BackType":1,)" + param + "}", {"", K::Open, true, true}},
        {R"({"code":"0002","BackType":1,)" + param + "}", {"", K::Open, true, true}},
        {R"({"code":"0002","BackType":0,)" + noMoney + "}", {"", K::Open, false, false}},
        {R"({"code":"0001",)" + param + "}", {"", K::Dialog, false, false}},
        {R"({"code":"0001","BackType":1})", {"", K::Dialog, false, false}},
        {R"({"code":"0005","BackType":1,)" + param + "}", {"", K::Open, false, false}},
        {R"({"msg":"x"})", {"", K::Ignore, false, false}},
        {R"([1,2])", {"", K::Ignore, false, false}},
    };
    for (const auto& [json, c] : cases) {
        rapidjson::Document d = parse(json);
        const LaiseeAnswer a = LaiseeAnswer::read(d);
        EXPECT_EQ(a.kind, c.kind) << json;
        EXPECT_EQ(a.caught, c.caught) << json;
        // The total is optional so that a missing balance is not mistaken for a balance of zero.
        EXPECT_EQ(a.totalMoney.has_value(), c.hasMoney) << json;
    }
    rapidjson::Document d = parse(R"({"code":"0001","BackType":1,)" + param + "}");
    const LaiseeAnswer a = LaiseeAnswer::read(d);
    // The prize arrives as the number 500 but is kept as text, while the total stays a number.
    EXPECT_EQ(a.prize, "500");
    EXPECT_EQ(a.sender, "Bob");
    EXPECT_EQ(a.head, "5");
    EXPECT_EQ(*a.totalMoney, 1500);
}

} // namespace
