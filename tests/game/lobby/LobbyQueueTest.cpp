// The lobby's poll and popup queue on the virtual clock, with scripted replies.
#include <memory>
#include <string>
#include <vector>

#include "engine/net/HttpClient.h"
#include "engine/net/ScriptedHttpTransport.h"
#include "engine/services/BoxedString.h"
#include "game/economy/SignIn.h"
#include "game/framework/AppStatistics.h"
#include "game/framework/ZQNotification.h"
#include "game/ui/ZQShowLayer.h"
#include "game/ui/csDialog.h"
#include "tests/game/lobby/LobbyTestSupport.h"

namespace {

using engine::ScriptedHttpTransport;
using lobbytest::loginReply;
using Screen = LobbyScreens::Screen;

// Wraps reply objects in the envelope of an accepted poll. The text goes into "param" unchanged,
// so a caller with two objects supplies the comma between them.
std::string poll(const std::string& objects) { return R"({"code":"0001","msg":"","param":[)" + objects + "]}"; }
template <class T>
T* childOf(engine::Node* parent) {
    for (engine::Node* c : parent->getChildren())
        if (auto* t = dynamic_cast<T*>(c)) return t;
    return nullptr;
}

const char* const kInvite = R"({"sendUserName":"Anna","sendUserCode":"100777","sendTouxiangCode":"5",
    "sendCheckpointCode":"2","sendTablesize":"3"})";

class LobbyQueueTest : public lobbytest::LobbyTest {
protected:
    void SetUp() override {
        transport = ScriptedHttpTransport::make();
        // The room panel's strip of online players asks first; posts queue behind it.
        transport->when("checkPeopleOnline.asp",
                        ScriptedHttpTransport::reply(200, R"({"code":"0001","msg":"","param":[]})"));
        lobbytest::LobbyTest::SetUp();
        // Goes in before a test opens its lobby, so that the lobby's posts get scripted replies. A
        // rule for "scatterinfo.asp" must also be set before openLobby, because the first poll is
        // sent while the lobby opens.
        engine::HttpClient::getInstance()->setTransport(transport);
    }
    // Seams that give real popups, so that their close callbacks run.
    void popupSeams(std::initializer_list<Screen> screens) {
        // Call this after recordSeams, which swaps the factory of each screen it walks over and
        // would undo these. Both write to the same calls map, so a screen's count goes on when its
        // factory changes halfway through a test. The class name set on the popup is what child()
        // finds it by.
        for (Screen s : screens)
            LobbyScreens::setFactory(s, [this, s](const LobbyScreens::Args& a) -> engine::Node* {
                calls[s].push_back(a);
                ZQShowLayer* p = ZQShowLayer::create();
                p->setName(LobbyScreens::className(s));
                return p;
            });
    }
    size_t polls() const {
        size_t n = 0;
        for (const auto& r : transport->records()) n += r.exchange.url.find("scatterinfo.asp") != std::string::npos;
        return n;
    }
    // Name and detail must match in the same host call, so an expected count of 1 also rules out a
    // repeated report.
    size_t events(const std::string& name, const std::string& detail) const {
        size_t n = 0;
        for (const auto& c : host->callsTo("appStatistics")) n += c.text(0) == name && c.text(1) == detail;
        return n;
    }
    engine::Node* child(CustomsScene* l, const char* name) const { return l->getChildByName(name); }

    std::shared_ptr<ScriptedHttpTransport> transport;
};

TEST_F(LobbyQueueTest, ThePollIsSignedAndTwoInvitationsShowOneAfterTheOther) {
    recordSeams(false);
    popupSeams({Screen::InvitFriends_dialog});
    transport->when("scatterinfo.asp", ScriptedHttpTransport::reply(200, poll(std::string(kInvite) + "," + kInvite)));
    CustomsScene* l = openLobby();
    ASSERT_TRUE(l);
    ASSERT_EQ(polls(), 1u);
    // Index 0 holds only while the poll is the first request on the transport; a post sent ahead
    // of it would move it down.
    const std::string& body = transport->records()[0].exchange.body;
    ZQMData* data = ZQMData::getInstance();
    EXPECT_EQ(body, "userCode=" + data->userCode + "&md5=" + data->md5key());
    ASSERT_EQ(calls[Screen::InvitFriends_dialog].size(), 1u);
    const LobbyScreens::Args& a = calls[Screen::InvitFriends_dialog][0];
    EXPECT_EQ(a.name, "Anna");
    EXPECT_EQ(a.text, "100777");
    EXPECT_EQ(a.head, "5");
    engine::Node* first = child(l, "InvitFriends_dialog");
    ASSERT_TRUE(first);
    EXPECT_EQ(first->getLocalZOrder(), 3);
    advance(2);
    EXPECT_EQ(calls[Screen::InvitFriends_dialog].size(), 1u);  // the second waits for the first
    first->removeFromParent();
    // The next popup follows after a short pause: two frames after the removal there is still one
    // call, and a further 0.1 seconds brings the second.
    runFrames(2);
    EXPECT_EQ(calls[Screen::InvitFriends_dialog].size(), 1u);
    advance(0.1);
    EXPECT_EQ(calls[Screen::InvitFriends_dialog].size(), 2u);
}

