// The tournaments against the local test server over real sockets: the lobby
// popup's live list, room picture, prizes and claims, its back key and its
// replies of the wrong shape; the table's sidebar from the wall's poll to the
// result request, the result dialogs and the clock handed to the host in the
// background. Also the table's follow prompt and another player's jackpot banner.
#include <string>

#include <gtest/gtest.h>

#include "engine/core/Application.h"
#include "engine/input/InputSimulator.h"
#include "engine/scene/Label.h"
#include "engine/services/Settings.h"
#include "engine/widgets/ListView.h"
#include "engine/widgets/LoadingBar.h"
#include "engine/widgets/RichText.h"
#include "engine/widgets/Text.h"
#include "game/framework/GameApp.h"
#include "game/framework/SlotFunction.h"
#include "game/framework/ZQNotification.h"
#include "game/framework/net/wsController.h"
#include "game/slot/Customs_Wall.h"
#include "game/slot/Slot.h"
#include "game/lobby/Act_Winner.h"
#include "game/lobby/CustomsScene.h"
#include "game/lobby/act_Attention.h"
#include "game/lobby/act_bannerTips.h"
#include "game/lobby/activityRank.h"
#include "game/lobby/leftRank.h"
#include "game/slot/levelDownload.h"
#include "game/ui/NetSprite.h"
#include "game/ui/csDialog.h"
#include "testserver/ActivityPages.h"
#include "testserver/GamePages.h"
#include "tests/e2e/TableE2ESupport.h"
#include "tests/support/TestHost.h"

namespace {

// Each test starts from a server whose room 4 has a tournament running. The helpers that open a
// popup or play a round return null when a stage does not come about, so callers assert on the
// result before using it.
class ActivityE2ETest : public TableE2E {
protected:
    ActivityE2ETest() : TableE2E("activity-e2e") {}
    void installMore() override {
        // This has to come first: it fills pages.activity, which is dereferenced a few lines
        // below.
        installTableWorld(pages);
        pages.mail = testserver::MailPages::install(server);
        activity = pages.activity;
        activity->setMail(pages.mail);
        // The last number is the seconds left. Tests build on it: one second into the popup the
        // row reads 29:59, and the host is handed at most 1,800.
        activity->setRunning(4, 3600, 1800);
    }
    activityRank* openPopup() {
        auto* popup = dynamic_cast<activityRank*>(LobbyScreens::create(LobbyScreens::Screen::activityRank));
        if (!popup) return nullptr;
        root->getCurrentScreen()->addChild(popup, 4);
        // Waiting for a row lets callers index the first one. It also means a reply that lists
        // nothing ends in null here, so the test of misshapen replies opens its popups its own
        // way.
        if (!pumpUntil([popup] { return popup->getLiveList()->getItemCount() > 0; }, 10)) return nullptr;
        return popup;
    }
    static std::string text(engine::Node* n, const std::string& name) {
        auto* t = dynamic_cast<engine::LabelWidget*>(SlotFunction::seekNodeByName(n, name));
        // A missing node and a node that is no label both give this marker, so a comparison fails
        // with a readable text instead of a null dereference.
        return t ? t->getString() : "<none>";
    }
    leftRank* sidebar() const { return table() ? childOf<leftRank>(table()) : nullptr; }
    int resultFrames() const {
        int n = 0;
        // Matches the name anywhere in a frame and adds 1 for each hit. The exact wording of the
        // frame is checked separately in the sidebar test.
        for (const auto& f : server.frames()) n += f.text.find("\"TTReward\"") != std::string::npos;
        return n;
    }

