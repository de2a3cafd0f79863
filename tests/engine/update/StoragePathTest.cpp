/*
 * Checks the two steps that decide what an update may accept: turning an asset's relative path
 * into a target below the storage folder, and reading and comparing manifests. The path cases need
 * real folders and a symbolic link on disk, so they run in the engine fixture. The manifest cases
 * work on text alone and need no set-up. Each table row is one input with its expected verdict,
 * and the failure message prints that input.
 */
#include <cstring>
#include <filesystem>

#include "engine/update/Manifest.h"
#include "engine/update/StoragePath.h"
#include "tests/support/EngineTest.h"

namespace fs = std::filesystem;

class StoragePathTest : public EngineTest {};

TEST_F(StoragePathTest, OnlyPathsStrictlyInsideTheStorageFolderAreAccepted) {
    const std::string storage = writablePath() + "store";
    fs::create_directories(storage + "/ui");
    fs::create_directories(writablePath() + "outside");
    fs::create_directory_symlink(writablePath() + "outside", storage + "/link");
    // Missing folders are no obstacle, as "new/deep/b.png" shows, while "a..b" is refused although
    // it climbs nowhere. The explicit length 6 keeps the embedded NUL; without it the string would
    // end at "ui/a".
    struct Case {
        std::string relative;
        bool accepted;
    } cases[] = {
        {"ui/a.png", true},
        {"new/deep/b.png", true},
        {"./ui/c.png", true},
        {"", false},
        {"/etc/passwd", false},
        {"../x", false},
        {"ui/../../x", false},
        {"a..b", false},
        {"ui\\x", false},
        {std::string("ui/a\0b", 6), false},
        {"ui/", false},
        {".", false},
        {"link/x", false},  // a link inside that points outside
    };
    for (const auto& c : cases) {
        std::string target = engine::storageTarget(storage + "/", c.relative);
        EXPECT_EQ(!target.empty(), c.accepted) << '"' << c.relative << "\" -> " << target;
        if (!target.empty()) {
            // A search limited to position 0 is a starts-with test.
            EXPECT_EQ(target.rfind(storage + "/", 0), 0u) << target;
        }
    }
}

// Parts compare as numbers: 10 beats 9 in "1.0.10", where plain text order would say the opposite.
// A missing part counts as zero, so "1.0" equals "1.0.0".
TEST(ManifestTest, VersionsCompareByNumericParts) {
    struct Case {
        const char* a;
        const char* b;
        int sign;
    } cases[] = {
        {"1.0.10", "1.0.9", 1}, {"1.0", "1.0.0", 0}, {"1.2", "1.10", -1},
        {"2", "1.99.99", 1},    {"1.0.0", "1.0.0", 0}, {"1.0.a", "1.0.b", -1},
    };
    for (const auto& c : cases) {
        int r = engine::Manifest::compareVersions(c.a, c.b);
        // Only the sign of the result matters, so it is reduced to -1, 0 or 1.
        EXPECT_EQ((r > 0) - (r < 0), c.sign) << c.a << " vs " << c.b;
    }
}

TEST(ManifestTest, MalformedManifestsAreRejected) {
    const char* bad[] = {
        "",
        "[]",
        "{\"assets\":{}}",
        "{\"version\":1,\"assets\":{}}",
        "{\"version\":\"1\"}",
        "{\"version\":\"1\",\"assets\":{\"a\":{\"size\":-1,\"md5\":\"0123456789abcdef0123456789abcdef\"}}}",
        "{\"version\":\"1\",\"assets\":{\"a\":{\"size\":1,\"md5\":\"xyz\"}}}",
        "{\"version\":\"1\",\"assets\":{\"a\":{\"size\":1}}}",
        "{\"version\":\"1\",\"assets\":{\"a\":{\"size\":1,\"md5\":\"0123456789abcdef0123456789abcdef\","
        "\"compressed\":\"yes\"}}}",
        "{\"version\":\"1\",\"packageUrl\":5,\"assets\":{}}",
    };
    for (const char* text : bad) {
        engine::Manifest m;
        std::string why;
        EXPECT_FALSE(engine::Manifest::parse(text, std::strlen(text), true, m, why)) << text;
        EXPECT_FALSE(why.empty()) << text;
    }
    const char* good =
        "{\"version\":\"1.2\",\"assets\":{\"a/b.png\":{\"size\":3,\"md5\":\"0123456789ABCDEF0123456789abcdef\","
        "\"compressed\":true}}}";
    engine::Manifest m;
    std::string why;
    ASSERT_TRUE(engine::Manifest::parse(good, std::strlen(good), true, m, why)) << why;
    // The digest was given partly in upper case and is stored in lower case.
    EXPECT_EQ(m.assets.at("a/b.png").md5, "0123456789abcdef0123456789abcdef");
    EXPECT_TRUE(m.assets.at("a/b.png").compressed);
}