TEST_F(LobbyQueueTest, ListCallbackOnAnEmptyQueueDoesNothingAndFromOutsideEndsTheFrontEntry) {
    recordSeams(false);
    popupSeams({Screen::SignIn});
    CustomsScene* l = openLobby(loginReply(R"(,"isShwoSign":1)"));
    ASSERT_TRUE(l);
    advance(0.2);  // the ads seam is empty: the queue moves on to the calendar
    // An entry keeps its place in the queue while its popup is open, so the name is still listed
    // after the seam was called.
    EXPECT_EQ(l->getQueueNames(), (std::vector<std::string>{"signin"}));
    ASSERT_EQ(calls[Screen::SignIn].size(), 1u);
    // A calendar opened outside the queue posts on leaving: the waiting entry ends.
    ZQNotification::post("N_LISTCALLBACK", nullptr);
    // The calendar node is not taken off the stage here, so the notification alone ends the entry.
    advance(0.2);
    EXPECT_TRUE(l->getQueueNames().empty());
    ZQNotification::post("N_LISTCALLBACK", nullptr);
    advance(0.2);
    EXPECT_TRUE(l->getQueueNames().empty());
    EXPECT_EQ(calls[Screen::SignIn].size(), 1u);
}

TEST_F(LobbyQueueTest, ATaskBannerWaitsBehindTheStartUpPopupThenSlidesAndMovesOn) {
    recordSeams(false);
    popupSeams({Screen::SignIn});
    transport->when("scatterinfo.asp",
                    ScriptedHttpTransport::reply(200, poll(R"({"taskStr":[{"backType":1,"type":2,"gearNum":10,
                        "ask":10,"taskname":"Spin 10 times","gear":1,"number":2},{"backType":0,"gear":1,
                        "rewardChips":5000,"rewardPropType":-1,"totalMoney":0}]})")));
    const int balance = 125000;
    CustomsScene* l = openLobby(loginReply(R"(,"isShwoSign":1)"));
    ASSERT_TRUE(l);
    advance(0.2);
    // The poll's entries line up behind the start-up one, and no banner shows until that one ends.
    EXPECT_EQ(l->getQueueNames(), (std::vector<std::string>{"signin", "task", "task reward"}));
    EXPECT_EQ(events(AppStatistics::eventName(34), "2"), 1u);
    EXPECT_EQ(ZQMData::getInstance()->money, balance);  // "totalMoney" 0 keeps it
    EXPECT_FALSE(child(l, "DailyTaskTips"));
    l->getChildByName("SignIn")->removeFromParent();
    ZQNotification::post("N_LISTCALLBACK", nullptr);  // as the calendar does when it leaves
    advance(0.1);
    engine::Node* banner = child(l, "DailyTaskTips");
    ASSERT_TRUE(banner);
    EXPECT_EQ(banner->getLocalZOrder(), 4);
    // The banner starts at x -720 and reaches 0 within a second. Another 7 seconds later it is
    // gone, and the next banner needs a further 0.1 seconds, so for a moment neither is on the
    // stage.
    EXPECT_FLOAT_EQ(banner->getPositionX(), -720);
    advance(1.0);
    EXPECT_FLOAT_EQ(banner->getPositionX(), 0);
    advance(7.0);
    EXPECT_FALSE(child(l, "DailyTaskTips"));
    EXPECT_FALSE(child(l, "BannerTips"));
    advance(0.1);
    ASSERT_TRUE(child(l, "BannerTips"));
    // A tap on the banner opens the task panel.
    ASSERT_TRUE(engine::InputSimulator::tap("bannerTips_btn"));
    ASSERT_EQ(calls[Screen::DailyTaskLayer].size(), 1u);
}

TEST_F(LobbyQueueTest, ALobbyForTheShopTabOpensItAfterTheStartUpEntriesAndNothingWaitsBehindIt) {
    recordSeams(true);
    CustomsScene* l = openLobby(loginReply(), 1);
    ASSERT_TRUE(l);
    // Tab index 1 is queued as "shop" instead of opening at once, so the current tab is still the
    // lobby while the ads are in front.
    EXPECT_EQ(l->getQueueNames(), (std::vector<std::string>{"ads", "shop"}));
    EXPECT_EQ(l->getCurrentTab(), "btn_lobby");
    // The ads seam gave a node; it leaves the stage and posts, as the ads do.
    l->getChildByName("Advertising")->removeFromParent();
    ZQNotification::post("N_LISTCALLBACK", nullptr);
    advance(0.1);
    EXPECT_EQ(l->getCurrentTab(), "btn_sale");
    // The test makes no second post: the shop entry switches the tab and then leaves the queue
    // without waiting for one.
    advance(0.1);
    EXPECT_TRUE(l->getQueueNames().empty());
}

