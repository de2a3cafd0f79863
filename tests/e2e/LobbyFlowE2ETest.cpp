// The start-up ads, the exit dialog and the adventure's unlock end to end
// against every page of the in-process server (what the demo serves) over
// real HTTP and the room socket on loopback: the ads ahead of the popup queue
// with a page closed, a buy paid through the store, "more", a failing lobby
// wheel and failed attempts; the poll's sign-in rows behind the back key's exit
// dialog; a Single level completed, its next tile unchained and joined.
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/input/InputSimulator.h"
#include "engine/services/Settings.h"
#include "engine/widgets/ListView.h"
#include "engine/widgets/Text.h"
#include "game/economy/Moneyless.h"
#include "game/economy/Offline_Chips.h"
#include "game/economy/SignIn.h"
#include "game/framework/SlotFunction.h"
#include "game/framework/ZQNotification.h"
#include "game/lobby/Advertising.h"
#include "game/lobby/CustomsScene.h"
#include "game/lobby/Exitlayer.h"
#include "game/lobby/singleItem.h"
#include "game/lobby/singleUnLock.h"
#include "game/slot/Slot.h"
#include "game/slot/SlotScene.h"
#include "game/slot/bonus/Fruit.h"
#include "game/slot/bonus/Fruit_End.h"
#include "game/slot/bonus/WheelModel.h"
#include "game/ui/csDialog.h"
#include "testserver/GamePages.h"
#include "tests/e2e/MapE2ESupport.h"
#include "tests/e2e/PayE2ESupport.h"
#include "tests/e2e/TableE2ESupport.h"
#include "tests/game/framework/pay/PayTestSupport.h"

