/*
 * Holds a level's table and frees the level's assets on the way out. init builds the table from a
 * reply, and loadSlotAgain replaces it with a new one for the same level and type. onExit unloads
 * through releaseRes, which works once per scene, and then closes the connection. If a table
 * cannot be built on a rejoin or through abandonLevel, the clients are removed, the connection is
 * closed and the root scene switches to the main screen.
 */
#include "game/slot/SlotScene.h"

#include "engine/core/Log.h"
#include "engine/scene/Animation.h"
#include "engine/scene/SpriteFrameCache.h"
#include "game/framework/GameScene.h"
#include "game/framework/JsonData.h"
#include "game/framework/ZQSound.h"
#include "game/framework/net/wsController.h"
#include "game/slot/LevelPreload.h"
#include "game/slot/Slot.h"

SlotScene* SlotScene::create(int level, const rapidjson::Value& reply, ZQMData::LevelType type) {
    return engine::createAutoreleased<SlotScene>(level, reply, type);
}

bool SlotScene::init(int level, const rapidjson::Value& reply, ZQMData::LevelType type) {
    if (!Layer::init()) return false;
    level_ = level;
    type_ = type;
    slot_ = Slot::create(level, reply, type);
    if (!slot_) return false;
    addChild(slot_);
    return true;
}

void SlotScene::loadSlotAgain(const rapidjson::Value& reply, engine::Layer* oldTable) {
    // Keeps the scene alive to the end of the call, even if the switch to the main screen drops
    // the other references to it.
    engine::RefPtr<SlotScene> hold(this);
    if (oldTable) {
        // Cleared before the removal so that slot_ does not point at a table that may be gone.
        if (oldTable == slot_) slot_ = nullptr;
        oldTable->removeFromParent();
    }
    slot_ = Slot::create(level_, reply, type_);
    if (!slot_) {
        engine::log("SlotScene: the rejoined table could not be built; leaving the level");
        wsController* ws = wsController::getInstance();
        ws->removeAllClient();
        ws->wsExit();
        if (GameScene* root = GameScene::getInstance()) root->switchToMain(0);
        return;
    }
    addChild(slot_);
}

void SlotScene::releaseLevel(int level, ZQMData::LevelType type) {
    std::vector<PreloadItem> common;
    if (LevelPreload::readCommon(common))
        for (const PreloadItem& item : common) LevelPreload::unload(item);
    ZQSound::getInstance()->unloadMusic(level, type);
    std::vector<PreloadItem> data;
    LevelPreload::appendList(JsonData::getInstance()->getDatalist(level, type), data);
    for (const PreloadItem& item : data) LevelPreload::unload(item);
    engine::SpriteFrameCache::instance().removeSpriteFramesFromFile("effect/card_Pop.plist");
    engine::AnimationCache::instance().removeAnimation("card_Pop");
}

void SlotScene::releaseRes() {
    if (released_) return;
    released_ = true;
    releaseLevel(level_, type_);
}

void SlotScene::onExit() {
    // The base exit comes first, so the nodes have left before their assets are unloaded.
    Layer::onExit();
    releaseRes();
    wsController::getInstance()->wsExit();
}

void SlotScene::abandonLevel(int level, ZQMData::LevelType type) {
    engine::log("SlotScene: the table could not be built; back to the lobby");
    wsController* ws = wsController::getInstance();
    ws->removeAllClient();
    ws->wsExit();
    // Called directly with the given level, without the once-only flag of releaseRes.
    releaseLevel(level, type);
    if (GameScene* root = GameScene::getInstance()) root->switchToMain(0);
}
