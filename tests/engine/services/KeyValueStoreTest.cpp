/*
 * Stores settings in a file in a given folder and checks what a newly opened store finds there.
 * Setters change only the values in memory; flush writes them, and the constructor reads them
 * back, so opening a second store on the same folder stands in for a restart. A file that cannot
 * be understood is moved aside and the store starts empty. Getters take a default, and the tests
 * choose one that differs from the stored value so that a lost value cannot go unnoticed.
 */
#include <cmath>
#include <filesystem>
#include <fstream>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/services/KeyValueStore.h"
#include "tests/support/EngineTest.h"

namespace fs = std::filesystem;
using engine::KeyValueStore;

namespace {

// Binary mode keeps the bytes as they are, so the content can be compared exactly.
std::string slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

std::vector<std::string> folderEntries(const std::string& dir) {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

using KeyValueStoreTest = EngineTest;

TEST_F(KeyValueStoreTest, ValuesSurviveARestartOnlyAfterFlush) {
    {
        // The scope ends this store before the next one opens. The value set after the flush shows
        // that destroying a store does not save it.
        KeyValueStore store(writablePath());
        store.setBool("isShare", false); // stored false must beat a default of true
        store.setBool("BackIsPlay", true);
        store.setInt("FirstCardLevTip", -7);
        store.setInt("big", std::numeric_limits<int>::max());
        // 0.1 has no exact binary form, and the value is later compared for equality, so it must
        // be written with enough digits. Infinity, stored below, has no number form in JSON and
        // still has to come back.
        store.setFloat("volume", 0.1f);
        store.setFloat("whole", 2.0f);
        store.setFloat("inf", std::numeric_limits<float>::infinity());
        store.setString("pPWD", "");
        // Quotes, a line break, a backslash and multi-byte UTF-8 characters all have to survive
        // the way into the file and back.
        store.setString("text", "a \"quoted\"\nline \xe4\xb8\xad\xe6\x96\x87 \\ end");
        ASSERT_TRUE(store.flush());
        store.setInt("unflushed", 5);
    }
    KeyValueStore again(writablePath());
    EXPECT_FALSE(again.getBool("isShare", true));
    EXPECT_TRUE(again.getBool("BackIsPlay", false));
    EXPECT_EQ(again.getInt("FirstCardLevTip", 0), -7);
    EXPECT_EQ(again.getInt("big"), std::numeric_limits<int>::max());
    EXPECT_EQ(again.getFloat("volume"), 0.1f);
    EXPECT_EQ(again.getFloat("whole"), 2.0f);
    EXPECT_TRUE(std::isinf(again.getFloat("inf")));
    // An empty string is a stored value: has reports it, and the default is not used in its place.
    EXPECT_TRUE(again.has("pPWD"));
    EXPECT_EQ(again.getString("pPWD", "default"), "");
    EXPECT_EQ(again.getString("text"), "a \"quoted\"\nline \xe4\xb8\xad\xe6\x96\x87 \\ end");
    // Never flushed, and never stored: defaults.
    EXPECT_FALSE(again.has("unflushed"));
    EXPECT_EQ(again.getInt("unflushed", 42), 42);
    EXPECT_TRUE(again.getBool("ActivityWinShow", true));
    EXPECT_EQ(again.getString("missing", "fallback"), "fallback");

    // A removal is persisted by the next flush too.
    again.remove("pPWD");
    ASSERT_TRUE(again.flush());
    EXPECT_FALSE(KeyValueStore(writablePath()).has("pPWD"));
}

// The process-wide store is reopened from the writable folder by the engine
// reset, as a new process would.
TEST_F(KeyValueStoreTest, SharedStoreReopensFromTheWritableFolder) {
    KeyValueStore& store = KeyValueStore::instance();
    EXPECT_EQ(store.filePath(), writablePath() + KeyValueStore::kFileName);
    store.setInt("FirstGetCardLevTip", 3);
    store.setBool("efficIsPlay", false);
    ASSERT_TRUE(store.flush());
    store.setInt("FirstGetCardLevTip", 9); // lost: not flushed

    // Shutdown comes before the reset with the same folder, and the instance is fetched anew
    // afterwards instead of using the earlier reference.
    engine::Engine::shutdown();
    engine::Engine::resetForTest(SLOT_ASSET_ROOT, writablePath());
    // The flushed 3 comes back, not the 9 that existed only in memory.
    EXPECT_EQ(KeyValueStore::instance().getInt("FirstGetCardLevTip"), 3);
    EXPECT_FALSE(KeyValueStore::instance().getBool("efficIsPlay", true));
}

TEST_F(KeyValueStoreTest, DamagedFileIsSetAsideAndDefaultsUsed) {
    const std::string file = writablePath() + KeyValueStore::kFileName;
    const std::vector<std::string> damaged = {
        "{\"isShare\": false, \"n\": 1",     // cut short
        "",                                  // empty
        "not json at all",
        "[1, 2, 3]",                         // not an object
        "{\"isShare\": [false]}",            // a value we never write
        "{\"isShare\": false} trailing",
    };
    for (const std::string& content : damaged) {
        SCOPED_TRACE(content);
        // Clears the copy from the previous round, so that the one checked below was made in this
        // round.
        fs::remove(file + ".damaged");
        { std::ofstream(file, std::ios::binary) << content; }

        engine::LogCapture log;
        // The file is read in the constructor, so the log capture has to exist before it.
        KeyValueStore store(writablePath());
        // The first case holds readable values for both keys before it breaks off. Getting the
        // defaults shows that nothing is taken from a damaged file, not even its intact part.
        EXPECT_TRUE(store.getBool("isShare", true));
        EXPECT_EQ(store.getInt("n", -1), -1);
        EXPECT_EQ(std::count(log.text().begin(), log.text().end(), '\n'), 1) << log.text();
        EXPECT_TRUE(log.contains("damaged")) << log.text();
        EXPECT_FALSE(fs::exists(file));
        // The content is kept byte for byte under the new name and not thrown away.
        EXPECT_EQ(slurp(file + ".damaged"), content);

        // The store works normally from there on.
        store.setInt("n", 4);
        ASSERT_TRUE(store.flush());
        EXPECT_EQ(KeyValueStore(writablePath()).getInt("n"), 4);
        fs::remove(file);
    }
}

TEST_F(KeyValueStoreTest, FlushReplacesTheFileWholeAndLeavesNoTemporary) {
    KeyValueStore store(writablePath());
    // A long value followed by a short one would show remains of the old file if it were
    // overwritten in place.
    store.setString("a", std::string(100000, 'x'));
    ASSERT_TRUE(store.flush());
    store.setString("a", "short");
    ASSERT_TRUE(store.flush());
    EXPECT_EQ(folderEntries(writablePath()), (std::vector<std::string>{KeyValueStore::kFileName}));
    EXPECT_EQ(KeyValueStore(writablePath()).getString("a"), "short");

    // When the final rename cannot happen (a folder sits at the file's name),
    // flush reports it and the temporary is cleaned away.
    const std::string blocked = writablePath() + "blocked/";
    fs::create_directories(blocked + KeyValueStore::kFileName + "/inside");
    // The capture starts only after this store is open, so it holds just what flush reports.
    KeyValueStore failing(blocked);
    failing.setInt("x", 1);
    engine::LogCapture log;
    EXPECT_FALSE(failing.flush());
    EXPECT_TRUE(log.contains("could not write")) << log.text();
    // The one entry left is the blocking folder itself.
    EXPECT_EQ(folderEntries(blocked), (std::vector<std::string>{KeyValueStore::kFileName}));
}

} // namespace
