/*
 * Chooses and plays music and effects from a JSON table whose raw text is kept in tableText_.
 * LoadRecMusic fills that text, so it has to run before the other table readers, which parse it
 * again into a local document on each call. entryFor picks the level's object in that document,
 * and forEachEffect walks its effects into lobbyEffects_ or levelEffects_. Playing an effect then
 * needs only these two maps, with no parsing. playingIds_ remembers what was started, so that it
 * can be stopped by number.
 */
#include "game/framework/ZQSound.h"

#include "engine/audio/AudioEngine.h"
#include "engine/core/Director.h"
#include "engine/core/Engine.h"
#include "engine/core/JsonReader.h"
#include "engine/core/Log.h"
#include "game/framework/SlotFunction.h"
#include "game/framework/host/ZQPlatform.h"
#include "game/framework/net/ReplyRead.h"

namespace {

const char* kTableFile = "music/music.json";
const char* kDefaultPath = "default";

// A function-local static is built on first use, so the reset hook and getInstance share one
// pointer whatever the order of static initialisation.
ZQSound*& instanceSlot() {
    static ZQSound* instance = nullptr;
    return instance;
}

void dropInstance() {
    delete instanceSlot();
    // Without the null, getInstance would hand out the deleted object instead of building a new
    // one.
    instanceSlot() = nullptr;
}

// Both callbacks drop the instance, and its table text and maps with it; the next getInstance
// starts empty, so LoadRecMusic must run again.
engine::ResetHook resetHook(100, [](const engine::EnginePaths&) { dropInstance(); }, [] { dropInstance(); });

engine::AudioEngine& audio() { return engine::AudioEngine::instance(); }

// The passing notice of a broken table, shown by the host and kept in the log.
void tableNotice() {
    engine::log("Read Musci Data Error!");
    ZQPlatform::ShowMsg("Read Musci Data Error!");
}

// A non-empty string member, or "" (logged) when it is missing or not a string.
std::string pathMember(const rapidjson::Value& object, const char* key, const char* what) {
    const rapidjson::Value* v = ReplyRead::find(object, key);
    if (!v || !v->IsString() || v->GetStringLength() == 0) {
        engine::log("ZQSound: %s without \"%s\"", what, key);
        return "";
    }
    return std::string(v->GetString(), v->GetStringLength());
}

// Calls `each(index, path)` for every usable object of the entry's "array".
template <class F>
void forEachEffect(const rapidjson::Value& entry, F each) {
    const rapidjson::Value* list = ReplyRead::find(entry, "array");
    if (!list || !list->IsArray()) {
        engine::log("ZQSound: sound entry without \"array\"");
        return;
    }
    for (const auto& item : list->GetArray()) {
        const rapidjson::Value* index = ReplyRead::find(item, "index");
        long long n = ReplyRead::asInt64(index, -1);
        // The fallback -1 makes a missing or unreadable index fail the same test as a negative
        // one. The upper bound keeps the later cast to int exact: 65535 passes, 65536 is skipped.
        if (n < 0 || n > 0xFFFF) {
            engine::log("ZQSound: effect without a usable \"index\"");
            continue;
        }
        std::string path = pathMember(item, "path", "effect");
        // One bad element is passed over and the rest of the list is still read.
        if (path.empty()) continue;
        each(static_cast<int>(n), path);
    }
}

} // namespace

ZQSound* ZQSound::getInstance() {
    ZQSound*& slot = instanceSlot();
    if (!slot) slot = new ZQSound();
    return slot;
}

bool ZQSound::parseTable(rapidjson::Document& doc) const {
    // Text that parses but has, say, an array at its root is also treated as broken, since the
    // level lists are looked up as members of an object.
    if (engine::parseJson(doc, kTableFile, tableText_, engine::kMaxJsonFileBytes) && doc.IsObject()) return true;
    tableNotice();
    return false;
}

// The result points into the table, so it must not outlive the caller's document. With five
// elements, level 5 gives index 4 and is found, level 6 gives 5 and is refused, and a negative
// level stays negative and is refused too.
const rapidjson::Value* ZQSound::entryFor(const rapidjson::Value& table, int level, ZQMData::LevelType type) const {
    const char* name = ZQMData::levelTypeName(type);
    const rapidjson::Value* list = ReplyRead::find(table, name);
    // Level n is element n - 1; 0 (the lobby) is element 0.
    long long index = level >= 1 ? static_cast<long long>(level) - 1 : level;
    if (!list || !list->IsArray() || index < 0 || index >= static_cast<long long>(list->Size()) ||
        !(*list)[static_cast<rapidjson::SizeType>(index)].IsObject()) {
        engine::log("ZQSound: no sound entry for level %d of \"%s\"", level, name);
        return nullptr;
    }
    return &(*list)[static_cast<rapidjson::SizeType>(index)];
}

