/*
 * Sets up a fresh engine on a temporary folder, connects through a scripted transport and puts a
 * table scene on stage from a fixed room state. A benchmark calls open first, then times calls to
 * frames, and may use the public socket and connection index to script more traffic. The
 * destructor ends the engine before deleting its folder, so the returned table must not be used
 * after the bench object is gone.
 */
#pragma once
// A slot table on stage after a join over a scripted room socket, for the
// benchmarks that time its frames. The engine is reset around it.
#include <cstdlib>
#include <filesystem>
#include <initializer_list>
#include <memory>
#include <string>

#include <rapidjson/document.h>

#include "engine/core/Director.h"
#include "engine/core/Engine.h"
#include "engine/core/JsonReader.h"
#include "engine/net/ScriptedWebSocketTransport.h"
#include "engine/net/WebSocket.h"
#include "engine/scene/SpriteFrameCache.h"
#include "game/framework/GameScene.h"
#include "game/framework/ZQMData.h"
#include "game/framework/net/wsController.h"
#include "game/slot/Slot.h"
#include "game/slot/SlotScene.h"

class TableBench {
public:
    ~TableBench() {
        engine::Engine::shutdown();
        std::error_code ec;
        if (!dir_.empty()) std::filesystem::remove_all(dir_, ec);
    }
    // The table of `level` after its entry animation, with the sheets the
    // joining screen would have preloaded; null when it could not be built.
    Slot* open(int level, std::initializer_list<const char*> sheets = {}) {
        dir_ = (std::filesystem::temp_directory_path() / "slot-bench-XXXXXX").string();
        // mkdtemp fills in the X's inside dir_ itself. On failure the name is cleared so the
        // destructor has nothing to delete.
        if (!mkdtemp(dir_.data())) {
            dir_.clear();
            return nullptr;
        }
        engine::Engine::resetForTest(SLOT_ASSET_ROOT, dir_ + "/");
        for (const char* sheet : sheets) engine::SpriteFrameCache::instance().addSpriteFramesWithFile(sheet);
        socket = engine::ScriptedWebSocketTransport::make();
        // The transport has to be in place before wsLogin, so that the login's connection is
        // opened on it.
        engine::WebSocket::setTransport(socket);
        GameScene* root = GameScene::create();
        engine::Director::getInstance()->runWithScene(root);
        ZQMData::getInstance()->userCode = "100234";
        wsController::getInstance()->wsLogin("100234/1/-1/0/abc", nullptr);
        // The login's connection is the newest, hence the last index.
        conn = socket->count() - 1;
        socket->accept(conn);
        rapidjson::Document room;
        if (!engine::parseJson(room, "room state", std::string(kRoom), engine::kMaxSocketFrameBytes)) return nullptr;
        // The room state is handed straight to the scene, not sent over the socket.
        SlotScene* scene = SlotScene::create(level, room, ZQMData::Multi);
        if (!scene) return nullptr;
        root->showScreen(scene, GameScene::ModeSlot, false);
        // Twenty frames of 0.025 s run half a second of game time, for the entry animation.
        frames(20);
        return scene->getSlot();
    }
    static void frames(int n) {
        for (int i = 0; i < n; ++i) engine::Engine::runFrame(0.025f);
    }

    std::shared_ptr<engine::ScriptedWebSocketTransport> socket;
    size_t conn = 0;

private:
    // Its "level" stays 5 whatever level open is given; the scene gets the requested one as its
    // own argument.
    static constexpr const char* kRoom =
        R"({"WebType":"gameOpen","code":"0001","msg":"","param":{"totalMoney":125000,"lineNum":25,)"
        R"("level":5,"empiricValue":340,"totalLevelValue":1000,"telphoneSum":12,)"
        R"("betNum":[{"Value":100}],"seatsize":6,"tablesize":103,"resultStr":[],"pujaskNum":900,)"
        R"("freeCount":0,"goldCards":[],"isHaveProp":0}})";
    std::string dir_;
};
