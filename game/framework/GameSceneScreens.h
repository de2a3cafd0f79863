#pragma once
#include <string>

#include <rapidjson/document.h>

#include "game/framework/ZQMData.h"

namespace engine {
class Node;
}

// The screens the root scene opens, in one place. Each may give null (a failed
// create), which the root scene's screen step handles.
class GameSceneScreens {
public:
    // ZQLogo::create(false)
    static engine::Node* createLogo();
    // levelDownload::create(level, tableCode, type)
    static engine::Node* createLevelLoader(int level, const std::string& tableCode, ZQMData::LevelType type);
    // SlotScene::create(level, roomState, type)
    static engine::Node* createSlotScene(int level, const rapidjson::Value& roomState, ZQMData::LevelType type);
    // CustomsScene::create(loginReply), opened on `tab` (CustomsScene::toLayerByIndex).
    static engine::Node* createLobby(const rapidjson::Value& loginReply, int tab);
};