namespace {

using engine::InputSimulator;
using testserver::AdPages;
using testserver::LobbyPages;
using Kind = testserver::SpinHandlers::Result::Kind;

// Plays a real client against an in-process server, one fixture per test, with both sides checked:
// widgets and game data on one, balances, request counts and joins on the other. The fixture
// resets the shared game data, starts the server, then runs a root scene that tests move between
// lobby and table. Server replies and faults are queued before the step that triggers them, and
// time moves only through the frame helpers, so each wait polls a condition up to a limit.
// Notifications are logged by name under an observer object, which lets a test count how often a
// queue moved on.
struct Watch : engine::Ref {};

class LobbyFlowE2E : public EngineTest {
protected:
    // The order matters: pages are installed before the server starts, the game is pointed at it
    // once it runs, and the host exists before the store that is built on it. The game data is a
    // singleton, so the first-lobby flag and both product codes are set here to keep one test's
    // values out of the next.
    void SetUp() override {
        EngineTest::SetUp();
        pages = testserver::installGamePages(server);
        ASSERT_TRUE(server.start());
        ASSERT_TRUE(pointGameAt(server));
        host = std::make_unique<TestHost>();
        host->answer("GetMacId", std::string("linux-dev-flow"));
        store = std::make_unique<e2e::TestStore>(*host, engine::Settings::get().storeKey());
        ZQMData::getInstance()->firstLobbyEntry = true;
        ZQMData::getInstance()->discountProductCode.clear();
        ZQMData::getInstance()->noMoneyProductCode.clear();
        // Both notifications append their own name to `posts`, so repeats stay countable. The
        // callbacks capture this fixture and are registered under `watch`, which is how TearDown
        // removes them.
        for (const char* name : {"N_LISTCALLBACK", "N_SLOTFINISHCALLBACK"})
            ZQNotification::add(&watch, [this, name](engine::Ref*) { posts.push_back(name); }, name);
        root = GameScene::create();
        engine::Director::getInstance()->runWithScene(root);
        runFrames(1);
    }
    // The observers go first because their callbacks write into this fixture. The engine is torn
    // down while the server still runs, and the store is released before the host it was given by
    // reference.
    void TearDown() override {
        ZQNotification::removeAll(&watch);
        EngineTest::TearDown();
        server.stop();
        store.reset();
        host.reset();
    }
    // Null unless the root is in lobby mode and the current screen really is the lobby, so waits
    // can call it during a screen change.
    CustomsScene* lobby() const {
        return root->getScreenMode() == GameScene::ModeLobby ? dynamic_cast<CustomsScene*>(root->getCurrentScreen())
                                                             : nullptr;
    }
    // Done only when the room panel exists as well, since the scene can be current before its
    // panel is there.
    bool enterLobby() {
        root->switchToMain(0);
        return pumpUntil([this] { return lobby() && lobby()->getRoomPanel(); }, 10);
    }
    Advertising* ads() const { return lobby() ? dynamic_cast<Advertising*>(lobby()->getChildByName("Advertising")) : nullptr; }
    // An empty string means either that there is no ads node or that the node has no page yet.
    // Tests that must tell these apart check `ads()` too.
    std::string shownPage() const {
        Advertising* a = ads();
        return a && a->getPage() ? a->getPage()->getName() : "";
    }
    bool pageShown(const std::string& name) {
        return pumpUntil([&] { return shownPage() == name; }, 10);
    }
    // A page button, once the page has arrived.
    void tapOnPage(const char* name) {
        ASSERT_TRUE(ads() && ads()->getPage());
        engine::Node* button = SlotFunction::seekNodeByName(ads()->getPage(), name);
        ASSERT_TRUE(button) << name;
        advance(Advertising::kPageIn + 0.1);
        InputSimulator::tapAt(InputSimulator::centreOf(button));
        runFrames(1);
    }
    // The comparison is by text, as one side is a std::string. The log covers everything since
    // SetUp or the last `posts.clear()`.
    size_t count(const char* post) const {
        size_t n = 0;
        for (const std::string& p : posts) n += p == post;
        return n;
    }
    // Counts instead of finding the first, so a calendar opened twice shows up as 2.
    size_t calendars() const {
        size_t n = 0;
        if (lobby())
            for (engine::Node* c : lobby()->getChildren()) n += dynamic_cast<SignIn*>(c) != nullptr;
        return n;
    }
    // The ads have gone: the queue moved on once, and its next entry (the
    // sign-in calendar) opened once.
    void expectQueueMovedOnOnce() {
        ASSERT_TRUE(pumpUntil([this] { return !ads(); }, 5));
        EXPECT_FALSE(ZQMData::getInstance()->firstLobbyEntry);
        ASSERT_TRUE(pumpUntil([this] { return calendars() == 1; }, 5));
        advance(2);
        EXPECT_EQ(count("N_LISTCALLBACK"), 1u);
        EXPECT_EQ(calendars(), 1u);
    }
    // Has to run before the lobby is entered, so that the sign-in flag is already set when the
    // lobby asks.
    void signInAtLogin() {
        LobbyPages::Overrides o;
        o.showSignIn = true;
        pages.lobby->set(o);
    }
    SlotScene* slotScene() const { return dynamic_cast<SlotScene*>(root->getCurrentScreen()); }
    // Null on any other screen, which makes "table() is not null" a usable sign that a join from
    // the lobby has finished.
    Slot* table() const { return slotScene() ? slotScene()->getSlot() : nullptr; }
    std::string user() const { return ZQMData::getInstance()->userCode; }

