/*
 * Loads two JSON documents into one shared object on first use and answers questions about game
 * levels from the first of them. A lookup picks the array named after the level type, takes the
 * element at the level number, then reads one key after checking its JSON type, so bad data gives
 * a default value. The getters without parameters ask ZQMData for level and type at each call, so
 * their answers follow its current level. Engine reset hooks drop the shared object, and the next
 * getInstance reads the files again.
 */
#include "game/framework/JsonData.h"

#include <cmath>
#include <limits>

#include "engine/core/Engine.h"
#include "engine/core/JsonReader.h"
#include "engine/core/Log.h"
#include "engine/services/FileUtils.h"

namespace {

// A function-local static is ready at its first use, whatever the order in which static objects
// such as the hook below are initialised.
JsonData*& instanceSlot() {
    static JsonData* instance = nullptr;
    return instance;
}

// References and entry pointers from the lookups point into this object's documents, so none may
// be kept across a reset.
void dropInstance() {
    if (instanceSlot()) instanceSlot()->release();
    instanceSlot() = nullptr;
}

engine::ResetHook resetHook(100, [](const engine::EnginePaths&) { dropInstance(); }, [] { dropInstance(); });

// One static value backs the default object, so object() can return a reference that stays valid
// after the call.
const rapidjson::Value& emptyObject() {
    static const rapidjson::Value empty(rapidjson::kObjectType);
    return empty;
}

// Reads a whole file through the search paths into `doc`; a missing or
// malformed file leaves an empty object and one log line.
void readTable(rapidjson::Document& doc, const char* file) {
    std::string text = engine::FileUtils::instance().readText(file);
    if (text.empty()) {
        engine::log("JsonData: %s is missing", file);
    } else {
        // A well-formed file whose root is an array also fails here, because the lookups need an
        // object.
        if (engine::parseJson(doc, file, text, engine::kMaxJsonFileBytes) && doc.IsObject()) return;
        engine::log("JsonData: %s is not a JSON object", file);
    }
    // Replaces whatever a failed parse or another root type left behind; FindMember requires an
    // object.
    doc.SetObject();
}

} // namespace

const std::string JsonData::LevelType_normal = "normal";
const std::string JsonData::LevelType_vampire = "vampire";
const std::string JsonData::LevelType_dragon = "dragon";
const std::string JsonData::LevelType_egypt = "egypt";
const std::string JsonData::LevelType_romanholiday = "romanholiday";
const std::string JsonData::LevelType_christmas = "christmas";
const std::string JsonData::LevelType_Pirates = "Pirates";
const std::string JsonData::LevelType_GWTW = "GWTW";

JsonData* JsonData::getInstance() {
    JsonData*& slot = instanceSlot();
    if (!slot) {
        slot = new JsonData();
        slot->init();
    }
    return slot;
}

// Succeeds even when a file could not be read, since readTable then leaves an empty object that
// can still be searched.
bool JsonData::init() {
    readTable(customs_, "CustomsData.json");
    readTable(gift_, "effect/gift/gift.json");
    return true;
}

std::string JsonData::GetTypeStr(int type) {
    switch (type) {
    case ZQMData::Main: return "Main";
    case ZQMData::Multi: return "Multi";
    case ZQMData::Single: return "Single";
    default: return "";
    }
}

// Matching is exact and case-sensitive: "Pirates" gives "LevelPirates", while "pirates" gives an
// empty text. The normal and christmas tags share one folder.
std::string JsonData::getLevelRes(const std::string& tag) {
    if (tag == LevelType_normal || tag == LevelType_christmas) return "LevelNormal";
    if (tag == LevelType_dragon) return "LevelDragon";
    if (tag == LevelType_egypt) return "LevelEgypt";
    if (tag == LevelType_vampire) return "LevelVampire";
    if (tag == LevelType_romanholiday) return "LevelRomanHoliday";
    if (tag == LevelType_Pirates) return "LevelPirates";
    if (tag == LevelType_GWTW) return "LevelGWTW";
    return "";
}

// Level numbers count from zero: in an array of three elements, level 2 gives the last one and
// level 3 gives null. Negative levels are refused before the cast, which would turn them into
// large unsigned indexes. The pointer refers into customs_ and must not outlive it.
const rapidjson::Value* JsonData::entry(int level, ZQMData::LevelType type, bool quiet) const {
    const std::string name = GetTypeStr(type);
    const rapidjson::Value* found = nullptr;
    if (!name.empty() && level >= 0) {
        auto list = customs_.FindMember(name.c_str());
        if (list != customs_.MemberEnd() && list->value.IsArray() &&
            static_cast<rapidjson::SizeType>(level) < list->value.Size()) {
            const rapidjson::Value& e = list->value[static_cast<rapidjson::SizeType>(level)];
            if (e.IsObject()) found = &e;
        }
    }
    // hasLevel asks quietly, because a missing level is an ordinary answer there.
    if (!found && !quiet) engine::log("JsonData: no entry for level %d of type %d", level, static_cast<int>(type));
    return found;
}

