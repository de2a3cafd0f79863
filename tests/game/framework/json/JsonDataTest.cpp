/*
 * Checks what JsonData answers from small fixture tables, from a broken or absent file and from
 * the shipped table, and whether the room pictures and the sound table agree with the levels. The
 * table is read at the first getInstance of a test and then kept, so search paths must be set
 * before data() is called. Some questions take a level and type, others answer for the current
 * level, which atLevel stores in ZQMData beforehand. Data that is absent or of the wrong kind
 * shows up as a default: an empty text, -1, false or an empty object.
 */
#include <functional>
#include <string>

#include "engine/core/Log.h"
#include "engine/services/FileUtils.h"
#include "game/framework/JsonData.h"
#include "game/framework/SlotFunction.h"
#include "game/framework/ZQMData.h"
#include "tests/support/EngineTest.h"

namespace {

using LT = ZQMData::LevelType;

class JsonDataTest : public EngineTest {
protected:
    // Puts a fixture folder in front of the packaged assets; must run before
    // the first JsonData::getInstance of the test.
    void useFixture(const std::string& folder) {
        // The front position makes the fixture's copy win over the packaged file of the same name.
        // The packaged folders stay behind it, so a fixture without the file would fall through to
        // them.
        engine::FileUtils::instance().addSearchPath(std::string(SLOT_TEST_DATA) + "/json/" + folder,
                                                    engine::FileUtils::Position::Front);
    }
    static JsonData* data() { return JsonData::getInstance(); }
    static void atLevel(int level, LT type) { ZQMData::getInstance()->setCurrentLevels(level, type); }
    // Reads the tables and checks that every answer is its default.
    void expectEmptyTables() {
        // Capturing has to start before data(), because the failed read is reported during that
        // first call.
        engine::LogCapture log;
        JsonData* d = data();
        EXPECT_TRUE(log.contains("CustomsData.json")) << log.text();
        EXPECT_FALSE(d->hasLevel(0, LT::Main));
        EXPECT_EQ(d->getTag(1, LT::Multi), "");
        EXPECT_EQ(d->getDownloadBg(1, LT::Multi), "");
        // The questions below take no level, so the current one is set to a room that would exist
        // in a filled table.
        atLevel(1, LT::Multi);
        EXPECT_EQ(d->getSceneAniBagenPoint(), -1);
        EXPECT_FALSE(d->getSceneAniLoop());
        EXPECT_FALSE(d->getHasMenu());
        // Still an object with nothing loaded, so callers can look for members without a check
        // first.
        EXPECT_TRUE(d->getLoadlist(1, LT::Multi).IsObject());
        EXPECT_TRUE(d->getGiftData().IsObject());
        // With the log emptied, a second read of the file would report its failure again and be
        // noticed.
        log.clear();
        data();
        EXPECT_FALSE(log.contains("CustomsData.json")) << "the file is read once";
    }
};

// One row per question over the five-entry fixture.
TEST_F(JsonDataTest, AnswersFromTheFiveEntryTable) {
    useFixture("five");
    struct Row {
        const char* what;
        int level;
        LT type;
        std::function<std::string()> ask;
        std::string expected;
    };
    // These lambdas turn booleans and frame numbers into text, so that one expected column serves
    // the different kinds of answer.
    auto loop = [] { return std::string(data()->getSceneAniLoop() ? "true" : "false"); };
    auto begin = [] { return std::to_string(data()->getSceneAniBagenPoint()); };
    auto end = [] { return std::to_string(data()->getSceneAniEndPoint()); };
    auto menu = [] { return std::string(data()->getHasMenu() ? "menu" : "no menu"); };
    // The rows show how strict each question is. AniLoop counts only as a JSON true, so the number
    // 1 reads as false. A begin frame must be a number, so a string reads as -1. A menu only has
    // to be present, even if empty. Level 9 lies beyond the five entries, and element 0 holds no
    // data, so both give defaults.
    const Row rows[] = {
        {"AniLoop absent", 1, LT::Multi, loop, "false"},
        {"AniLoop false", 2, LT::Multi, loop, "false"},
        {"AniLoop the number 1", 3, LT::Multi, loop, "false"},
        {"AniLoop true", 4, LT::Multi, loop, "true"},
        {"BagenPoint absent", 1, LT::Multi, begin, "-1"},
        {"BagenPoint a number", 2, LT::Multi, begin, "5"},
        {"BagenPoint a string is not a frame", 3, LT::Multi, begin, "-1"},
        {"EndPoint absent", 3, LT::Multi, end, "-1"},
        {"EndPoint a number", 4, LT::Multi, end, "48"},
        {"Menu absent", 1, LT::Multi, menu, "no menu"},
        {"Menu present", 2, LT::Multi, menu, "menu"},
        {"Menu present but empty", 3, LT::Multi, menu, "menu"},
        {"menu path", 2, LT::Multi, [] { return data()->getMenuPath(); }, "Menu/Menu_layer.csb"},
        {"studio of the current level", 1, LT::Multi, [] { return data()->getStudio(); }, "LevelNormal/SlotTable.csb"},
        {"missing text key", 2, LT::Multi, [] { return data()->getStudio(); }, ""},
        {"the lobby's setting", 0, LT::Main, [] { return data()->getSetting(); }, "Setting/Setting_layer.csb"},
        {"current level beyond the array", 9, LT::Multi, loop, "false"},
        {"current level beyond the array", 9, LT::Multi, begin, "-1"},
        {"current level beyond the array", 9, LT::Multi, menu, "no menu"},
        {"placeholder element 0", 0, LT::Multi, begin, "-1"},
    };
    for (const Row& r : rows) {
        // Every row sets its own level, so rows can be added or moved freely. For example, level 2
        // has the begin frame 5 and expects "5", while level 1 has none and expects "-1".
        atLevel(r.level, r.type);
        EXPECT_EQ(r.ask(), r.expected) << r.what << " (level " << r.level << ")";
    }
}

TEST_F(JsonDataTest, LevelsByNumberAndType) {
    useFixture("five");
    JsonData* d = data();
    // Five entries have the indexes 0 to 4, so level 4 is the last one that exists.
    EXPECT_EQ(d->getDownloadBg(4, LT::Multi), "bg_4.jpg");
    EXPECT_EQ(d->getDownloadBg(5, LT::Multi), "") << "five entries: level 5 is past the end";
    EXPECT_EQ(d->getDownloadBg(-1, LT::Multi), "");
    EXPECT_EQ(d->getDownloadBg(1, LT::Single), "single_1.jpg");
    EXPECT_EQ(d->getTag(2, LT::Multi), "dragon");
    EXPECT_EQ(d->getName(4, LT::Multi), "Four");
    // 3 is not a known type. It must give the default answer and not pick some other type's array.
    EXPECT_EQ(d->getTag(1, static_cast<LT>(3)), "");

    EXPECT_TRUE(d->hasLevel(4, LT::Multi));
    // For Main, element 0 is a real entry, unlike the room types.
    EXPECT_TRUE(d->hasLevel(0, LT::Main));
    EXPECT_FALSE(d->hasLevel(0, LT::Multi)) << "element 0 is a placeholder, levels count from 1";
    EXPECT_FALSE(d->hasLevel(5, LT::Multi));
    EXPECT_FALSE(d->hasLevel(-1, LT::Multi));
    EXPECT_FALSE(d->hasLevel(2, LT::Single));
    EXPECT_FALSE(d->hasLevel(1, static_cast<LT>(3)));

    const rapidjson::Value& load = d->getLoadlist(1, LT::Multi);
    ASSERT_TRUE(load.IsObject());
    // An ASSERT, because rapidjson's operator[] must not be used with a key that is absent.
    ASSERT_TRUE(load.HasMember("LevelNormal/Card/Card.plist"));
    EXPECT_EQ(load["LevelNormal/Card/Card.plist"].GetInt(), 1);
    EXPECT_TRUE(d->getDatalist(1, LT::Multi).HasMember("LevelNormal/Card/Card.plist"));
    // An array where an object belongs, a missing list and a missing level all read as empty objects.
    for (const rapidjson::Value* v : {&d->getLoadlist(4, LT::Multi), &d->getDatalist(2, LT::Multi),
                                      &d->getLoadlist(7, LT::Multi), &d->getLoadlist(1, static_cast<LT>(-1))}) {
        EXPECT_TRUE(v->IsObject());
        // Being an object is not enough: the count shows that no entries of another level or type
        // leaked in.
        EXPECT_EQ(v->MemberCount(), 0u);
    }
}

TEST_F(JsonDataTest, MissingEntriesAndKeysLogOneLineEach) {
    useFixture("five");
    JsonData* d = data();
    // Created after data(), so nothing logged while loading is counted as part of the answer.
    engine::LogCapture log;
    EXPECT_EQ(d->getName(12, LT::Multi), "");
    // The first and the last newline are the same one, so there is at most one line. The check for
    // "level 12" then proves that there is one at all.
    EXPECT_EQ(log.text().find('\n'), log.text().rfind('\n')) << log.text();
    EXPECT_TRUE(log.contains("level 12")) << log.text();
    log.clear();
    atLevel(2, LT::Multi);
    EXPECT_EQ(d->getCar(), "");
    // The log names the key in the file, "intoCar", which differs from the getter's name.
    EXPECT_TRUE(log.contains("intoCar")) << log.text();
}

TEST_F(JsonDataTest, TypeNamesAndResourceFolders) {
    EXPECT_EQ(JsonData::GetTypeStr(ZQMData::Main), "Main");
    EXPECT_EQ(JsonData::GetTypeStr(ZQMData::Multi), "Multi");
    EXPECT_EQ(JsonData::GetTypeStr(ZQMData::Single), "Single");
    EXPECT_EQ(JsonData::GetTypeStr(3), "");
    EXPECT_EQ(JsonData::GetTypeStr(-1), "");
    // Tags are matched with their case: "Pirates" has a folder and "pirates" has none. The
    // christmas tag shares the folder of the normal levels.
    const std::pair<const char*, const char*> folders[] = {
        {"normal", "LevelNormal"},   {"dragon", "LevelDragon"},   {"egypt", "LevelEgypt"},
        {"vampire", "LevelVampire"}, {"romanholiday", "LevelRomanHoliday"}, {"christmas", "LevelNormal"},
        {"Pirates", "LevelPirates"}, {"GWTW", "LevelGWTW"},       {"pirates", ""},
        {"", ""},
    };
    for (auto [tag, folder] : folders) EXPECT_EQ(JsonData::getLevelRes(tag), folder) << tag;
}

TEST_F(JsonDataTest, MalformedFileLeavesEmptyTables) {
    // The broken file is found first and must not be skipped in favour of the packaged one behind
    // it.
    useFixture("malformed");
    expectEmptyTables();
}

TEST_F(JsonDataTest, MissingFileLeavesEmptyTables) {
    // Replaces the whole list of search paths. Adding a folder in front would still let the
    // packaged file be found.
    engine::FileUtils::instance().setSearchPaths({std::string(SLOT_TEST_DATA) + "/json/nowhere"});
    expectEmptyTables();
}

// The shipped table: fourteen room levels tagged for their pictures.
TEST_F(JsonDataTest, ShippedTableHasEveryRoomLevel) {
    JsonData* d = data();
    // Indexed by level number, with an unused element 0, so tags[14] is the last room's.
    const char* tags[15] = {"",       "normal",    "normal",       "normal",  "normal", "dragon", "egypt",  "normal",
                            "normal", "vampire",   "normal",       "christmas", "romanholiday", "Pirates", "GWTW"};
    EXPECT_FALSE(d->hasLevel(0, LT::Multi));
    for (int level = 1; level <= 14; ++level) {
        ASSERT_TRUE(d->hasLevel(level, LT::Multi)) << level;
        EXPECT_EQ(d->getTag(level, LT::Multi), tags[level]) << level;
        EXPECT_NE(d->getName(level, LT::Multi), "") << level;
        EXPECT_NE(d->getDownloadBg(level, LT::Multi), "") << level;
        // Catches a level given a new tag for which getLevelRes has no folder.
        EXPECT_NE(JsonData::getLevelRes(tags[level]), "") << level;
    }
    EXPECT_FALSE(d->hasLevel(15, LT::Multi));
    EXPECT_TRUE(d->hasLevel(0, LT::Main));
    EXPECT_TRUE(d->hasLevel(1, LT::Single));
    EXPECT_TRUE(d->getGiftData().IsObject());

    // Every key is there for every level, apart from the three optional ones,
    // and both the present and the absent form of those occur.
    engine::LogCapture log;
    int withMenu = 0, withFrames = 0, levels = 0;
    for (LT type : {LT::Multi, LT::Single}) {
        // Counts up until hasLevel says no, so a gap in a table would end the walk early. levels
        // goes on across both types.
        for (int level = 1; d->hasLevel(level, type); ++level, ++levels) {
            atLevel(level, type);
            for (const std::string& v : {d->getBackgroundPath(), d->getStudio(), d->getCardFile(), d->getGuessFile(),
                                         d->getRollLayer(), d->getSetting(), d->getCar()})
                EXPECT_NE(v, "") << JsonData::GetTypeStr(type) << " " << level;
            // The booleans add as 0 or 1, so these become counts of levels.
            withMenu += d->getHasMenu();
            withFrames += d->getSceneAniBagenPoint() != -1;
            // The begin and end frames must be given together or both left out.
            EXPECT_EQ(d->getSceneAniBagenPoint() != -1, d->getSceneAniEndPoint() != -1) << level;
            EXPECT_TRUE(d->getLoadlist(level, type).IsObject());
        }
    }
    // More than zero and fewer than all levels: that is how both the present and the absent form
    // are shown to occur.
    EXPECT_GT(withMenu, 0);
    EXPECT_LT(withMenu, levels);
    EXPECT_GT(withFrames, 0);
    EXPECT_LT(withFrames, levels);
    // An absent required key logs a line, so silence here covers the whole walk. It also means
    // that leaving out an optional key must not be logged.
    EXPECT_FALSE(log.contains("JsonData")) << log.text();
}

} // namespace

