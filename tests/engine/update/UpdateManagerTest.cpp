/*
 * Runs whole updates against a loopback server and judges them by the events received, the files
 * left in storage and the requests the server logged. A test picks a served case with make(),
 * which creates a manager whose listener appends to the shared event list, then calls update() and
 * pumps until the last event is a terminal one. That list must be cleared before another run in
 * the same test, or the old ending is taken for the new one. The URL cases at the end need neither
 * server nor fixture.
 */
#include <filesystem>
#include <fstream>
#include <memory>

#include "engine/net/HttpClient.h"
#include "engine/services/FileUtils.h"
#include "engine/update/UpdateManager.h"
#include "testserver/Server.h"
#include "tests/support/EngineTest.h"

namespace fs = std::filesystem;
using engine::FileUtils;
using engine::UpdateEvent;
using engine::UpdateManager;

namespace {

// Holds copies of an event's values, so tests can examine them after the callback has returned.
struct Seen {
    int code;
    std::string assetId;
    float percent;
};

// A file that cannot be opened reads as an empty string, so the tests use fs::exists where absence
// matters.
std::string slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The codes that end a run. AssetFailed is not among them, because the run goes on with the other
// assets and reports UpdateFailed at the end.
bool terminal(int code) {
    return code == UpdateEvent::NoLocalManifest || code == UpdateEvent::ManifestDownloadFailed ||
           code == UpdateEvent::ManifestParseFailed || code == UpdateEvent::AlreadyUpToDate ||
           code == UpdateEvent::UpdateFinished || code == UpdateEvent::UpdateFailed ||
           code == UpdateEvent::DecompressFailed;
}

} // namespace

// A real update over loopback: the test server serves a copy of the fixture
// folders; the packaged manifest sits in the second search path, behind the
// storage folder.
class UpdateManagerTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        served = writablePath() + "served/";
        storage = writablePath() + "storage/";
        // The server works on a copy, so a test can change served files without touching the
        // fixture data.
        fs::copy(SLOT_TEST_DATA "/update/served", served, fs::copy_options::recursive);
        testserver::Server::Options options;
        options.staticRoot = served;
        server = std::make_unique<testserver::Server>(options);
        ASSERT_TRUE(server->start());
        // Storage comes first, so an installed file or manifest hides the packaged one of the same
        // name.
        FileUtils::instance().setSearchPaths({storage, SLOT_TEST_DATA "/update/packaged/"});
    }
    void TearDown() override {
        if (manager) manager->release();
        server->stop();
        EngineTest::TearDown();
    }

    // Makes the manager for one served case, replacing any earlier one. The base address is set
    // before the manager is created, and it ends in a slash because a last part without one would
    // be dropped when relative addresses are resolved.
    UpdateManager* make(const std::string& servedCase) {
        UpdateManager::setBaseUrl(server->staticBase() + servedCase + "/");
        if (manager) manager->release();
        manager = UpdateManager::create("project.manifest", storage, "version.manifest", "project.manifest");
        // The fixture keeps a plain pointer, so it takes its own reference; TearDown or the next
        // make() gives it back.
        manager->retain();
        manager->setEventListener([this](const UpdateEvent& e) { seen.push_back({e.code, e.assetId, e.percent}); });
        return manager;
    }
    // Looks at the last event only. After a failed run, for example, an uncleared list would make
    // runToEnd() return at once.
    bool finished() const { return !seen.empty() && terminal(seen.back().code); }
    bool runToEnd() { return pumpUntil([this] { return finished(); }, 10.0); }
    std::vector<int> codes() const {
        std::vector<int> out;
        for (const auto& s : seen) out.push_back(s.code);
        return out;
    }
    std::vector<std::string> idsOf(int code) const {
        std::vector<std::string> out;
        for (const auto& s : seen)
            if (s.code == code) out.push_back(s.assetId);
        return out;
    }
    // Matches any part of the path and counts from the server's start, so a test that wants the
    // requests of one step takes the difference of two counts.
    int served_requests(const std::string& needle) const {
        int n = 0;
        for (const auto& r : server->requests())
            if (r.path.find(needle) != std::string::npos) ++n;
        return n;
    }

    std::unique_ptr<testserver::Server> server;
    std::string served, storage;
    // Owns one reference whenever it is not null.
    UpdateManager* manager = nullptr;
    std::vector<Seen> seen;
};

