#pragma once
// A root scene on a scripted transport, the player 100234 and a recording
// host: what the shop's and the lobby popups' tests start from.
#include <memory>

#include "engine/core/Director.h"
#include "engine/net/HttpClient.h"
#include "engine/net/ScriptedHttpTransport.h"
#include "game/framework/GameScene.h"
#include "game/framework/ZQMData.h"
#include "tests/support/EngineTest.h"
#include "tests/support/TestHost.h"

namespace economytest {

// An observer target for tests (Ref's destructor is protected).
struct Watch : engine::Ref {
    ~Watch() override = default;
};

class RootTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        http = engine::ScriptedHttpTransport::make();
        engine::HttpClient::getInstance()->setTransport(http);
        root = GameScene::create();
        engine::Director::getInstance()->runWithScene(root);
        ZQMData::getInstance()->userCode = "100234";
        host = std::make_unique<TestHost>();
    }
    void TearDown() override {
        host.reset();
        EngineTest::TearDown();
    }
    std::shared_ptr<engine::ScriptedHttpTransport> http;
    GameScene* root = nullptr;
    std::unique_ptr<TestHost> host;
};

} // namespace economytest
