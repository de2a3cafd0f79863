// The hot update behind the logo screen, against the test server's update sets.
#include <filesystem>
#include <fstream>
#include <set>
#include <string>

#include "engine/input/InputSimulator.h"
#include "engine/scene/Label.h"
#include "engine/scene/ShaderProgram.h"
#include "engine/scene/SpriteFrameCache.h"
#include "engine/update/UpdateManager.h"
#include "game/ui/ShaderEffect.h"
#include "tests/game/framework/logo/LogoTestSupport.h"

namespace fs = std::filesystem;

namespace {

using logotest::StartupTest;
using testserver::Fault;
using engine::UpdateEvent;

std::string slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Every regular file under `folder`, relative to it.
std::set<std::string> filesUnder(const std::string& folder) {
    std::set<std::string> out;
    std::error_code ec;
    for (auto it = fs::recursive_directory_iterator(folder, ec); !ec && it != fs::recursive_directory_iterator();
         it.increment(ec))
        if (it->is_regular_file()) out.insert(fs::relative(it->path(), folder).string());
    return out;
}

class HotUpdate : public StartupTest {
protected:
    OnlineUpdate* start(const std::string& set) {
        pages->setUpdateSet(set);
        logo = showLogo();
        return logotest::updateLayerOf(logo);
    }
    csDialog* updateDialog() {
        return logotest::dialogIn(logotest::updateLayerOf(logo), OnlineUpdate::kTagUpdateDialog);
    }
    bool waitForUpdateDialog() { return waitFor([this] { return updateDialog() != nullptr; }); }
    ZQLogo* logo = nullptr;
};

TEST_F(HotUpdate, ANewVersionInstallsBelowTheWritePathAndTheLoginViewReadsIt) {
    ZQMData::getInstance()->LoadXMl();
    EXPECT_EQ(ZQMData::getInstance()->ReadXMl("appname"), "Reel Night");
    start("changed");
    ASSERT_TRUE(waitForLoginView());
    EXPECT_EQ(ZQMData::getInstance()->ReadXMl("appname"), "Reel Night 1.0.1");
    EXPECT_EQ(slurp(writePath + "chines.xml"), slurp(testserver::LogoPages::updateSetFolder("changed") +
                                                    "assets/chines.xml"));
    // The sheet was added again after the update, so its new frame is there.
    EXPECT_NE(engine::SpriteFrameCache::instance().getSpriteFrameByName("Seting_new.png"), nullptr);
    std::set<std::string> written = filesUnder(writablePath());
    written.erase("servers.json");    // this test's settings
    written.erase("keyvalues.json");  // the settings store, if flushed
    EXPECT_EQ(written, (std::set<std::string>{"assets/chines.xml", "assets/quorvel/Seting0.plist",
                                              "project.manifest", "version.manifest"}));
    EXPECT_EQ(second.count("hot/assets/chines.xml"), 1);
    EXPECT_EQ(second.count("hot/assets/quorvel/Seting0.png"), 0) << "unchanged files are not fetched";
    EXPECT_TRUE(logotest::dialogsIn(logo).empty());
    EXPECT_EQ(logotest::updateLayerOf(logo), nullptr);
}

TEST_F(HotUpdate, TheSameVersionGoesStraightToTheLoginView) {
    start("packaged");
    ASSERT_TRUE(waitForLoginView());
    EXPECT_EQ(second.count("hot/version.manifest"), 1);
    EXPECT_EQ(second.count("hot/project.manifest"), 0);
    EXPECT_FALSE(fs::exists(writePath + "chines.xml"));
}

TEST_F(HotUpdate, AMissingAssetRetriesFourTimesSilentlyThenAsksAndTheCountStays) {
    start("missing");
    ASSERT_TRUE(waitForUpdateDialog());
    EXPECT_EQ(second.count("hot/assets/chines.xml"), 5);
    EXPECT_EQ(OnlineUpdate::getFailureCount(), 5);
    csDialog* dialog = updateDialog();
    EXPECT_EQ(dialog->getType(), DialogConnectionLost);
    EXPECT_EQ(dialog->getLocalZOrder(), 3);
    EXPECT_EQ(logotest::updateLayerOf(logo)->getChildByTag(OnlineUpdate::kTagLoading), nullptr);
    EXPECT_EQ(logo->getLoginView(), nullptr);

    // Its OK starts over; the run's count goes on, so the next failure asks at once.
    ASSERT_TRUE(engine::InputSimulator::tap("btn_ok"));
    ASSERT_TRUE(waitFor([this] { return second.count("hot/assets/chines.xml") == 6 && updateDialog(); }));
    runFrames(10);
    EXPECT_EQ(second.count("hot/assets/chines.xml"), 6);
    EXPECT_EQ(OnlineUpdate::getFailureCount(), 6);
    EXPECT_EQ(logotest::dialogsIn(logotest::updateLayerOf(logo)).size(), 1u);
}

TEST_F(HotUpdate, AWrongChecksumInstallsNothingAndThePackagedFileIsStillRead) {
    start("badsum");
    ASSERT_TRUE(waitForUpdateDialog());
    EXPECT_FALSE(fs::exists(writePath + "chines.xml"));
    EXPECT_EQ(filesUnder(writePath), std::set<std::string>{});
    EXPECT_FALSE(fs::exists(writablePath() + "project.manifest"));
    ZQMData::getInstance()->LoadXMl();
    EXPECT_EQ(ZQMData::getInstance()->ReadXMl("appname"), "Reel Night");
}

TEST_F(HotUpdate, KeysOutsideTheAssetsFolderAreNeverFetchedNorWritten) {
    const std::string store = writablePath() + "keyvalues.json";
    const std::string storeBefore = slurp(store);
    // What a path outside holds now (another program may keep a folder there).
    auto stateOf = [](const std::string& path) {
        if (fs::is_regular_file(path)) return slurp(path);
        return std::string(fs::exists(path) ? "<not a file>" : "<none>");
    };
    const std::string tmpBefore = stateOf("/tmp/x"), besideBefore = stateOf(writablePath() + "../x");
    // "assets/../../x" asked for under "hot/" is "x" once the dots are resolved: serve a file
    // there with the listed checksum, so that only the path check keeps it out.
    const std::string escaping = slurp(testserver::LogoPages::updateSetFolder("refused") + "x.txt");
    second.setPageHandler("x", [escaping](const testserver::Request&) {
        return testserver::Reply::raw(200, escaping, "application/octet-stream");
    });
    start("refused");
    ASSERT_TRUE(waitForUpdateDialog());

    // Only the good key was fetched and installed.
    EXPECT_EQ(filesUnder(writePath), std::set<std::string>{"chines.xml"});
    EXPECT_EQ(slurp(store), storeBefore);
    EXPECT_FALSE(fs::exists(writablePath() + "x.txt"));
    EXPECT_EQ(stateOf(writablePath() + "../x"), besideBefore);
    EXPECT_EQ(stateOf("/tmp/x"), tmpBefore);
    EXPECT_FALSE(fs::exists(writablePath() + "project.manifest"));  // a failed run stores no manifest
    for (const char* route : {"hot/keyvalues.json", "hot/x.txt", "hot/assets//x.txt", "hot/assets/x.txt", "x"})
        EXPECT_EQ(second.count(route), 0) << route;
    // Asked for once, as the manifest, never as an asset; the retries only
    // take the refused keys again, which never reach the network.
    EXPECT_EQ(second.count("hot/project.manifest"), 1);
    EXPECT_EQ(second.count("hot/assets/chines.xml"), 1);
    EXPECT_EQ(OnlineUpdate::getFailureCount(), 5);
}

TEST_F(HotUpdate, ACorruptManifestAsksAndItsOkStartsAgain) {
    start("corrupt");
    ASSERT_TRUE(waitForUpdateDialog());
    EXPECT_EQ(updateDialog()->getLocalZOrder(), 3);
    EXPECT_EQ(second.count("hot/project.manifest"), 1);
    pages->setUpdateSet("changed");
    ASSERT_TRUE(engine::InputSimulator::tap("btn_ok"));
    ASSERT_TRUE(waitForLoginView());
    EXPECT_EQ(second.count("hot/project.manifest"), 2);
    EXPECT_EQ(ZQMData::getInstance()->ReadXMl("appname"), "Reel Night 1.0.1");
}

// Nested far past the reader's depth cap, each manifest fails as an unreadable
// one does; the game stays usable and one OK after the fix goes on.
TEST_F(HotUpdate, DeeplyNestedManifestsFailAsCorruptOnesAndOkStartsAgain) {
    // The project manifest first: after its OK the update is installed, and the
    // version manifest is still read at the next start.
    for (const char* file : {"hot/project.manifest", "hot/version.manifest"}) {
        SCOPED_TRACE(file);
        second.clearRecords();
        second.setPageFault(file, Fault::of(Fault::Kind::DeepJson));
        start("changed");
        ASSERT_TRUE(waitForUpdateDialog());
        EXPECT_EQ(second.count("hot/assets/chines.xml"), 0);
        second.clearFaults();
        ASSERT_TRUE(engine::InputSimulator::tap("btn_ok"));
        ASSERT_TRUE(waitForLoginView());
        EXPECT_EQ(ZQMData::getInstance()->ReadXMl("appname"), "Reel Night 1.0.1");
    }
}

TEST_F(HotUpdate, AnUnreachableManifestAsksAndItsOkStartsAgain) {
    second.setPageFault("hot/project.manifest", Fault::of(Fault::Kind::Close, 0));
    start("changed");
    ASSERT_TRUE(waitForUpdateDialog());
    EXPECT_EQ(logo->getLoginView(), nullptr);
    second.clearFaults();
    ASSERT_TRUE(engine::InputSimulator::tap("btn_ok"));
    ASSERT_TRUE(waitForLoginView());
    EXPECT_EQ(second.count("hot/project.manifest"), 2);
}

// Only the write path and a folder without any manifest; the sound table the
// root scene needs is put in the write path.
void searchWithoutAManifest(const std::string& writePath) {
    fs::create_directories(writePath + "music");
    fs::copy_file(std::string(SLOT_ASSET_ROOT) + "/music/music.json", writePath + "music/music.json",
                  fs::copy_options::overwrite_existing);
    engine::FileUtils::instance().setSearchPaths({writePath, std::string(SLOT_TEST_DATA) + "/framework/"});
}

TEST_F(HotUpdate, WithoutALocalManifestTheLoginViewComesAtOnce) {
    searchWithoutAManifest(writePath);
    start("changed");
    ASSERT_TRUE(waitFor([this] { return second.count("getResourceVer.asp") == 1 && logo->getLoginView(); }));
    runFrames(10);
    for (const auto& route : logotest::routes(second)) EXPECT_NE(route.rfind("hot/", 0), 0u) << route;
    EXPECT_EQ(logotest::updateLayerOf(logo), nullptr);
}

TEST_F(HotUpdate, AShippedShaderFileChangesNeitherProgram) {
    start("shader");
    ASSERT_TRUE(waitForLoginView());
    ASSERT_TRUE(fs::exists(writePath + "Shaders/example_greyScale.fsh"));
    ASSERT_EQ(engine::FileUtils::instance().fullPath("Shaders/example_greyScale.fsh"),
              writePath + "Shaders/example_greyScale.fsh");
    ShaderEffect::getInstance();
    auto& cache = engine::ShaderProgramCache::instance();
    EXPECT_EQ(cache.getProgram(ShaderEffect::kGreyName)->getKind(), engine::ProgramKind::Grey);
    EXPECT_EQ(cache.getProgram(ShaderEffect::kBloomName)->getKind(), engine::ProgramKind::Bloom);
}

// Two elements in the version reply start the update twice: the first manager
// is let go at once and reports nothing more; one login view follows.
TEST_F(HotUpdate, ASecondStartReplacesTheFirstManager) {
    pages->setVersionReply(testserver::LogoPages::VersionReply::TwoParams);
    start("changed");
    ASSERT_TRUE(waitForLoginView());
    runFrames(40);
    EXPECT_EQ(host->countOf("NeedLogin"), 1u);
    EXPECT_EQ(second.count("hot/assets/chines.xml"), 1);
    EXPECT_EQ(ZQMData::getInstance()->ReadXMl("appname"), "Reel Night 1.0.1");
}

TEST_F(HotUpdate, ASecondStartWithoutALocalManifestDoesNothingMore) {
    searchWithoutAManifest(writePath);
    pages->setVersionReply(testserver::LogoPages::VersionReply::TwoParams);
    start("changed");
    ASSERT_TRUE(waitFor([this] { return logo->getLoginView() != nullptr; }));
    runFrames(20);
    EXPECT_EQ(host->countOf("NeedLogin"), 1u);
    int views = 0;
    for (engine::Node* child : logo->getChildren()) views += child->getTag() == ZQLogo::kTagLoginView;
    EXPECT_EQ(views, 1);
}

// The progress label, fed the manager's events directly.
TEST_F(StartupTest, ProgressLabelTexts) {
    OnlineUpdate* update = OnlineUpdate::create(0, -1, "");
    ASSERT_NE(update, nullptr);
    engine::Label* label = update->getProgressLabel();
    EXPECT_FALSE(label->isVisible());
    EXPECT_FALSE(update->getSecondLabel()->isVisible());
    struct Case {
        float percent;
        const char* asset;
        const char* text;
    };
    const Case cases[] = {
        {12.5f, engine::UpdateManager::kVersionFileId, "Version file: 12.50%"},
        {3.0f, engine::UpdateManager::kManifestFileId, "Manifest file: 3.00%"},
        {37.25f, "assets/chines.xml", "37.25%"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        update->onUpdateEvent(UpdateEvent{UpdateEvent::Progress, c.percent, c.asset, {}, nullptr});
        EXPECT_EQ(label->getString(), c.text);
        EXPECT_TRUE(label->isVisible());
        EXPECT_TRUE(update->getSecondLabel()->isVisible());
        EXPECT_EQ(update->getSecondLabel()->getString(), "");
    }
}

TEST_F(StartupTest, TheLabelsStayHiddenUntilTheVersionFileReportsProgress) {
    OnlineUpdate* update = OnlineUpdate::create(0, -1, "");
    update->onUpdateEvent(UpdateEvent{UpdateEvent::Progress, 50, "assets/chines.xml", {}, nullptr});
    EXPECT_EQ(update->getProgressLabel()->getString(), "50.00%");
    EXPECT_FALSE(update->getProgressLabel()->isVisible());
    const engine::Size win = engine::Director::getInstance()->getWinSize();
    EXPECT_EQ(update->getProgressLabel()->getPosition(), engine::Vec2(win.width / 2, win.height / 2 - 200));
    EXPECT_EQ(update->getSecondLabel()->getPosition(), engine::Vec2(win.width / 2, win.height / 2 - 170));
    EXPECT_EQ(update->getProgressLabel()->getSystemFontName(), "Arial");
    EXPECT_EQ(update->getProgressLabel()->getSystemFontSize(), 30);
}

TEST_F(StartupTest, TheDownloadFolderIsMadeOwnerOnly) {
    ASSERT_FALSE(fs::exists(writePath));
    OnlineUpdate::create(0, -1, "");
    ASSERT_TRUE(fs::is_directory(writePath));
    const fs::perms p = fs::status(writePath).permissions();
    EXPECT_EQ(p & (fs::perms::group_all | fs::perms::others_all), fs::perms::none);
    EXPECT_EQ(engine::FileUtils::instance().searchPaths().back(), writablePath() + "Resources/");
}

} // namespace
