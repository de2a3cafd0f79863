#pragma once
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <rapidjson/document.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include "engine/core/Director.h"
#include "engine/core/Log.h"
#include "engine/input/InputSimulator.h"
#include "engine/widgets/ScrollView.h"
#include "game/framework/GameScene.h"
#include "game/framework/SlotFunction.h"
#include "game/framework/ZQMData.h"
#include "game/framework/net/ReplyRead.h"
#include "game/lobby/CustomsScene.h"
#include "game/lobby/Customs_level.h"
#include "game/lobby/LobbyScreens.h"
#include "tests/support/EngineTest.h"
#include "tests/support/TestHost.h"
#include "testserver/LobbyPages.h"

namespace lobbytest {

// A node put into a seam by a test, so that tags, z-orders and closing are seen.
class SeamNode : public engine::Node {
public:
    static SeamNode* create(std::shared_ptr<std::vector<std::string>> log, std::string name) {
        auto* n = engine::createAutoreleased<SeamNode>();
        n->log_ = std::move(log);
        n->setName(name);
        return n;
    }
    ~SeamNode() override {
        if (log_) log_->push_back("gone " + getName());
    }
    std::shared_ptr<std::vector<std::string>> log_;
};

// A login reply like the test server's; `extraKeys` (",\"key\":value" pairs)
// replace or add keys, `rooms` replaces the room list.
inline std::string loginReply(const std::string& extraKeys = "", const std::string& rooms = "") {
    rapidjson::Document doc;
    doc.Parse((R"({"userCode":"100234","userName":"player","touxingCode":"3","level":5,"totalMoney":125000,)"
               R"("telphoneSum":12,"vipLevel":1,"lastEmpiricValue":340,"totalLevelValue":1000,)"
               R"("invitationCode":"K7Q2P9","isFirst":0,"isFristFeedback":1,"checkpoint":)" +
               (rooms.empty() ? testserver::LobbyPages::defaultRoomList() : rooms) +
               R"(,"offlineMoney":0,"isShwoSign":0})")
                  .c_str());
    rapidjson::Document extra;
    extra.Parse(("{" + (extraKeys.empty() ? std::string() : extraKeys.substr(1)) + "}").c_str());
    if (extra.IsObject())
        for (auto& m : extra.GetObject()) {
            doc.RemoveMember(m.name.GetString());
            doc.AddMember(rapidjson::Value(m.name, doc.GetAllocator()), rapidjson::Value(m.value, doc.GetAllocator()),
                          doc.GetAllocator());
        }
    rapidjson::StringBuffer buf;
    rapidjson::Writer<rapidjson::StringBuffer> w(buf);
    doc.Accept(w);
    return std::string(R"({"code":"0001","msg":"","param":[)") + buf.GetString() + "]}";
}

// The root scene running with a lobby built from a login reply.
class LobbyTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        // The start-up ads take every touch; suites about them put them back.
        LobbyScreens::setFactory(LobbyScreens::Screen::Advertising,
                                 [](const LobbyScreens::Args&) -> engine::Node* { return nullptr; });
        host = std::make_unique<TestHost>();
        root = GameScene::create();
        engine::Director::getInstance()->runWithScene(root);
        runFrames(1);
        // The header's ticker posts "notice.asp" as the lobby opens; on a scripted
        // transport without a rule for it that post would hold up the queue behind
        // it. ZQNoticeTest covers the ticker.
        LobbyScreens::setFactory(LobbyScreens::Screen::ZQNotice,
                                 [](const LobbyScreens::Args&) -> engine::Node* { return nullptr; });
    }
    void TearDown() override {
        host.reset();
        EngineTest::TearDown();
    }

    CustomsScene* openLobby(const std::string& reply = loginReply(), int tab = 0) {
        rapidjson::Document doc;
        EXPECT_TRUE(ReplyRead::parse(doc, reply));
        CustomsScene* lobby = CustomsScene::create(doc);
        if (!lobby) return nullptr;
        lobby->toLayerByIndex(tab);
        root->showScreen(lobby, GameScene::ModeLobby, true);
        runFrames(60);  // the panel's fade-in and the tiles' fade
        return lobby;
    }
    CustomsScene* lobby() const { return dynamic_cast<CustomsScene*>(root->getCurrentScreen()); }
    Customs_level* panel() const { return lobby() ? lobby()->getRoomPanel() : nullptr; }
    engine::Node* node(const std::string& name) const { return engine::InputSimulator::find(name); }
    engine::Node* tile(int index) const {
        return panel() ? panel()->getScrollView()->getChildByName("btn_level" + std::to_string(index)) : nullptr;
    }
    // Scrolls the grid so the tile is on screen, then taps it.
    bool tapTile(engine::Node* t) {
        if (!t) return false;
        engine::ScrollView* scroll = panel()->getScrollView();
        scroll->jumpToDestination({-(t->getPositionX() - 200), 0});
        runFrames(1);
        engine::InputSimulator::tapAt(engine::InputSimulator::centreOf(t));
        return true;
    }
    // Swaps every seam for a recording node (or none) and counts the calls.
    void recordSeams(bool giveNodes) {
        for (int s = 0; s <= static_cast<int>(LobbyScreens::Screen::InvitFriends_dialog); ++s) {
            auto screen = static_cast<LobbyScreens::Screen>(s);
            LobbyScreens::setFactory(screen, [this, screen, giveNodes](const LobbyScreens::Args& a) -> engine::Node* {
                calls[screen].push_back(a);
                return giveNodes ? SeamNode::create(seamLog, LobbyScreens::className(screen)) : nullptr;
            });
        }
    }

    std::unique_ptr<TestHost> host;
    GameScene* root = nullptr;
    std::map<LobbyScreens::Screen, std::vector<LobbyScreens::Args>> calls;
    std::shared_ptr<std::vector<std::string>> seamLog = std::make_shared<std::vector<std::string>>();
};

} // namespace lobbytest