TEST_F(UpdateManagerTest, AChangedFileAndAZipAreInstalledAndTheManifestsStoredLast) {
    const auto pathsBefore = FileUtils::instance().searchPaths();
    // This read matters for the end of the test: without a cached path, reading "alpha v2" later
    // would not show that the cache was purged.
    EXPECT_EQ(FileUtils::instance().readText("ui/a.txt"), "alpha v1\n");  // cached: the packaged copy
    make("changed");
    ASSERT_TRUE(manager->isLocalManifestLoaded());
    EXPECT_EQ(manager->getLocalManifest().version, "1.0.0");
    manager->update();
    ASSERT_TRUE(runToEnd());

    using E = UpdateEvent;
    // One Progress each for the version file and the manifest, then the new version, then a pair
    // of AssetUpdated and Progress per asset. With two assets the pairs report 50 and 100 percent.
    EXPECT_EQ(codes(), (std::vector<int>{E::Progress, E::Progress, E::NewVersionFound, E::AssetUpdated, E::Progress,
                                         E::AssetUpdated, E::Progress, E::UpdateFinished}));
    EXPECT_EQ(seen[0].assetId, UpdateManager::kVersionFileId);
    EXPECT_EQ(seen[1].assetId, UpdateManager::kManifestFileId);
    EXPECT_EQ(idsOf(E::AssetUpdated), (std::vector<std::string>{"pack/good.zip", "ui/a.txt"}));
    EXPECT_FLOAT_EQ(seen[4].percent, 50.0f);
    EXPECT_FLOAT_EQ(seen[6].percent, 100.0f);

    EXPECT_EQ(slurp(storage + "ui/a.txt"), "alpha v2\n");
    EXPECT_FALSE(fs::exists(storage + "level/one.txt")) << "zip entries land in the zip's own folder";
    EXPECT_EQ(slurp(storage + "pack/level/one.txt"), "one\n");
    EXPECT_EQ(slurp(storage + "pack/level/two.txt"), "two\n");
    EXPECT_FALSE(fs::exists(storage + "pack/good.zip"));
    EXPECT_FALSE(fs::exists(storage + "ui/b.txt")) << "unchanged assets are not fetched";
    EXPECT_EQ(served_requests("ui/b.txt"), 0);
    for (const auto& f : fs::recursive_directory_iterator(storage))
        EXPECT_EQ(f.path().filename().string().find("tmp"), std::string::npos) << f.path();

    // The stored manifests are the served ones byte for byte.
    EXPECT_EQ(slurp(storage + "project.manifest"), slurp(served + "changed/project.manifest"));
    EXPECT_EQ(slurp(storage + "version.manifest"), slurp(served + "changed/version.manifest"));
    // The file-path cache was purged, and no manifest touched the search paths.
    EXPECT_EQ(FileUtils::instance().readText("ui/a.txt"), "alpha v2\n");
    EXPECT_EQ(FileUtils::instance().searchPaths(), pathsBefore);
    // Downloaded addresses (port 1) were never followed: the run succeeded.
    EXPECT_EQ(served_requests("elsewhere"), 0);

    // The next launch starts from the stored, newer manifest and is up to date;
    // the stored copy in the storage folder is not taken for the packaged one.
    seen.clear();
    make("changed");
    EXPECT_EQ(manager->getLocalManifest().version, "1.0.1");
    manager->update();
    ASSERT_TRUE(runToEnd());
    EXPECT_EQ(seen.back().code, UpdateEvent::AlreadyUpToDate);
}

