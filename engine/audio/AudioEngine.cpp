/*
 * Keeps a model of music and effect playback without producing sound. Public operations append to
 * a bounded call log and then change the state that the queries read. Plays and preloads first
 * resolve their file through locate, and a missing file is still logged as a call but leaves
 * nothing playing or preloaded. Effects have no timed end: a play stays listed until it is
 * stopped, unloaded, pushed out by newer ones or reset.
 */
#include "engine/audio/AudioEngine.h"

#include <algorithm>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/services/FileUtils.h"

namespace engine {
namespace {

// Enough for any test, small enough for a long demo run.
constexpr size_t kMaxCalls = 2048;
// Like a mixer's voice limit: the oldest play gives way.
constexpr size_t kMaxVoices = 64;

float clamp01(float v) { return std::clamp(v, 0.0f, 1.0f); }

// Both callbacks return the engine to its initial state. They go through instance(), which builds
// the engine on first use, so static initialization order does not matter.
ResetHook resetHook(30, [](const EnginePaths&) { AudioEngine::instance().reset(); },
                    [] { AudioEngine::instance().reset(); });

} // namespace

AudioEngine& AudioEngine::instance() {
    static AudioEngine engine;
    return engine;
}

std::string AudioEngine::locate(const std::string& file) {
    std::string path = file.empty() ? std::string() : FileUtils::instance().fullPath(file);
    // insert reports true only for a name not yet in the set, which limits the message to once per
    // file until reset clears the set.
    if (path.empty() && missingLogged_.insert(file).second) log("audio: no file \"%s\"", file.c_str());
    return path;
}

void AudioEngine::record(Call call) {
    // Dropping half at once keeps the costly front erase rare: at 2048 entries the oldest 1024 go,
    // and the next 1024 calls append freely.
    if (calls_.size() >= kMaxCalls) calls_.erase(calls_.begin(), calls_.begin() + kMaxCalls / 2);
    calls_.push_back(std::move(call));
}

void AudioEngine::preloadMusic(const std::string& file) {
    record({"preloadMusic", file, 0, {}});
    if (!locate(file).empty()) preloadedMusic_.insert(file);
}

void AudioEngine::playMusic(const std::string& file, bool loop) {
    record({"playMusic", file, 0, {loop ? 1.0f : 0.0f}});
    // Cleared before the lookup, so asking for a missing file also ends the previous track.
    music_ = {};
    std::string path = locate(file);
    if (path.empty()) return;
    music_ = {file, path, loop, false};
}

void AudioEngine::stopMusic() {
    record({"stopMusic", {}, 0, {}});
    music_ = {};
}

void AudioEngine::pauseMusic() {
    record({"pauseMusic", {}, 0, {}});
    if (!music_.file.empty()) music_.paused = true;
}

void AudioEngine::resumeMusic() {
    record({"resumeMusic", {}, 0, {}});
    if (!music_.file.empty()) music_.paused = false;
}

bool AudioEngine::isMusicPlaying() const { return !music_.file.empty() && !music_.paused; }

void AudioEngine::setMusicVolume(float volume) {
    // The log keeps the volume as requested, while the state holds the clamped one: 1.5 is
    // recorded but 1 is used.
    record({"setMusicVolume", {}, 0, {volume}});
    musicVolume_ = clamp01(volume);
}

void AudioEngine::preloadEffect(const std::string& file) {
    record({"preloadEffect", file, 0, {}});
    if (!locate(file).empty()) preloadedEffects_.insert(file);
}

void AudioEngine::unloadEffect(const std::string& file) {
    record({"unloadEffect", file, 0, {}});
    preloadedEffects_.erase(file);
    std::erase_if(effects_, [&](const EffectPlay& e) { return e.file == file; });
}

unsigned AudioEngine::playEffect(const std::string& file, bool loop, float pitch, float pan, float gain) {
    // The lookup comes before the record here because the logged call includes the resulting id.
    std::string path = locate(file);
    unsigned id = path.empty() ? 0 : nextId_++;
    // When the unsigned counter wraps around to 0 it skips to 1, as 0 means that nothing played.
    if (nextId_ == 0) nextId_ = 1;
    record({"playEffect", file, id, {loop ? 1.0f : 0.0f, pitch, pan, gain}});
    if (id == 0) return 0;
    // New plays go to the back, so the front is the oldest. It is dropped even if it loops or is
    // paused.
    if (effects_.size() >= kMaxVoices) effects_.erase(effects_.begin());
    effects_.push_back({id, file, path, loop, pitch, pan, gain, false});
    return id;
}

void AudioEngine::stopEffect(unsigned id) {
    record({"stopEffect", {}, id, {}});
    std::erase_if(effects_, [&](const EffectPlay& e) { return e.id == id; });
}

void AudioEngine::stopAllEffects() {
    record({"stopAllEffects", {}, 0, {}});
    effects_.clear();
}

void AudioEngine::pauseAllEffects() {
    record({"pauseAllEffects", {}, 0, {}});
    for (auto& e : effects_) e.paused = true;
}

void AudioEngine::resumeAllEffects() {
    record({"resumeAllEffects", {}, 0, {}});
    for (auto& e : effects_) e.paused = false;
}

void AudioEngine::setEffectsVolume(float volume) {
    record({"setEffectsVolume", {}, 0, {volume}});
    effectsVolume_ = clamp01(volume);
}

const AudioEngine::EffectPlay* AudioEngine::effect(unsigned id) const {
    // The pointer refers into the vector, so starting or stopping effects can invalidate it; look
    // it up again by id.
    for (const auto& e : effects_)
        if (e.id == id) return &e;
    return nullptr;
}

std::vector<AudioEngine::Call> AudioEngine::callsTo(const std::string& op) const {
    std::vector<Call> out;
    for (const auto& c : calls_)
        if (c.op == op) out.push_back(c);
    return out;
}

void AudioEngine::reset() {
    music_ = {};
    effects_.clear();
    preloadedMusic_.clear();
    preloadedEffects_.clear();
    missingLogged_.clear();
    calls_.clear();
    // Ids start over, so one kept from before a reset may match a new play.
    nextId_ = 1;
    musicVolume_ = 1.0f;
    effectsVolume_ = 1.0f;
}

} // namespace engine
