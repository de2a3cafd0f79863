// The wheel's rules without a scene.
#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "game/framework/net/ReplyRead.h"
#include "game/slot/bonus/WheelModel.h"
#include "testserver/Form.h"

namespace {

using Stage = WheelModel::Stage;
using Failure = WheelModel::Failure;
using Pairs = std::vector<std::pair<std::string, std::string>>;

TEST(WheelModelTest, RollToIndexTurnsForwardAndStopsOnTheSector) {
    struct Case {
        int n;
        float r;
        int index;
        // False for a wheel of no sectors, n = 0; the row's other expectations are then skipped.
        bool turns;
        // The sector index after reduction: 99 on 12 sectors is 3 and -25 is 11, while -1 is kept
        // as it is.
        int stopsOn;
        float delta;  // < 0: not checked
        int ticks;    // < 0: not checked
    };
    // A tick stands for each full 30 degrees of delta: from 725 to sector -1 the turn is 1105, and
    // 1105 / 30 = 36.8 gives 36. The target there is 1830, which is 5 × 360 + 30, the resting
    // angle of sector -1.
    const Case cases[] = {
        {12, 0, 0, true, 0, 1080, 36},
        {12, 350, 0, true, 0, 730, -1},
        {12, 0, -1, true, -1, 1110, 37},       // the Part's turn for "missing"
        {12, 725, -1, true, -1, 1105, 36},
        {12, 0, 12, true, 0, 1080, 36},        // reduced modulo 12
        {12, 10, 99, true, 3, 980, -1},
        {12, 0, -25, true, 11, 750, 25},
        {0, 0, 3, false, 0, -1, -1},
        {0, 123, -1, false, 0, -1, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.n) + " " + std::to_string(c.r) + " " + std::to_string(c.index));
        const WheelModel::Turn t = WheelModel::rollToIndex(c.n, c.r, c.index);
        EXPECT_EQ(t.turns, c.turns);
        if (!c.turns) continue;
        EXPECT_EQ(t.index, c.stopsOn);
        if (c.delta >= 0) {
            EXPECT_FLOAT_EQ(t.delta, c.delta);
        }
        if (c.ticks >= 0) {
            EXPECT_EQ(t.ticks, c.ticks);
        }
        EXPECT_GE(t.ticks, 1);
        EXPECT_GT(t.delta, 360.0f);
        EXPECT_LE(t.delta, 1440.0f);
        EXPECT_FLOAT_EQ(t.target, c.r + t.delta);
        // The sector stops under the pointer: the disc's angle mod 360 is -index × 30.
        float rest = std::fmod(t.target + static_cast<float>(t.index) * 30.0f, 360.0f);
        // Float rounding can leave the remainder just under 360 instead of at 0; folding the upper
        // half to negative values lets 359.9999 count as -0.0001.
        if (rest > 180) rest -= 360;
        EXPECT_NEAR(rest, 0, 1e-3);
    }
}

TEST(WheelModelTest, SectorCharactersAndCountTexts) {
    using Chars = std::vector<std::string>;
    // Thousands are shortened to a K of their own, so 25000 takes three characters, as many as
    // 500, which stays in digits.
    EXPECT_EQ(WheelModel::sectorCharacters("25000"), (Chars{"2", "5", "K"}));
    EXPECT_EQ(WheelModel::sectorCharacters("500"), (Chars{"5", "0", "0"}));
    EXPECT_EQ(WheelModel::sectorCharacters("1000"), (Chars{"1", "K"}));
    EXPECT_TRUE(WheelModel::sectorCharacters("").empty());
    // The text is the count plus one: 4 shows as "5", and the -1 that fold() returns for a lobby
    // spin shows as "0".
    EXPECT_EQ(WheelModel::countText(-1), "0");
    EXPECT_EQ(WheelModel::countText(0), "1");
    EXPECT_EQ(WheelModel::countText(4), "5");
}

// Decodes a body into pairs in the order they were sent. Comparing these vectors therefore checks
// order, repeats and extra keys, which a map would hide.
Pairs pairsOf(const std::string& body) {
    Pairs out;
    for (const auto& p : testserver::decodeForm(body)) out.emplace_back(p.key, p.value);
    return out;
}

