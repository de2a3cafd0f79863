// ZQSound on the recording audio backend, with a small table of its own.
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/audio/AudioEngine.h"
#include "engine/core/Director.h"
#include "engine/core/Log.h"
#include "engine/services/FileUtils.h"
#include "game/framework/ZQMData.h"
#include "game/framework/ZQSound.h"
#include "tests/support/EngineTest.h"

namespace {

using Strings = std::vector<std::string>;
engine::AudioEngine& audio() { return engine::AudioEngine::instance(); }

// Built from the recorded calls and not from what is playing, so plays that have since been
// stopped are listed too, in the order they were made.
Strings playedFiles() {
    Strings out;
    for (const auto& c : audio().callsTo("playEffect")) out.push_back(c.file);
    return out;
}

class SoundTable : public EngineTest {
public:
    // Only puts the small table in place. LoadRecMusic is left to each test, so that a test can
    // first put another table in front or change the search paths.
    void SetUp() override {
        EngineTest::SetUp();
        useTable("small");
        data = ZQMData::getInstance();
        sound = ZQSound::getInstance();
    }
    // The table under tests/data/sound/<name>/ hides the packaged one.
    static void useTable(const std::string& name) {
        // Each call goes to the front of the search paths, so a later table hides an earlier one;
        // the test of the broken table relies on this.
        engine::FileUtils::instance().addSearchPath(std::string(SLOT_TEST_DATA) + "/sound/" + name + "/",
                                                    engine::FileUtils::Position::Front);
    }
    ZQMData* data = nullptr;
    ZQSound* sound = nullptr;
};

// The lambda is given its two pointers when it runs, because the rows are built before any fixture
// exists.
struct SoundCase {
    const char* name;
    std::function<void(ZQSound*, ZQMData*)> run;
    Strings effects;     // files of the effect plays, in order
    std::string music;   // the track playing at the end, "" for none
    // Counts stopEffect calls only; StopAllEffect does not add to it.
    int effectStops = 0;
};
// GoogleTest finds this by its name and prints the row's name with a failure, instead of the bytes
// of the struct.
void PrintTo(const SoundCase& c, std::ostream* os) { *os << c.name; }

class Sound : public SoundTable, public ::testing::WithParamInterface<SoundCase> {};

TEST_P(Sound, PlaysWhatTheTableSays) {
    const SoundCase& c = GetParam();
    sound->LoadRecMusic();
    ASSERT_FALSE(engine::Director::getInstance()->isEnded());
    c.run(sound, data);
    EXPECT_EQ(playedFiles(), c.effects);
    // No current track is compared as an empty string, so a row that expects "" also proves that
    // earlier music was stopped.
    EXPECT_EQ(audio().music() ? audio().music()->file : std::string(), c.music);
    EXPECT_EQ(audio().callsTo("stopEffect").size(), static_cast<size_t>(c.effectStops));
    // The four numbers are loop, pitch, pan and gain: an effect is played once, at normal pitch,
    // centred and at full gain, while the music has to loop.
    for (const auto& play : audio().callsTo("playEffect"))
        EXPECT_EQ(play.numbers, (std::vector<float>{0.0f, 1.0f, 0.0f, 1.0f})) << "loop, pitch, pan, gain";
    if (audio().music()) {
        EXPECT_TRUE(audio().music()->loop);
    }
}

// Preloads the entry before the level becomes current. Which entry a play uses follows from the
// current level, so preloading alone does not leave the lobby's sounds.
void enterLevel(ZQSound* s, ZQMData* d, int level, ZQMData::LevelType type) {
    s->preloadMusic(level, type);
    d->setCurrentLevels(level, type);
}

const SoundCase kSound[] = {
    {"the lobby plays its own files",
     [](ZQSound* s, ZQMData*) {
         s->playBackgroudMusic();
         s->playrEffic(effic_Button);
         s->playrEffic(effic_FiveKind);
         s->playrEffic(effic_SpinStart);  // not in this lobby
     },
     {"music/effic_0.wav", "music/effic_33.wav"}, "music/main_bg.wav"},
    {"efficIsPlay off silences effects, not the music",
     [](ZQSound* s, ZQMData* d) {
         d->SetEfficIsPlay(false);
         s->playrEffic(effic_Button);
         s->playBackgroudMusic();
     },
     {}, "music/main_bg.wav"},
    {"BackIsPlay off makes playBackgroudMusic only stop",
     [](ZQSound* s, ZQMData* d) {
         // The music is started first, so the empty track at the end shows that the second
         // playBackgroudMusic stopped it and started nothing.
         s->playBackgroudMusic();
         d->SetBackIsPlay(false);
         s->playBackgroudMusic();
         s->playrEffic(effic_Button);
     },
     {"music/effic_0.wav"}, ""},
    {"a \"default\" path plays the lobby file",
     [](ZQSound* s, ZQMData* d) {
         enterLevel(s, d, 1, ZQMData::Multi);
         // The level has an item for this number whose path is the word "default", so the lobby's
         // file for the same number is played.
         s->playrEffic(effic_Button);
     },
     {"music/effic_0.wav"}, ""},
    {"a number the level lacks is silent although the lobby has it",
     [](ZQSound* s, ZQMData* d) {
         enterLevel(s, d, 1, ZQMData::Multi);
         // The lobby plays music/effic_33.wav for this number. A level falls back on the lobby
         // only through a "default" path, not when the item is absent.
         s->playrEffic(effic_FiveKind);
     },
     {}, ""},
    {"Multi level 1 uses element 0",
     [](ZQSound* s, ZQMData* d) {
         // Levels count from 1 and the array from 0, so level 1 reads element 0.
         enterLevel(s, d, 1, ZQMData::Multi);
         s->playBackgroudMusic();
         s->playrEffic(effic_ReelStop);
     },
     {"music/multi_1_effic_7.wav"}, "music/multi_1_bg.wav"},
    {"an index given as integer text counts",
     [](ZQSound* s, ZQMData* d) {
         enterLevel(s, d, 1, ZQMData::Multi);
         s->playrEffic(effic_SlotEnter);
     },
     {"music/single_1_effic_15.wav"}, ""},
    {"items without index or path are skipped",
     [](ZQSound* s, ZQMData* d) {
         enterLevel(s, d, 1, ZQMData::Multi);
         s->playrEffic(effic_SpinStart);
     },
     {}, ""},
    {"after unloadMusic the level is silent, and back in the lobby the lobby table plays",
     [](ZQSound* s, ZQMData* d) {
         enterLevel(s, d, 1, ZQMData::Multi);
         // The level stays current after its entry is unloaded, so the first play below finds
         // nothing. Only the second one, made at level 0, is heard, with the lobby's effic_7.wav.
         s->unloadMusic(1, ZQMData::Multi);
         s->playrEffic(effic_ReelStop);
         d->setCurrentLevels(0, ZQMData::Main);
         s->playrEffic(effic_ReelStop);
     },
     {"music/effic_7.wav"}, ""},
    {"a negative level is silent and stops the music",
     [](ZQSound* s, ZQMData* d) {
         s->playBackgroudMusic();
         // The track is already playing here, so the empty result shows that playBackgroudMusic
         // stops it even when the level has no entry.
         enterLevel(s, d, -1, ZQMData::Multi);
         s->playBackgroudMusic();
         s->playrEffic(effic_ReelStop);
     },
     {}, ""},
    {"a level past the array is silent and stops the music",
     [](ZQSound* s, ZQMData* d) {
         s->playBackgroudMusic();
         // Level 2 would be element 1, which is past the end of this table's Multi array.
         enterLevel(s, d, 2, ZQMData::Multi);
         s->playBackgroudMusic();
         s->playrEffic(effic_Button);
     },
     {}, ""},
    {"an entry without background keeps the music stopped, its effects still play",
     [](ZQSound* s, ZQMData* d) {
         s->playBackgroudMusic();
         enterLevel(s, d, 1, ZQMData::Single);
         s->playBackgroudMusic();
         s->playrEffic(effic_Button);
     },
     {"music/effic_0.wav"}, ""},
    {"stopEffic of a number never played does nothing",
     [](ZQSound* s, ZQMData*) {
         s->playrEffic(effic_Button);
         // The expected count of 0 means that no stop reaches the audio engine, and the playing
         // button effect is left alone.
         s->stopEffic(effic_ReelStop);
         EXPECT_EQ(audio().effects().size(), 1u);
     },
     {"music/effic_0.wav"}, "", 0},
    {"stopEffic stops the last play of its number",
     [](ZQSound* s, ZQMData*) {
         s->playrEffic(effic_Button);
         s->playrEffic(effic_Button);
         s->playrEffic(effic_ReelStop);
         // The button was played twice and only the later play is stopped, so the first
         // effic_0.wav and effic_7.wav remain, in that order.
         s->stopEffic(effic_Button);
         // An ASSERT inside a lambda leaves only the lambda; the checks in the test body still run
         // afterwards.
         ASSERT_EQ(audio().effects().size(), 2u);
         EXPECT_EQ(audio().effects()[0].file, "music/effic_0.wav");
         EXPECT_EQ(audio().effects()[1].file, "music/effic_7.wav");
         s->StopAllEffect();
         EXPECT_TRUE(audio().effects().empty());
         s->stopEffic(effic_ReelStop);  // forgotten by StopAllEffect
     },
     {"music/effic_0.wav", "music/effic_0.wav", "music/effic_7.wav"}, "", 1},
};

INSTANTIATE_TEST_SUITE_P(Table, Sound, ::testing::ValuesIn(kSound), [](const auto& info) {
    std::string n;
    // Test names may hold only letters, digits and underscores, so other characters become "_".
    // The cast matters because isalnum is undefined for a negative char.
    for (const char* p = info.param.name; *p; ++p) n += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
    return n;
});

TEST_F(SoundTable, LoadingPreloadsTheLobbyAndLevelsPreloadAllButDefault) {
    sound->LoadRecMusic();
    EXPECT_EQ(audio().preloadedMusic(), (std::set<std::string>{"music/main_bg.wav"}));
    EXPECT_EQ(audio().preloadedEffects(),
              (std::set<std::string>{"music/effic_0.wav", "music/effic_7.wav", "music/effic_33.wav"}));
    sound->preloadMusic(1, ZQMData::Multi);
    EXPECT_TRUE(audio().preloadedMusic().count("music/multi_1_bg.wav"));
    EXPECT_TRUE(audio().preloadedEffects().count("music/multi_1_effic_7.wav"));
    // "default" stands for the lobby's file and is no file name, so it must never reach the audio
    // engine, here or when unloading.
    for (const auto& c : audio().callsTo("preloadEffect")) EXPECT_NE(c.file, "default");
    sound->unloadMusic(1, ZQMData::Multi);
    EXPECT_FALSE(audio().preloadedEffects().count("music/multi_1_effic_7.wav"));
    // The level refers to this file through "default", yet unloading the level must leave it
    // loaded for the lobby.
    EXPECT_TRUE(audio().preloadedEffects().count("music/effic_0.wav"));
    for (const auto& c : audio().callsTo("unloadEffect")) EXPECT_NE(c.file, "default");
}

TEST_F(SoundTable, MissingEntriesAreLoggedOnce) {
    sound->LoadRecMusic();
    // Starts after the table is loaded, so that only the messages of preloadMusic are captured.
    engine::LogCapture capture;
    sound->preloadMusic(-1, ZQMData::Multi);
    EXPECT_TRUE(capture.contains("no sound entry for level -1 of \"Multi\""));
    capture.clear();
    sound->preloadMusic(1, ZQMData::Multi);
    EXPECT_TRUE(capture.contains("effect without a usable \"index\""));
    EXPECT_TRUE(capture.contains("effect without \"path\""));
}

TEST_F(SoundTable, BrokenTableEndsTheApplication) {
    // Goes in front of the small table from SetUp and must come before LoadRecMusic, which reads
    // whichever table is found first.
    useTable("broken");
    engine::LogCapture capture;
    sound->LoadRecMusic();
    EXPECT_TRUE(engine::Director::getInstance()->isEnded());
    EXPECT_TRUE(capture.contains("Read Musci Data Error!"));
    EXPECT_TRUE(audio().preloadedEffects().empty());
    // Later operations show the notice again and do nothing else.
    capture.clear();
    sound->playBackgroudMusic();
    EXPECT_TRUE(capture.contains("Read Musci Data Error!"));
    EXPECT_EQ(audio().music(), nullptr);
    sound->playrEffic(effic_Button);
    EXPECT_TRUE(audio().callsTo("playEffect").empty());
}

TEST_F(SoundTable, PackagedTableHasTheLobbyAndEveryLevelEntry) {
    // Replaces the whole list of search paths, which also removes the small table that SetUp put
    // in front.
    engine::FileUtils::instance().setSearchPaths({std::string(SLOT_ASSET_ROOT) + "/"});
    sound->LoadRecMusic();
    ASSERT_FALSE(engine::Director::getInstance()->isEnded());
    for (int n = 0; n <= 33; ++n) {
        // These four numbers are not in use; the other 30 of the 34 must each play a file.
        if (n == 5 || n == 12 || n == 17 || n == 19) continue;
        sound->playrEffic(static_cast<effic_Type>(n));
    }
    ASSERT_EQ(audio().effects().size(), 30u) << "every number in use plays a file that exists";
    struct Level {
        int level;
        ZQMData::LevelType type;
    } levels[] = {{1, ZQMData::Multi}, {2, ZQMData::Multi}, {1, ZQMData::Single}};
    for (const auto& l : levels) {
        SCOPED_TRACE(std::string(ZQMData::levelTypeName(l.type)) + " " + std::to_string(l.level));
        // Clears what the lobby or the previous level left playing, so that the count of 2 below
        // belongs to this level alone.
        sound->StopAllEffect();
        sound->preloadMusic(l.level, l.type);
        data->setCurrentLevels(l.level, l.type);
        sound->playBackgroudMusic();
        ASSERT_NE(audio().music(), nullptr);
        EXPECT_NE(audio().music()->file, "music/main_bg.wav");
        sound->playrEffic(effic_ReelStop);
        sound->playrEffic(effic_Button);
        EXPECT_EQ(audio().effects().size(), 2u);
    }
}

} // namespace
