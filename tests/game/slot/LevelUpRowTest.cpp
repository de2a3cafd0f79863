/*
 * Checks how LevelUpRow::make turns one JSON reward entry into the layout, texts, link and picture
 * of a row, or into no row. rowOf parses the entry and pairs it with the lookups from fakeSources,
 * so names, pictures and the layout files that exist are whatever the test decides. Good entries
 * come first, then refused ones, and last the width of the list, which needs no entry.
 */
#include <set>

#include <gtest/gtest.h>
#include <rapidjson/document.h>

#include "game/slot/LevelUpRow.h"

namespace {

LevelUpRow::Sources fakeSources(std::set<std::string> files) {
    LevelUpRow::Sources s;
    s.levelName = [](int level) { return "Level name " + std::to_string(level); };
    // Level 8 stands for a theme without a picture ("christmas").
    s.levelPicture = [](int level) { return level == 8 ? std::string() : "Level" + std::to_string(level) + ".png"; };
    // Type 2 is the one prop with a name here; type 99 gets an empty one and so reads as "" props.
    // further down.
    s.propName = [](int type) { return type == 2 ? std::string("Double EXP") : std::string(); };
    // The set is captured by value, so the lookup still works after the caller's set, such as
    // noTicket, has gone.
    s.fileExists = [files](const std::string& f) { return files.count(f) > 0; };
    return s;
}

const std::set<std::string> kAllRows = {
    "LevelUp/LevelUp_Chips.csb", "LevelUp/LevelUp_Free.csb",  "LevelUp/LevelUp_Coins.csb",
    "LevelUp/LevelUp_Unlock.csb", "LevelUp/LevelUp_Props.csb", "LevelUp/LevelUp_Ticket.csb",
};

// The document dies on return, so a row has to own its texts; one that pointed into the JSON would
// dangle in the tests.
std::optional<LevelUpRow> rowOf(const char* json, const std::set<std::string>& files = kAllRows) {
    rapidjson::Document doc;
    doc.Parse(json);
    return LevelUpRow::make(doc, fakeSources(files));
}

// For type 1 the value comes from "other" and the link and picture from "num": num 5 with other 10
// shows "10" but links to level 5. Without "other" the value is 1.
TEST(LevelUpRow, KindsGiveTheirLayoutTextsPictureAndLink) {
    struct Case {
        const char* entry;
        const char* layout;
        const char* value;
        const char* detail;  // null: the layout's own text
        int link;
        const char* picture;
        bool prop;
    } cases[] = {
        {R"({"type":0,"num":50000})", "LevelUp/LevelUp_Chips.csb", "50,000", nullptr, 0, "", false},
        {R"({"type":1,"num":5,"other":10})", "LevelUp/LevelUp_Free.csb", "10", nullptr, 5, "Level5.png", false},
        {R"({"type":1,"num":5})", "LevelUp/LevelUp_Free.csb", "1", nullptr, 5, "Level5.png", false},
        {R"({"type":2,"num":20})", "LevelUp/LevelUp_Coins.csb", "20", nullptr, 0, "", false},
        {R"({"type":3,"num":6})", "LevelUp/LevelUp_Unlock.csb", "6", "Level name 6 unlock", 6, "Level6.png", false},
        {R"({"type":4,"num":2})", "LevelUp/LevelUp_Props.csb", "2", "\"Double EXP\" props.", 0, "", true},
        {R"({"type":5,"num":3})", "LevelUp/LevelUp_Ticket.csb", "3", "Get 3 free Ticket.", 0, "btn_scratch.png",
         false},
        // A theme without a picture and an unknown prop keep their texts and link, without the art.
        {R"({"type":3,"num":8})", "LevelUp/LevelUp_Unlock.csb", "8", "Level name 8 unlock", 8, "", false},
        {R"({"type":4,"num":99})", "LevelUp/LevelUp_Props.csb", "99", "\"\" props.", 0, "", true},
        // Numbers sent as text read the same.
        {R"({"type":"0","num":"1234567"})", "LevelUp/LevelUp_Chips.csb", "1,234,567", nullptr, 0, "", false},
    };
    for (const auto& c : cases) {
        auto row = rowOf(c.entry);
        // Stops here on an empty optional, because the checks below dereference the row.
        ASSERT_TRUE(row.has_value()) << c.entry;
        EXPECT_EQ(row->layout, c.layout) << c.entry;
        EXPECT_EQ(row->value, c.value) << c.entry;
        EXPECT_EQ(row->detail.has_value(), c.detail != nullptr) << c.entry;
        if (c.detail && row->detail) {
            EXPECT_EQ(*row->detail, c.detail) << c.entry;
        }
        EXPECT_EQ(row->link, c.link) << c.entry;
        EXPECT_EQ(row->picture, c.picture) << c.entry;
        EXPECT_EQ(row->showsPropIcon, c.prop) << c.entry;
        EXPECT_EQ(row->propType.has_value(), c.prop) << c.entry;
    }
}

TEST(LevelUpRow, UnknownKindsMissingFilesAndBadEntriesMakeNoRow) {
    // Types 6 and -1 lie just outside the known 0 to 5; a missing or non-numeric type, and a
    // document that is no object, are refused the same way.
    EXPECT_FALSE(rowOf(R"({"type":6,"num":1})"));
    EXPECT_FALSE(rowOf(R"({"type":-1,"num":1})"));
    EXPECT_FALSE(rowOf(R"({"num":1})"));
    EXPECT_FALSE(rowOf(R"({"type":[0],"num":1})"));
    EXPECT_FALSE(rowOf(R"([0,1])"));
    EXPECT_FALSE(rowOf(R"("type")"));
    std::set<std::string> noTicket = kAllRows;
    noTicket.erase("LevelUp/LevelUp_Ticket.csb");
    EXPECT_FALSE(rowOf(R"({"type":5,"num":3})", noTicket));
    // The same reduced file set still gives a chips row, so only the layout of the entry's own
    // type has to exist.
    EXPECT_TRUE(rowOf(R"({"type":0,"num":3})", noTicket));
    // A wrongly typed amount reads as 0.
    auto row = rowOf(R"({"type":0,"num":{"a":1}})");
    ASSERT_TRUE(row);
    EXPECT_EQ(row->value, "0");
}

// The second argument is an upper bound on the summed widths: 100 + 150 stays 250, while 300 + 400
// = 700 is cut to 600.
TEST(LevelUpRow, ListShrinksToNarrowerRowsOnly) {
    EXPECT_FLOAT_EQ(LevelUpRow::fitListWidth({100, 150}, 600), 250);
    EXPECT_FLOAT_EQ(LevelUpRow::fitListWidth({}, 600), 0);
    EXPECT_FLOAT_EQ(LevelUpRow::fitListWidth({300, 400}, 600), 600);
    EXPECT_FLOAT_EQ(LevelUpRow::fitListWidth({300, 300}, 600), 600);
}

} // namespace