TEST(WheelModelTest, BodiesKeepTheKeyOrders) {
    // A Request is for the lobby unless told otherwise, so bet, lines and level stay unset here
    // and their keys must be absent from the lobby bodies.
    WheelModel::Request lobby;
    lobby.md5 = "0123456789abcdef0123456789abcdef";
    lobby.userCode = "100234";
    WheelModel::Request slot = lobby;
    slot.lobby = false;
    slot.bet = "500";
    slot.lines = "25";
    slot.level = 3;
    // The flag goes out reversed: multiLevel true sends checkType 0 and false sends 1.
    slot.multiLevel = true;
    WheelModel::Request single = slot;
    single.multiLevel = false;
    single.lines = "";
    const std::string md5 = lobby.md5;
    struct Case {
        const char* what;
        std::string body;
        Pairs expected;
    };
    // firstBody() puts isFrist third, linkBody() puts it last. The second argument of linkBody()
    // picks the value: true for a spin sends 0, false for the list sends 1. rouletteType is 0 in
    // the lobby and 1 at a slot, where the bet keys follow it.
    const Case cases[] = {
        {"lobby first", WheelModel::firstBody(lobby),
         {{"md5", md5}, {"userCode", "100234"}, {"isFrist", "1"}, {"rouletteType", "0"}}},
        {"slot first", WheelModel::firstBody(slot),
         {{"md5", md5}, {"userCode", "100234"}, {"isFrist", "1"}, {"rouletteType", "1"}, {"betNum", "500"},
          {"lineNum", "25"}, {"checkpoint", "3"}, {"checkType", "0"}}},
        {"slot spin", WheelModel::linkBody(slot, true),
         {{"md5", md5}, {"userCode", "100234"}, {"rouletteType", "1"}, {"betNum", "500"}, {"lineNum", "25"},
          {"checkpoint", "3"}, {"checkType", "0"}, {"isFrist", "0"}}},
        {"slot list again", WheelModel::linkBody(slot, false),
         {{"md5", md5}, {"userCode", "100234"}, {"rouletteType", "1"}, {"betNum", "500"}, {"lineNum", "25"},
          {"checkpoint", "3"}, {"checkType", "0"}, {"isFrist", "1"}}},
        {"single level, no lines", WheelModel::firstBody(single),
         {{"md5", md5}, {"userCode", "100234"}, {"isFrist", "1"}, {"rouletteType", "1"}, {"betNum", "500"},
          {"lineNum", ""}, {"checkpoint", "3"}, {"checkType", "1"}}},
        {"lobby list again", WheelModel::linkBody(lobby, false),
         {{"md5", md5}, {"userCode", "100234"}, {"rouletteType", "0"}, {"isFrist", "1"}}},
    };
    for (const Case& c : cases) EXPECT_EQ(pairsOf(c.body), c.expected) << c.what;
    EXPECT_NE(WheelModel::firstBody(single).find("&lineNum=&"), std::string::npos);
    // A value that is not plain goes encoded, so it cannot add a key.
    slot.bet = "5&checkpoint=9";
    // Pair 3 of a slot link body is betNum, after md5, userCode and rouletteType. An unescaped &
    // would cut the value to "5" and add a second checkpoint.
    EXPECT_EQ(pairsOf(WheelModel::linkBody(slot, true))[3].second, "5&checkpoint=9");
}

// EXPECT instead of ASSERT, because a fatal gtest assertion cannot sit in a function that returns
// a value; a parse failure is reported with its text and the test runs on.
rapidjson::Document doc(const std::string& text) {
    rapidjson::Document d;
    EXPECT_TRUE(ReplyRead::parse(d, text)) << text;
    return d;
}