    testserver::Server server;
    testserver::GamePages pages;
    std::unique_ptr<TestHost> host;
    std::unique_ptr<e2e::TestStore> store;
    GameScene* root = nullptr;
    Watch watch;
    std::vector<std::string> posts;
};

TEST_F(LobbyFlowE2E, TheAdsComeFirstAPageClosesABuyIsPaidAndASecondLobbyShowsNone) {
    signInAtLogin();
    ASSERT_TRUE(enterLobby());
    ASSERT_TRUE(pageShown("Moneyless1"));
    EXPECT_EQ(ads()->getLocalZOrder(), 4);
    EXPECT_EQ(calendars(), 0u);  // the calendar waits behind the ads
    EXPECT_EQ(ZQMData::getInstance()->discountProductCode, "limited_499");
    EXPECT_EQ(ZQMData::getInstance()->noMoneyProductCode, "nomoney_199");
    // Every ads request so far must carry the user code and nothing else; requests to other routes
    // are skipped.
    for (const auto& r : server.requests()) {
        if (r.route != "advertisement.asp") continue;
        EXPECT_EQ(r.body, "userCode=" + user());
    }

    // Closing the first page brings up the second within the single frame that the helper runs, so
    // no wait is needed before the check.
    tapOnPage("btn_close");
    ASSERT_EQ(shownPage(), "Moneyless2");
    // Read before the tap, because the server may credit the purchase at any point after it.
    const long long before = server.balance(user());
    tapOnPage("btn_getit");
    const auto buys = host->callsTo("OtherPay");
    ASSERT_EQ(buys.size(), 1u);
    EXPECT_EQ(buys[0].integer(1), 2);
    EXPECT_EQ(buys[0].text(2), "promo_299");
    // The first ten characters are exactly the length of "&AdProp=-1"; whatever follows is left
    // unchecked.
    EXPECT_EQ(root->purchaseExtra.substr(0, 10), "&AdProp=-1");
    // The dialog marks the end of the payment round trip, so the server's balance has to include
    // the 60000 by then.
    ASSERT_TRUE(pumpUntil([] { return !paytest::dialogs().empty(); }, 10));
    EXPECT_EQ(server.balance(user()), before + 60000);
    // Until the player presses the success dialog's OK the page stays.
    ASSERT_TRUE(ads());
    EXPECT_EQ(count("N_LISTCALLBACK"), 0u);
    ASSERT_TRUE(paytest::pressOk());
    runFrames(1);
    expectQueueMovedOnOnce();
    EXPECT_EQ(ZQMData::getInstance()->money, server.balance(user()));

    // A table and back: the second lobby asks again and shows nothing.
    root->swithToGameLoad(1, "-1", ZQMData::Multi);
    ASSERT_TRUE(pumpUntil([this] { return table() != nullptr; }, 10));
    advance(0.5);
    // Taken while still at the table, so the one request expected below can only come from the
    // second lobby.
    const int asked = server.count("advertisement.asp");
    table()->MSG_ToCustoms(nullptr);
    bool shown = false;
    // The flag is updated on each poll, so a page that appears and vanishes before the final state
    // is still caught. Waiting for the request as well keeps the missing ads node from passing
    // before the lobby has asked.
    ASSERT_TRUE(pumpUntil([&] {
        shown |= !shownPage().empty();
        return lobby() && server.count("advertisement.asp") == asked + 1 && !ads();
    }, 10));
    EXPECT_FALSE(shown);
}

TEST_F(LobbyFlowE2E, MoreOpensTheShopTabAndALevelPageJoinsItsLevel) {
    signInAtLogin();
    ASSERT_TRUE(enterLobby());
    ASSERT_TRUE(pageShown("Moneyless1"));
    // "more" is pressed on the second page, so it also shows that the button ends the ads from a
    // page other than the first.
    tapOnPage("btn_close");
    tapOnPage("btn_more");
    EXPECT_EQ(lobby()->getCurrentTab(), "btn_sale");
    expectQueueMovedOnOnce();

    // Another run's first lobby: the level page's button joins level 3.
    ZQMData::getInstance()->firstLobbyEntry = true;
    pages.ads->setBody(AdPages::bodyWith(
        R"([{"advertisementSort":"1","advertisementCode":"3","checkType":"0","bigType":"0"}])"));
    // Level 1 is joined only to leave the lobby and return to it. It differs from the advertised
    // level 3, so the later level check cannot be met by this table.
    root->swithToGameLoad(1, "-1", ZQMData::Multi);
    ASSERT_TRUE(pumpUntil([this] { return table() != nullptr; }, 10));
    advance(0.5);
    table()->MSG_ToCustoms(nullptr);
    ASSERT_TRUE(pumpUntil([this] { return lobby() != nullptr; }, 10));
    ASSERT_TRUE(pageShown("Moneyless1"));
    tapOnPage("btn_getit");
    EXPECT_FALSE(ZQMData::getInstance()->firstLobbyEntry);
    // The page was shown in the lobby, where `table()` is null, so a table here is the newly
    // joined one. Its level 3 comes from "advertisementCode" in the reply.
    ASSERT_TRUE(pumpUntil([this] { return table() != nullptr; }, 15));
    EXPECT_EQ(table()->getLevel(), 3);
    EXPECT_EQ(table()->getLevelType(), ZQMData::Multi);
}

TEST_F(LobbyFlowE2E, TheOutOfChipsOfferBuysTheProductTheAdsReplyNamed) {
    // An empty page list closes the ads at once, yet the reply still carries the product codes,
    // and the offer below depends on one of them.
    pages.ads->setBody(AdPages::bodyWith("[]"));
    ASSERT_TRUE(enterLobby());
    ASSERT_TRUE(pumpUntil([this] { return !ads(); }, 10));
    root->swithToGameLoad(1, "-1", ZQMData::Multi);
    ASSERT_TRUE(pumpUntil([this] { return table() != nullptr; }, 10));
    Slot* slot = table();
    advance(0.5);
    // Queued before the tap so that the spin gets this reply; code "0003" is what makes the table
    // open the offer.
    pages.spins->push({Kind::Code, "0003", true});
    InputSimulator::tapAt(InputSimulator::centreOf(SlotFunction::seekNodeByName(slot, "btn_start")));
    Moneyless* offer = nullptr;
    ASSERT_TRUE(pumpUntil([&] { return (offer = childOf<Moneyless>(slot)) != nullptr; }, 10));
    // The offer slides in, so its button's centre is only right for tapping once the slide is
    // over.
    advance(Moneyless::kSlideIn);
    const long long before = server.balance(user());
    InputSimulator::tapAt(InputSimulator::centreOf(SlotFunction::seekNodeByName(offer, "btn_getit")));
    runFrames(1);
    const auto buys = host->callsTo("OtherPay");
    ASSERT_EQ(buys.size(), 1u);
    EXPECT_EQ(buys[0].text(2), "nomoney_199");
    ASSERT_TRUE(pumpUntil([] { return !paytest::dialogs().empty(); }, 10));
    EXPECT_EQ(server.balance(user()), before + 80000);
}

TEST_F(LobbyFlowE2E, AWaitingLobbyWheelTurnsFirstAndThePagesFollowItsEndScreen) {
    // The last argument, "1", makes the wheel run on entry; the list holds a single page, sort
    // "3", which is the page named Moneyless3.
    pages.ads->setBody(AdPages::bodyWith(
        R"([{"advertisementSort":"3","advertisementCode":"","checkType":"0","bigType":"2"}])", "1"));
    ASSERT_TRUE(enterLobby());
    bool early = false;
    // `early` records any page seen while the wheel is still turning, not just one present when
    // the end screen appears.
    ASSERT_TRUE(pumpUntil([&] {
        early |= !shownPage().empty();
        return childOf<Fruit_End>(lobby()) != nullptr;
    }, 30));
    advance(1.0);
    EXPECT_FALSE(early || !shownPage().empty());
    // The node must exist although it shows nothing: the ads are being held back, not already
    // finished.
    ASSERT_TRUE(ads());
    Fruit_End* end = childOf<Fruit_End>(lobby());
    InputSimulator::tapAt(InputSimulator::centreOf(SlotFunction::seekNodeByName(end, "btn_lobby")));
    runFrames(2);
    EXPECT_EQ(childOf<Fruit_End>(lobby()), nullptr);
    ASSERT_TRUE(pageShown("Moneyless3"));
}

TEST_F(LobbyFlowE2E, ALobbyWheelWhoseListFailsStillReleasesTheAdsAndTheLobbyTakesTouches) {
    pages.ads->setBody(AdPages::bodyWith(
        R"([{"advertisementSort":"3","advertisementCode":"","checkType":"0","bigType":"2"}])", "1"));
    // Only the wheel's own request fails. The ads reply still arrives and still asks for the wheel
    // first, so the wheel opens and then has to report the failure.
    server.setPageFault("roulette.asp", testserver::Fault::of(testserver::Fault::Kind::Status500));
    ASSERT_TRUE(enterLobby());
    csDialog* failure = nullptr;
    // The dialog is looked for under the wheel, not the lobby, because the wheel owns it and its
    // OK button takes both away.
    ASSERT_TRUE(pumpUntil([&] {
        Fruit* wheel = childOf<Fruit>(lobby());
        failure = wheel ? childOf<csDialog>(wheel) : nullptr;
        return failure != nullptr;
    }, 10));
    EXPECT_EQ(failure->getTag(), WheelModel::kCloseTag);
    ASSERT_TRUE(ads());
    EXPECT_EQ(shownPage(), "");
    InputSimulator::tapAt(InputSimulator::centreOf(SlotFunction::seekNodeByName(failure, "btn_ok")));
    runFrames(2);
    EXPECT_EQ(childOf<Fruit>(lobby()), nullptr);
    ASSERT_TRUE(pageShown("Moneyless3"));
    tapOnPage("btn_getit");  // "bigType" "2": closes, and it was the last page
    ASSERT_TRUE(pumpUntil([this] { return !ads(); }, 5));
    // A leftover layer from the wheel or the ads would swallow this tap, so the tab change shows
    // that the lobby has its input back.
    ASSERT_TRUE(InputSimulator::tap("btn_leaders"));
    runFrames(2);
    EXPECT_EQ(lobby()->getCurrentTab(), "btn_leaders");
}

TEST_F(LobbyFlowE2E, FailedAttemptsAreRetriedAndWhenAllThreeFailTheNodeCloses) {
    // Both rounds end at three requests. With 2 failures the third attempt is answered and pages
    // appear; with 3 every attempt is dropped and the node gives up. Dropped requests are counted
    // too.
    for (int failures : {2, 3}) {
        SCOPED_TRACE(failures);
        ZQMData::getInstance()->firstLobbyEntry = true;
        testserver::Fault drop = testserver::Fault::of(testserver::Fault::Kind::Close);
        drop.times = failures;
        server.setPageFault("advertisement.asp", drop);
        // Taken per round, because the server's count keeps growing across rounds.
        const int before = server.count("advertisement.asp");
        // The second round starts in the lobby, so a new one is reached by way of a table.
        if (failures == 2) {
            ASSERT_TRUE(enterLobby());
        } else {
            root->swithToGameLoad(1, "-1", ZQMData::Multi);
            ASSERT_TRUE(pumpUntil([this] { return table() != nullptr; }, 10));
            advance(0.5);
            table()->MSG_ToCustoms(nullptr);
            ASSERT_TRUE(pumpUntil([this] { return lobby() != nullptr; }, 10));
        }
        bool shown = false;
        // Stops at whichever comes first, a page or the third request.
        ASSERT_TRUE(pumpUntil([&] {
            shown |= !shownPage().empty();
            return shown || server.count("advertisement.asp") == before + 3;
        }, 20));
        if (failures == 2) {
            ASSERT_TRUE(pageShown("Moneyless1"));
            while (ads() && !shownPage().empty()) tapOnPage("btn_close");
        } else {
            EXPECT_FALSE(shown);
        }
        ASSERT_TRUE(pumpUntil([this] { return !ads(); }, 5));
        EXPECT_FALSE(ZQMData::getInstance()->firstLobbyEntry);
        // Leaves time for a fourth attempt, which would push the count past three.
        advance(6);
        EXPECT_EQ(server.count("advertisement.asp"), before + 3);
        server.clearFaults();
    }
}

TEST_F(LobbyFlowE2E, SignInRowsOfAPollStandBehindTheBackKeysExitDialog) {
    pages.ads->setBody(AdPages::bodyWith("[]"));
    LobbyPages::Overrides o;
    o.offlineMoney = 1500;
    pages.lobby->set(o);
    // Polls are answered in the order queued: first five rows of known types, then a single
    // unknown one.
    pages.lobby->queuePoll(LobbyPages::Poll::EveryReward);
    pages.lobby->queuePoll(LobbyPages::Poll::UnknownReward);
    ASSERT_TRUE(enterLobby());
    ASSERT_TRUE(pumpUntil([this] { return !ads() && lobby()->signInRows().size() == 5; }, 10));
    InputSimulator::backKey();
    runFrames(1);
    auto* dialog = dynamic_cast<Exitlayer*>(lobby()->getChildByName("Exitlayer"));
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->getLocalZOrder(), 4);
    // The unlock row chose the picture (level 5's), padlocked, with the prop on it.
    EXPECT_EQ(dialog->getChoice().kind, 2);
    ASSERT_NE(dialog->getPicture(), nullptr);
    EXPECT_EQ(dialog->getPicture()->getChildren().size(), 2u);
    auto* rows = dynamic_cast<engine::ListView*>(SlotFunction::seekNodeByName(dialog->getLayout(), "pel_list"));
    ASSERT_NE(rows, nullptr);
    // Five rows came in, but the unlock row went into the picture, so 5 - 1 = 4 are left for the
    // list.
    EXPECT_EQ(rows->getItems().size(), 4u);
    engine::Node* offline = SlotFunction::seekNodeByName(dialog->getLayout(), "shadow_0");
    auto* amount = dynamic_cast<engine::Text*>(SlotFunction::seekNodeByName(offline, "txt_btn_lbl"));
    ASSERT_NE(amount, nullptr);
    EXPECT_EQ(amount->getString(), "1,500");
    // Both row shadows used in this test have a button called "btn_get", so the search starts from
    // the row and not from the whole layout.
    InputSimulator::tapAt(InputSimulator::centreOf(SlotFunction::seekNodeByName(offline, "btn_get")));
    runFrames(1);
    EXPECT_EQ(lobby()->getChildByName("Exitlayer"), nullptr);
    ASSERT_TRUE(pumpUntil([this] {
        Offline_Chips* chips = childOf<Offline_Chips>(lobby());
        return chips && chips->getAmount() == 1500;
    }, 10));
    // Removed by hand so that it does not lie over the lobby for the following steps.
    childOf<Offline_Chips>(lobby())->removeFromParent();

