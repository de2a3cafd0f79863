// Login to lobby to room entry, end to end over loopback: the login and version
// pages of the in-process test server, the lobby built from the login reply,
// the header settled, the room order, and the chips check of a room tap.
#include <algorithm>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/Director.h"
#include "engine/net/HttpClient.h"
#include "engine/input/InputSimulator.h"
#include "game/economy/feedback.h"
#include "game/lobby/ZQNotice.h"
#include "engine/scene/Label.h"
#include "testserver/FeedbackPages.h"
#include "engine/services/Settings.h"
#include "engine/widgets/LoadingBar.h"
#include "engine/widgets/ScrollView.h"
#include "engine/widgets/Text.h"
#include "game/economy/SignIn.h"
#include "game/framework/GameScene.h"
#include "game/framework/SlotFunction.h"
#include "game/framework/ZQMData.h"
#include "game/lobby/CustomsScene.h"
#include "game/lobby/Customs_level.h"
#include "game/ui/csDialog.h"
#include "testserver/LobbyPages.h"
#include "testserver/Server.h"
#include "tests/support/EngineTest.h"
#include "tests/support/TestHost.h"

namespace {

using engine::InputSimulator;

// Starts a server, the fake host and a running GameScene for each test, but does not log in. A
// test first sets the faults and overrides it needs and then calls enterLobby(), whose requests
// already meet them.
class LobbyE2E : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        ASSERT_TRUE(server.start());
        ASSERT_TRUE(pointGameAt(server));
        host = std::make_unique<TestHost>();
        host->answer("GetMacId", std::string("linux-dev-0001"));
        // The pages have to be in place before enterLobby(), which makes the first requests.
        lobbyPages = testserver::LobbyPages::install(server);
        feedbackPages = testserver::FeedbackPages::install(server);
        root = GameScene::create();
        engine::Director::getInstance()->runWithScene(root);
        runFrames(1);
    }
    void TearDown() override {
        // First the host, then the engine with its scene, and the server last, so that it is still
        // there while the client shuts down.
        host.reset();
        EngineTest::TearDown();
        server.stop();
    }

    // Null whenever another screen is showing. The tests use this as well to see that the lobby
    // has been left.
    CustomsScene* lobby() const { return dynamic_cast<CustomsScene*>(root->getCurrentScreen()); }
    // Logs in as from the logo screen and waits for the lobby with its rooms laid out.
    bool enterLobby() {
        root->switchToMain(0);
        return pumpUntil(
            [this] {
                // The order matters: the lobby exists only after the switch, its panel may come
                // later still, and the tile names are filled last. Each part guards the pointer
                // that the next one uses.
                return root->getScreenMode() == GameScene::ModeLobby && lobby() && lobby()->getRoomPanel() &&
                       !lobby()->getRoomPanel()->getTileNames().empty();
            },
            10.0);
    }
    // The ticker in the lobby header's "pan_notice", or null.
    ZQNotice* headerTicker() const {
        // Without a lobby there is nothing to search, so the result is null, as it is when the
        // holder has no ticker yet.
        engine::Node* holder = lobby() ? SlotFunction::seekNodeByName(lobby(), "pan_notice") : nullptr;
        if (!holder) return nullptr;
        for (engine::Node* c : holder->getChildren())
            if (auto* t = dynamic_cast<ZQNotice*>(c)) return t;
        return nullptr;
    }
    std::string text(const char* name) const {
        auto* t = dynamic_cast<engine::Text*>(InputSimulator::find(name));
        return t ? t->getString() : "<none>";
    }
    void tapTile(const char* name) {
        Customs_level* panel = lobby()->getRoomPanel();
        engine::Node* t = panel->getScrollView()->getChildByName(name);
        ASSERT_TRUE(t) << name;
        // Moves the content so that the tile stands 200 from the left edge: a tile at 900 needs an
        // offset of -700. A tile outside the view could not be hit by a tap.
        panel->getScrollView()->jumpToDestination({-(t->getPositionX() - 200), 0});
        // The frame comes before the centre is read, so that the tap goes to where the tile stands
        // after the scroll.
        runFrames(1);
        InputSimulator::tapAt(InputSimulator::centreOf(t));
    }

    testserver::Server server;
    std::shared_ptr<testserver::LobbyPages> lobbyPages;
    std::shared_ptr<testserver::FeedbackPages> feedbackPages;
    std::unique_ptr<TestHost> host;
    // Not owned here. The Director runs the scene, so the pointer must not be used once the engine
    // is torn down.
    GameScene* root = nullptr;
};

// Tile names count from 0 and levels from 1: level 6 is "btn_level5".
std::string lv(int level) { return "btn_level" + std::to_string(level - 1); }