TEST(WheelModelTest, FoldingReplies) {
    // A slot list without "isHadRoul" ends at once; the lobby wheel turns.
    {
        // fold() changes the State in place and returns what this one reply asks of the wheel. The
        // same document is folded into a slot and a lobby State, so the difference comes from the
        // lobby flag alone.
        WheelModel::State slot;
        slot.lobby = false;
        auto d = doc(R"({"code":"0001","param":[{"result":[{"money":"500"},{"money":"25000"}],"winMoney":"500",)"
                     R"("winArrayIndex":"1","totalMoney":"1000"}]})");
        const auto out = WheelModel::fold(slot, Stage::List, ReplyRead::httpParam(d));
        EXPECT_TRUE(out.endNow);
        EXPECT_FALSE(out.turn);
        EXPECT_EQ(out.sectors, (std::vector<std::string>{"500", "25000"}));
        EXPECT_TRUE(slot.balanceSent);
        WheelModel::State lobby;
        const auto out2 = WheelModel::fold(lobby, Stage::List, ReplyRead::httpParam(d));
        EXPECT_FALSE(out2.endNow);
        EXPECT_TRUE(out2.turn);
        EXPECT_EQ(out2.index, 1);
        EXPECT_EQ(lobby.totalWin, 500);
    }
    // A spin without "isHadRoul" counts down and never below 0.
    {
        WheelModel::State s;
        s.lobby = false;
        s.spinsLeft = 1;
        auto d = doc(R"({"code":"0001","param":[{"winMoney":"100"}]})");
        auto out = WheelModel::fold(s, Stage::Spin, ReplyRead::httpParam(d));
        EXPECT_EQ(s.spinsLeft, 0);
        EXPECT_TRUE(out.turn);
        // A slot spin without winArrayIndex gives -1, the value rollToIndex() keeps as the missing
        // sector, so the wheel still turns.
        EXPECT_EQ(out.index, -1);
        EXPECT_EQ(out.count, 0);
        WheelModel::fold(s, Stage::Spin, ReplyRead::httpParam(d));
        EXPECT_EQ(s.spinsLeft, 0);
        EXPECT_FALSE(s.balanceSent);  // no "totalMoney": the chips stay
    }
    // Two elements: one turn, to the last index, with the wins summed and later texts winning.
    {
        WheelModel::State s;
        s.lobby = false;
        auto d = doc(R"({"code":"0001","param":[{"winMoney":"100","winArrayIndex":"2","isHadRoul":"3","getMulti":"2"},)"
                     R"({"winMoney":"250","winArrayIndex":"5","isHadRoul":"2","getMulti":"3","getMultiSum":"6"}]})");
        auto out = WheelModel::fold(s, Stage::Spin, ReplyRead::httpParam(d));
        EXPECT_TRUE(out.turn);
        EXPECT_EQ(out.index, 5);
        // Wins add up over the elements, 100 + 250, while winText keeps the last one's.
        EXPECT_EQ(s.totalWin, 350);
        EXPECT_EQ(s.winText, "250");
        // isHadRoul sets the count outright; the later element's 2 replaces the 3.
        EXPECT_EQ(s.spinsLeft, 2);
        EXPECT_EQ(s.multiplierText, "3");
        EXPECT_EQ(s.shownMultiplier, "6");  // "getMultiSum" over "getMulti"
    }
    // A slot list element without "isHadRoul" after one with it still ends the wheel.
    {
        WheelModel::State s;
        s.lobby = false;
        auto d = doc(R"({"code":"0001","param":[{"isHadRoul":"1"},{"winMoney":"5"}]})");
        EXPECT_TRUE(WheelModel::fold(s, Stage::List, ReplyRead::httpParam(d)).endNow);
    }
    // The lobby list carries the product and the countdown; the lobby spin count shows "0".
    {
        WheelModel::State s;
        auto d = doc(R"({"code":"0001","param":[{"prizeDir":"fruit_099","surplusTime":"86400","getMulti":"2"}]})");
        auto out = WheelModel::fold(s, Stage::List, ReplyRead::httpParam(d));
        EXPECT_EQ(s.productId, "fruit_099");
        EXPECT_EQ(s.countdown, 86400);
        // The lobby list has no winArrayIndex either, yet gives 0 where the slot spin gave -1.
        EXPECT_EQ(out.index, 0);
        // getMulti came in this reply, but the lobby shows no multiplier.
        EXPECT_EQ(s.shownMultiplier, "");
        EXPECT_EQ(WheelModel::fold(s, Stage::Spin, ReplyRead::httpParam(d)).count, -1);
    }
}

