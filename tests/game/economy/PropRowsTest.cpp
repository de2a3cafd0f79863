// The props list's row models: button rules, order, and replies that are not
// as expected.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "game/economy/PropRows.h"
#include "game/economy/ZQProps.h"
#include "game/framework/net/ReplyRead.h"

namespace {

// Parses `param`, reads its rows and sorts them, so the tests below see rows in display order. The
// result of read() goes out through `ok` when the caller passes it. Sorting runs even after a
// refused read, when the list is expected to be empty.
std::vector<PropRow> rowsOf(const std::string& param, bool* ok = nullptr) {
    rapidjson::Document d;
    EXPECT_TRUE(ReplyRead::parse(d, param));
    std::vector<PropRow> rows;
    const bool read = PropRows::read(d, rows);
    if (ok) *ok = read;
    PropRows::sort(rows);
    return rows;
}

std::vector<int> types(const std::vector<PropRow>& rows) {
    std::vector<int> out;
    for (const auto& r : rows) out.push_back(r.type);
    return out;
}

TEST(PropRows, APropInUseComesFirstAndDisablesEveryButton) {
    const auto rows = rowsOf(R"({"propList":[
        {"propType":4,"propName":"A","surplusNum":0,"isopen":0},
        {"propType":5,"propName":"B","surplusNum":1,"isopen":0},
        {"propType":0,"propName":"C","surplusNum":2,"isopen":1}]})");
    // The input order is 4, 5, 0. Type 0 leads because its isopen is 1, then 5 with one owned,
    // then 4 with none.
    EXPECT_EQ(types(rows), (std::vector<int>{0, 5, 4}));
    EXPECT_TRUE(rows[0].inUse);
    // The prop in use has its button disabled too, although two of it are left.
    for (const auto& r : rows) EXPECT_FALSE(r.enabled) << r.type;
    EXPECT_TRUE(rows[1].bright);   // owned stays bright
    EXPECT_FALSE(rows[2].bright);  // none left: dim
}

TEST(PropRows, WithoutAPropInUseOwnedOnesAreEnabledAndTheOrderIsStable) {
    const auto rows = rowsOf(R"({"propList":[
        {"propType":1,"surplusNum":0},{"propType":2,"surplusNum":3},{"propType":3,"surplusNum":0},
        {"propType":4,"surplusNum":1},{"propType":5,"surplusNum":0,"isopen":2}]})");
    // Types 2 and 4 are owned and move up, while 1, 3 and 5 follow. Within both groups the reply's
    // order must survive, so a sort that reorders equal rows would fail here.
    EXPECT_EQ(types(rows), (std::vector<int>{2, 4, 1, 3, 5}));
    EXPECT_TRUE(rows[0].enabled);
    EXPECT_TRUE(rows[1].enabled);
    EXPECT_FALSE(rows[2].enabled);
    EXPECT_FALSE(rows[4].inUse);  // only 1 means in use
}

TEST(PropRows, NumbersAsStringsAndListsThatAreNotArrays) {
    const auto rows = rowsOf(R"({"propList":[{"propType":"5","propName":7,"surplusNum":"2","isopen":"1"}]})");
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].type, 5);
    EXPECT_EQ(rows[0].name, "7");
    EXPECT_EQ(rows[0].surplus, 2);
    EXPECT_TRUE(rows[0].inUse);
    // These four are valid JSON, so parsing succeeds and it is read() that must refuse them. `ok`
    // starts as true to prove that the false was written.
    for (const char* bad : {R"({"propList":{"propType":1}})", R"({"propList":"[]"})", "{}", "[]"}) {
        bool ok = true;
        EXPECT_TRUE(rowsOf(bad, &ok).empty()) << bad;
        EXPECT_FALSE(ok) << bad;
    }
    // Records that are not objects read as defaults and never crash.
    EXPECT_EQ(rowsOf(R"({"propList":[1,null,"x"]})").size(), 3u);
}

TEST(ZQPropsNames, OnlyIntegersMakeFileAndKeyNames) {
    EXPECT_EQ(ZQProps::iconFile(3), "GProps/Props_3.csb");
    EXPECT_EQ(ZQProps::nameKey(0), "PropType_0");
    // The start value differs from the expected 5, so a parse that returned true without storing
    // would show.
    PropType t = -9;
    EXPECT_TRUE(ZQProps::parseType("5", t));
    EXPECT_EQ(t, 5);
    // The whole string has to be an integer that fits: trailing text, a trailing space, a lone
    // sign and twelve digits are refused. This keeps a reply from putting a path into the name
    // iconFile builds.
    for (const char* bad : {"", "-", "../x", "5.csb", "1 ", "123456789012"}) EXPECT_FALSE(ZQProps::parseType(bad, t)) << bad;
}

} // namespace