namespace {

// The room picture follows the level's tag in the shipped "Multi" table.
TEST_F(JsonDataTest, RoomPictureByTheLevelsTag) {
    struct Case {
        int level;
        const char* picture;
    };
    // Level 11 has an entry, but its tag, christmas, gives no picture. 15 and 0 have no entry, and
    // they too give an empty name instead of a made-up file.
    const Case cases[] = {
        {1, "Level1.png"},   {4, "Level4.png"},   {5, "Level5.png"},   {6, "Level6.png"},  {9, "Level9.png"},
        {10, "Level10.png"}, {11, ""},            {12, "Level12.png"}, {13, "Level13.png"}, {14, "Level14.png"},
        {15, ""},            {0, ""},
    };
    for (const Case& c : cases) EXPECT_EQ(SlotFunction::getLevelPath(c.level), c.picture) << c.level;
}

} // namespace

namespace {

// The sound table keeps one entry per configured level (level n is its
// element n - 1), so every level that has a configuration has sounds.
TEST_F(JsonDataTest, SoundTableIsInStepWithTheLevelTable) {
    rapidjson::Document music;
    const std::string text = engine::FileUtils::instance().readText("music/music.json");
    music.Parse(text.c_str());
    // Stops here if the text was empty or did not parse, as there would be no arrays to look into.
    ASSERT_TRUE(music.IsObject());
    for (LT type : {LT::Multi, LT::Single}) {
        // Ends as the number of levels: when level 14 exists and 15 does not, it stops at 14. The
        // array then needs 14 elements, the last at index 13.
        int levels = 0;
        while (data()->hasLevel(levels + 1, type)) ++levels;
        const std::string name = JsonData::GetTypeStr(type);
        // HasMember is tested first because the lookup after it requires the key to exist.
        ASSERT_TRUE(music.HasMember(name.c_str()) && music[name.c_str()].IsArray()) << name;
        EXPECT_EQ(static_cast<int>(music[name.c_str()].Size()), levels) << name;
    }
}

} // namespace
