// The lobby opens the wheel on "N_TOFURIT" and keeps its countdown.
#include <memory>

#include "engine/net/HttpClient.h"
#include "engine/net/ScriptedHttpTransport.h"
#include "engine/services/BoxedBool.h"
#include "engine/services/BoxedInt.h"
#include "game/framework/ZQNotification.h"
#include "game/slot/bonus/Fruit.h"
#include "tests/game/lobby/LobbyTestSupport.h"

namespace {

// Drives an opened lobby through notifications alone: each posted "N_TOFURIT" must add a Fruit
// child whose flag comes from the boxed bool sent along, false when no object is sent, and
// "N_SETTIME" must store its boxed int as the countdown. The fixture puts a scripted transport
// into the shared HTTP client after the base SetUp, so the request the wheel makes by the first
// frame after opening is recorded and can be checked by its URL.
class LobbyWheelTest : public lobbytest::LobbyTest {
protected:
    void SetUp() override {
        transport = engine::ScriptedHttpTransport::make();
        lobbytest::LobbyTest::SetUp();
        engine::HttpClient::getInstance()->setTransport(transport);
    }
    std::shared_ptr<engine::ScriptedHttpTransport> transport;
};

TEST_F(LobbyWheelTest, TheWheelOpensWithTheNotificationsFlagAtZ4) {
    CustomsScene* l = openLobby();
    ASSERT_NE(l, nullptr);
    struct Case {
        const char* what;
        engine::RefPtr<engine::Ref> object;  // held: the pool drains between cases
        bool flag;
    };
    const Case cases[] = {
        {"true", engine::BoxedBool::create(true), true},
        {"false", engine::BoxedBool::create(false), false},
        {"no object", nullptr, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ZQNotification::post("N_TOFURIT", c.object.get());
        // Starts at null for each case, and the scan keeps the last Fruit found. The removal at
        // the end of the case matters too: a wheel left behind would pass the next case's null
        // check.
        Fruit* wheel = nullptr;
        for (engine::Node* child : l->getChildren())
            if (auto* f = dynamic_cast<Fruit*>(child)) wheel = f;
        ASSERT_NE(wheel, nullptr);
        EXPECT_TRUE(wheel->isLobby());
        EXPECT_EQ(wheel->getResultFlag(), c.flag);
        EXPECT_EQ(wheel->getLocalZOrder(), 4);
        runFrames(1);
        ASSERT_FALSE(transport->records().empty());
        EXPECT_NE(transport->records().back().exchange.url.find("roulette.asp"), std::string::npos);
        wheel->removeFromParent();
        runFrames(1);
    }
    ZQNotification::post("N_SETTIME", engine::BoxedInt::create(86400));
    EXPECT_EQ(l->getWheelCountdown(), 86400);
}

} // namespace
