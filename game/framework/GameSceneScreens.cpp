/*
 * Builds the screens that GameScene shows, so the root scene needs no knowledge of their classes.
 * Each method returns a new node for showScreen to add, or null when creation fails.
 */
#include "game/framework/GameSceneScreens.h"

#include "game/slot/SlotScene.h"
#include "game/slot/levelDownload.h"
#include "game/lobby/CustomsScene.h"
#include "game/framework/ZQLogo.h"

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
    // The tab can be chosen only on a lobby that exists; a null one is returned as it is, and
    // showScreen logs it.
    if (lobby) lobby->toLayerByIndex(tab);
    return lobby;
}