TEST_F(LobbyQueueTest, ANullSeamMovesTheQueueOnAndAQueuedDialogLeavingWithTheLobbyContinuesNothing) {
    recordSeams(false);
    transport->when("scatterinfo.asp", ScriptedHttpTransport::reply(200, poll(kInvite)));
    CustomsScene* l = openLobby();
    ASSERT_TRUE(l);
    EXPECT_EQ(calls[Screen::InvitFriends_dialog].size(), 1u);
    // The seam was asked once but gave no node. Nothing is there whose closing could end the
    // entry, so the queue has to drop it by itself.
    advance(0.2);
    EXPECT_TRUE(l->getQueueNames().empty());
    // Now a real dialog that is still open when the lobby goes.
    popupSeams({Screen::InvitFriends_dialog});
    // This also drops the online players' rule from SetUp. The new rule must be in place before
    // the wait, since the next poll falls due 29 ticks after the first.
    transport->clearRules();
    transport->when("scatterinfo.asp", ScriptedHttpTransport::reply(200, poll(kInvite)));
    advance(29);
    ASSERT_EQ(calls[Screen::InvitFriends_dialog].size(), 2u);
    ASSERT_TRUE(child(l, "InvitFriends_dialog"));
    // The dialog goes down together with its lobby, and its closing must not advance the queue
    // then. The extra frames give a wrongly scheduled step time to run.
    root->switchToLogo();
    runFrames(5);
    EXPECT_FALSE(lobby());
}

TEST_F(LobbyQueueTest, PollStateFeedsTheBackKeyTheRoomPanelAndTheHeader) {
    recordSeams(true);
    transport->when("scatterinfo.asp", ScriptedHttpTransport::reply(200, poll(R"({"HadRouletteTime":"30",
        "scratchJaskPot":"2500000","noTreatmentFriendNum":"1","UnreadNum":"2",
        "signedReward":[{"rewardType":"0","rewardNumber":"5000"},{"rewardType":"2","rewardNumber":"3"}],
        "checkpoint":[{"checkpointCode":"3","jaskpot":"1250000","isOpen":"1"}]})")));
    CustomsScene* l = openLobby();
    ASSERT_TRUE(l);
    EXPECT_EQ(l->getWheelCountdown(), 49);  // 30 + 20, one tick since
    EXPECT_EQ(ZQMData::getInstance()->scratchJackpot, "2500000");
    EXPECT_TRUE(node("img_feiendNum")->isVisible());
    EXPECT_TRUE(l->getKeptMailRemind());
    ASSERT_EQ(l->getJackpots().count(3), 1u);
    EXPECT_EQ(l->getJackpots().at(3).amount, 1250000);
    engine::InputSimulator::backKey();
    ASSERT_EQ(calls[Screen::Exitlayer].size(), 1u);
    const auto& rows = calls[Screen::Exitlayer][0].rows;
    // The signed rewards from the poll reach the exit screen in reply order. The type has become a
    // number, while the amount is still text.
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[1].type, 2);
    EXPECT_EQ(rows[1].number, "3");
}

TEST_F(LobbyQueueTest, ATransportFailureReportsAndShowsNothing) {
    transport->when("scatterinfo.asp", ScriptedHttpTransport::failure("connection refused"));
    CustomsScene* l = openLobby();
    ASSERT_TRUE(l);
    // A failed request is reported once and opens no dialog, unlike the reply "0002" in the next
    // test.
    EXPECT_EQ(events(AppStatistics::eventName(stts_netwarning), "CustomsSceneReload"), 1u);
    EXPECT_FALSE(childOf<csDialog>(l));
}

TEST_F(LobbyQueueTest, TakenOverStopsThePollsForTheLobbysLifeAndOkReturnsToTheLogo) {
    transport->when("scatterinfo.asp",
                    ScriptedHttpTransport::reply(200, R"({"code":"0002","msg":"Signed in elsewhere.","param":[]})"));
    CustomsScene* l = openLobby();
    ASSERT_TRUE(l);
    ASSERT_EQ(polls(), 1u);
    csDialog* dialog = childOf<csDialog>(l);
    ASSERT_TRUE(dialog);
    EXPECT_EQ(dialog->getLocalZOrder(), 4);
    EXPECT_TRUE(l->arePollsStopped());
    EXPECT_FALSE(l->isTicking());
    // After going to the shop and back the lobby ticks again, but the polls must stay off. The
    // wait of 60 covers two poll periods of 29 ticks, so a restarted counter would raise the count
    // above 1.
    ZQNotification::post("N_JUMPTO", engine::BoxedString::create("btn_sale"));
    ZQNotification::post("N_JUMPTO", engine::BoxedString::create("btn_lobby"));
    advance(60);
    EXPECT_EQ(polls(), 1u);
    EXPECT_TRUE(l->isTicking());  // the rest of the tick still runs
    ASSERT_TRUE(engine::InputSimulator::tap("btn_ok"));
    runFrames(5);
    EXPECT_EQ(root->getScreenMode(), GameScene::ModeLogo);
}

} // namespace