    // The next poll brings a row of a type nobody knows: the golds, no row.
    ASSERT_TRUE(pumpUntil([this] {
        const auto& r = lobby()->signInRows();
        return r.size() == 1 && r[0].type == 9;
    }, 20));
    InputSimulator::backKey();
    runFrames(1);
    // The earlier dialog is gone, so each press of the back key needs a fresh lookup; the old
    // pointer must not be used again.
    dialog = dynamic_cast<Exitlayer*>(lobby()->getChildByName("Exitlayer"));
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->getChoice().kind, -1);
    EXPECT_NE(dialog->getPicture(), nullptr);
    rows = dynamic_cast<engine::ListView*>(SlotFunction::seekNodeByName(dialog->getLayout(), "pel_list"));
    EXPECT_EQ(rows->getItems().size(), 0u);
    ASSERT_TRUE(InputSimulator::tap("btn_back"));
    EXPECT_EQ(lobby()->getChildByName("Exitlayer"), nullptr);
    EXPECT_FALSE(engine::Director::getInstance()->isEnded());

    // The poll says the wheel is free ("HadRouletteTime" "0"): by a second on, its button opens it.
    InputSimulator::backKey();
    runFrames(1);
    dialog = dynamic_cast<Exitlayer*>(lobby()->getChildByName("Exitlayer"));
    ASSERT_NE(dialog, nullptr);
    engine::Node* spin = SlotFunction::seekNodeByName(SlotFunction::seekNodeByName(dialog->getLayout(), "shadow_1"), "btn_get");
    advance(1.05);
    ASSERT_TRUE(spin->isVisible());
    InputSimulator::tapAt(InputSimulator::centreOf(spin));
    runFrames(1);
    EXPECT_EQ(lobby()->getChildByName("Exitlayer"), nullptr);
    Fruit* wheel = childOf<Fruit>(lobby());
    ASSERT_NE(wheel, nullptr);
    EXPECT_TRUE(wheel->getResultFlag());
    wheel->removeFromParent();
    runFrames(1);

    // Kept for last, since confirming the exit ends the director.
    InputSimulator::backKey();
    runFrames(1);
    ASSERT_TRUE(InputSimulator::tap("btn_exit"));
    EXPECT_TRUE(engine::Director::getInstance()->isEnded());
}

