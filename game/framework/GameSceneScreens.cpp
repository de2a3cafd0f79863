#include "game/framework/GameSceneScreens.h"

#include <set>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"

namespace {

std::set<std::string>& reported() {
    static std::set<std::string> names;
    return names;
}

engine::ResetHook resetHook(100, [](const engine::EnginePaths&) { reported().clear(); });

engine::Node* notBuiltYet(const char* className) {
    if (reported().insert(className).second) engine::log("not built yet: %s", className);
    return nullptr;
}

} // namespace

engine::Node* GameSceneScreens::createLogo() { return notBuiltYet("ZQLogo"); }

engine::Node* GameSceneScreens::createLevelLoader(int, const std::string&, ZQMData::LevelType) {
    return notBuiltYet("levelDownload");
}

engine::Node* GameSceneScreens::createSlotScene(int, const rapidjson::Value&, ZQMData::LevelType) {
    return notBuiltYet("SlotScene");
}
