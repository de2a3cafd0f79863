// A screen's request behind the busy overlay, end to end over loopback: the
// reply convention shown with the message dialog, and the resend from the
// connection-lost dialog.
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/Director.h"
#include "engine/input/InputSimulator.h"
#include "engine/services/Settings.h"
#include "engine/widgets/Text.h"
#include "game/framework/GameScene.h"
#include "game/framework/SlotFunction.h"
#include "game/framework/ZQMData.h"
#include "game/framework/net/FormBody.h"
#include "game/ui/csDialog.h"
#include "testserver/Server.h"
#include "tests/e2e/PopupRequestOwner.h"
#include "tests/support/EngineTest.h"

namespace {

using engine::InputSimulator;
using testserver::Fault;

constexpr const char* kPage = "tableState.asp";

class PopupE2E : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        // The server has to be running before the game is pointed at it, and both come before the
        // owner can send.
        ASSERT_TRUE(server.start());
        ASSERT_TRUE(pointGameAt(server));
        ZQMData* data = ZQMData::getInstance();
        data->userCode = "100001";
        // The default answer, which the owner counts as a success. A page fault set by a test
        // takes its place.
        server.setPageHandler(kPage, [](const testserver::Request&) {
            return testserver::Reply::envelope("0001", "", "[]");
        });

        GameScene* root = GameScene::create();
        engine::Director::getInstance()->runWithScene(root);
        // Kept in the fixture so that tests can compare it with what the server received. The
        // order of the fields matters, since one test compares the parsed form as an ordered list.
        body = FormBody().add("userCode", data->userCode).add("md5", data->md5key()).add("table", "7").str();
        owner = PopupRequestOwner::create(kPage, body);
        // The scene keeps the owner alive; the fixture's pointer is only borrowed and is of no use
        // once the scene is gone.
        root->addChild(owner);
    }
    void TearDown() override {
        // The engine side goes down while the server is still running, the reverse of the set-up
        // order.
        EngineTest::TearDown();
        server.stop();
    }

    // Sends, and checks that the screen cannot be used while the request runs.
    void sendAndTapWhileBusy() {
        // Taps once straight after sending and again three frames later, so both a fresh and a
        // settled overlay are tried. The click count covers the owner's whole life, so a test that
        // has already clicked the button cannot call this. A failed assertion here leaves only
        // this helper, not the test.
        owner->send();
        ASSERT_TRUE(owner->busy());
        InputSimulator::tap("btn_owner");
        runFrames(3);
        InputSimulator::tap("btn_owner");
        EXPECT_EQ(owner->clicks(), 0);
    }
    // The overlay is removed for every outcome, so true means that an answer was handled, not that
    // it was a success.
    bool waitAnswered() {
        return pumpUntil([&] { return !owner->busy(); }, 10.0);
    }
    std::string dialogText() const {
        auto* t = dynamic_cast<engine::Text*>(owner->dialog()->safeGetChildByName("txt_content"));
        return t ? t->getString() : "<none>";
    }

    testserver::Server server;
    PopupRequestOwner* owner = nullptr;
    std::string body;
};

TEST_F(PopupE2E, SuccessRemovesTheOverlayAndShowsNoDialog) {
    // The delay holds the request open long enough for the taps to fall while it runs.
    server.setPageFault(kPage, Fault::delay(0.3));
    sendAndTapWhileBusy();
    ASSERT_TRUE(waitAnswered());
    EXPECT_EQ(owner->successes(), 1);
    EXPECT_EQ(owner->dialog(), nullptr);
    EXPECT_EQ(server.count(kPage), 1);
    using testserver::FormPair;
    EXPECT_EQ(server.requests().at(0).form,
              (std::vector<FormPair>{{"userCode", "100001"}, {"md5", ZQMData::getInstance()->md5key()}, {"table", "7"}}));

    InputSimulator::tap("btn_owner");  // usable again
    EXPECT_EQ(owner->clicks(), 1);
}

TEST_F(PopupE2E, RefusalShowsItsMessageUntilOk) {
    server.setPageFault(kPage, Fault::replyCode("0009", "Table closed"));
    sendAndTapWhileBusy();
    ASSERT_TRUE(waitAnswered());
    ASSERT_NE(owner->dialog(), nullptr);
    EXPECT_EQ(owner->dialog()->getType(), DialogTips);
    EXPECT_EQ(dialogText(), "Table closed");
    InputSimulator::tap("btn_owner");  // the dialog takes it
    EXPECT_EQ(owner->clicks(), 0);

    ASSERT_TRUE(InputSimulator::tap("btn_ok"));
    EXPECT_EQ(owner->dialog(), nullptr);
    EXPECT_FALSE(owner->busy());
    // Gives a mistaken resend time to reach the server before the requests are counted.
    runFrames(40);
    EXPECT_EQ(server.count(kPage), 1);  // a refusal is not sent again
    EXPECT_EQ(owner->successes(), 0);
}

TEST_F(PopupE2E, TransportFailureOffersTheSameRequestAgain) {
    struct Row {
        const char* name;
        Fault::Kind fault;
    };
    // The rows take different branches in the owner: a closed connection fails the transport
    // check, while a body that is not JSON arrives but fails to parse. Both must end in the same
    // dialog.
    for (Row row : {Row{"connection closed", Fault::Kind::Close}, Row{"not JSON", Fault::Kind::NotJson}}) {
        SCOPED_TRACE(row.name);
        server.clearRecords();
        Fault once = Fault::of(row.fault);
        // Only the first request meets the fault, so the resend gets the default answer and
        // succeeds.
        once.times = 1;
        server.setPageFault(kPage, once);
        // The owner is shared by the rows, so its successes add up: 0 to 1 in the first row, 1 to
        // 2 in the second. The server's records are cleared for each row instead.
        const int successesBefore = owner->successes();

        sendAndTapWhileBusy();
        ASSERT_TRUE(waitAnswered());
        ASSERT_NE(owner->dialog(), nullptr);
        EXPECT_EQ(owner->dialog()->getType(), DialogConnectionLost);
        EXPECT_EQ(server.count(kPage), 1);

        ASSERT_TRUE(InputSimulator::tap("btn_ok"));
        // Checked with no frames run in between: the tap itself closes the dialog and puts up the
        // new overlay.
        EXPECT_EQ(owner->dialog(), nullptr);
        EXPECT_TRUE(owner->busy());  // sent again behind a new overlay
        ASSERT_TRUE(waitAnswered());
        EXPECT_EQ(owner->successes(), successesBefore + 1);
        EXPECT_EQ(owner->dialog(), nullptr);
        ASSERT_EQ(server.count(kPage), 2);
        auto sent = server.requests();
        EXPECT_EQ(sent.at(1).body, body);  // the same request
        EXPECT_EQ(sent.at(0).body, body);
        server.clearFaults();
    }
}

} // namespace