TEST(WheelModelTest, FailuresChooseTheirDialog) {
    struct Case {
        const char* what;
        bool transportOk;
        std::string body;
        Failure failure;
    };
    // The whole body must be JSON, so bytes after a complete object give NotJson. JSON of the
    // wrong shape is NoCode, even a bare array, which ScratchModel calls NotJson. With code 0001,
    // param must hold at least one object, and an empty one is enough.
    const Case kinds[] = {
        {"transport", false, "", Failure::Transport},
        {"non-JSON", true, "<html>", Failure::NotJson},
        {"trailing bytes", true, R"({"code":"0001"} x)", Failure::NotJson},
        {"no code", true, R"({"msg":"x","param":[{}]})", Failure::NoCode},
        {"array", true, R"([1])", Failure::NoCode},
        {"empty param", true, R"({"code":"0001","param":[]})", Failure::NoCode},
        {"param without object", true, R"({"code":"0001","param":[1,"a"]})", Failure::NoCode},
        {"0002", true, R"({"code":"0002","msg":"No bonus","param":[]})", Failure::Code},
        {"0009", true, R"({"code":"0009","msg":"Busy","param":[]})", Failure::Code},
        {"ok", true, R"({"code":"0001","param":[{}]})", Failure::None},
    };
    for (const Case& c : kinds) {
        rapidjson::Document reply;
        EXPECT_EQ(WheelModel::classify(c.transportOk, std::vector<char>(c.body.begin(), c.body.end()), reply),
                  c.failure)
            << c.what;
    }
    struct Row {
        Stage stage;
        bool lobby;
        Failure failure;
        std::string code;
        int type, tag;
    };
    // The three failures without a server verdict open type 3, tagged 15 in the lobby and 16 at a
    // slot. A code opens type 0 with tag 15, except 0009 on a slot spin, which gets 16.
    const Row rows[] = {
        {Stage::List, true, Failure::Transport, "", 3, 15},  {Stage::List, false, Failure::Transport, "", 3, 16},
        {Stage::Spin, false, Failure::Transport, "", 3, 16}, {Stage::List, true, Failure::NotJson, "", 3, 15},
        {Stage::List, false, Failure::NotJson, "", 3, 16},   {Stage::Spin, false, Failure::NotJson, "", 3, 16},
        {Stage::List, true, Failure::NoCode, "", 3, 15},     {Stage::List, false, Failure::NoCode, "", 3, 16},
        {Stage::Spin, false, Failure::NoCode, "", 3, 16},    {Stage::List, true, Failure::Code, "0002", 0, 15},
        {Stage::List, false, Failure::Code, "0002", 0, 15},  {Stage::Spin, false, Failure::Code, "0002", 0, 15},
        {Stage::List, true, Failure::Code, "0009", 0, 15},   {Stage::List, false, Failure::Code, "0009", 0, 15},
        {Stage::Spin, false, Failure::Code, "0009", 0, 16},
    };
    for (const Row& r : rows) {
        // Every row's reply carries a msg, so the empty text expected for type 3 proves that the
        // dialog ignores it there.
        auto reply = doc(R"({"code":")" + r.code + R"(","msg":"Server says"})");
        const auto d = WheelModel::failureDialog(r.stage, r.lobby, r.failure, reply);
        SCOPED_TRACE(std::string(r.stage == Stage::List ? "list " : "spin ") + (r.lobby ? "lobby " : "slot ") + r.code +
                     " " + std::to_string(static_cast<int>(r.failure)));
        EXPECT_EQ(d.type, r.type);
        EXPECT_EQ(d.tag, r.tag);
        EXPECT_EQ(d.text, r.type == 0 ? "Server says" : "");
    }
    EXPECT_STREQ(WheelModel::failureDetail(Stage::List), "Fruit onEnter");
    EXPECT_STREQ(WheelModel::failureDetail(Stage::Spin), "Fruit");
}

} // namespace
