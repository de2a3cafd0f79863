// Replacing a file atomically: the old content or the whole new one, never a
// temporary file left behind, whatever step fails.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "engine/services/AtomicFile.h"
#include "tests/support/EngineTest.h"

using engine::AtomicFile;
namespace fs = std::filesystem;

namespace {

// Works in a folder of its own below the writable path, so that counting its entries shows exactly
// what a replace left there.
class Atomic : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        folder = writablePath() + "cache";
        fs::create_directories(folder);
    }
    // A missing file reads as an empty string, so the tests compare with text that is not empty.
    std::string read(const std::string& name) const {
        std::ifstream in(folder + "/" + name, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
    bool exists(const std::string& name) const { return fs::exists(folder + "/" + name); }
    // Directory iteration also lists names that start with a dot, as the temporary names do, so a
    // leftover is counted.
    size_t entries() const {
        return static_cast<size_t>(std::distance(fs::directory_iterator(folder), fs::directory_iterator()));
    }
    // The target stays the same from call to call, while the temporary gets a new name each time.
    bool put(const std::string& text, std::string* error = nullptr) {
        return AtomicFile::replace(folder, "head_x.jpg", AtomicFile::temporaryName("head_x"), text.data(), text.size(),
                                   error);
    }
    std::string folder;
};

TEST_F(Atomic, WritesAndReplacesWithPrivateMode) {
    ASSERT_TRUE(put("first"));
    EXPECT_EQ(read("head_x.jpg"), "first");
    ASSERT_TRUE(put("second, longer"));
    EXPECT_EQ(read("head_x.jpg"), "second, longer");
    EXPECT_EQ(entries(), 1u);
    struct stat st;
    ASSERT_EQ(::stat((folder + "/head_x.jpg").c_str(), &st), 0);
    // The mask keeps the permission bits: only the owner may read and write, also after the file
    // has been replaced.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
}

TEST_F(Atomic, AFailureAtAnyStepKeepsTheOldFileAndLeavesNoTemporary) {
    for (auto stage : {AtomicFile::Stage::Open, AtomicFile::Stage::Write, AtomicFile::Stage::Sync,
                       AtomicFile::Stage::Close, AtomicFile::Stage::Rename}) {
        // Writes the old content anew for each stage. That it succeeds also shows that the fault
        // of the previous round is used up.
        ASSERT_TRUE(put("old"));
        // Must follow the write above, which would otherwise run into the fault itself.
        AtomicFile::injectFault(stage);
        std::string error;
        EXPECT_FALSE(put("new", &error)) << int(stage);
        EXPECT_FALSE(error.empty());
        EXPECT_EQ(read("head_x.jpg"), "old") << int(stage);
        EXPECT_EQ(entries(), 1u) << "a temporary file was left, stage " << int(stage);
    }
}

TEST_F(Atomic, AFailureWithoutAnOldFileLeavesNothing) {
    // Rename comes after the temporary has been fully written, so this failure is one that needs
    // the cleanup.
    AtomicFile::injectFault(AtomicFile::Stage::Rename);
    EXPECT_FALSE(put("new"));
    EXPECT_EQ(entries(), 0u);
    // The fault is used up: the next write goes through.
    EXPECT_TRUE(put("new"));
    EXPECT_EQ(read("head_x.jpg"), "new");
}

TEST_F(Atomic, RefusesNamesOutsideTheFolderAndMissingFolders) {
    const std::string text = "x";
    // Both names must stay directly inside the folder. They must also differ, because with one
    // name for both the data would go straight into the target and the old content would be lost
    // on a failure.
    EXPECT_FALSE(AtomicFile::replace(folder, "../escape.jpg", ".t.tmp", text.data(), 1));
    EXPECT_FALSE(AtomicFile::replace(folder, "a.jpg", "sub/t.tmp", text.data(), 1));
    EXPECT_FALSE(AtomicFile::replace(folder, "a.jpg", "a.jpg", text.data(), 1));
    EXPECT_FALSE(AtomicFile::replace(folder + "/missing", "a.jpg", ".t.tmp", text.data(), 1));
    EXPECT_FALSE(fs::exists(writablePath() + "escape.jpg"));
    EXPECT_EQ(entries(), 0u);
}

TEST_F(Atomic, TemporaryNamesAreNewAndLeftoversGo) {
    std::string a = AtomicFile::temporaryName("head_abc"), b = AtomicFile::temporaryName("head_abc");
    EXPECT_NE(a, b);
    // Searching backwards from position 0 can match only at the start, so this is a test for the
    // prefix; the next check is the one for the ending.
    EXPECT_EQ(a.rfind(".head_abc.", 0), 0u);
    EXPECT_EQ(a.substr(a.size() - 4), ".tmp");
    std::ofstream(folder + "/" + a) << "left over";
    std::ofstream(folder + "/" + b) << "left over";
    std::ofstream(folder + "/head_abc.jpg") << "kept";
    std::ofstream(folder + "/other.tmp") << "kept";
    fs::create_directory(folder + "/.head_dir.tmp");
    // Only the two temporary files count. "head_abc.jpg" lacks the leading dot, "other.tmp" lacks
    // the prefix, and ".head_dir.tmp" fits both ends but is a folder.
    EXPECT_EQ(AtomicFile::removeMatching(folder, ".head_", ".tmp"), 2);
    EXPECT_TRUE(exists("head_abc.jpg"));
    EXPECT_TRUE(exists("other.tmp"));
    EXPECT_TRUE(exists(".head_dir.tmp"));
    EXPECT_FALSE(exists(a));
    // A folder that does not exist is not an error, just nothing to remove.
    EXPECT_EQ(AtomicFile::removeMatching(folder + "/none", ".head_", ".tmp"), 0);
}

} // namespace