TEST_F(LobbyE2E, FreshLoginShowsTheLobbyWithTheServersRoomsAndChecksChipsOnATap) {
    ASSERT_TRUE(enterLobby());
    auto logins = server.requests();
    auto login = std::find_if(logins.begin(), logins.end(), [](const auto& r) { return r.route == "userender.asp"; });
    ASSERT_NE(login, logins.end());
    // Both flags gather over the whole form: the first must stay false, since a fresh install has
    // no user code to send, and the second needs one matching pair.
    bool sentUserCode = false, fromLogo = false;
    for (const auto& [k, v] : login->form) {
        sentUserCode |= k == "userCode";
        fromLogo |= k == "iscustmos" && v == "0";
    }
    EXPECT_FALSE(sentUserCode);
    EXPECT_TRUE(fromLogo);
    EXPECT_EQ(server.count("changeVersion.asp"), 1);

    advance(20.0);  // the chip label counts up
    EXPECT_EQ(text("lbl_money"), "125,000");
    EXPECT_EQ(text("lbl_level"), "5");
    EXPECT_EQ(text("lbl_viplev"), "1");
    auto* bar = dynamic_cast<engine::LoadingBar*>(InputSimulator::find("Loading_lev"));
    ASSERT_TRUE(bar);
    EXPECT_FLOAT_EQ(bar->getPercent(), 34.0f);
    // The expected order is written out in full because it is not by number: the high levels come
    // first in falling order, then the low ones rising, with the extra tiles in between.
    std::vector<std::string> order = {"btn_adventure", lv(12), lv(11), lv(10), lv(9), lv(8), lv(7),
                                      "btn_slottournaments", "btn_scratch", lv(6), lv(1), lv(2), lv(3),
                                      lv(4), lv(5), lv(13), lv(14)};
    EXPECT_EQ(lobby()->getRoomPanel()->getTileNames(), order);
    EXPECT_TRUE(lobby()->getRoomPanel()->getScrollView()->getChildByName(lv(12))->getChildByName("LevelLock"));

    // Level 6 needs 200,000 chips: the dialog, and the lobby stays.
    tapTile("btn_level5");
    // The login gave 125,000 chips, 75,000 short of what this room asks for.
    runFrames(10);
    auto* content = dynamic_cast<engine::Text*>(InputSimulator::find("txt_content"));
    ASSERT_TRUE(content);
    EXPECT_EQ(content->getString(), "Must have 200000 chips in order to enter this room");
    EXPECT_EQ(root->getScreenMode(), GameScene::ModeLobby);
    ASSERT_TRUE(InputSimulator::tap("btn_ok"));
    runFrames(2);
    EXPECT_EQ(InputSimulator::find("txt_content"), nullptr);

    // Level 5 needs 100,000: entered.
    host->clearCalls();
    tapTile("btn_level4");
    auto stats = host->callsTo("appStatistics");
    ASSERT_EQ(stats.size(), 1u);
    EXPECT_EQ(stats[0].text(0), "stts_main_customs");
    // The level is reported counting from 1, so the tile "btn_level4" gives "5".
    EXPECT_EQ(stats[0].text(1), "5");
    EXPECT_EQ(root->getScreenMode(), GameScene::ModeLevelLoader);
    EXPECT_EQ(Customs_level::lastEnteredLevel(), 5);
    EXPECT_EQ(lobby(), nullptr);
    // The lobby must leave no key listener behind on the scene, or keys would still reach a screen
    // that is gone.
    EXPECT_EQ(root->getKeyListenerCount(), 0u);
}

