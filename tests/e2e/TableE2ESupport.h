#pragma once
// The start of every table test: the in-process server with the account and
// room pages, the game pointed at it, a guest login into the lobby.
#include <memory>
#include <string>

#include "engine/core/Director.h"
#include "game/framework/GameScene.h"
#include "game/framework/ZQMData.h"
#include "game/slot/SlotScene.h"
#include "testserver/AccountPages.h"
#include "testserver/AdPages.h"
#include "testserver/GamePages.h"
#include "testserver/Server.h"
#include "testserver/SlotRoom.h"
#include "tests/support/EngineTest.h"

// The first child of `parent` of type T, or null.
template <class T>
T* childOf(engine::Node* parent) {
    if (!parent) return nullptr;
    for (engine::Node* c : parent->getChildren())
        if (auto* t = dynamic_cast<T*>(c)) return t;
    return nullptr;
}

class TableE2E : public EngineTest {
protected:
    // The device the guest logs in with; each suite keeps its own account.
    explicit TableE2E(std::string device) : device_(std::move(device)) {}

    void SetUp() override {
        EngineTest::SetUp();
        ASSERT_TRUE(server.start());
        ASSERT_TRUE(pointGameAt(server));
        accounts = testserver::AccountPages::install(server);
        room = testserver::SlotRoom::install(server);
        // A day without promotions: the start-up ads, which take every touch, close at once.
        ads = testserver::AdPages::install(server);
        ads->setBody(testserver::AdPages::bodyWith("[]"));
        installMore();
        root = GameScene::create();
        engine::Director::getInstance()->runWithScene(root);
        ZQMData::getInstance()->deviceCode = device_;
        // Guest login: the lobby entry posts "userender.asp".
        root->switchToMain(0);
        ASSERT_TRUE(pumpUntil([this] { return inLobby(); }, 10));
        ASSERT_FALSE(ZQMData::getInstance()->userCode.empty());
        ASSERT_TRUE(pumpUntil([this] { return adsGone(); }, 10));
    }
    void TearDown() override {
        EngineTest::TearDown();
        server.stop();
    }
    // Further pages or messages a suite needs, installed before the login.
    virtual void installMore() {}
    // For installMore: the lobby's pages on the fixture's accounts and room, with the table's pages.
    void installTableWorld(testserver::GamePages& pages) {
        pages.accounts = accounts;
        pages.room = room;
        pages.lobby = testserver::LobbyPages::install(server);
        pages.lobby->shareAccounts(accounts);
        pages.logo = testserver::LogoPages::install(server);
        pages.spins = testserver::SpinHandlers::install(server);
        testserver::installTablePages(server, pages);
    }

    bool adsGone() const {
        engine::Node* lobby = root->getCurrentScreen();
        return lobby && !lobby->getChildByName("Advertising");
    }
    bool inLobby() const {
        return root->getScreenMode() == GameScene::ModeLobby && root->getCurrentScreen() != nullptr;
    }
    // Enters a Multi level from the lobby and waits out the table's entry move.
    Slot* join(int level) {
        root->swithToGameLoad(level, "-1", ZQMData::Multi);
        if (!pumpUntil([this] { return table() != nullptr; }, 10)) return nullptr;
        advance(0.5);
        return table();
    }
    SlotScene* slotScene() const { return dynamic_cast<SlotScene*>(root->getCurrentScreen()); }
    Slot* table() const { return slotScene() ? slotScene()->getSlot() : nullptr; }

    testserver::Server server;
    std::shared_ptr<testserver::AccountPages> accounts;
    std::shared_ptr<testserver::SlotRoom> room;
    std::shared_ptr<testserver::AdPages> ads;
    GameScene* root = nullptr;

private:
    std::string device_;
};
