/*
 * Drives the shared audio engine and checks the state it reports, without listening to any output.
 * The fixture first creates small files and registers their folder, because a name that cannot be
 * found plays nothing. Tests then follow the one music track and the separately numbered effects
 * through play, pause, stop and unload, and read back the engine's log messages and its record of
 * calls.
 */
#include <fstream>

#include "engine/audio/AudioEngine.h"
#include "engine/core/Log.h"
#include "engine/services/FileUtils.h"
#include "tests/support/EngineTest.h"

using engine::AudioEngine;

class AudioEngineTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        // The content is a dummy text; these tests only need the names to be found.
        for (const char* name : {"lobby.mp3", "level.mp3", "click.mp3", "coins.mp3"})
            std::ofstream(writablePath() + name) << "sound";
        engine::FileUtils::instance().addSearchPath(writablePath());
    }
    // The engine is one shared instance, so tests that count ids, plays or calls depend on it
    // starting out empty.
    AudioEngine& audio = AudioEngine::instance();
};

TEST_F(AudioEngineTest, MusicLoopsPausesResumesAndStaysStoppedAfterStop) {
    audio.playMusic("lobby.mp3");
    ASSERT_NE(audio.music(), nullptr);
    EXPECT_TRUE(audio.music()->loop);
    EXPECT_EQ(audio.music()->fullPath, writablePath() + "lobby.mp3");
    EXPECT_TRUE(audio.isMusicPlaying());

    audio.pauseMusic();
    EXPECT_FALSE(audio.isMusicPlaying());
    EXPECT_TRUE(audio.music()->paused);
    audio.resumeMusic();
    EXPECT_TRUE(audio.isMusicPlaying());

    // There is a single music slot, so a new track takes the place of the old one.
    audio.playMusic("level.mp3");
    EXPECT_EQ(audio.music()->file, "level.mp3");

    audio.stopMusic();
    // Resume only continues a paused track; after a stop there is nothing left to bring back.
    audio.resumeMusic();
    EXPECT_EQ(audio.music(), nullptr);
    EXPECT_FALSE(audio.isMusicPlaying());

    // Volumes above 1 are cut to 1.
    audio.setMusicVolume(1.7f);
    EXPECT_EQ(audio.getMusicVolume(), 1.0f);
    audio.setMusicVolume(0.8f);
    EXPECT_FLOAT_EQ(audio.getMusicVolume(), 0.8f);
}

TEST_F(AudioEngineTest, EffectsGetDistinctIdsAndStopByIdStopsOnlyThatPlay) {
    // The same file played twice gives two independent plays, so each needs its own id. Zero is
    // kept for "nothing was played".
    unsigned a = audio.playEffect("click.mp3");
    unsigned b = audio.playEffect("click.mp3");
    unsigned c = audio.playEffect("coins.mp3");
    EXPECT_NE(a, 0u);
    EXPECT_NE(a, b);
    EXPECT_NE(b, c);
    EXPECT_NE(a, c);

    const auto* play = audio.effect(a);
    ASSERT_NE(play, nullptr);
    EXPECT_FALSE(play->loop);
    EXPECT_EQ(play->pitch, 1.0f);
    EXPECT_EQ(play->pan, 0.0f);
    EXPECT_EQ(play->gain, 1.0f);

    audio.stopEffect(b);
    EXPECT_TRUE(audio.isEffectPlaying(a));
    EXPECT_FALSE(audio.isEffectPlaying(b));
    EXPECT_TRUE(audio.isEffectPlaying(c));
    audio.stopEffect(b);  // twice is harmless
    // Stopping id 0 is allowed, so the result of a failed play can be passed on unchecked.
    audio.stopEffect(0);
    EXPECT_EQ(audio.effects().size(), 2u);

    audio.pauseAllEffects();
    EXPECT_TRUE(audio.effect(a)->paused && audio.effect(c)->paused);
    audio.resumeAllEffects();
    EXPECT_FALSE(audio.effect(a)->paused || audio.effect(c)->paused);

    // Unloading a file also ends its running plays and leaves those of other files alone.
    audio.unloadEffect("coins.mp3");
    EXPECT_FALSE(audio.isEffectPlaying(c));
    EXPECT_TRUE(audio.isEffectPlaying(a));

    audio.stopAllEffects();
    EXPECT_TRUE(audio.effects().empty());
    EXPECT_NE(audio.playEffect("click.mp3"), a) << "ids are not reused";
}

TEST_F(AudioEngineTest, AMissingFilePlaysNothingAndIsLoggedOnce) {
    // Must exist before the calls below, or their messages would not be captured.
    engine::LogCapture logs;
    audio.playMusic("lobby.mp3");
    audio.playMusic("nowhere.mp3");
    EXPECT_EQ(audio.music(), nullptr) << "the old track stops, the missing one never starts";
    EXPECT_EQ(audio.playEffect("gone.mp3"), 0u);
    EXPECT_EQ(audio.playEffect("gone.mp3"), 0u);
    audio.preloadEffect("gone.mp3");
    EXPECT_TRUE(audio.effects().empty());
    EXPECT_EQ(audio.preloadedEffects().count("gone.mp3"), 0u);

    // Two plays and a preload of the same missing file may name it only once in the log, so a
    // second search past the first hit has to fail.
    size_t first = logs.text().find("gone.mp3");
    ASSERT_NE(first, std::string::npos);
    EXPECT_EQ(logs.text().find("gone.mp3", first + 1), std::string::npos);
    EXPECT_TRUE(logs.contains("nowhere.mp3"));
}

TEST_F(AudioEngineTest, CallsAreRecordedWithTheirArguments) {
    audio.preloadEffect("click.mp3");
    audio.preloadMusic("lobby.mp3");
    unsigned id = audio.playEffect("click.mp3", true, 1.5f, -0.5f, 0.25f);
    audio.stopEffect(id);
    audio.setEffectsVolume(0.3f);

    EXPECT_EQ(audio.preloadedEffects().count("click.mp3"), 1u);
    EXPECT_EQ(audio.preloadedMusic().count("lobby.mp3"), 1u);
    auto plays = audio.callsTo("playEffect");
    ASSERT_EQ(plays.size(), 1u);
    EXPECT_EQ(plays[0].file, "click.mp3");
    EXPECT_EQ(plays[0].id, id);
    // The arguments are stored as floats in call order, so the loop flag true comes first as 1.0,
    // followed by pitch, pan and gain.
    EXPECT_EQ(plays[0].numbers, (std::vector<float>{1.0f, 1.5f, -0.5f, 0.25f}));
    auto stops = audio.callsTo("stopEffect");
    ASSERT_EQ(stops.size(), 1u);
    EXPECT_EQ(stops[0].id, id);
    // The five are two preloads, the play, the stop and the volume change; queries such as
    // preloadedEffects are not recorded.
    ASSERT_EQ(audio.calls().size(), 5u);
    EXPECT_EQ(audio.calls().back().op, "setEffectsVolume");
    EXPECT_FLOAT_EQ(audio.calls().back().numbers.at(0), 0.3f);
}