void ZQSound::LoadRecMusic() {
    tableText_ = SlotFunction::readByFile(kTableFile);
    rapidjson::Document doc;
    if (!parseTable(doc)) {
        // Only a broken table ends the application; a table without a lobby entry just leaves the
        // lobby silent.
        engine::Director::getInstance()->end();
        return;
    }
    const rapidjson::Value* entry = entryFor(doc, 0, ZQMData::Main);
    if (!entry) return;
    std::string music = pathMember(*entry, "background", "lobby entry");
    if (!music.empty()) audio().preloadMusic(music);
    forEachEffect(*entry, [this](int n, const std::string& path) {
        lobbyEffects_[n] = path;
        audio().preloadEffect(path);
    });
}

void ZQSound::playBackgroudMusic() {
    // Stopping comes before the setting is read, so a call made after the setting was turned off
    // silences the track that is running.
    audio().stopMusic();
    if (!ZQMData::getInstance()->GetBackIsPlay()) return;
    rapidjson::Document doc;
    if (!parseTable(doc)) return;
    ZQMData* data = ZQMData::getInstance();
    const rapidjson::Value* entry = entryFor(doc, data->getCurrentLevels(), data->getCurrentLevelsType());
    if (!entry) return;
    std::string music = pathMember(*entry, "background", "sound entry");
    if (!music.empty()) audio().playMusic(music, true);
}

// levelEffects_ is one map for all levels and is not emptied here. Unload the old level before
// preloading the next: unloadMusic clears by number, so in the reverse order it would silence the
// numbers both levels list.
void ZQSound::preloadMusic(int level, ZQMData::LevelType type) {
    rapidjson::Document doc;
    if (!parseTable(doc)) return;
    const rapidjson::Value* entry = entryFor(doc, level, type);
    if (!entry) return;
    std::string music = pathMember(*entry, "background", "sound entry");
    if (!music.empty()) audio().preloadMusic(music);
    forEachEffect(*entry, [this](int n, const std::string& path) {
        levelEffects_[n] = path;
        // "default" is a marker, not a file; playrEffic resolves it to the lobby's path, which
        // LoadRecMusic has preloaded.
        if (path != kDefaultPath) audio().preloadEffect(path);
    });
}

void ZQSound::unloadMusic(int level, ZQMData::LevelType type) {
    rapidjson::Document doc;
    if (!parseTable(doc)) return;
    const rapidjson::Value* entry = entryFor(doc, level, type);
    if (!entry) return;
    forEachEffect(*entry, [this](int n, const std::string& path) {
        // An emptied path makes the effect silent rather than falling back to the lobby's, because
        // play ignores an empty file.
        levelEffects_[n].clear();
        if (path != kDefaultPath) audio().unloadEffect(path);
    });
}

void ZQSound::play(effic_Type n, const std::string& file) {
    if (file.empty()) return;
    // One id is kept per number, so starting the same effect twice leaves only the later one
    // within reach of stopEffic.
    playingIds_[n] = audio().playEffect(file, false, 1.0f, 0.0f, 1.0f);
}

void ZQSound::playrEffic(effic_Type n) {
    ZQMData* data = ZQMData::getInstance();
    if (!data->GetEfficIsPlay()) return;
    // In a level, effect 7 with its own path plays that path, with "default" falls through to the
    // lobby's 7, and with no entry becomes an empty path that play ignores. Level 0 goes to the
    // lobby map directly.
    if (data->getCurrentLevels() != 0) {
        auto it = levelEffects_.find(n);
        const std::string file = it == levelEffects_.end() ? std::string() : it->second;
        if (file != kDefaultPath) {
            play(n, file);
            return;
        }
    }
    auto lobby = lobbyEffects_.find(n);
    if (lobby != lobbyEffects_.end()) play(n, lobby->second);
}

void ZQSound::stopEffic(effic_Type n) {
    auto it = playingIds_.find(n);
    if (it == playingIds_.end()) return;
    audio().stopEffect(it->second);
    // Forgetting the id makes a second stop do nothing instead of passing an old id to the engine.
    playingIds_.erase(it);
}

void ZQSound::StopAllEffect() {
    audio().stopAllEffects();
    playingIds_.clear();
}