TEST_F(LobbyE2E, OverridesReachTheLobbyThroughTheLoginPage) {
    testserver::LobbyPages::Overrides o;
    // Enough for level 6, which asks for 200,000 and was refused with the default balance in the
    // test above.
    o.balance = 300000;
    o.offlineMoney = 500;
    o.showSignIn = true;
    o.firstLogin = true;
    o.twoParamObjects = true;
    o.roomKeysAsText = true;
    // Has to come before the login, whose reply carries these values.
    lobbyPages->set(o);
    ASSERT_TRUE(enterLobby());
    advance(1.5);  // the panel's and the tiles' fade-in
    EXPECT_EQ(ZQMData::getInstance()->money, 300000);
    EXPECT_EQ(lobby()->getOfflineChips(), 500);
    EXPECT_TRUE(lobby()->getRoomPanel()->getOfflineBadge()->isVisible());
    // The server has no ads: once their reply is in, the queue moves on to the calendar,
    // which takes every touch. The reply may still be out after the fade-in on a loaded machine.
    ASSERT_TRUE(pumpUntil([this] {
        return lobby()->getQueueNames() == std::vector<std::string>{"signin", "rating"};
    }, 10));
    for (engine::Node* c : lobby()->getChildren())
        if (dynamic_cast<SignIn*>(c)) {
            // The loop must stop right after the removal, because that changes the list of
            // children being walked.
            c->removeFromParent();
            break;
        }
    advance(0.3);  // the calendar's step, then the rating dialog, built once its amount is in
    feedbackdialog* rating = nullptr;
    ASSERT_TRUE(pumpUntil([&] {
        for (engine::Node* c : lobby()->getChildren())
            if (auto* d = dynamic_cast<feedbackdialog*>(c)) rating = d;
        // The dialog is in the lobby before its amount has arrived, so being found is not enough.
        return rating && rating->isLoaded();
    }));
    EXPECT_EQ(rating->getAmount(), "2000");
    // Type 4, refused here so the balance stays for the tile below: the dialog
    // closes on whatever reply comes.
    feedbackPages->setFeedbackFault(testserver::FeedbackPages::Fault::Refused);
    EXPECT_TRUE(engine::InputSimulator::tap("btn_close"));
    // The dialog goes once the reply is in, so the balance and credits below are read after the
    // refusal has been dealt with.
    ASSERT_TRUE(pumpUntil([&] {
        for (engine::Node* c : lobby()->getChildren())
            if (dynamic_cast<feedbackdialog*>(c)) return false;
        return true;
    }));
    EXPECT_EQ(ZQMData::getInstance()->money, 300000);
    EXPECT_EQ(feedbackPages->credits(), 0);
    advance(0.3);
    EXPECT_TRUE(lobby()->getQueueNames().empty());
    // Keys sent as text still bind: level 6 (200,000) can be entered now.
    tapTile("btn_level5");
    EXPECT_EQ(root->getScreenMode(), GameScene::ModeLevelLoader);
    // The account keeps its room list between logins.
    EXPECT_EQ(lobbyPages->roomListOf(ZQMData::getInstance()->userCode), testserver::LobbyPages::defaultRoomList());
}

TEST_F(LobbyE2E, TheHeaderTickerShowsTheServersNoticesThenItsHints) {
    ASSERT_TRUE(enterLobby());
    ZQNotice* ticker = headerTicker();
    ASSERT_NE(ticker, nullptr);
    EXPECT_EQ(ticker->getLocalZOrder(), 123);
    // A line's first child is the sender's label and its second the text. A missing line gives an
    // empty string too.
    auto sender = [&]() -> std::string {
        engine::Node* line = ticker->getChildByTag(ZQNotice::kLineTag);
        if (!line || line->getChildren().empty()) return "";
        auto* label = dynamic_cast<engine::Label*>(line->getChildren().front());
        return label ? label->getString() : "";
    };
    ASSERT_TRUE(pumpUntil([&] { return ticker->queued() == 2; }));
    // The queue still counts the notice being shown: it holds 2 while the first one scrolls and 1
    // when the hint has taken its place.
    EXPECT_EQ(sender(), "Service: ");
    // The hint follows with no sender once the notice has scrolled out.
    ASSERT_TRUE(pumpUntil([&] { return ticker->queued() == 1; }, 10));
    EXPECT_EQ(sender(), "");
}

TEST_F(LobbyE2E, TheTickerAsksThreeTimesThenPausesTwentySecondsForEachKindOfFailedReply) {
    using Fault = testserver::FeedbackPages::Fault;
    auto notices = [this] { return server.count("notice.asp"); };
    // The server counts a request before the client has handled the reply. Waiting for both makes
    // sure that the last answer of a group was read under the old fault.
    auto settled = [] { return engine::HttpClient::getInstance()->pendingCount() == 0; };
    // Set before the lobby is entered, since the ticker starts asking from there.
    feedbackPages->setNoticeFault(Fault::Refused);
    ASSERT_TRUE(enterLobby());
    ASSERT_TRUE(pumpUntil([&] { return notices() == 3 && settled(); }, 10));
    // Each failed group of three is followed by a pause: the next kind of failure then.
    const std::vector<std::function<void()>> kinds = {
        [&] { feedbackPages->setNoticeFault(Fault::NotJson); },
        [&] {
            feedbackPages->setNoticeFault(Fault::None);
            feedbackPages->setNoLines(true);
        },
    };
    int expected = 3;
    for (const auto& next : kinds) {
        // 18 s lie inside the 20 s pause, so the count must not have moved. The fault is changed
        // there, and 2.5 s more bring the time to 20.5 s, past the pause. The count goes from 3 to
        // 6 and then to 9.
        advance(18.0);
        ASSERT_TRUE(pumpUntil(settled, 10));
        EXPECT_EQ(notices(), expected);
        next();
        advance(2.5);
        expected += 3;
        ASSERT_TRUE(pumpUntil([&] { return notices() == expected && settled(); }, 10));
    }
    // A notice without "serverName" shows with no sender.
    feedbackPages->setNoLines(false);
    feedbackPages->setNoSender(true);
    // Passes the pause after the last failed group in one step, so that the next request meets the
    // working page.
    advance(20.5);
    ZQNotice* ticker = headerTicker();
    ASSERT_NE(ticker, nullptr);
    ASSERT_TRUE(pumpUntil([&] { return ticker->queued() == 2; }, 10));
    // After nine failed requests there is one more: a good reply ends the asking, and no group of
    // three follows.
    EXPECT_EQ(notices(), expected + 1);
    engine::Node* line = ticker->getChildByTag(ZQNotice::kLineTag);
    ASSERT_NE(line, nullptr);
    // The sender's label is there even without a name, just with an empty text, so the notice
    // stays the second child.
    ASSERT_EQ(line->getChildren().size(), 2u);
    auto label = [&](size_t i) {
        auto* l = dynamic_cast<engine::Label*>(line->getChildren()[i]);
        return l ? l->getString() : "<none>";
    };
    EXPECT_EQ(label(0), "");
    EXPECT_EQ(label(1), "Welcome to the lobby!");
}