TEST_F(UpdateManagerTest, AWrongChecksumIsAnErrorNeverInstalledAndTheOldManifestStays) {
    // An older manifest in storage, found ahead of the packaged one. It lists no assets, so
    // ui/a.txt counts as new.
    const std::string oldManifest = "{\"version\":\"1.0.0\",\"assets\":{}}\n";
    fs::create_directories(storage);
    std::ofstream(storage + "project.manifest") << oldManifest;
    make("badsum");
    manager->update();
    ASSERT_TRUE(runToEnd());

    EXPECT_EQ(idsOf(UpdateEvent::AssetFailed), (std::vector<std::string>{"ui/a.txt"}));
    EXPECT_EQ(seen.back().code, UpdateEvent::UpdateFailed);
    // Neither the target nor its temporary file may remain after the mismatch.
    EXPECT_FALSE(fs::exists(storage + "ui/a.txt"));
    EXPECT_FALSE(fs::exists(storage + "ui/a.txt.update-tmp"));
    EXPECT_EQ(slurp(storage + "project.manifest"), oldManifest);
    EXPECT_FALSE(fs::exists(storage + "version.manifest"));
    EXPECT_EQ(manager->getFailedAssets(), (std::vector<std::string>{"ui/a.txt"}));

    // The server is fixed; a retry fetches only what failed, then finishes.
    std::ofstream(served + "badsum/files/ui/a.txt", std::ios::trunc) << "alpha v3\n";
    seen.clear();
    // The failed attempt is already in the server's log, so the retry is measured against this
    // count.
    const int before = served_requests("ui/a.txt");
    manager->downloadFailedAssets();
    ASSERT_TRUE(runToEnd());
    EXPECT_EQ(served_requests("ui/a.txt"), before + 1);
    // One request for each manifest file, both from the first run: the retry reuses what was
    // loaded then.
    EXPECT_EQ(served_requests("version.manifest") + served_requests("project.manifest"), 2);
    EXPECT_EQ(idsOf(UpdateEvent::AssetUpdated), (std::vector<std::string>{"ui/a.txt"}));
    EXPECT_EQ(seen.back().code, UpdateEvent::UpdateFinished);
    EXPECT_EQ(slurp(storage + "ui/a.txt"), "alpha v3\n");
    // The new manifest is stored only now that no asset is left failing.
    EXPECT_EQ(slurp(storage + "project.manifest"), slurp(served + "badsum/project.manifest"));
}

TEST_F(UpdateManagerTest, PathsLeavingTheStorageFolderAreRefusedAndWriteNothing) {
    make("traversal");
    manager->update();
    ASSERT_TRUE(runToEnd());

    // "../x" is refused by its own path. The zip has an acceptable path but an entry that leaves
    // the folder, so it fails as a whole.
    EXPECT_EQ(idsOf(UpdateEvent::AssetFailed), (std::vector<std::string>{"../x", "pack/evil.zip"}));
    EXPECT_EQ(idsOf(UpdateEvent::AssetUpdated), (std::vector<std::string>{"ui/a.txt"}));
    EXPECT_EQ(seen.back().code, UpdateEvent::UpdateFailed);
    EXPECT_EQ(served_requests("/x"), 0) << "a refused path is never fetched";
    for (const auto& f : fs::recursive_directory_iterator(writablePath())) {
        // The served copies also lie below the writable folder, and the update did not write them.
        if (f.path().string().rfind(served, 0) == 0) continue;
        const std::string name = f.path().filename().string();
        EXPECT_NE(name, "x") << f.path();
        EXPECT_NE(name, "evil.txt") << f.path();
        EXPECT_NE(name, "fine.txt") << f.path() << ": a zip with a bad entry installs none";
    }
    // One refused asset is enough to keep the manifest out of storage, even though ui/a.txt was
    // installed.
    EXPECT_FALSE(fs::exists(storage + "project.manifest"));
}

TEST_F(UpdateManagerTest, VersionFileProblemsAndUpToDateEndTheRunEarly) {
    struct Case {
        const char* servedCase;
        int code;
    } cases[] = {
        {"missing", UpdateEvent::ManifestDownloadFailed},
        {"garbage", UpdateEvent::ManifestParseFailed},
        {"current", UpdateEvent::AlreadyUpToDate},
    };
    for (const auto& c : cases) {
        seen.clear();
        make(c.servedCase);
        manager->update();
        ASSERT_TRUE(runToEnd()) << c.servedCase;
        EXPECT_EQ(seen.back().code, c.code) << c.servedCase;
        // The id shows that each of these runs ended at the version file, before the full manifest
        // was asked for.
        EXPECT_EQ(seen.back().assetId, UpdateManager::kVersionFileId) << c.servedCase;
        EXPECT_FALSE(fs::exists(storage + "project.manifest")) << c.servedCase;
    }
}

