/*
 * Exercises the ZQMData record: starting values, level type history, change notices, stored
 * settings, text table and signature. A setter either fills a public field and posts a notice, or
 * writes to the KeyValueStore, which the tests read back directly and from its file. LoadXMl has
 * to run before ReadXMl, which looks keys up in the table loaded last. The record, FileUtils and
 * Settings are shared by the whole process, so the tests count on EngineTest to start them from
 * fresh state.
 */
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>

#include "engine/core/Log.h"
#include "engine/services/FileUtils.h"
#include "engine/services/KeyValueStore.h"
#include "engine/services/Settings.h"
#include "game/framework/Md5.h"
#include "game/framework/ZQMData.h"
#include "game/framework/ZQNotification.h"
#include "tests/support/EngineTest.h"

namespace {

namespace fs = std::filesystem;

// Serves only as an observer's identity for add and removeAll; the counting is done in the test's
// locals.
struct Counter : engine::Ref {};

// A file that cannot be opened reads as empty text, so a later find() fails the check instead of
// throwing.
std::string readFile(const std::string& path) {
    std::ifstream in(path);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

void writeFile(const std::string& path, const std::string& text) {
    // An ofstream does not create directories, so they are made first. The temporary stream in the
    // next statement closes at its end, which puts the text on disk before the caller goes on.
    fs::create_directories(fs::path(path).parent_path());
    std::ofstream(path) << text;
}

class ZQMDataTest : public EngineTest {};

TEST_F(ZQMDataTest, StartsWithTheInitialRecord) {
    ZQMData* d = ZQMData::getInstance();
    EXPECT_EQ(d, ZQMData::getInstance());
    EXPECT_EQ(d->deviceCode, "");
    EXPECT_EQ(d->appVersion, "");
    EXPECT_EQ(d->userCode, "");
    EXPECT_EQ(d->roomList, "");
    EXPECT_EQ(d->level, 0);
    EXPECT_EQ(d->money, 0);
    EXPECT_FALSE(d->firstFeedback);
    EXPECT_EQ(d->invitationCode, "");
    // These counters are text and start as "0", not empty, whereas level and money are ints.
    EXPECT_EQ(d->experience, "0");
    EXPECT_EQ(d->experienceNeeded, "0");
    EXPECT_EQ(d->vipLevel, "0");
    EXPECT_EQ(d->chip, "0");
    EXPECT_EQ(d->userName, "player");
    EXPECT_EQ(d->headCode, "1");
    EXPECT_EQ(d->discountProductCode, "");
    EXPECT_EQ(d->noMoneyProductCode, "");
    EXPECT_TRUE(d->firstLobbyEntry);
    EXPECT_EQ(d->scratchJackpot, "0");
    EXPECT_EQ(d->scratchPrice, "0");
    EXPECT_EQ(d->loginKind, 0);
    EXPECT_EQ(d->getCurrentLevels(), 0);
    EXPECT_EQ(d->getCurrentLevelsType(), ZQMData::Main);
    EXPECT_EQ(d->getLastLevelsType(), ZQMData::Main);
    EXPECT_FALSE(d->isOnback());
    EXPECT_EQ(d->getStoreKey(), engine::Settings::get().storeKey());
    // The key is compared with Settings above, so its length is the only fact about it fixed here.
    EXPECT_EQ(d->getStoreKey().size(), 392u);
}

TEST_F(ZQMDataTest, LastLevelTypeTakesThePreviousType) {
    ZQMData* d = ZQMData::getInstance();
    // Each call moves the current type into the last type before storing the new one. From Main,
    // setting Multi leaves Main as last; setting Main then leaves Multi; setting Single leaves
    // Main again.
    d->setCurrentLevels(5, ZQMData::Multi);
    EXPECT_EQ(d->getCurrentLevels(), 5);
    EXPECT_EQ(d->getLastLevelsType(), ZQMData::Main);
    d->setCurrentLevels(0, ZQMData::Main);
    EXPECT_EQ(d->getCurrentLevels(), 0);
    EXPECT_EQ(d->getCurrentLevelsType(), ZQMData::Main);
    EXPECT_EQ(d->getLastLevelsType(), ZQMData::Multi);
    // Changing the type alone shifts the history in the same way as setting level and type
    // together.
    d->setCurrentLevelsType(ZQMData::Single);
    EXPECT_EQ(d->getLastLevelsType(), ZQMData::Main);
    EXPECT_STREQ(ZQMData::levelTypeName(ZQMData::Single), "Single");
    EXPECT_STREQ(ZQMData::levelTypeName(ZQMData::Multi), "Multi");
    EXPECT_STREQ(ZQMData::levelTypeName(ZQMData::Main), "Main");
}

TEST_F(ZQMDataTest, EverySetterPostsOncePerCallEvenWhenUnchanged) {
    ZQMData* d = ZQMData::getInstance();
    struct Case {
        const char* note;
        std::function<void()> set;
        // Evaluated inside the handler, to see whether the field already holds the new value at
        // that moment.
        std::function<bool()> stored;
    };
    const Case cases[] = {
        {"N_SETMONEY", [d] { d->updateMoney(500); }, [d] { return d->money == 500; }},
        {"N_SETCHIP", [d] { d->updateChip("12"); }, [d] { return d->chip == "12"; }},
        {"N_SETLEVEL", [d] { d->updatelevel(7); }, [d] { return d->level == 7; }},
        {"N_SETVIPLEVEL", [d] { d->updateVipLevel("3"); }, [d] { return d->vipLevel == "3"; }},
    };
    engine::RefPtr<Counter> observer(new Counter);
    // new leaves a count of one and the RefPtr adds its own, so this release makes the RefPtr the
    // sole owner; without it the object would leak.
    observer->release();
    for (const auto& c : cases) {
        int posts = 0;
        bool storedBeforePost = false;
        // The observer listens to all four names, so a setter that posts a wrong or additional
        // name fails the name check in the handler. name is captured by value because the loop
        // variable changes.
        for (const char* name : {"N_SETMONEY", "N_SETCHIP", "N_SETLEVEL", "N_SETVIPLEVEL"})
            ZQNotification::add(observer.get(), [&, name](engine::Ref* object) {
                EXPECT_STREQ(name, c.note);
                EXPECT_EQ(object, nullptr);
                // Observers read the record when notified, so the field has to be written before
                // the post.
                storedBeforePost = c.stored();
                ++posts;
            }, name);
        c.set();
        EXPECT_EQ(posts, 1) << c.note;
        EXPECT_TRUE(storedBeforePost) << c.note;
        c.set(); // same value again
        EXPECT_EQ(posts, 2) << c.note;
        // The handlers refer to this iteration's posts and storedBeforePost, so they have to go
        // before the loop body ends.
        ZQNotification::removeAll(observer.get());
    }
}

TEST_F(ZQMDataTest, SettingsKeysDefaultWhenAbsentAndRoundTrip) {
    ZQMData* d = ZQMData::getInstance();
    // On an empty store the four flags read as true and the two tips as 0.
    EXPECT_TRUE(d->GetIsShare());
    EXPECT_TRUE(d->GetBackIsPlay());
    EXPECT_TRUE(d->GetEfficIsPlay());
    EXPECT_TRUE(d->getActivityWinShow());
    EXPECT_EQ(d->getFirstCardLevTip(), 0);
    EXPECT_EQ(d->getFirstGetCardLevTip(), 0);

    d->SetIsShare(false);
    d->SetBackIsPlay(false);
    d->SetEfficIsPlay(false);
    d->setActivityWinShow(false);
    d->setFirstCardLevTip(2);
    d->setFirstGetCardLevTip(3);
    auto& store = engine::KeyValueStore::instance();
    // Passing true as the default means that false can only come from a stored value. The literal
    // key names matter too, including their uneven case: a renamed key would no longer find values
    // saved earlier.
    EXPECT_FALSE(store.getBool("isShare", true));
    EXPECT_FALSE(store.getBool("BackIsPlay", true));
    EXPECT_FALSE(store.getBool("efficIsPlay", true));
    EXPECT_FALSE(store.getBool("ActivityWinShow", true));
    EXPECT_EQ(store.getInt("FirstCardLevTip"), 2);
    EXPECT_EQ(store.getInt("FirstGetCardLevTip"), 3);
    EXPECT_FALSE(d->GetIsShare());
    EXPECT_FALSE(d->GetBackIsPlay());
    EXPECT_FALSE(d->GetEfficIsPlay());
    EXPECT_FALSE(d->getActivityWinShow());
    EXPECT_EQ(d->getFirstCardLevTip(), 2);
    EXPECT_EQ(d->getFirstGetCardLevTip(), 3);
}

TEST_F(ZQMDataTest, KeysWrittenAtOnceAreOnDiskStraightAfterTheSetter) {
    ZQMData* d = ZQMData::getInstance();
    const std::string file = engine::KeyValueStore::instance().filePath();
    struct Case {
        const char* key;
        std::function<void()> set;
    };
    // These setters have to write the file themselves, since the test reads it with no flush in
    // between.
    const Case cases[] = {
        {"isShare", [d] { d->SetIsShare(false); }},
        {"ActivityWinShow", [d] { d->setActivityWinShow(false); }},
        {"pPWD", [d] { d->setPWD(""); }},
    };
    for (const auto& c : cases) {
        c.set();
        // The quotes keep a key from matching inside a longer one. Only the name is looked for
        // here; the values are checked through the second store below.
        EXPECT_NE(readFile(file).find(std::string("\"") + c.key + "\""), std::string::npos) << c.key;
    }
    // A fresh store reading the file sees the values.
    engine::KeyValueStore reread(writablePath());
    EXPECT_FALSE(reread.getBool("isShare", true));
    EXPECT_FALSE(reread.getBool("ActivityWinShow", true));
    // An empty string is stored as a present key, so getString returns it and not the fallback
    // "x".
    EXPECT_TRUE(reread.has("pPWD"));
    EXPECT_EQ(reread.getString("pPWD", "x"), "");
}

TEST_F(ZQMDataTest, TextTableLookupAndMissingKey) {
    ZQMData* d = ZQMData::getInstance();
    d->LoadXMl();
    EXPECT_FALSE(d->ReadXMl("loseNetWork").empty());
    EXPECT_FALSE(d->ReadXMl("joinerror").empty());
    EXPECT_FALSE(d->ReadXMl("PromptedToChange").empty());

    writeFile(writablePath() + "partial/chines.xml", readFile(std::string(SLOT_TEST_DATA) + "/framework/chines_partial.xml"));
    // This replaces the whole search list, so the packaged table can no longer be found and the
    // next load has to take the partial one.
    engine::FileUtils::instance().setSearchPaths({writablePath() + "partial"});
    d->LoadXMl();
    EXPECT_EQ(d->ReadXMl("joinerror"), "Join failed.");
    engine::LogCapture log;
    // This key was in the table loaded first, so an empty answer also shows that the earlier
    // entries are gone.
    EXPECT_EQ(d->ReadXMl("loseNetWork"), "");
    EXPECT_TRUE(log.contains("chines dont find key:loseNetWork")) << log.text();
}

TEST_F(ZQMDataTest, MissingTextTableLeavesEveryLookupEmpty) {
    // The write directory holds no table, so LoadXMl finds no file; each lookup then behaves like
    // one for an unknown key.
    engine::FileUtils::instance().setSearchPaths({writablePath()});
    ZQMData* d = ZQMData::getInstance();
    d->LoadXMl();
    engine::LogCapture log;
    EXPECT_EQ(d->ReadXMl("joinerror"), "");
    EXPECT_TRUE(log.contains("chines dont find key:joinerror"));
}

TEST_F(ZQMDataTest, ReloadPicksUpAReplacedTableInTheWritePath) {
    auto& files = engine::FileUtils::instance();
    const std::string writePath = ZQMData::getZQWiritePath();
    // Front position lets a table in the write path win over the packaged one. No such table
    // exists yet, so the first load still gets the packaged text.
    files.addSearchPath(writePath, engine::FileUtils::Position::Front);
    ZQMData* d = ZQMData::getInstance();
    d->LoadXMl();
    const std::string packaged = d->ReadXMl("loseNetWork");
    ASSERT_FALSE(packaged.empty());

    writeFile(writePath + "chines.xml", readFile(std::string(SLOT_TEST_DATA) + "/framework/chines_replaced.xml"));
    // FileUtils may remember where a name was found; without the purge the second load could get
    // the packaged file again.
    files.purgeCachedEntries();
    d->LoadXMl();
    EXPECT_EQ(d->ReadXMl("loseNetWork"), "Updated: the network is gone.");
    EXPECT_EQ(d->ReadXMl("prompt3"), "Third prompt");
    // The old table is gone, not merged.
    EXPECT_EQ(d->ReadXMl("joinerror"), "");
}

TEST_F(ZQMDataTest, WritePathIsBesideTheWritablePath) {
    auto& files = engine::FileUtils::instance();
    // "assets/" goes directly below the writable path, with exactly one slash between them whether
    // or not the path ends in one.
    files.setWritablePath("/data/app/files/");
    EXPECT_EQ(ZQMData::getZQWiritePath(), "/data/app/files/assets/");
    files.setWritablePath("/data/app/files");
    EXPECT_EQ(ZQMData::getZQWiritePath(), "/data/app/files/assets/");
    files.setWritablePath(writablePath());
    EXPECT_EQ(ZQMData::getZQWiritePath(), writablePath() + "assets/");
}

TEST_F(ZQMDataTest, SignatureIsTheDigestOfUserCodeThenKey) {
    const std::string settings = writablePath() + "settings.json";
    // A fixed key makes the digests below constant.
    writeFile(settings, R"({"signingKey": "0123456789abcdef0123456789abcdef"})");
    ASSERT_TRUE(engine::Settings::load(settings));
    ZQMData* d = ZQMData::getInstance();
    EXPECT_EQ(d->md5key(), "8516ac99dc60603295de7bdb6a153530"); // the key alone
    d->userCode = "100";
    EXPECT_EQ(d->md5key(), "cfae3fb19ead4f0f4d3cff6e6a0bd87a");
    // md5key takes the user code from the record and md5WithKey takes it as an argument, so the
    // same "100" has to give the same digest.
    EXPECT_EQ(d->md5WithKey("100"), d->md5key());
}

TEST_F(ZQMDataTest, DefaultKeyIsAHexSettingAndNeverLogged) {
    // Opened before the load so that messages from reading the settings are captured as well.
    engine::LogCapture log;
    const std::string settings = writablePath() + "settings.json";
    // storeKey has the wrong type and signingKey is absent, so the load has something to log and
    // the default signing key stays in use.
    writeFile(settings, R"({"storeKey": 5, "servers": {"page": "http://127.0.0.1:9/"}})");
    engine::Settings::load(settings);
    ZQMData* d = ZQMData::getInstance();
    d->userCode = "100";
    const std::string key = engine::Settings::get().signingKey();
    ASSERT_EQ(key.size(), 32u);
    EXPECT_EQ(key.find_first_not_of("0123456789abcdef"), std::string::npos);
    const std::string signature = d->md5key();
    EXPECT_EQ(signature, Md5::hex("100" + key));
    d->LoadXMl();
    // A failed lookup writes to the log, which gives the absence checks below more text to search.
    d->ReadXMl("nothing-here");
    EXPECT_TRUE(log.contains("storeKey")) << log.text(); // the key name, not its value
    EXPECT_FALSE(log.contains(key));
    EXPECT_FALSE(log.contains(signature));
    // Looking for the first 40 characters also catches a message that cuts the long key short.
    EXPECT_FALSE(log.contains(d->getStoreKey().substr(0, 40)));
}

} // namespace
