/*
 * Drives the application object through launch, background, foreground and end, and checks what
 * each step leaves in the engine's singletons. Launching sets the view, the frame interval, the
 * file search paths and the root scene, so most tests launch first and then read the director, the
 * file service or the game data. Files that should influence a launch are written before it.
 * Notifications and the captured log serve as evidence for the order of events and for what is
 * kept out of the log.
 */
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Application.h"
#include "engine/core/Director.h"
#include "engine/core/Log.h"
#include "engine/services/BoxedBool.h"
#include "engine/services/FileUtils.h"
#include "engine/services/Settings.h"
#include "game/framework/GameApp.h"
#include "game/framework/GameScene.h"
#include "game/framework/ZQMData.h"
#include "game/framework/ZQNotification.h"
#include "tests/support/EngineTest.h"

namespace {

namespace fs = std::filesystem;
using engine::Director;
using engine::Vec2;

// Has no behaviour of its own; it gives the notification centre an object to register a handler
// under.
struct Observer : engine::Ref {};

class GameAppTest : public EngineTest {
protected:
    // The context attributes are set before the launch callback. The app is kept in the fixture so
    // that tests can send it further lifecycle calls, and a second launch in one test replaces it.
    bool launch() {
        app_ = std::make_unique<GameApp>();
        app_->initGLContextAttrs();
        return app_->applicationDidFinishLaunching();
    }
    std::unique_ptr<GameApp> app_;
};

TEST_F(GameAppTest, LaunchSetsUpTheEngineAndRunsTheRootScene) {
    auto& files = engine::FileUtils::instance();
    // A copy from before the launch, because the launch rearranges the list and the expected
    // result is built around the original entry.
    const std::vector<std::string> before = files.searchPaths();
    ASSERT_EQ(before.size(), 1u);
    EXPECT_EQ(GameScene::getInstance(), nullptr);

    ASSERT_TRUE(launch());
    const engine::GLContextAttrs& gl = engine::Application::getGLContextAttrs();
    EXPECT_EQ((std::vector<int>{gl.red, gl.green, gl.blue, gl.alpha, gl.depth, gl.stencil}),
              (std::vector<int>{8, 8, 8, 8, 24, 8}));
    Director* director = Director::getInstance();
    ASSERT_NE(director->getView(), nullptr);
    EXPECT_EQ(director->getView()->getTitle(), "Slot");
    EXPECT_EQ(director->getView()->getFrameSize(), engine::Size(400, 600));
    EXPECT_EQ(director->getView()->getDesignResolutionSize(), engine::Size(720, 1280));
    EXPECT_EQ(director->getView()->getResolutionPolicy(), engine::ResolutionPolicy::ExactFit);
    EXPECT_EQ(director->getWinSize(), engine::Size(720, 1280));
    EXPECT_FALSE(director->isDisplayStats());
    // 0.025 seconds a frame is 40 frames a second.
    EXPECT_DOUBLE_EQ(director->getAnimationInterval(), 0.025);

    // This folder comes first in the list below and again in fourth place. Being first is what
    // lets a copy there win over the packaged file.
    const std::string writePath = ZQMData::getZQWiritePath();
    EXPECT_EQ(writePath, writablePath() + "assets/");
    // The logo's update layer adds the downloaded resources folder at the end.
    EXPECT_EQ(files.searchPaths(),
              (std::vector<std::string>{writePath, before[0], files.assetRoot() + "quorvel/Level/", writePath,
                                        writablePath() + "Resources/"}));

    ASSERT_NE(GameScene::getInstance(), nullptr);
    EXPECT_EQ(director->getRunningScene(), GameScene::getInstance());
    EXPECT_EQ(GameScene::getInstance()->getScreenMode(), GameScene::ModeLogo);
    EXPECT_FALSE(ZQMData::getInstance()->ReadXMl("loseNetWork").empty()); // text table loaded at init
    runFrames(40);
    EXPECT_FALSE(director->isEnded());
}

// A view that is already set keeps its title and frame size; only its design resolution is
// applied. Without one, the launch makes the "Slot" view of 400 by 600.
TEST_F(GameAppTest, ExistingViewIsKeptAndFrameCornersLandOnDesignCorners) {
    const engine::Size frames[] = {{400, 600}, {1080, 1920}};
    for (const auto& frame : frames) {
        SCOPED_TRACE(frame.width);
        // Clears the view and the scene left by the previous frame size, so that each pass
        // launches from a fresh director.
        engine::Director::reset();
        Director::getInstance()->setView(std::make_unique<engine::View>("Existing", frame));
        ASSERT_TRUE(launch());
        engine::View* view = Director::getInstance()->getView();
        EXPECT_EQ(view->getTitle(), "Existing");
        EXPECT_EQ(view->getFrameSize(), frame);
        // Frame y runs down and design y runs up, so the top left (0, 0) becomes (0, 1280). Each
        // axis is scaled separately: a 400 by 600 frame is stretched 1.8 times across and about
        // 2.13 times up.
        const std::pair<Vec2, Vec2> corners[] = {
            {{0, 0}, {0, 1280}},                        // top left
            {{frame.width, frame.height}, {720, 0}},    // bottom right
            {{0, frame.height}, {0, 0}},                // bottom left
            {{frame.width, 0}, {720, 1280}},            // top right
        };
        for (const auto& [onFrame, onDesign] : corners) {
            Vec2 p = view->frameToDesign(onFrame);
            EXPECT_NEAR(p.x, onDesign.x, 1e-3);
            EXPECT_NEAR(p.y, onDesign.y, 1e-3);
        }
    }
}

TEST_F(GameAppTest, WritePathCopyHidesThePackagedFile) {
    const std::string writePath = writablePath() + "assets/";
    fs::create_directories(writePath);
    // Written before the launch because the text table is read while launching; a file added later
    // would not show in ReadXMl.
    std::ofstream(writePath + "chines.xml") << "<plist><dict><key>loseNetWork</key><string>mine</string></dict></plist>";
    ASSERT_TRUE(launch());
    EXPECT_EQ(engine::FileUtils::instance().fullPath("chines.xml"), writePath + "chines.xml");
    EXPECT_EQ(ZQMData::getInstance()->ReadXMl("loseNetWork"), "mine");
}

// Stands in for a root scene that could not be created.
class FailingRootApp : public GameApp {
protected:
    GameScene* createRootScene() override { return nullptr; }
};

TEST_F(GameAppTest, FailedRootSceneRunsNothingAndReportsFailure) {
    FailingRootApp app;
    engine::LogCapture log;
    EXPECT_FALSE(app.applicationDidFinishLaunching());
    EXPECT_EQ(Director::getInstance()->getRunningScene(), nullptr);
    EXPECT_TRUE(log.contains("root scene failed"));
    // The loop has to survive frames without a running scene.
    runFrames(2);
}

TEST_F(GameAppTest, BackgroundStopsTheLoopAndPostsTheFlagBothWays) {
    ASSERT_TRUE(launch());
    GameScene* scene = GameScene::getInstance();
    int ticks = 0;
    // An interval of 0 calls the handler on every frame, so the count shows whether the loop is
    // advancing the scene.
    scene->schedule([&](float) { ++ticks; }, 0.0f, "tick");
    runFrames(2);
    ASSERT_GT(ticks, 0);

    struct Seen {
        bool value;
        bool flag;
    };
    std::vector<Seen> seen;
    engine::RefPtr<Observer> observer(new Observer);
    // The RefPtr holds its own reference, so the one from new is given up here and the observer is
    // freed with the pointer.
    observer->release();
    ZQNotification::add(observer.get(), [&](engine::Ref* object) {
        auto* boxed = dynamic_cast<engine::BoxedBool*>(object);
        ASSERT_NE(boxed, nullptr);
        // The flag is read during the post, next to the value sent. Equal values prove that the
        // game data was updated before observers were told.
        seen.push_back({boxed->getValue(), ZQMData::getInstance()->isOnback()});
    }, "N_ONBACK");

    app_->applicationDidEnterBackground();
    EXPECT_FALSE(Director::getInstance()->isAnimating());
    const int ticksBefore = ticks;
    runFrames(20);
    EXPECT_EQ(ticks, ticksBefore);
    app_->applicationWillEnterForeground();
    EXPECT_TRUE(Director::getInstance()->isAnimating());
    EXPECT_FALSE(ZQMData::getInstance()->isOnback());
    runFrames(2);
    EXPECT_GT(ticks, ticksBefore);

    // One post for each direction and no more: true on the way out, false on the way back.
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_TRUE(seen[0].value);
    EXPECT_TRUE(seen[0].flag);
    EXPECT_FALSE(seen[1].value);
    EXPECT_FALSE(seen[1].flag);
}

TEST_F(GameAppTest, NeitherKeyNorSignatureReachesTheLog) {
    // Capturing starts before the settings are read, so messages from loading them are covered as
    // well.
    engine::LogCapture log;
    const std::string settings = writablePath() + "settings.json";
    // The number under "servers" has the wrong type on purpose: it forces a message about this
    // very file, which may name the key but not show the secret beside it.
    std::ofstream(settings) << R"({"signingKey": "fedcba9876543210fedcba9876543210", "servers": 3})";
    ASSERT_TRUE(engine::Settings::load(settings));
    ASSERT_TRUE(launch());
    ZQMData* d = ZQMData::getInstance();
    d->userCode = "100";
    const std::string signature = d->md5key();
    runFrames(40);
    app_->applicationDidEnterBackground();
    app_->applicationWillEnterForeground();
    GameScene::GameEnd();
    EXPECT_TRUE(log.contains("servers")); // the wrongly typed key is named
    // The key is this 16-character half written twice, so the check also catches a log line that
    // shows only part of it.
    EXPECT_FALSE(log.contains("fedcba9876543210"));
    EXPECT_FALSE(log.contains(signature));
    EXPECT_FALSE(log.contains(engine::Settings::get().storeKey().substr(0, 32)));
}

} // namespace
