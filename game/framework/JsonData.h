#pragma once
#include <string>

#include <rapidjson/document.h>

#include "engine/core/Ref.h"
#include "game/framework/ZQMData.h"

// The per-level configuration of "CustomsData.json": level n of a type is
// element n of that type's array ("Main", "Multi", "Single"). Read once, on
// first use, which comes after the hot update, so an updated file counts.
//
// The tables are assets, but a broken one must not crash the game: a missing
// or malformed file leaves empty tables (logged once); a level without an
// entry or a missing key gives "", -1, false or an empty object and one log
// line. Callers that must refuse an unknown level ask `hasLevel` first.
class JsonData : public engine::Ref {
public:
    static JsonData* getInstance();
    bool init();

    static const std::string LevelType_normal;
    static const std::string LevelType_vampire;
    static const std::string LevelType_dragon;
    static const std::string LevelType_egypt;
    static const std::string LevelType_romanholiday;
    static const std::string LevelType_christmas;
    static const std::string LevelType_Pirates;
    static const std::string LevelType_GWTW;

    // "Main", "Multi", "Single"; "" for any other value.
    static std::string GetTypeStr(int type);
    // The resource folder of a theme tag; "" for an unknown tag.
    static std::string getLevelRes(const std::string& tag);

    // Whether the table has an entry for the level.
    bool hasLevel(int level, ZQMData::LevelType type) const;

    std::string getTag(int level, ZQMData::LevelType type) const;
    std::string getName(int level, ZQMData::LevelType type) const;
    // Resources preloaded on join and released on leave: file path -> kind.
    const rapidjson::Value& getLoadlist(int level, ZQMData::LevelType type) const;
    const rapidjson::Value& getDatalist(int level, ZQMData::LevelType type) const;
    // "" when the level is not below the array's length.
    std::string getDownloadBg(int level, ZQMData::LevelType type) const;

    // The current level (ZQMData's current level and type).
    std::string getBackgroundPath() const;
    std::string getStudio() const;
    std::string getCardFile() const;
    std::string getGuessFile() const;
    std::string getRollLayer() const;
    std::string getSetting() const;
    std::string getMenuPath() const;
    bool getHasMenu() const;            // "Menu" present at all
    std::string getCar() const;
    bool getSceneAniLoop() const;       // only the JSON value true
    int getSceneAniBagenPoint() const;  // -1 when absent
    int getSceneAniEndPoint() const;    // -1 when absent

    // The gift effects document ("effect/gift/gift.json"); nothing reads it yet.
    const rapidjson::Document& getGiftData() const { return gift_; }

private:
    const rapidjson::Value* entry(int level, ZQMData::LevelType type, bool quiet = false) const;
    const rapidjson::Value* currentEntry() const;
    std::string currentText(const char* key) const;
    std::string text(const rapidjson::Value* entry, const char* key, int level, ZQMData::LevelType type) const;
    const rapidjson::Value& object(int level, ZQMData::LevelType type, const char* key) const;
    int point(const char* key) const;

    rapidjson::Document customs_;
    rapidjson::Document gift_;
};