const rapidjson::Value* JsonData::currentEntry() const {
    const ZQMData* data = ZQMData::getInstance();
    return entry(data->getCurrentLevels(), data->getCurrentLevelsType());
}

bool JsonData::hasLevel(int level, ZQMData::LevelType type) const { return entry(level, type, true) != nullptr; }

std::string JsonData::text(const rapidjson::Value* e, const char* key, int level, ZQMData::LevelType type) const {
    // entry() has already logged the missing level, so no second line is written.
    if (!e) return "";
    auto it = e->FindMember(key);
    if (it == e->MemberEnd() || !it->value.IsString()) {
        engine::log("JsonData: level %d of type %d has no text \"%s\"", level, static_cast<int>(type), key);
        return "";
    }
    return std::string(it->value.GetString(), it->value.GetStringLength());
}

const rapidjson::Value& JsonData::object(int level, ZQMData::LevelType type, const char* key) const {
    const rapidjson::Value* e = entry(level, type);
    if (!e) return emptyObject();
    auto it = e->FindMember(key);
    if (it == e->MemberEnd() || !it->value.IsObject()) {
        engine::log("JsonData: level %d of type %d has no object \"%s\"", level, static_cast<int>(type), key);
        return emptyObject();
    }
    return it->value;
}

std::string JsonData::getTag(int level, ZQMData::LevelType type) const {
    return text(entry(level, type), "Tag", level, type);
}

std::string JsonData::getName(int level, ZQMData::LevelType type) const {
    return text(entry(level, type), "NAME", level, type);
}

const rapidjson::Value& JsonData::getLoadlist(int level, ZQMData::LevelType type) const {
    return object(level, type, "loadlist");
}

const rapidjson::Value& JsonData::getDatalist(int level, ZQMData::LevelType type) const {
    return object(level, type, "datalist");
}

std::string JsonData::getDownloadBg(int level, ZQMData::LevelType type) const {
    return text(entry(level, type), "DownloadBg", level, type);
}

std::string JsonData::currentText(const char* key) const {
    const ZQMData* data = ZQMData::getInstance();
    return text(currentEntry(), key, data->getCurrentLevels(), data->getCurrentLevelsType());
}

std::string JsonData::getBackgroundPath() const { return currentText("backgroundPath"); }
std::string JsonData::getStudio() const { return currentText("studio"); }
std::string JsonData::getCardFile() const { return currentText("cardFile"); }
std::string JsonData::getGuessFile() const { return currentText("guessFile"); }
std::string JsonData::getRollLayer() const { return currentText("RollLayer"); }
std::string JsonData::getSetting() const { return currentText("settingbuild"); }
std::string JsonData::getMenuPath() const { return currentText("Menu"); }
std::string JsonData::getCar() const { return currentText("intoCar"); }

// Tests presence only, so a "Menu" of null or another type counts here although getMenuPath then
// returns an empty text.
bool JsonData::getHasMenu() const {
    const rapidjson::Value* e = currentEntry();
    return e && e->HasMember("Menu");
}

bool JsonData::getSceneAniLoop() const {
    const rapidjson::Value* e = currentEntry();
    if (!e) return false;
    auto it = e->FindMember("AniLoop");
    return it != e->MemberEnd() && it->value.IsTrue();
}

// An absent key gives -1 without a log line, so a configured -1 looks the same as no value.
// Fractions are cut toward zero, 12.7 becoming 12. The range test precedes the cast because
// converting a double that does not fit an int, such as 3000000000, is undefined; that value is
// logged and gives -1.
int JsonData::point(const char* key) const {
    const rapidjson::Value* e = currentEntry();
    if (!e) return -1;
    auto it = e->FindMember(key);
    if (it == e->MemberEnd()) return -1;
    const rapidjson::Value& v = it->value;
    if (v.IsInt()) return v.GetInt();
    if (v.IsNumber()) {
        double d = v.GetDouble();
        if (std::isfinite(d) && d >= std::numeric_limits<int>::min() && d <= std::numeric_limits<int>::max())
            return static_cast<int>(d);
    }
    engine::log("JsonData: \"%s\" of the current level is not a frame number", key);
    return -1;
}

int JsonData::getSceneAniBagenPoint() const { return point("BagenPoint"); }

int JsonData::getSceneAniEndPoint() const { return point("EndPoint"); }