TEST_F(UpdateManagerTest, WithoutALocalManifestTheOnlyEventIsNoLocalManifest) {
    UpdateManager::setBaseUrl(server->staticBase() + "changed/");
    // Created directly because make() always names the packaged manifest, which exists.
    manager = UpdateManager::create("nowhere.manifest", storage, "version.manifest", "project.manifest");
    manager->retain();
    manager->setEventListener([this](const UpdateEvent& e) { seen.push_back({e.code, e.assetId, e.percent}); });
    EXPECT_FALSE(manager->isLocalManifestLoaded());
    manager->update();
    // A fixed number of frames instead of runToEnd(), so that any further event has time to arrive
    // and break the exact match below.
    runFrames(5);
    EXPECT_EQ(codes(), (std::vector<int>{UpdateEvent::NoLocalManifest}));
    EXPECT_TRUE(server->requests().empty());
}

// The listener lets go of the manager's last reference at one event; nothing
// may arrive after it (ASan catches a use after free).
TEST_F(UpdateManagerTest, ReleasingTheManagerFromItsOwnEventIsSafe) {
    struct Case {
        int releaseAt;
        const char* assetId;
    } cases[] = {
        {UpdateEvent::Progress, UpdateManager::kVersionFileId},
        {UpdateEvent::NewVersionFound, UpdateManager::kManifestFileId},  // the next step would follow at once
        {UpdateEvent::AssetUpdated, "pack/good.zip"},
    };
    for (const auto& c : cases) {
        // Each round starts from empty storage, so files installed in an earlier round cannot
        // change its events.
        fs::remove_all(storage);
        seen.clear();
        make("changed");
        UpdateManager* held = manager;
        // The reference now belongs to this test alone. Leaving the pointer set would make the
        // next make() or TearDown release it a second time.
        manager = nullptr;
        bool released = false;
        int after = 0;
        // Replaces the listener from make(). The pointer is captured by value and adds no
        // reference, so the release below can really be the last.
        held->setEventListener([&, held](const UpdateEvent& e) {
            if (released) {
                ++after;
                return;
            }
            seen.push_back({e.code, e.assetId, e.percent});
            if (e.code == c.releaseAt && e.assetId == c.assetId) {
                // Set before the release, so an event sent during the release itself also counts
                // as too late.
                released = true;
                held->release();
            }
        });
        held->update();
        ASSERT_TRUE(pumpUntil([&] { return released; }, 10.0)) << c.releaseAt;
        // Downloads still under way must finish first: a late answer reaching the released manager
        // is just what this test looks for. The extra frames give queued work the same chance.
        ASSERT_TRUE(pumpUntil([] { return engine::HttpClient::getInstance()->pendingCount() == 0; }, 10.0));
        runFrames(3);
        EXPECT_EQ(after, 0) << c.releaseAt;
        EXPECT_FALSE(fs::exists(storage + "project.manifest")) << c.releaseAt;
    }
}

// A relative reference replaces what follows the base's last slash, so "index" is dropped, while a
// leading slash replaces the whole path and keeps host and port. The query is cut off first, so
// the slash in "?q=1/b" does not count. Absolute references, and those with an empty base, come
// back unchanged.
TEST(UpdateUrlTest, RelativeAddressesResolveAgainstTheBase) {
    struct Case {
        const char* base;
        const char* reference;
        const char* expected;
    } cases[] = {
        {"http://h:8/hot/up/", "files/", "http://h:8/hot/up/files/"},
        {"http://h:8/hot/up/index", "version.manifest", "http://h:8/hot/up/version.manifest"},
        {"http://h:8/hot/up/", "/root/v", "http://h:8/root/v"},
        {"http://h:8", "v", "http://h:8/v"},
        {"http://h:8/a/?q=1/b", "v", "http://h:8/a/v"},
        {"http://h:8/a/", "https://cdn/x", "https://cdn/x"},
        {"", "files/", "files/"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(UpdateManager::resolveUrl(c.base, c.reference), c.expected) << c.base << " + " << c.reference;
}
