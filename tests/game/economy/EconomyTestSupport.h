#pragma once
// The start of the economy popups' scene tests: the root scene running, the
// test host, scripted HTTP replies and a signed-in player.
#include <memory>

#include "engine/core/Director.h"
#include "engine/net/HttpClient.h"
#include "engine/net/ScriptedHttpTransport.h"
#include "game/framework/GameScene.h"
#include "game/framework/ZQMData.h"
#include "tests/support/EngineTest.h"
#include "tests/support/TestHost.h"

namespace economytest {

class PopupTest : public EngineTest {
protected:
    void SetUp() override {
        transport = engine::ScriptedHttpTransport::make();
        EngineTest::SetUp();
        engine::HttpClient::getInstance()->setTransport(transport);
        host = std::make_unique<TestHost>();
        root = GameScene::create();
        engine::Director::getInstance()->runWithScene(root);
        runFrames(1);
        ZQMData::getInstance()->userCode = "100234";
        ZQMData::getInstance()->money = 125000;
    }
    void TearDown() override {
        host.reset();
        EngineTest::TearDown();
    }

    std::shared_ptr<engine::ScriptedHttpTransport> transport;
    std::unique_ptr<TestHost> host;
    GameScene* root = nullptr;
};

} // namespace economytest
