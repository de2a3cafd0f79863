// NetSprite end to end: head pictures downloaded over real HTTP from the
// in-process test server, cached atomically, shown masked; failures reported.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "engine/scene/Image.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/TextureCache.h"
#include "engine/services/AtomicFile.h"
#include "engine/services/FileUtils.h"
#include "engine/services/Settings.h"
#include "game/ui/NetSprite.h"
#include "testserver/Server.h"
#include "tests/support/EngineTest.h"
#include "tests/support/TestHost.h"

#include "engine/core/Director.h"
#include "engine/scene/Scene.h"

namespace fs = std::filesystem;
using engine::RefPtr;
using engine::Size;
using testserver::Fault;
using testserver::Reply;

namespace {

// Loads head pictures through NetSprite from an in-process server and checks what is shown, what
// lands in the cache folder and what is reported to the host. The code in the requested path picks
// the body that `picture` returns, so a test chooses a picture or a failure by its code alone. The
// good pictures are 64, 80 and 96 pixels wide, which lets a size tell which of them is on screen.
// Tests call LoadWithNet and then pump until the shown file, the cache or the count of reports has
// changed. `fixture` supplies the raw bytes, for replies as well as for comparing cached files.
std::string fixture(const std::string& name) {
    std::ifstream in(std::string(SLOT_TEST_DATA) + "/ui/" + name, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Paths are compared by their end because the folder in front depends on the run. The length test
// comes first, since subtracting a longer tail from a shorter string would wrap around.
bool endsWith(const std::string& s, const std::string& tail) {
    return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

// Pictures by code, each of its own size, and one fault per code.
Reply picture(const testserver::Request& r) {
    // Built on the first request and only read afterwards. C++ makes the initialisation of a local
    // static thread-safe, so it does not matter which thread asks first.
    static const std::map<std::string, Reply> replies = {
        {"abc", Reply::raw(200, fixture("head_64.jpg"), "image/jpeg")},
        {"def", Reply::raw(200, fixture("head_96.jpg"), "image/jpeg")},
        {"pngbody", Reply::raw(200, fixture("head_80.png"), "image/png")},
        {"emptybody", Reply::raw(200, "", "image/jpeg")},
        {"garbage", Reply::raw(200, fixture("garbage.bin"), "image/jpeg")},
        {"halfjpeg", Reply::raw(200, fixture("truncated.jpg"), "image/jpeg")},
        {"closes", Reply::raw(200, fixture("head_64.jpg"), "image/jpeg")},  // with a Close fault
    };
    const std::string prefix = "TXImag/", suffix = ".jpeg";
    std::string code = r.route.substr(prefix.size());
    if (r.method != "GET" || !endsWith(code, suffix)) return Reply::raw(404, "not found", "text/plain");
    code.resize(code.size() - suffix.size());
    auto it = replies.find(code);
    // A code without an entry, such as "missing", is answered with 404, which makes it one of the
    // failure cases.
    return it == replies.end() ? Reply::raw(404, "not found", "text/plain") : it->second;
}

class NetSpriteE2E : public EngineTest {
protected:
    // A failed ASSERT in SetUp keeps the test body from running, so no test goes on without a
    // server to talk to.
    void SetUp() override {
        EngineTest::SetUp();
        host = std::make_unique<TestHost>();
        ASSERT_TRUE(server.start());
        ASSERT_TRUE(pointGameAt(server));
        server.setPageHandler("TXImag/*", picture);
        // The body stored for this code is a good picture, so a failure can only come from the
        // connection being closed.
        server.setPageFault("TXImag/closes.jpeg", Fault::of(Fault::Kind::Close));
        scene = engine::Scene::create();
        engine::Director::getInstance()->runWithScene(scene);
    }
    // The base class is torn down first, while the server and the host still exist for anything
    // that is winding down.
    void TearDown() override {
        EngineTest::TearDown();
        server.stop();
        host.reset();
    }
    // The scene holds the lasting reference, so the returned pointer is good only while the sprite
    // stays in the scene, unless the test takes a reference of its own.
    NetSprite* make() {
        NetSprite* s = NetSprite::create();
        scene->addChild(s);
        return s;
    }
    int requests(const std::string& code) { return server.count("TXImag/" + code + ".jpeg"); }
    // Failures reach the host as "appStatistics" calls, so 0 means that nothing was reported.
    size_t events() const { return host->countOf("appStatistics"); }
    // True only for a picture shown from its cache file. One shown from memory has an empty file
    // name, and the tests for that wait on the source size instead.
    bool shows(NetSprite* s, const std::string& code) {
        return endsWith(s->getShownFile(), "userCache/head_" + code + ".jpg");
    }
    bool waitShows(NetSprite* s, const std::string& code) {
        return pumpUntil([&] { return shows(s, code); }, 5);
    }
    static bool cached(const std::string& code) { return fs::exists(NetSprite::cacheFileFor(code)); }
    // A missing folder counts as no temporaries, because directory_iterator throws on a path that
    // does not exist. It also throws on a plain file, so the test that puts a file in the folder's
    // place does not call this.
    static size_t temporaries() {
        size_t n = 0;
        if (!fs::exists(NetSprite::cacheFolder())) return 0;
        for (const auto& e : fs::directory_iterator(NetSprite::cacheFolder()))
            if (endsWith(e.path().filename().string(), ".tmp")) ++n;
        return n;
    }
    testserver::Server server;
    std::unique_ptr<TestHost> host;
    engine::Scene* scene = nullptr;
};

// Covers the whole path of a good picture: placeholder, one request, cache file, masked drawing,
// and then a second sprite served from the cache.
TEST_F(NetSpriteE2E, DownloadsOnceCachesUnderItsCodeAndShowsMasked) {
    NetSprite* s = make();
    s->LoadWithNet("abc", true);
    EXPECT_TRUE(endsWith(s->getShownFile(), "head/head_1.png")) << "the placeholder while it loads";
    s->LoadWithNet("abc", true);  // already loading: nothing new
    ASSERT_TRUE(waitShows(s, "abc"));
    EXPECT_EQ(requests("abc"), 1);
    EXPECT_EQ(s->getSourceSize(), Size(64, 64));
    ASSERT_TRUE(cached("abc"));
    EXPECT_EQ(temporaries(), 0u);
    // What was stored is the JPEG as it came.
    std::ifstream in(NetSprite::cacheFileFor("abc"), std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()), fixture("head_64.jpg"));
    const auto& draws = s->getMaskedTexture()->getDrawRecords();
    // The stencil has to be drawn before the picture, so both the count and the order of the two
    // records are checked.
    ASSERT_EQ(draws.size(), 2u);
    EXPECT_TRUE(endsWith(draws[0].texture, "head_stencil.png"));
    EXPECT_TRUE(endsWith(draws[1].texture, "userCache/head_abc.jpg"));
    EXPECT_TRUE(s->getPicture()->isFlippedY());
    EXPECT_EQ(events(), 0u);

    // Another picture of the same code reads the cache.
    NetSprite* other = make();
    other->LoadWithNet("abc");
    // No pumping in between: a cached picture is already shown when LoadWithNet returns.
    EXPECT_TRUE(shows(other, "abc"));
    EXPECT_EQ(requests("abc"), 1);
}

// Imitates a restart by emptying the caches in memory while the file on disk stays.
TEST_F(NetSpriteE2E, ASecondRunShowsTheCachedPictureWithoutARequest) {
    NetSprite* s = make();
    s->LoadWithNet("def");
    ASSERT_TRUE(waitShows(s, "def"));
    // The sprite goes first, so that it does not keep the old texture in use when the texture
    // cache is emptied.
    s->removeFromParent();
    runFrames(1);
    // As after a restart: nothing cached in memory.
    engine::TextureCache::instance().removeAllTextures();
    engine::FileUtils::instance().purgeCachedEntries();
    // The first download was counted too; clearing the records lets the final check expect 0.
    server.clearRecords();
    NetSprite* again = make();
    again->LoadWithNet("def", true);
    EXPECT_TRUE(shows(again, "def"));
    EXPECT_EQ(again->getSourceSize(), Size(96, 96));
    // A few frames give an unwanted request the time to reach the server before the count is read.
    runFrames(5);
    EXPECT_EQ(requests("def"), 0);
}

// Goes through a 404, an empty body, bytes that are no picture, a cut-off JPEG and a closed
// connection. Each of them must behave alike: one report per attempt, no cache file, and a second
// call that really asks again.
TEST_F(NetSpriteE2E, FailuresReportOncePerAttemptKeepThePlaceholderAndRetry) {
    for (const std::string& code : std::vector<std::string>{"missing", "emptybody", "garbage", "halfjpeg", "closes"}) {
        SCOPED_TRACE(code);
        // Reports of the previous code are dropped, so each code counts from 0 to 1 and then to 2.
        host->clearCalls();
        NetSprite* s = make();
        s->LoadWithNet(code, true);
        ASSERT_TRUE(pumpUntil([&] { return events() == 1; }, 5));
        const HostCall call = host->callsTo("appStatistics").front();
        EXPECT_EQ(call.text(0), "stts_netwarning");
        EXPECT_EQ(call.text(1), "NetSprite");
        EXPECT_TRUE(endsWith(s->getShownFile(), "head/head_1.png"));
        EXPECT_EQ(s->getCodeName(), "") << "cleared so that the code is tried again";
        EXPECT_FALSE(cached(code));
        // The same code asks again, and fails again.
        s->LoadWithNet(code, true);
        ASSERT_TRUE(pumpUntil([&] { return events() == 2; }, 5));
        EXPECT_EQ(requests(code), 2);
        // Extra frames would bring out a second report for the same attempt.
        runFrames(3);
        EXPECT_EQ(events(), 2u);
    }
    EXPECT_EQ(temporaries(), 0u);
}

// The sprite moves on to another code while its first download is still under way.
TEST_F(NetSpriteE2E, ALateAnswerForAnOlderCodeIsCachedButNotShown) {
    server.setPageFault("TXImag/abc.jpeg", Fault::delay(0.4));
    NetSprite* s = make();
    s->LoadWithNet("abc", true);
    // Waiting for the request to arrive makes sure that a running download is overtaken, not one
    // that has yet to be sent.
    ASSERT_TRUE(pumpUntil([&] { return requests("abc") == 1; }, 5));
    s->LoadWithNet("7");
    // "7" shows a built-in head, so nothing else is downloaded, and the cache file of "abc"
    // appearing is the sign that the late answer was handled.
    ASSERT_TRUE(pumpUntil([&] { return cached("abc"); }, 5));
    runFrames(3);
    EXPECT_TRUE(endsWith(s->getShownFile(), "head/head_7.png")) << s->getShownFile();
    EXPECT_EQ(s->getCodeName(), "7");
}

// Both downloads run at once and "abc" is held back for 0.4 seconds, so the answers come in the
// opposite order to the calls.
TEST_F(NetSpriteE2E, ANewerFastAnswerWinsOverAnOlderSlowOne) {
    server.setPageFault("TXImag/abc.jpeg", Fault::delay(0.4));
    NetSprite* s = make();
    s->LoadWithNet("abc", true);
    s->LoadWithNet("def", true);
    ASSERT_TRUE(waitShows(s, "def"));
    ASSERT_TRUE(pumpUntil([&] { return cached("abc"); }, 5));
    runFrames(3);
    // Checked again after the late answer, which may fill the cache but must not replace the
    // 96-pixel picture.
    EXPECT_TRUE(shows(s, "def"));
    EXPECT_EQ(s->getSourceSize(), Size(96, 96));
    EXPECT_TRUE(cached("def"));
    EXPECT_EQ(temporaries(), 0u);
}

// A file at the right path is not enough to count as cached: it has to decode as well, or the
// picture is fetched again.
TEST_F(NetSpriteE2E, ATruncatedCacheFileIsReplacedByANewDownload) {
    fs::create_directories(NetSprite::cacheFolder());
    std::ofstream(NetSprite::cacheFileFor("abc"), std::ios::binary) << fixture("truncated.jpg");
    // A leftover temporary from an earlier run goes when the folder is first used.
    const std::string leftover = NetSprite::cacheFolder() + "/.head_abc.999.1.tmp";
    std::ofstream(leftover) << "partial";
    NetSprite* s = make();
    s->LoadWithNet("abc");
    ASSERT_TRUE(waitShows(s, "abc"));
    EXPECT_EQ(requests("abc"), 1);
    engine::Image img;
    // Decoding the file from disk shows that it was replaced, since the cut-off JPEG put there
    // earlier is not a picture that loads.
    ASSERT_TRUE(img.decode(engine::FileUtils::instance().readData(NetSprite::cacheFileFor("abc"))));
    EXPECT_EQ(img.width(), 64);
    EXPECT_FALSE(fs::exists(leftover));
    EXPECT_EQ(temporaries(), 0u);
}

// The cache path ends in .jpg whatever the server sends, so a PNG body has to be encoded again
// before it is stored.
TEST_F(NetSpriteE2E, APngBodyIsCachedAsJpeg) {
    NetSprite* s = make();
    s->LoadWithNet("pngbody");
    ASSERT_TRUE(waitShows(s, "pngbody"));
    engine::FileUtils::Data bytes = engine::FileUtils::instance().readData(NetSprite::cacheFileFor("pngbody"));
    ASSERT_GT(bytes.size(), 3u);
    // A JPEG starts with the bytes FF D8; the size check above makes it valid to index them.
    EXPECT_EQ(bytes[0], 0xFF);
    EXPECT_EQ(bytes[1], 0xD8);
    engine::Image img;
    ASSERT_TRUE(img.decode(bytes));
    EXPECT_EQ(img.sourceFormat(), engine::ImageFormat::Jpeg);
    EXPECT_EQ(img.width(), 80);
    EXPECT_EQ(s->getSourceSize(), Size(80, 80));
}

// The second sprite serves as a clock. Its answer is held for 0.5 seconds and the first one for
// 0.2, so once it shows, the cancelled answer has had its time to arrive.
TEST_F(NetSpriteE2E, DestroyedBeforeItsAnswerNothingRuns) {
    server.setPageFault("TXImag/abc.jpeg", Fault::delay(0.2));
    server.setPageFault("TXImag/def.jpeg", Fault::delay(0.5));
    NetSprite* doomed = make();
    doomed->LoadWithNet("abc");
    doomed->removeFromParent();  // its last reference: destroyed, its request cancelled
    NetSprite* witness = make();
    witness->LoadWithNet("def");
    ASSERT_TRUE(waitShows(witness, "def"));  // answered after the other one
    // The request did reach the server, so the missing cache file is due to the cancelling and not
    // to a request that was never made.
    EXPECT_EQ(requests("abc"), 1);
    EXPECT_FALSE(cached("abc")) << "the cancelled answer was not handled";
    EXPECT_EQ(events(), 0u);
}

// The counterpart of the test above: here the test holds a reference, so leaving the scene neither
// destroys the sprite nor stops its download.
TEST_F(NetSpriteE2E, OffStageWhileLoadingStillShowsTheAnswer) {
    server.setPageFault("TXImag/abc.jpeg", Fault::delay(0.2));
    RefPtr<NetSprite> s(make());
    s->LoadWithNet("abc", true);
    s->removeFromParent();  // a table cell leaving its container
    ASSERT_TRUE(pumpUntil([&] { return shows(s.get(), "abc"); }, 5));
    scene->addChild(s.get());
    EXPECT_EQ(s->getSourceSize(), Size(64, 64));
}

// A write that fails at the rename must leave the existing file untouched, and the player still
// sees the downloaded picture.
TEST_F(NetSpriteE2E, AFailedCacheWriteKeepsTheOldFileAndShowsFromMemory) {
    server.setPageFault("TXImag/def.jpeg", Fault::delay(0.3));
    NetSprite* s = make();
    s->LoadWithNet("def");
    // Once the request is out, the cache has already been looked up, so the file written below
    // cannot be taken for a hit. The 0.3 second delay leaves time to put it there and to arm the
    // fault before the answer comes.
    ASSERT_TRUE(pumpUntil([&] { return requests("def") == 1; }, 5));
    // Meanwhile another picture put a file there; this write fails at its last step.
    fs::create_directories(NetSprite::cacheFolder());
    std::ofstream(NetSprite::cacheFileFor("def"), std::ios::binary) << fixture("head_64.jpg");
    engine::AtomicFile::injectFault(engine::AtomicFile::Stage::Rename);
    // The file on disk is 64 pixels wide and the download 96, so this size can only come from the
    // answer.
    ASSERT_TRUE(pumpUntil([&] { return s->getSourceSize() == Size(96, 96); }, 5));
    EXPECT_EQ(s->getShownFile(), "") << "shown from memory";
    ASSERT_NE(s->getMaskedTexture(), nullptr);
    // The picture is still masked when it has no cache file behind it.
    EXPECT_EQ(s->getPicture()->getTexture(), s->getMaskedTexture());
    std::ifstream in(NetSprite::cacheFileFor("def"), std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()), fixture("head_64.jpg"));
    EXPECT_EQ(temporaries(), 0u);
    EXPECT_EQ(events(), 0u);
}

TEST_F(NetSpriteE2E, WithoutACacheFolderThePictureShowsFromMemoryAndNothingIsWritten) {
    // A file where the folder should be: the folder cannot be made.
    const std::string folder = NetSprite::cacheFolder();
    // The parent folder must exist for the blocking file to be created, so it is made again after
    // the removal.
    fs::remove_all(folder);
    fs::create_directories(fs::path(folder).parent_path());
    std::ofstream(folder) << "in the way";
    NetSprite* s = make();
    s->LoadWithNet("abc", true);
    ASSERT_TRUE(pumpUntil([&] { return s->getSourceSize() == Size(64, 64); }, 5));
    EXPECT_EQ(s->getShownFile(), "");
    ASSERT_NE(s->getMaskedTexture(), nullptr);
    EXPECT_EQ(s->getPicture()->getTexture(), s->getMaskedTexture());
    EXPECT_TRUE(fs::is_regular_file(folder));
    std::ifstream in(folder);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()), "in the way");
    EXPECT_EQ(requests("abc"), 1);
    // The download itself worked, so a cache that cannot be written is not reported as a network
    // failure.
    EXPECT_EQ(events(), 0u);
}

} // namespace
