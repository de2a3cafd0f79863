/*
 * Exercises file lookup, reading, writing and property lists on real folders. A relative name is
 * tried against the search paths in order and the path found is cached, so the order of entries
 * and the moment of a purge decide which file is read. Writes go to the writable path and either
 * replace the whole file or leave everything as it was. Failures come back as false or as empty
 * results, and property lists also log one line. The tests change the paths of the shared instance
 * and count on the engine reset to set them up again.
 */
#include <algorithm>
#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/Log.h"
#include "engine/services/FileUtils.h"
#include "tests/support/EngineTest.h"

namespace fs = std::filesystem;
using engine::FileUtils;
using engine::Value;
using engine::ValueMap;

namespace {

const std::string kData = std::string(SLOT_TEST_DATA) + "/services/";

// Sorted because directory iteration has no defined order. Comparing the full list also exposes a
// temporary file that was left behind.
std::vector<std::string> folderEntries(const std::string& dir) {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

class FileUtilsTest : public EngineTest {
protected:
    FileUtils& fu = FileUtils::instance();
};

TEST_F(FileUtilsTest, EngineResetGivesTestPathsWithTrailingSlash) {
    EXPECT_EQ(fu.writablePath(), writablePath());
    // After a reset the asset root is the only search path.
    EXPECT_EQ(fu.searchPaths(), (std::vector<std::string>{std::string(SLOT_ASSET_ROOT) + "/"}));
    // The slash is added when missing and not doubled when present, so callers can append a file
    // name directly.
    fu.setWritablePath("/tmp/somewhere");
    EXPECT_EQ(fu.writablePath(), "/tmp/somewhere/");
    fu.setWritablePath("/tmp/somewhere/");
    EXPECT_EQ(fu.writablePath(), "/tmp/somewhere/");
}

TEST_F(FileUtilsTest, SearchEntriesAreNormalisedAndOrdered) {
    fu.setAssetRoot("/pkg/assets");
    // An absolute entry stays as it is, a relative one is joined to the asset root, and the empty
    // one stands for the root itself: "rel/sub/" becomes "/pkg/assets/rel/sub/" and "" becomes
    // "/pkg/assets/".
    fu.setSearchPaths({"/abs/dir", "rel/sub/", ""});
    fu.addSearchPath("/front", FileUtils::Position::Front);
    // Without a position the entry goes to the end, so it is searched last.
    fu.addSearchPath("quorvel/Level");
    fu.addSearchPath("/abs/dir/"); // duplicates are kept
    EXPECT_EQ(fu.searchPaths(), (std::vector<std::string>{"/front/", "/abs/dir/", "/pkg/assets/rel/sub/",
                                                          "/pkg/assets/", "/pkg/assets/quorvel/Level/",
                                                          "/abs/dir/"}));
}

// Downloaded files in the writable area hide the packaged ones once that
// folder is first among the search paths.
TEST_F(FileUtilsTest, WrittenFileHidesPackagedOneAndPurgeRevealsLateWrites) {
    const std::string packaged = kData + "packaged/";
    const std::string download = writablePath() + "assets/";
    fu.setSearchPaths({packaged});
    fu.addSearchPath(download, FileUtils::Position::Front);
    ASSERT_TRUE(fu.createFolder(download + "sub"));

    // Looked up before anything was downloaded: the packaged file, now cached.
    EXPECT_EQ(fu.fullPath("hello.txt"), packaged + "hello.txt");
    // This lookup is cached as well, which is why the deep file also needs the purge before its
    // download shows.
    EXPECT_EQ(fu.readText("sub/deep.txt"), "only packaged");
    ASSERT_TRUE(fu.writeText(download + "hello.txt", "downloaded hello"));
    ASSERT_TRUE(fu.writeText(download + "sub/deep.txt", "downloaded deep"));
    ASSERT_TRUE(fu.writeText(download + "new.txt", "brand new"));
    EXPECT_EQ(fu.readText("hello.txt"), "packaged hello"); // cached until purged
    EXPECT_EQ(fu.readText("new.txt"), "brand new");         // misses are not cached

    // Forgets the resolved paths, so the next lookups walk the search paths again and meet the
    // download folder first.
    fu.purgeCachedEntries();
    EXPECT_EQ(fu.fullPath("hello.txt"), download + "hello.txt");
    EXPECT_EQ(fu.readText("hello.txt"), "downloaded hello");
    EXPECT_EQ(fu.readText("sub/deep.txt"), "downloaded deep");

    // Removing the download uncovers the packaged file again.
    ASSERT_TRUE(fu.removeFile(download + "hello.txt"));
    // No purge is needed this time: a removed file must not be served from its cached path.
    EXPECT_EQ(fu.readText("hello.txt"), "packaged hello");
}

TEST_F(FileUtilsTest, LookupsByKindOfName) {
    fu.setAssetRoot(kData);
    fu.setSearchPaths({"packaged", "relative"});
    // Found through the second entry, which was given relative to the asset root and without a
    // slash.
    EXPECT_EQ(fu.fullPath("rel.txt"), kData + "relative/rel.txt");
    EXPECT_EQ(fu.readText("rel.txt"), "from a relative entry");
    EXPECT_EQ(fu.fullPath("/no/such/file.txt"), "/no/such/file.txt"); // absolute: as given
    EXPECT_FALSE(fu.fileExists("/no/such/file.txt"));
    // A relative name that is not found gives an empty path, unlike the absolute one above, which
    // comes back without a check that it exists.
    EXPECT_EQ(fu.fullPath("missing.txt"), "");
    EXPECT_EQ(fu.fullPath(""), "");
    EXPECT_FALSE(fu.fileExists("sub"));        // a directory is not a file
    EXPECT_TRUE(fu.directoryExists("sub"));
    EXPECT_TRUE(fu.directoryExists(kData + "relative"));
    EXPECT_FALSE(fu.directoryExists("hello.txt"));
    EXPECT_TRUE(fu.fileExists(kData + "packaged/hello.txt"));
    // A missing file reads like an empty one, so a caller who needs to tell them apart has to ask
    // fileExists.
    EXPECT_EQ(fu.readText("missing.txt"), "");
    EXPECT_TRUE(fu.readData("missing.txt").empty());
}

TEST_F(FileUtilsTest, WritesAreWholeAndLeaveNoTemporary) {
    // The zero bytes at the start and in the middle show that the length comes from the data and
    // not from a terminator.
    FileUtils::Data bytes = {0x00, 0xff, 0x10, 0x00, 0x7f};
    ASSERT_TRUE(fu.writeData("pic.jpg", bytes)); // relative: under the writable path
    EXPECT_EQ(fu.readData(writablePath() + "pic.jpg"), bytes);
    // A long text followed by a single letter: writing over the old file without cutting it would
    // leave most of the 200000 characters behind.
    ASSERT_TRUE(fu.writeText(writablePath() + "note.txt", std::string(200000, 'a')));
    ASSERT_TRUE(fu.writeText(writablePath() + "note.txt", "b"));
    EXPECT_EQ(fu.readText(writablePath() + "note.txt"), "b");
    EXPECT_EQ(folderEntries(writablePath()), (std::vector<std::string>{"note.txt", "pic.jpg"}));

    // Into a folder that does not exist, or over a folder: refused, nothing left.
    EXPECT_FALSE(fu.writeText(writablePath() + "nofolder/x.txt", "x"));
    // The relative name is created under the writable path, as with writes. The child makes the
    // folder non-empty, and it must survive the refused write.
    ASSERT_TRUE(fu.createFolder("occupied/child"));
    EXPECT_FALSE(fu.writeText(writablePath() + "occupied", "x"));
    EXPECT_EQ(folderEntries(writablePath()), (std::vector<std::string>{"note.txt", "occupied", "pic.jpg"}));
    EXPECT_EQ(folderEntries(writablePath() + "occupied"), (std::vector<std::string>{"child"}));
}

TEST_F(FileUtilsTest, CreateFolderMakesParentsPrivate) {
    const std::string deep = writablePath() + "assets/userCache/a";
    ASSERT_TRUE(fu.createFolder(deep));
    EXPECT_TRUE(fu.createFolder(deep)); // already there
    // Each level that was created gets owner-only permissions, not just the deepest one.
    for (const std::string& dir : {writablePath() + "assets", writablePath() + "assets/userCache", deep}) {
        struct stat st;
        ASSERT_EQ(::stat(dir.c_str(), &st), 0) << dir;
        EXPECT_EQ(st.st_mode & 0777, 0700u) << dir;
    }
    ASSERT_TRUE(fu.writeText(deep + "/f", "x"));
    EXPECT_FALSE(fu.createFolder(deep + "/f/g")); // a file is in the way
    EXPECT_TRUE(fu.removeFile(deep + "/f"));
    // Removing a file that is already gone reports false, so the result tells whether something
    // was really removed.
    EXPECT_FALSE(fu.removeFile(deep + "/f"));
    EXPECT_FALSE(fu.removeFile(deep)); // folders are not removed as files
}

TEST_F(FileUtilsTest, ReadsPropertyList) {
    fu.setSearchPaths({kData});
    engine::LogCapture log;
    ValueMap m = fu.readPropertyList("sample.plist");
    EXPECT_EQ(log.text(), "");
    // Entities in the XML are decoded to the plain characters, and in the next entry the spaces
    // around and inside the text are kept.
    EXPECT_EQ(m.at("loseNetWork").asString(), "Network & server <lost>");
    EXPECT_EQ(m.at("prompt1").asString(), "  two  spaces  ");
    EXPECT_EQ(m.at("empty").asString(), "");
    EXPECT_EQ(m.at("count").getType(), Value::Type::Int);
    EXPECT_EQ(m.at("count").asInt(), -42);
    // Five billion does not fit a 32-bit int, whose limit is 2147483647, so the value is checked
    // as a double.
    EXPECT_DOUBLE_EQ(m.at("huge").asDouble(), 5000000000.0);
    EXPECT_EQ(m.at("ratio").getType(), Value::Type::Float);
    EXPECT_DOUBLE_EQ(m.at("ratio").asDouble(), 0.25);
    EXPECT_EQ(m.at("on"), Value(true));
    EXPECT_EQ(m.at("off"), Value(false));
    // Refers into the map m, which has to stay alive and unchanged while frame is used.
    const ValueMap& frame = m.at("frames").asValueMap().at("btn_ok.png").asValueMap();
    // The braces have no meaning to the reader; the rectangle stays a string for the caller to
    // parse.
    EXPECT_EQ(frame.at("frame").asString(), "{{2,4},{64,32}}");
    EXPECT_EQ(frame.at("rotated"), Value(false));
    const auto& list = m.at("list").asValueVector();
    // An assertion, because the lines below index the list and must not run on a shorter one.
    ASSERT_EQ(list.size(), 4u);
    EXPECT_EQ(list[0], Value(1));
    EXPECT_EQ(list[1], Value("two"));
    EXPECT_EQ(list[2].getType(), Value::Type::Vector);
    EXPECT_EQ(list[3].getType(), Value::Type::Map);
    // Ten keys are checked above, so this catches additional ones the parser might invent.
    EXPECT_EQ(m.size(), 10u);
}

TEST_F(FileUtilsTest, PackagedTextTableReadsThroughSearchPaths) {
    ValueMap table = fu.readPropertyList("chines.xml");
    EXPECT_FALSE(table.empty());
    // Code that shows these texts can rely on each value being a string.
    for (const auto& [key, text] : table) EXPECT_EQ(text.getType(), Value::Type::String) << key;
}

TEST_F(FileUtilsTest, MissingOrMalformedPropertyListGivesEmptyMapAndOneLogLine) {
    const std::string head = "<?xml version=\"1.0\"?><plist version=\"1.0\">";
    // Apart from the first two, each entry starts with a valid head, so the single mistake after
    // it has to be what gets the list refused. The integer "1x" shows that a number with something
    // behind it is not accepted in part.
    const std::vector<std::string> bad = {
        "",
        "not xml <<",
        head + "<dict><key>a</key><string>x</string>",           // unclosed
        head + "<array><string>x</string></array></plist>",      // top is not a dict
        head + "<dict><key>a</key></dict></plist>",              // key without value
        head + "<dict><string>x</string></dict></plist>",        // value without key
        head + "<dict><key>a</key><integer>1x</integer></dict></plist>",
        head + "<dict><key>a</key><real></real></dict></plist>",
        head + "<dict><key>a</key><color>red</color></dict></plist>",
        head + "<dict><key>a</key><array><key>b</key></array></dict></plist>",
    };
    for (size_t i = 0; i < bad.size(); ++i) {
        SCOPED_TRACE(bad[i]);
        const std::string path = writablePath() + "bad" + std::to_string(i) + ".plist";
        ASSERT_TRUE(fu.writeText(path, bad[i]));
        engine::LogCapture log;
        EXPECT_TRUE(fu.readPropertyList(path).empty());
        EXPECT_EQ(std::count(log.text().begin(), log.text().end(), '\n'), 1) << log.text();
        // The line must name the file, or a bad list could not be traced from the log.
        EXPECT_NE(log.text().find(path), std::string::npos) << log.text();
    }
    engine::LogCapture log;
    EXPECT_TRUE(fu.readPropertyList("nowhere.plist").empty());
    // Comparing the whole text covers both the wording and the number of lines.
    EXPECT_EQ(log.text(), "property list not found: nowhere.plist\n");
}

} // namespace