    // In the tournament room with the sidebar running, the tournament ends:
    // the sidebar hides, and its result request goes out.
    leftRank* playToTheEnd(bool won) {
        if (!join(4)) return nullptr;
        leftRank* r = sidebar();
        if (!r || !pumpUntil([r] { return r->isVisible(); }, 10)) return nullptr;
        // Counted before the end: a poll answered early in the next 12 s may
        // bring the result's ask inside them.
        const int asked = resultFrames();
        activity->setOver(4, won);
        advance(12.0);
        if (!pumpUntil([r] { return !r->isVisible(); }, 10)) return nullptr;
        // The result request follows the hiding after a delay, so the clock has to move on before
        // its frame can be expected.
        advance(10.5);
        if (!pumpUntil([&] { return resultFrames() > asked; }, 10)) return nullptr;
        return r;
    }
    // A frame pushed after everything the server sent so far has arrived once
    // the banner it makes shows: the room socket keeps its order.
    bool socketDrained() {
        Customs_Wall* wall = table() ? table()->getWall() : nullptr;
        if (!wall) return false;
        pages.wall->push(ZQMData::getInstance()->userCode, "effects_Jackpot", kJackpotPush);
        // Any banner on the wall satisfies this, including one from an earlier push, so it proves
        // the order only once per table. The loop over unusable results joins the room again for
        // each case.
        return pumpUntil([wall] { return childOf<act_bannerTips>(wall) != nullptr; }, 10);
    }
    static constexpr const char* kJackpotPush =
        R"({"winMoney":2500000,"checkpointName":"Lucky Seven","userName":"Bob","TouxiangCode":"4"})";

