// The narrower confinement an update can be given: assets only below one
// folder of the storage folder.
#include <filesystem>
#include <fstream>
#include <memory>
#include <set>

#include "engine/services/FileUtils.h"
#include "engine/update/UpdateManager.h"
#include "testserver/Form.h"
#include "testserver/Server.h"
#include "tests/support/EngineTest.h"

namespace fs = std::filesystem;
using engine::UpdateEvent;
using engine::UpdateManager;

namespace {

// The parent folders are made first because an ofstream does not create them. Binary mode keeps
// the bytes as given, so the size and md5 written in the manifest match the served file.
void put(const std::string& path, const std::string& text) {
    fs::create_directories(fs::path(path).parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

// Paths come back relative to the folder, and the set makes the result independent of iteration
// order. The folder must exist, or the iterator throws.
std::set<std::string> filesUnder(const std::string& folder) {
    std::set<std::string> out;
    for (const auto& f : fs::recursive_directory_iterator(folder))
        if (f.is_regular_file()) out.insert(fs::relative(f.path(), folder).string());
    return out;
}

class AssetPrefixTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        storage = writablePath() + "storage/";
        const std::string packaged = writablePath() + "packaged/", served = writablePath() + "served/";
        // The local manifest lists no assets, so each asset of the served 1.0.1 is new and has to
        // be fetched or refused.
        put(packaged + "project.manifest",
            R"({"version":"1.0.0","packageUrl":"files/","remoteManifestUrl":"project.manifest","assets":{}})");
        const std::string body = "payload\n";
        const std::string asset =
            "{\"size\":" + std::to_string(body.size()) + ",\"md5\":\"" + testserver::md5Hex(body) + "\"}";
        std::string assets;
        // Near misses for the prefix "assets/": a doubled slash, a file beside the folder, a
        // folder that merely starts with the same letters, and an "assets" folder deeper down.
        for (const char* key : {"assets/ok.txt", "assets//double.txt", "kv.json", "assetsX/y.txt", "sub/assets/z.txt"})
            assets += std::string(assets.empty() ? "" : ",") + "\"" + key + "\":" + asset;
        put(served + "project.manifest", "{\"version\":\"1.0.1\",\"assets\":{" + assets + "}}");
        for (const char* file : {"assets/ok.txt", "assets/double.txt", "kv.json", "assetsX/y.txt", "sub/assets/z.txt"})
            put(served + "files/" + file, body);
        testserver::Server::Options options;
        options.staticRoot = served;
        server = std::make_unique<testserver::Server>(options);
        ASSERT_TRUE(server->start());
        engine::FileUtils::instance().setSearchPaths({packaged});
        UpdateManager::setBaseUrl(server->staticBase());
    }
    void TearDown() override {
        // The manager goes first, while the server and the engine it works with are still up.
        manager.reset();
        server->stop();
        EngineTest::TearDown();
    }
    // Runs one update to its end; the assets it reported as updated.
    std::set<std::string> run(const std::string& prefix) {
        manager = UpdateManager::create("project.manifest", storage, "version.manifest", "project.manifest");
        manager->setAssetPrefix(prefix);
        std::set<std::string> updated;
        bool done = false;
        manager->setEventListener([&](const UpdateEvent& e) {
            if (e.code == UpdateEvent::AssetUpdated) updated.insert(e.assetId);
            if (e.code == UpdateEvent::UpdateFinished || e.code == UpdateEvent::UpdateFailed) done = true;
        });
        manager->update();
        EXPECT_TRUE(pumpUntil([&] { return done; }, 10.0));
        // The listener holds references to the locals of this call, and the manager outlives the
        // call, so it must be detached before returning.
        manager->setEventListener(nullptr);
        return updated;
    }
    int fetched(const std::string& file) const {
        int n = 0;
        // Each comparison adds 0 or 1. The whole path has to match, so a similar name in another
        // folder is not counted.
        for (const auto& r : server->requests()) n += r.path == "/hotupdate/files/" + file;
        return n;
    }
    std::unique_ptr<testserver::Server> server;
    std::string storage;
    engine::RefPtr<UpdateManager> manager;
};

TEST_F(AssetPrefixTest, OnlyPathsBelowThePrefixFolderAreFetchedAndWritten) {
    // One good asset is still installed although the other four are refused. The exact file set
    // also shows that no manifest was stored, as the run ends in Failed.
    EXPECT_EQ(run("assets/"), std::set<std::string>{"assets/ok.txt"});
    EXPECT_EQ(filesUnder(storage), std::set<std::string>{"assets/ok.txt"});
    EXPECT_EQ(manager->getState(), UpdateManager::State::Failed);
    for (const char* refused : {"assets/double.txt", "kv.json", "assetsX/y.txt", "sub/assets/z.txt"})
        EXPECT_EQ(fetched(refused), 0) << refused;
}

TEST_F(AssetPrefixTest, WithoutAPrefixAnyPathInsideTheStorageFolderIsTaken) {
    // The same five assets all pass without a prefix. The id is reported as the manifest spells
    // it, doubled slash included.
    EXPECT_EQ(run(""), (std::set<std::string>{"assets//double.txt", "assets/ok.txt", "assetsX/y.txt", "kv.json",
                                              "sub/assets/z.txt"}));
    EXPECT_TRUE(fs::exists(storage + "kv.json"));
}

TEST_F(AssetPrefixTest, APrefixFolderThatLinksOutsideIsRefused) {
    const std::string outside = writablePath() + "outside/";
    fs::create_directories(outside);
    fs::create_directories(storage);
    // By its text "assets/ok.txt" is below the prefix; only following the link on disk shows that
    // it would land in the outside folder.
    fs::create_directory_symlink(outside, storage + "assets");
    EXPECT_TRUE(run("assets/").empty());
    EXPECT_TRUE(filesUnder(outside).empty());
    EXPECT_EQ(fetched("assets/ok.txt"), 0);
}

} // namespace
