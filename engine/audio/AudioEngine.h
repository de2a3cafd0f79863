#pragma once
#include <set>
#include <string>
#include <vector>

namespace engine {

// Background music and sound effects, main thread only. Files are found through
// the search paths; a file that is not there plays nothing and is logged once.
// This backend makes no sound: it keeps what would be heard as state that tests
// read (what plays, what is paused, the ids) and records every call.
class AudioEngine {
public:
    static AudioEngine& instance();

    // Music: one track at a time.
    void preloadMusic(const std::string& file);
    // Replaces the current track.
    void playMusic(const std::string& file, bool loop = true);
    void stopMusic();
    void pauseMusic();
    // Only a paused track resumes; after a stop this does nothing.
    void resumeMusic();
    bool isMusicPlaying() const;  // playing and not paused
    void setMusicVolume(float volume);  // clamped to 0..1
    float getMusicVolume() const { return musicVolume_; }

    // Effects: each play gets an id (never 0; 0 means nothing played).
    void preloadEffect(const std::string& file);
    // Forgets the preloaded file and stops its plays.
    void unloadEffect(const std::string& file);
    unsigned playEffect(const std::string& file, bool loop = false, float pitch = 1.0f, float pan = 0.0f,
                        float gain = 1.0f);
    void stopEffect(unsigned id);
    void stopAllEffects();
    void pauseAllEffects();
    void resumeAllEffects();
    void setEffectsVolume(float volume);  // clamped to 0..1
    float getEffectsVolume() const { return effectsVolume_; }

    // --- State the backend keeps ---
    struct Music {
        std::string file;      // as asked for; empty when none
        std::string fullPath;  // where it was found
        bool loop = false;
        bool paused = false;
    };
    struct EffectPlay {
        unsigned id = 0;
        std::string file;
        std::string fullPath;
        bool loop = false;
        float pitch = 1.0f;
        float pan = 0.0f;
        float gain = 1.0f;
        bool paused = false;
    };
    struct Call {
        std::string op;    // the method's name, e.g. "playEffect"
        std::string file;  // empty when the call takes none
        unsigned id = 0;   // the id given or returned, 0 when none
        std::vector<float> numbers;  // volume, or loop/pitch/pan/gain of a play
    };

    // The current track, or null when nothing is playing or paused.
    const Music* music() const { return music_.file.empty() ? nullptr : &music_; }
    const std::vector<EffectPlay>& effects() const { return effects_; }
    const EffectPlay* effect(unsigned id) const;
    bool isEffectPlaying(unsigned id) const { return effect(id) != nullptr; }
    const std::set<std::string>& preloadedMusic() const { return preloadedMusic_; }
    const std::set<std::string>& preloadedEffects() const { return preloadedEffects_; }
    // The most recent calls, oldest first (bounded, so a long run stays small).
    const std::vector<Call>& calls() const { return calls_; }
    std::vector<Call> callsTo(const std::string& op) const;

    // Back to silence with nothing loaded (engine reset).
    void reset();

private:
    AudioEngine() = default;
    // The full path of `file`, or empty (logged once per file) when missing.
    std::string locate(const std::string& file);
    void record(Call call);

    Music music_;
    std::vector<EffectPlay> effects_;
    std::set<std::string> preloadedMusic_;
    std::set<std::string> preloadedEffects_;
    std::set<std::string> missingLogged_;
    std::vector<Call> calls_;
    unsigned nextId_ = 1;
    float musicVolume_ = 1.0f;
    float effectsVolume_ = 1.0f;
};

} // namespace engine