    testserver::GamePages pages;
    std::shared_ptr<testserver::ActivityPages> activity;
};

TEST_F(ActivityE2ETest, LiveListCountsDownAndARoomPictureEntersTheRoom) {
    activityRank* p = openPopup();
    ASSERT_NE(p, nullptr);
    auto rows = p->getLiveList()->getItems();
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(text(rows[0], "_check_name"), "Lucky Seven");
    advance(1.0);
    // 1,800 s less the one just advanced is 1,799 s, or 29 minutes and 59 seconds.
    EXPECT_EQ(text(rows[0], "lbl_time"), "29:59");
    engine::Node* picture = SlotFunction::seekNodeByName(rows[0], "level_picture");
    ASSERT_NE(picture, nullptr);
    // A simulated touch at the picture's centre goes through the input path, so the picture must
    // really be reachable on the screen.
    engine::InputSimulator::tapAt(engine::InputSimulator::centreOf(picture));
    runFrames(1);
    auto* loader = dynamic_cast<levelDownload*>(root->getCurrentScreen());
    ASSERT_NE(loader, nullptr);
    EXPECT_EQ(loader->getLevel(), 4);
    EXPECT_EQ(loader->getTableCode(), "-1");
}

TEST_F(ActivityE2ETest, PrizesAreCollectedOnceAndARefusalShowsItsMessage) {
    // Taken before the popup opens, so the comparison at the end shows that closing it gave back
    // its key listener.
    const size_t lobbyKeys = root->getKeyListenerCount();
    activityRank* p = openPopup();
    ASSERT_NE(p, nullptr);
    p->_link();
    // The two rows are one prize already collected and one still open. Their order matters, since
    // the test picks them by index.
    ASSERT_TRUE(pumpUntil([p] { return p->getPrizeList()->getItemCount() == 2; }, 10));
    auto rows = p->getPrizeList()->getItems();
    auto* collect = dynamic_cast<engine::Widget*>(SlotFunction::seekNodeByName(rows[1], "_get_money"));
    auto* dealt = dynamic_cast<engine::Widget*>(SlotFunction::seekNodeByName(rows[0], "_get_money"));
    ASSERT_NE(collect, nullptr);
    ASSERT_NE(dealt, nullptr);
    EXPECT_EQ(text(rows[1], "_rank_money"), "150,000");
    ASSERT_TRUE(collect->isVisible());
    EXPECT_FALSE(dealt->isVisible());  // "880" was collected before
    const long long before = ZQMData::getInstance()->money;
    p->getRewardMoney(collect, "881");
    // The button hides once the claim is answered, so the money is compared only after this wait.
    ASSERT_TRUE(pumpUntil([collect] { return !collect->isVisible(); }, 10));
    EXPECT_EQ(ZQMData::getInstance()->money, before + testserver::ActivityPages::kPrize);
    // Claims the same prize a second time, now through the other row's button. The server refuses,
    // and the money must stay at the one credit already given.
    p->getRewardMoney(dealt, "881");
    csDialog* refused = nullptr;
    // The assignment inside the condition keeps the dialog that ended the wait, so it need not be
    // looked up again.
    ASSERT_TRUE(pumpUntil([&] { return (refused = childOf<csDialog>(p)) != nullptr; }, 10));
    auto* msg = dynamic_cast<engine::LabelWidget*>(refused->safeGetChildByName("txt_content"));
    ASSERT_NE(msg, nullptr);
    EXPECT_EQ(msg->getString(), "Already received");
    EXPECT_EQ(ZQMData::getInstance()->money, before + testserver::ActivityPages::kPrize);
    refused->okTouchcallback(refused, engine::Widget::TouchEventType::Ended);
    runFrames(1);
    EXPECT_EQ(childOf<csDialog>(p), nullptr);
    ASSERT_EQ(childOf<activityRank>(root->getCurrentScreen()), p);  // only the dialog went
    ASSERT_TRUE(engine::InputSimulator::tap("btn_close"));
    runFrames(1);
    EXPECT_EQ(childOf<activityRank>(root->getCurrentScreen()), nullptr);
    EXPECT_EQ(root->getKeyListenerCount(), lobbyKeys);
}

TEST_F(ActivityE2ETest, SidebarFollowsTheTournamentToItsResult) {
    // Cleared first, so finding it set further down shows that the running tournament set it and
    // not an earlier test.
    ZQMData::getInstance()->setActivityWinShow(false);
    ASSERT_NE(join(4), nullptr);
    leftRank* r = sidebar();
    ASSERT_NE(r, nullptr);
    ASSERT_TRUE(pumpUntil([r] { return r->isVisible(); }, 10));
    EXPECT_TRUE(ZQMData::getInstance()->getActivityWinShow());
    EXPECT_TRUE(r->isOpen());  // the wall's poll slid it out
    // Long enough for the opened sidebar to slide back in by itself, while the tournament goes on.
    advance(6.0);
    EXPECT_FALSE(r->isOpen());
    // Baseline for the polls: the sidebar must hide after a further request for the ranking, not
    // merely because time passed.
    const int before = server.count("getLimitActRank.asp");
    activity->setOver(4, true);
    advance(12.0);
    ASSERT_TRUE(pumpUntil([r] { return !r->isVisible(); }, 10));
    EXPECT_GT(server.count("getLimitActRank.asp"), before);
    // Hiding and asking are separate steps. At this point the sidebar is gone but the result has
    // not been requested; the next advance covers the delay.
    EXPECT_EQ(resultFrames(), 0);
    advance(10.5);
    ASSERT_TRUE(pumpUntil([this] { return resultFrames() >= 1; }, 10));
    // The stored flag falls once the result has been handled. Waiting for it before counting again
    // means a repeated request sent up to then would show as 2.
    ASSERT_TRUE(pumpUntil([] { return !ZQMData::getInstance()->getActivityWinShow(); }, 10));
    EXPECT_EQ(resultFrames(), 1);
    bool exact = false;
    // Compares the whole frame, so an extra field or a different order of characters fails here
    // although resultFrames would still count it.
    for (const auto& f : server.frames()) exact |= f.text == R"({"WebType":"TTReward"})";
    EXPECT_TRUE(exact);
}

TEST_F(ActivityE2ETest, ARoomWithoutATournamentKeepsTheSidebarHidden) {
    ASSERT_NE(join(1), nullptr);
    leftRank* r = sidebar();
    ASSERT_NE(r, nullptr);
    const int polls = server.count("getLimitActRank.asp");
    advance(13.0);
    // Without a poll after the baseline the sidebar would be hidden for lack of any answer, and
    // the test would prove nothing. The few frames after it let the reply be handled.
    ASSERT_TRUE(pumpUntil([&] { return server.count("getLimitActRank.asp") > polls; }, 10));
    runFrames(5);
    EXPECT_FALSE(r->isVisible());
}

TEST_F(ActivityE2ETest, AWinOpensTheWinDialogWhoseCollectCreditsThePrize) {
    // Starts from a cleared flag, so the last check covers a full cycle: set while the tournament
    // runs, cleared again after the win.
    ZQMData::getInstance()->setActivityWinShow(false);
    ASSERT_NE(playToTheEnd(true), nullptr);
    Act_Winner* dialog = nullptr;
    ASSERT_TRUE(pumpUntil([&] { return (dialog = childOf<Act_Winner>(table())) != nullptr; }, 10));
    // The dialog carries the same tag as the follow prompt, the one under which the slot's queue
    // popups are looked up.
    EXPECT_EQ(dialog->getTag(), Slot::kQueuePopupTag);
    EXPECT_EQ(text(dialog, "txt_ranking"), "2");
    auto* ok = dynamic_cast<engine::Widget*>(SlotFunction::seekNodeByName(dialog, "btn_ok"));
    ASSERT_NE(ok, nullptr);
    EXPECT_FALSE(ok->isEnabled());  // the roll-up first
    // The answer carries a prop bonus: two rolls and the pulse before OK.
    ASSERT_TRUE(pumpUntil([ok] { return ok->isEnabled(); }, 20));
    const long long before = ZQMData::getInstance()->money;
    // Both balances are noted before the tap. The server's must rise by the prize as well as the
    // client's, so a change made on the client alone would fail.
    const long long serverBefore = server.balance(ZQMData::getInstance()->userCode);
    engine::InputSimulator::tapAt(engine::InputSimulator::centreOf(ok));
    ASSERT_TRUE(pumpUntil([this] { return childOf<Act_Winner>(table()) == nullptr; }, 10));
    EXPECT_EQ(server.balance(ZQMData::getInstance()->userCode), serverBefore + testserver::ActivityPages::kPrize);
    EXPECT_EQ(ZQMData::getInstance()->money, before + testserver::ActivityPages::kPrize);
    EXPECT_FALSE(ZQMData::getInstance()->getActivityWinShow());
}

TEST_F(ActivityE2ETest, ALossDialogsOkLeavesTheLevelForTheLobbysShop) {
    ASSERT_NE(playToTheEnd(false), nullptr);
    Act_Winner_Lose* dialog = nullptr;
    ASSERT_TRUE(pumpUntil([&] { return (dialog = childOf<Act_Winner_Lose>(table())) != nullptr; }, 10));
    EXPECT_EQ(text(dialog, "txt_ranking"), "15");
    EXPECT_EQ(text(dialog, "txt_last"), "5,000,000");
    // Counted before the tap, so the later rise shows that leaving the level closed a socket from
    // the client's side.
    const size_t closed = server.socketsClosedByClient();
    engine::Node* ok = SlotFunction::seekNodeByName(dialog, "btn_ok");
    ASSERT_NE(ok, nullptr);
    engine::InputSimulator::tapAt(engine::InputSimulator::centreOf(ok));
    ASSERT_TRUE(pumpUntil([this] { return inLobby(); }, 10));
    EXPECT_TRUE(pumpUntil([&] { return server.socketsClosedByClient() > closed; }, 10));
    auto* lobby = dynamic_cast<CustomsScene*>(root->getCurrentScreen());
    ASSERT_NE(lobby, nullptr);
    // The lobby appears first and the tab may follow some frames later, hence a wait and not a
    // direct comparison.
    EXPECT_TRUE(pumpUntil([lobby] { return lobby->getCurrentTab() == "btn_sale"; }, 10));
}

// A result the sidebar cannot use shows nothing and keeps the stored flag for
// the next result.
TEST_F(ActivityE2ETest, UnusableResultsShowNoDialog) {
    using Shape = testserver::ActivityPages::Shape;
    // The fault replaces or withholds the answer to the result request, while the shape alters the
    // content of an otherwise normal one. Each case uses one of the two.
    struct Case {
        const char* name;
        testserver::Fault fault;
        Shape shape;
    } cases[] = {
        {"silence", testserver::Fault::of(testserver::Fault::Kind::NoAnswer), Shape::Normal},
        {"another code", testserver::Fault::replyCode("0003", "Not over"), Shape::Normal},
        {"no score", testserver::Fault{}, Shape::NoScore},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Faults stay on the server until cleared, so the previous case's would otherwise leak
        // into this one.
        server.clearFaults();
        if (c.fault.kind != testserver::Fault::Kind::None) server.setMessageFault("TTReward", c.fault);
        activity->setShape(c.shape);
        // The previous case ended the tournament with setOver. It must run again before joining,
        // or the sidebar would never show and playToTheEnd would return null.
        activity->setRunning(4, 3600, 1800);
        ASSERT_NE(playToTheEnd(true), nullptr);
        // An absent dialog means little while an answer may still be on its way. Once the banner
        // shows, whatever the server sent earlier on that socket has arrived.
        ASSERT_TRUE(socketDrained());
        EXPECT_EQ(childOf<Act_Winner>(table()), nullptr);
        EXPECT_EQ(childOf<Act_Winner_Lose>(table()), nullptr);
        EXPECT_TRUE(ZQMData::getInstance()->getActivityWinShow());
        // Leaves the table so that the next case joins afresh, with a new sidebar and no banner on
        // the wall.
        root->switchToMain(0);
        ASSERT_TRUE(pumpUntil([this] { return inLobby(); }, 10));
    }
}

TEST_F(ActivityE2ETest, GoingToTheBackgroundShowsTheTournamentClockToTheHost) {
    TestHost host;
    GameApp app;
    leftRank* r = join(4) ? sidebar() : nullptr;
    ASSERT_NE(r, nullptr);
    ASSERT_TRUE(pumpUntil([r] { return r->isVisible(); }, 10));
    advance(2.0);
    engine::Application::enterBackground();
    const auto shown = host.callsTo("ShowActTimeNotification");
    ASSERT_EQ(shown.size(), 1u);
    // The lower bound leaves room for the waiting before this point: the test holds with up to 99
    // s gone from the clock.
    EXPECT_GT(shown[0].integer(0), 1700);  // of the 1,800 s the poll reported, less the seconds since
    EXPECT_LE(shown[0].integer(0), 1800);
    EXPECT_EQ(shown[0].integer(1), 7);
    EXPECT_EQ(shown[0].integer(2), testserver::ActivityPages::kJackpot);
    // Going to the background must not already withdraw the clock. The hide call belongs to the
    // return, which in turn must not show the clock a second time.
    EXPECT_EQ(host.countOf("HideActTimeNotification"), 0u);
    engine::Application::enterForeground();
    EXPECT_EQ(host.countOf("HideActTimeNotification"), 1u);
    EXPECT_EQ(host.countOf("ShowActTimeNotification"), 1u);
}

TEST_F(ActivityE2ETest, TheBackKeyClosesThePopupOnce) {
    const size_t lobbyKeys = root->getKeyListenerCount();
    activityRank* p = openPopup();
    ASSERT_NE(p, nullptr);
    // Relative to the lobby's own listeners: the open popup adds exactly one, and closing it by
    // the back key must bring the count back.
    EXPECT_EQ(root->getKeyListenerCount(), lobbyKeys + 1);
    engine::InputSimulator::backKey();
    runFrames(2);
    EXPECT_EQ(childOf<activityRank>(root->getCurrentScreen()), nullptr);
    EXPECT_EQ(root->getKeyListenerCount(), lobbyKeys);
}

// Replies of the wrong shape, each in a fresh popup.
TEST_F(ActivityE2ETest, PopupRepliesOfTheWrongShape) {
    using Shape = testserver::ActivityPages::Shape;
    TestHost host;
    // Unlike openPopup this cannot wait for a row, as several replies list none. It waits for the
    // request to reach the server and then for the loading node to go, in that order, so a node
    // not yet added is not taken for a finished load.
    auto open = [this]() -> activityRank* {
        const int asked = server.count("getLimitActRank.asp");
        auto* p = dynamic_cast<activityRank*>(LobbyScreens::create(LobbyScreens::Screen::activityRank));
        if (!p) return nullptr;
        root->getCurrentScreen()->addChild(p, 4);
        if (!pumpUntil([&] { return server.count("getLimitActRank.asp") > asked; }, 10)) return nullptr;
        if (!pumpUntil([p] { return p->getChildByTag(activityRank::kLoadingTag) == nullptr; }, 10)) return nullptr;
        return p;
    };
    // The refusal and the connection dialog are of the same class and differ in their z-order, so
    // the order tells which of them the popup opened.
    auto dialogAt = [](engine::Node* p, int z) -> csDialog* {
        for (engine::Node* c : p->getChildren())
            if (auto* d = dynamic_cast<csDialog*>(c); d && d->getLocalZOrder() == z) return d;
        return nullptr;
    };
    auto close = [this](activityRank* p) {
        // The parent may hold the last reference, so this one keeps the popup alive through its
        // removal and the frame after it.
        engine::RefPtr<activityRank> hold(p);
        p->removeFromParent();
        runFrames(1);
        server.clearFaults();
        activity->setShape(Shape::Normal);
    };

    // A refusal: its message in a dialog over the popup.
    server.setPageFault("getLimitActRank.asp", testserver::Fault::replyCode("0009", "Tournaments are resting"));
    activityRank* p = open();
    ASSERT_NE(p, nullptr);
    csDialog* refusal = dialogAt(p, activityRank::kDialogZ);
    ASSERT_NE(refusal, nullptr);
    EXPECT_EQ(text(refusal, "txt_content"), "Tournaments are resting");
    close(p);

    // Not JSON: the connection dialog, whose OK takes the popup away.
    server.setPageFault("getLimitActRank.asp", testserver::Fault::of(testserver::Fault::Kind::NotJson));
    p = open();
    ASSERT_NE(p, nullptr);
    csDialog* lost = dialogAt(p, activityRank::kParseDialogZ);
    ASSERT_NE(lost, nullptr);
    lost->okTouchcallback(lost, engine::Widget::TouchEventType::Ended);
    runFrames(2);
    EXPECT_EQ(childOf<activityRank>(root->getCurrentScreen()), nullptr);
    // The popup has already removed itself here, so close must not be called on it. Only the
    // server needs resetting.
    server.clearFaults();

    // A bare JSON array: the toast, no dialog, nothing listed.
    activity->setShape(Shape::Array);
    p = open();
    ASSERT_NE(p, nullptr);
    const auto toasts = host.callsTo("showShareResultToast");
    // The host records calls from the start of the test, so a count of one also shows that the
    // refusal and the unparsable reply raised no toast.
    ASSERT_EQ(toasts.size(), 1u);
    EXPECT_EQ(toasts[0].text(0), ZQMData::getInstance()->ReadXMl("loseNetWork"));
    EXPECT_EQ(childOf<csDialog>(p), nullptr);
    EXPECT_EQ(p->getLiveList()->getItemCount(), 0u);
    close(p);

    // A length of "0": the bar stays full, no division by zero.
    activity->setShape(Shape::ZeroLength);
    p = open();
    ASSERT_NE(p, nullptr);
    ASSERT_EQ(p->getLiveList()->getItemCount(), 1u);
    // One tick of the countdown, so the bar is checked after an update and not just in its initial
    // state.
    advance(1.0);
    auto* bar = dynamic_cast<engine::LoadingBar*>(
        SlotFunction::seekNodeByName(p->getLiveList()->getItems()[0], "ProBar_time"));
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->getPercent(), 100);
    close(p);

