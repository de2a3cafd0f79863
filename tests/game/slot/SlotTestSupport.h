#pragma once
// A root scene, a scripted room socket and scripted pages for the joining
// screen and the table.
#include <memory>
#include <string>

#include <rapidjson/document.h>

#include "engine/core/Director.h"
#include "engine/net/HttpClient.h"
#include "engine/net/ScriptedHttpTransport.h"
#include "engine/net/ScriptedWebSocketTransport.h"
#include "engine/net/WebSocket.h"
#include "engine/services/FileUtils.h"
#include "game/framework/GameScene.h"
#include "game/slot/SlotScreens.h"
#include "game/framework/ZQMData.h"
#include "game/framework/net/wsController.h"
#include "game/ui/NetSprite.h"
#include "tests/support/EngineTest.h"

namespace slottest {
// Whether the picture shows `file` (the loader keeps the full path).
inline bool shows(const NetSprite* head, const std::string& file) {
    const std::string& shown = head->getShownFile();
    return shown.size() >= file.size() && shown.compare(shown.size() - file.size(), file.size(), file) == 0 &&
           (shown.size() == file.size() || shown[shown.size() - file.size() - 1] == '/');
}
} // namespace slottest

class SlotSceneTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        socket = engine::ScriptedWebSocketTransport::make();
        engine::WebSocket::setTransport(socket);
        http = engine::ScriptedHttpTransport::make();
        engine::HttpClient::getInstance()->setTransport(http);
        root = GameScene::create();
        engine::Director::getInstance()->runWithScene(root);
        ZQMData::getInstance()->userCode = "100234";
        // The tournament sidebar polls its page at every multi-seat table; the
        // table's tests count and answer requests by order, so it stays out
        // unless a test puts it back (SlotScreens::setFactory with none).
        SlotScreens::setFactory(SlotScreens::Screen::leftRank, [](const SlotScreens::Args&) { return nullptr; });
    }

    // Fixture files found before the packaged ones.
    void writeFixture(const std::string& name, const std::string& text) {
        auto& files = engine::FileUtils::instance();
        const size_t slash = name.rfind('/');
        if (slash != std::string::npos) files.createFolder(writablePath() + name.substr(0, slash));
        ASSERT_TRUE(files.writeText(writablePath() + name, text));
        auto paths = files.searchPaths();
        if (paths.empty() || paths.front() != writablePath()) {
            paths.insert(paths.begin(), writablePath());
            files.setSearchPaths(paths);
        }
        files.purgeCachedEntries();
    }

    void newSocketTransport() {
        socket = engine::ScriptedWebSocketTransport::make();
        engine::WebSocket::setTransport(socket);
    }

    // Lobby entries so far: each switch to the lobby posts the login page once.
    size_t lobbyEntries() const {
        size_t n = 0;
        for (const auto& r : http->records())
            if (r.exchange.url.find("userender.asp") != std::string::npos) ++n;
        return n;
    }

    // The join answer as the server sends it.
    static std::string roomState(const std::string& extra = "", const std::string& type = "gameOpen",
                                 const std::string& bets = R"([{"Value":100},{"Value":200},{"Value":500}])") {
        return R"({"WebType":")" + type + R"(","code":"0001","msg":"","param":{"totalMoney":125000,"lineNum":25,)" +
               R"("level":5,"empiricValue":340,"totalLevelValue":1000,"telphoneSum":12,"betNum":)" + bets +
               R"(,"seatsize":1,"tablesize":103,"resultStr":[{"userCode":"100234","seatsize":1}],"pujaskNum":900,)" +
               R"("freeCount":0,"goldCards":[{"cardId":5}],"isHaveProp":0)" + extra + "}}";
    }

    static rapidjson::Document parse(const std::string& text) {
        rapidjson::Document d;
        d.Parse(text.c_str());
        return d;
    }

    std::shared_ptr<engine::ScriptedWebSocketTransport> socket;
    std::shared_ptr<engine::ScriptedHttpTransport> http;
    GameScene* root = nullptr;
};