TEST_F(LobbyFlowE2E, ACompletedSingleLevelUnchainsTheNextWhichThePlayButtonJoins) {
    pages.ads->setBody(AdPages::bodyWith("[]"));
    ZQMData::getInstance()->setFirstGetCardLevTip(1);
    ASSERT_TRUE(enterLobby());
    ASSERT_TRUE(pumpUntil([this] { return !ads(); }, 10));
    // Queues a level-completing result, then spins, and reports whether the unlock layer appeared.
    // The result has to be queued first, or the spin would get a different reply.
    auto spinTo = [this](Slot* slot) {
        pages.spins->push(testserver::SpinHandlers::Result(Kind::LevelDone));
        InputSimulator::tapAt(InputSimulator::centreOf(SlotFunction::seekNodeByName(slot, "btn_start")));
        return pumpUntil([slot] { return slot->getChildByName(Slot::kUnlockName) != nullptr; }, 40);
    };
    root->swithToGameLoad(3, "-1", ZQMData::Single);
    ASSERT_TRUE(pumpUntil([this] { return table() != nullptr; }, 10));
    Slot* slot = table();
    advance(1.2);

    // Closed by a touch outside its tile: the queue goes on to its end.
    ASSERT_TRUE(spinTo(slot));
    auto* unlock = dynamic_cast<singleUnLock*>(slot->getChildByName(Slot::kUnlockName));
    singleItem* tile = unlock->getTile();
    // The index counts from zero: completing level 3 unlocks level 4, which is index 3.
    EXPECT_EQ(tile->getLevelIndex(), 3);  // level 4's tile
    EXPECT_TRUE(tile->getLockPanel()->isVisible());
    EXPECT_FALSE(tile->getPlayButton()->isEnabled());
    // The tile starts locked and opens through an animation, so the same two checks give opposite
    // results before and after this wait.
    advance(2);
    EXPECT_FALSE(tile->getLockPanel()->isVisible());
    EXPECT_TRUE(tile->getPlayButton()->isEnabled());
    // Drops what the spin itself posted, so the count of 1 below belongs to the closing touch.
    posts.clear();
    InputSimulator::tapAt({20, 20});
    runFrames(2);
    EXPECT_EQ(slot->getChildByName(Slot::kUnlockName), nullptr);
    EXPECT_EQ(count("N_SLOTFINISHCALLBACK"), 1u);
    // The table's queue has to reach its end before the next spin is started.
    ASSERT_TRUE(pumpUntil([slot] { return slot->getQueue().current() == "TypeFinish"; }, 20));

    // Again, played: the next level's table.
    ASSERT_TRUE(spinTo(slot));
    unlock = dynamic_cast<singleUnLock*>(slot->getChildByName(Slot::kUnlockName));
    advance(2);
    InputSimulator::tapAt(InputSimulator::centreOf(unlock->getTile()->getPlayButton()));
    // Joining replaces the table, so the old pointer is dropped before any frames run.
    slot = nullptr;
    // The level is part of the condition because the level 3 table can still be current for a
    // while, and a null check alone would accept it.
    ASSERT_TRUE(pumpUntil([this] { return table() && table()->getLevel() == 4; }, 20));
    EXPECT_EQ(table()->getLevelType(), ZQMData::Single);
    // Checked on the server as well: the last join asked for level 4, and kind "1" is how a Single
    // table is sent.
    EXPECT_EQ(server.joins().back().level, "4");
    EXPECT_EQ(server.joins().back().kind, "1");

    // The account's map now has four levels open.
    table()->MSG_ToCustoms(nullptr);
    ASSERT_TRUE(pumpUntil([this] { return lobby() && !ads(); }, 10));
    advance(1.0);
    ASSERT_TRUE(InputSimulator::tap("btn_adventure"));
    singleLevel* map = nullptr;
    // `map` is assigned inside the condition, so it holds the map of the last poll, the one that
    // had its tiles.
    ASSERT_TRUE(pumpUntil([&] { return e2e::hasTiles(map = e2e::shownMap(lobby()), 5); }, 10));
    EXPECT_EQ(e2e::openTiles(map), 4);
}

} // namespace