    // No prizes: the no-prize picture, hidden again by the live tab.
    activity->setShape(Shape::NoPrizes);
    p = open();
    ASSERT_NE(p, nullptr);
    engine::Node* none = SlotFunction::seekNodeByName(p, "_no_reward");
    ASSERT_NE(none, nullptr);
    // Counted after the popup's own first request, so the wait below can only be met by the
    // request that opening the prizes sends.
    const int asked = server.count("getLimitActRank.asp");
    p->_link();
    ASSERT_TRUE(pumpUntil([&] { return server.count("getLimitActRank.asp") > asked && none->isVisible(); }, 10));
    EXPECT_EQ(p->getPrizeList()->getItemCount(), 0u);
    // Switching back to the live tab must hide the picture at once, without waiting for another
    // reply, as no frame is pumped in between.
    p->liveShow(p, engine::Widget::TouchEventType::Ended);
    EXPECT_FALSE(none->isVisible());
    close(p);
}

TEST_F(ActivityE2ETest, AnotherPlayersJackpotSlidesInItsBanner) {
    ASSERT_NE(join(1), nullptr);
    Customs_Wall* wall = table()->getWall();
    ASSERT_NE(wall, nullptr);
    pages.wall->push(ZQMData::getInstance()->userCode, "effects_Jackpot", kJackpotPush);
    act_bannerTips* banner = nullptr;
    ASSERT_TRUE(pumpUntil([&] { return (banner = childOf<act_bannerTips>(wall)) != nullptr; }, 10));
    // The wall lets go of the banner when its time is up. This reference keeps it alive so that
    // its parent can still be read afterwards.
    engine::RefPtr<act_bannerTips> held(banner);
    auto* rich = dynamic_cast<engine::RichText*>(SlotFunction::seekNodeByName(banner, "txt_pel")->getChildren()[0]);
    ASSERT_NE(rich, nullptr);
    // Lays the text out now, since the pieces read below come from the formatting.
    rich->formatText();
    // The elements' texts, the amount's label in its place (a wrapped line drops its leading blank).
    std::string shown;
    const engine::RichElement* last = nullptr;
    for (const auto& piece : rich->getPieces()) {
        // An element wrapped over two lines yields several pieces in a row. Skipping repeats adds
        // its full text once.
        if (piece.element == last) continue;
        last = piece.element;
        if (auto* run = dynamic_cast<engine::RichElementText*>(piece.element)) shown += run->getText();
        else if (piece.node && !piece.node->getChildren().empty())
            if (auto* amount = dynamic_cast<engine::Label*>(piece.node->getChildren()[0])) shown += amount->getString();
    }
    EXPECT_EQ(shown, "Congratulate Bob in \"Lucky Seven\" winning 2,500,000 JACKPOT");
    auto* head = dynamic_cast<NetSprite*>(SlotFunction::seekNodeByName(banner, "pel_head")->getChildren()[0]);
    ASSERT_NE(head, nullptr);
    EXPECT_EQ(head->getCodeName(), "4");
    // In from the left in 1 s, then 7 s on show.
    advance(1.1);
    EXPECT_EQ(banner->getPosition(), engine::Vec2(0, 0));
    EXPECT_EQ(banner->getParent(), wall);
    // With the 1.1 s before, 8.1 s have passed, just beyond the 8 s of sliding in and standing.
    advance(7.0);
    EXPECT_EQ(banner->getParent(), nullptr);
    // rfind from position 0 finds the text only at the start of a route, so npos means the route
    // does not begin with it. Showing head "4" must not send such a request.
    for (const auto& r : server.requests()) EXPECT_EQ(r.route.rfind("TXImag", 0), std::string::npos) << r.route;
}