TEST_F(LobbyE2E, FourStarsLeadThroughTheBookToTheReasonsWhoseSubmitIsKept) {
    ASSERT_TRUE(enterLobby());
    engine::Node* dialog = LobbyScreens::create(LobbyScreens::Screen::feedbackdialog);
    ASSERT_NE(dialog, nullptr);
    lobby()->addChild(dialog, 5);
    // The cast is not checked at run time; it relies on the screen asked for above being a
    // feedbackdialog.
    auto* rate = static_cast<feedbackdialog*>(dialog);
    ASSERT_TRUE(pumpUntil([&] { return rate->isLoaded(); }));
    // Keeps the dialog alive after it has left the lobby, as its parent is read again further
    // down.
    engine::RefPtr<engine::Node> held(dialog);
    EXPECT_TRUE(engine::InputSimulator::tap("starts_four"));
    // Finds the lobby's first child of type T. The argument is a null pointer that is never used;
    // it just tells the lambda which type to look for.
    auto find = [&]<class T>(T*) -> T* {
        for (engine::Node* c : lobby()->getChildren())
            if (auto* t = dynamic_cast<T*>(c)) return t;
        return nullptr;
    };
    ASSERT_TRUE(pumpUntil([&] { return find(static_cast<feedbackBook*>(nullptr)) != nullptr; }));
    EXPECT_EQ(dialog->getParent(), nullptr);
    EXPECT_EQ(feedbackPages->credits(), 1);
    EXPECT_TRUE(engine::InputSimulator::tap("_emailUS_"));
    runFrames(2);
    feedback_itemselect* form = find(static_cast<feedback_itemselect*>(nullptr));
    ASSERT_NE(form, nullptr);
    // The first reason shown starts ticked, so the submit is open at once.
    auto* submit = dynamic_cast<engine::Widget*>(SlotFunction::seekNodeByName(form, "btn_submit"));
    ASSERT_NE(submit, nullptr);
    EXPECT_TRUE(submit->isEnabled());
    engine::InputSimulator::tapAt(engine::InputSimulator::centreOf(submit));
    // The server has the submission before the client has its reply. Waiting for the busy node to
    // go as well means that the money and the thanks dialog can be checked.
    ASSERT_TRUE(pumpUntil([&] { return feedbackPages->submissions().size() == 1 && !form->getChildByTag(feedback_itemselect::kBusyTag); }));
    EXPECT_EQ(feedbackPages->submissions()[0].type, 1);
    EXPECT_EQ(feedbackPages->submissions()[0].userCode, ZQMData::getInstance()->userCode);
    // 4,000 more than the 125,000 of a fresh login.
    EXPECT_EQ(ZQMData::getInstance()->money, 129000);
    csDialog* thanks = nullptr;
    for (engine::Node* c : form->getChildren())
        if (auto* d = dynamic_cast<csDialog*>(c)) thanks = d;
    ASSERT_NE(thanks, nullptr);
    auto* said = dynamic_cast<engine::LabelWidget*>(SlotFunction::seekNodeByName(thanks, "txt_content"));
    ASSERT_NE(said, nullptr);
    EXPECT_EQ(said->getString(), "Thank you for your feedback.");
    // OK is expected to remove the form along with the dialog, so it is held here to let its
    // parent be read afterwards.
    engine::RefPtr<engine::Node> keep(form);
    EXPECT_TRUE(engine::InputSimulator::tap("btn_ok"));
    runFrames(2);
    EXPECT_EQ(form->getParent(), nullptr);
}

} // namespace
