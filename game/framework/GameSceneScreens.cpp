#include "game/framework/GameSceneScreens.h"

#include <set>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "game/slot/SlotScene.h"
#include "game/slot/levelDownload.h"
#include "game/lobby/CustomsScene.h"
#include "game/framework/ZQLogo.h"

namespace {

std::set<std::string>& reported() {
    static std::set<std::string> names;
    return names;
}

engine::ResetHook resetHook(100, [](const engine::EnginePaths&) { reported().clear(); });

[[maybe_unused]] engine::Node* notBuiltYet(const char* className) {
    if (reported().insert(className).second) engine::log("not built yet: %s", className);
    return nullptr;
}

} // namespace

engine::Node* GameSceneScreens::createLogo() { return ZQLogo::create(false); }

engine::Node* GameSceneScreens::createLevelLoader(int level, const std::string& tableCode, ZQMData::LevelType type) {
    return levelDownload::create(level, tableCode, type);
}

engine::Node* GameSceneScreens::createSlotScene(int level, const rapidjson::Value& roomState, ZQMData::LevelType type) {
    SlotScene* scene = SlotScene::create(level, roomState, type);
    // No table could be built: the socket is closed, the level released, back to the lobby.
    if (!scene) SlotScene::abandonLevel(level, type);
    return scene;
}

engine::Node* GameSceneScreens::createLobby(const rapidjson::Value& loginReply, int tab) {
    CustomsScene* lobby = CustomsScene::create(loginReply);
    if (lobby) lobby->toLayerByIndex(tab);
    return lobby;
}
