// The root scene's sound: music at start, effects stopped on every screen
// switch, the music restarted on the way back to the lobby, and paused while
// the app is in the background.
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/audio/AudioEngine.h"
#include "engine/core/Director.h"
#include "engine/net/HttpClient.h"
#include "engine/net/ScriptedHttpTransport.h"
#include "engine/services/BoxedBool.h"
#include "engine/services/FileUtils.h"
#include "game/framework/GameApp.h"
#include "game/framework/GameScene.h"
#include "game/framework/ZQNotification.h"
#include "game/framework/ZQSound.h"
#include "tests/support/EngineTest.h"

namespace {

using Strings = std::vector<std::string>;
engine::AudioEngine& audio() { return engine::AudioEngine::instance(); }

// A screen that notes how many effects were still playing when it left the stage.
class ExitProbe : public engine::Node {
public:
    static ExitProbe* create(std::shared_ptr<int> seen) {
        auto* p = engine::createAutoreleased<ExitProbe>();
        p->seen_ = std::move(seen);
        return p;
    }
    // The count is taken when the exit is delivered, so effects that are stopped only after the
    // old screen has left would still be counted.
    void onExit() override {
        *seen_ = static_cast<int>(audio().effects().size());
        engine::Node::onExit();
    }
    // Shared with the test, since the probe may already be destroyed when the count is read.
    std::shared_ptr<int> seen_;
};

class RootSound : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        // Login requests of the lobby switch stay unanswered.
        engine::HttpClient::getInstance()->setTransport(engine::ScriptedHttpTransport::make());
    }
    // The scene is handed to the Director; the returned pointer gives the caller no ownership.
    GameScene* runRoot() {
        GameScene* scene = GameScene::create();
        engine::Director::getInstance()->runWithScene(scene);
        return scene;
    }
    // Counts recorded calls, including the start made by the scene's own init, so a test compares
    // the count before and after a step.
    size_t musicStarts() const { return audio().callsTo("playMusic").size(); }
};

TEST_F(RootSound, InitLoadsTheTableAndStartsTheLobbyMusic) {
    runRoot();
    ASSERT_NE(audio().music(), nullptr);
    EXPECT_EQ(audio().music()->file, "music/main_bg.wav");
    EXPECT_TRUE(audio().music()->loop);
    // Agrees with the effect numbers of the packaged table: 0 to 33 are 34 numbers, less the
    // unused 5, 12, 17 and 19.
    EXPECT_EQ(audio().preloadedEffects().size(), 30u);
    EXPECT_FALSE(engine::Director::getInstance()->isEnded());
}

TEST_F(RootSound, EveryLeftScreenSeesTheEffectsAlreadyStopped) {
    struct Case {
        const char* name;
        std::function<void(GameScene*)> leave;
    } cases[] = {
        {"showScreen", [](GameScene* s) { s->showScreen(engine::Node::create(), GameScene::ModeLobby, true); }},
        {"switchToMain", [](GameScene* s) { s->switchToMain(0); }},
        {"switchToLogo", [](GameScene* s) { s->switchToLogo(); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        GameScene* scene = runRoot();
        // -1 can't be a real count, so a probe whose onExit never ran fails the check below
        // instead of passing as 0.
        auto seen = std::make_shared<int>(-1);
        scene->showScreen(ExitProbe::create(seen), GameScene::ModeLobby, true);
        ZQSound::getInstance()->playrEffic(effic_Button);
        ZQSound::getInstance()->playrEffic(effic_ReelStop);
        // Without effects playing at this point, a count of 0 at the exit would prove nothing.
        ASSERT_EQ(audio().effects().size(), 2u);
        c.leave(scene);
        EXPECT_EQ(*seen, 0);
        engine::Director::reset();
    }
}

TEST_F(RootSound, SwitchToMainRestartsTheMusicOnlyWhenNotFromTheLogo) {
    struct Case {
        int mode;
        size_t restarts;
    } cases[] = {{GameScene::ModeLogo, 0}, {GameScene::ModeSlot, 1}, {GameScene::ModeLevelLoader, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mode);
        GameScene* scene = runRoot();
        scene->showScreen(engine::Node::create(), c.mode, false);
        // A level other than the lobby is made current, so that the file checked below shows the
        // order inside switchToMain: had the music started before the level went back to 0, the
        // entry of Multi level 1 would have been used.
        ZQMData::getInstance()->setCurrentLevels(1, ZQMData::Multi);
        // Silences the music begun by init, so that a track found later can only come from
        // switchToMain.
        audio().stopMusic();
        size_t before = musicStarts();
        scene->switchToMain(0);
        EXPECT_EQ(musicStarts() - before, c.restarts);
        if (c.restarts) {
            ASSERT_NE(audio().music(), nullptr);
            EXPECT_EQ(audio().music()->file, "music/main_bg.wav") << "the lobby entry, level 0 already set";
        }
        engine::Director::reset();
    }
}

TEST_F(RootSound, BackgroundPausesTheMusicBeforeItsPostAndForegroundResumesAfterIts) {
    GameApp app;
    ASSERT_TRUE(app.applicationDidFinishLaunching());
    ASSERT_TRUE(audio().isMusicPlaying());
    Strings seen;
    engine::RefPtr<engine::Node> observer(engine::Node::create());
    // Each post is noted with its flag and the state of the music at that moment, which records
    // the order. "true paused" means the pause came before the post, "false paused" that the music
    // was resumed only after it.
    ZQNotification::add(observer.get(), [&seen](engine::Ref* o) {
        auto* flag = dynamic_cast<engine::BoxedBool*>(o);
        seen.push_back(std::string(flag && flag->getValue() ? "true" : "false") +
                       (audio().music() && audio().music()->paused ? " paused" : " playing"));
    }, "N_ONBACK");
    app.applicationDidEnterBackground();
    EXPECT_FALSE(audio().isMusicPlaying());
    app.applicationWillEnterForeground();
    EXPECT_EQ(seen, (Strings{"true paused", "false paused"}));
    EXPECT_TRUE(audio().isMusicPlaying());
    // The callback refers to the local vector, so it is removed before that goes out of scope.
    ZQNotification::removeAll(observer.get());
}

TEST_F(RootSound, BrokenTableEndsTheMainLoop) {
    // Placed in front of the packaged assets, so the broken table is the one found when the scene
    // loads its sounds.
    engine::FileUtils::instance().addSearchPath(std::string(SLOT_TEST_DATA) + "/sound/broken/",
                                                engine::FileUtils::Position::Front);
    GameScene* scene = runRoot();
    EXPECT_NE(scene, nullptr) << "init still succeeds";
    EXPECT_TRUE(engine::Director::getInstance()->isEnded());
    // Once the Director has ended, the frames asked for below must not move this count.
    uint64_t frames = engine::Director::getInstance()->getFrameCount();
    runFrames(3);
    EXPECT_EQ(engine::Director::getInstance()->getFrameCount(), frames);
}

} // namespace