// The follow prompt from a spin's follow reward, then from a push before a
// spin: one answer each, accepted once, and the queue goes on once.
TEST_F(ActivityE2ETest, FollowPromptsAnswerOnceAndLetTheQueueGoOn) {
    using Kind = testserver::SpinHandlers::Result::Kind;
    TestHost host;
    Slot* slot = join(1);
    ASSERT_NE(slot, nullptr);
    // Stands as the owner of the notification handler, which lets the test remove that handler by
    // the same node at the end.
    engine::RefPtr<engine::Node> probe(engine::Node::create());
    int ends = 0;
    ZQNotification::add(probe.get(), [&ends](engine::Ref*) { ++ends; }, "N_SLOTFINISHCALLBACK");
    // The slot counts as resting only when the spin is allowed, its button is enabled, no answer
    // is outstanding and the queue has reached its last stage. Checking fewer could let the next
    // tap come too early.
    auto atRest = [slot] {
        return slot->isSpinAllowed() && slot->isSpinButtonEnabled() && !slot->getSpin().outstanding &&
               slot->getQueue().current() == "TypeFinish";
    };
    auto prompted = [&]() -> act_Attention* {
        engine::InputSimulator::tapAt(engine::InputSimulator::centreOf(SlotFunction::seekNodeByName(slot, "btn_start")));
        act_Attention* prompt = nullptr;
        if (!pumpUntil([&] { return (prompt = dynamic_cast<act_Attention*>(slot->getChildByTag(Slot::kQueuePopupTag))); },
                       15))
            return nullptr;
        // Reset once the prompt is up, so ends counts just the finishes that follow the answer.
        // Anything above 1 would mean the queue went on twice.
        ends = 0;
        return prompt;
    };
    auto accepted = [this](int prize) {
        int n = 0;
        for (const auto& a : activity->followAnswers()) n += a.accepted && a.prizeNumber == prize;
        return n;
    };

    // Left alone: the later answer after 8 s.
    testserver::SpinHandlers::Result reward(Kind::Loss);
    reward.followReward = true;
    pages.spins->push(reward);
    ASSERT_NE(prompted(), nullptr);
    EXPECT_EQ(slot->getQueue().current(), "TypeAttention");
    // With a wait of 8 s this stops at 7.5 s, where no answer may exist yet. The next 0.6 s reach
    // 8.1 s, past the limit.
    advance(act_Attention::kWait - 0.5);
    EXPECT_TRUE(activity->followAnswers().empty());
    advance(0.6);
    EXPECT_EQ(slot->getChildByTag(Slot::kQueuePopupTag), nullptr);
    ASSERT_TRUE(pumpUntil([&] { return accepted(act_Attention::kLater) == 1; }, 10));
    ASSERT_TRUE(pumpUntil(atRest, 10));
    EXPECT_EQ(ends, 1);

    // Pushed, then a spin: "btn_like" answers 7 and opens the social page.
    activity->offerFollow(ZQMData::getInstance()->userCode);
    // The push has to reach the slot before the spin starts, because the spin queued below carries
    // no follow reward of its own.
    ASSERT_TRUE(pumpUntil([slot] { return slot->getSpin().followReward; }, 10));
    pages.spins->push(testserver::SpinHandlers::Result(Kind::Loss));
    act_Attention* prompt = prompted();
    ASSERT_NE(prompt, nullptr);
    engine::InputSimulator::tapAt(engine::InputSimulator::centreOf(SlotFunction::seekNodeByName(prompt, "btn_like")));
    ASSERT_TRUE(pumpUntil([&] { return accepted(act_Attention::kFollow) == 1; }, 10));
    ASSERT_TRUE(pumpUntil(atRest, 10));
    // Runs past the prompt's full waiting time after it was answered, so a timer left running
    // would have sent a later answer by now.
    advance(act_Attention::kWait + 1);
    runFrames(5);
    EXPECT_EQ(ends, 1);
    const auto answers = activity->followAnswers();
    EXPECT_EQ(answers.size(), 2u);  // nothing more: no later answer after the follow
    const auto urls = host.callsTo("GoToUrl");
    // A single call for the whole test: the prompt that ran out must not have opened the page,
    // only the tapped one.
    ASSERT_EQ(urls.size(), 1u);
    EXPECT_EQ(urls[0].text(0), engine::Settings::get().socialPageUrl());
    bool exact = false;
    for (const auto& f : server.frames()) exact |= f.text == R"({"WebType":"effects_FBfollow","prizeNumber":7})";
    EXPECT_TRUE(exact);
    // The handler refers to the local counter ends, so it must be gone before the test returns.
    ZQNotification::removeAll(probe.get());
}

} // namespace
