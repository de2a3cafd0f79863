/*
 * Two fixtures swap the HTTP client's transport for a scripted one before they create the root
 * scene, so that requests are recorded and answered by the test. Both undo their setup in reverse,
 * dropping the host before the engine's teardown. PopupTest also runs a frame and sets a starting
 * balance, which RootTest leaves to its tests. A derived fixture that overrides TearDown has to
 * release its own nodes and observers first and call the base last.
 */
#pragma once
// The economy popups' scene tests start from the root scene running on a
// scripted transport, the player 100234 and a recording host.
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
    // Public here, so that a fixture can hold a Watch as a plain member and use its address as the
    // observer's identity.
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
    // Not owned: the director keeps the running scene.
    GameScene* root = nullptr;
    std::unique_ptr<TestHost> host;
};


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
        // Set after the first frame, so whatever the root scene does on entering comes before
        // these values. Tests compare later balances with the 125000.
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
