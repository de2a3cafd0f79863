/*
 * Drives the lobby screen from outside, through login replies, widget taps, posted notifications
 * and the back key, then reads the result back from widgets, the ZQMData singleton and recorded
 * host calls. A test normally opens the lobby with a JSON reply, lets frames or seconds pass so
 * the lobby can settle, and then checks. After recordSeams(true), the screens the lobby asks for
 * are logged in calls by Screen, with the arguments they were given. ZQMData, the Director and
 * Customs_level::isInsingle are shared beyond one lobby object, so what one step leaves there is
 * visible to the next.
 */
#include <algorithm>
#include <string>
#include <vector>

#include "engine/net/HttpClient.h"
#include "engine/net/ScriptedHttpTransport.h"
#include "engine/services/BoxedBool.h"
#include "engine/services/BoxedString.h"
#include "engine/widgets/LoadingBar.h"
#include "engine/widgets/Text.h"
#include "game/economy/feedback.h"
#include "game/framework/ZQNotification.h"
#include "tests/game/lobby/LobbyTestSupport.h"

namespace {

using engine::InputSimulator;
using engine::Widget;
using lobbytest::loginReply;
using Screen = LobbyScreens::Screen;

class CustomsSceneTest : public lobbytest::LobbyTest {
protected:
    std::string text(const std::string& name) const {
        auto* t = dynamic_cast<engine::Text*>(node(name));
        return t ? t->getString() : "<none>";
    }
    // The selected tab is the one drawn not bright, so a correct bar gives 1. A tab that is
    // missing or is no Widget is not counted, which would also show as a wrong number.
    int notBright() const {
        int n = 0;
        for (const char* tab : {"btn_lobby", "btn_leaders", "btn_friends", "btn_sale"})
            if (auto* w = dynamic_cast<Widget*>(node(tab)); w && !w->isBright()) ++n;
        return n;
    }
    // The default detail is a marker meaning that the second text is not compared. Passing a
    // detail narrows the count to calls whose second text equals it.
    size_t eventsNamed(const std::string& name, const std::string& detail = "\x01") const {
        size_t n = 0;
        for (const auto& c : host->callsTo("appStatistics"))
            if (c.text(0) == name && (detail == "\x01" || c.text(1) == detail)) ++n;
        return n;
    }
};

TEST_F(CustomsSceneTest, LoginReplyQueuesAdsSignInRatingThenShopAndRunsOnlyTheFront) {
    recordSeams(true);  // the ads stay open: nothing moves the queue on
    // The flags are spread over two objects of param, and the level comes as the string "5" yet
    // must be stored as the number 5. The next test sends its level as a bare number.
    CustomsScene* l = openLobby(R"({"code":"0001","param":[{"isShwoSign":1},{"isFirst":1,"level":"5"}]})", 1);
    ASSERT_TRUE(l);
    // The entry now showing stays in the queue until it is done, so "ads" is still listed although
    // its screen has already been built.
    EXPECT_EQ(l->getQueueNames(), (std::vector<std::string>{"ads", "signin", "rating", "shop"}));
    EXPECT_EQ(calls[Screen::Advertising].size(), 1u);
    EXPECT_TRUE(calls[Screen::SignIn].empty());
    EXPECT_TRUE(calls[Screen::feedbackdialog].empty());
    EXPECT_EQ(l->getCurrentTab(), "btn_lobby");
    EXPECT_EQ(ZQMData::getInstance()->level, 5);
    EXPECT_EQ(host->countOf("tapjoyaction"), 1u);
}

TEST_F(CustomsSceneTest, AdNetworkCallOnlyAboveLevelTwo) {
    // Level 2 is the boundary value: no tapjoyaction here, while level 5 in the test above gives
    // one. The setTDLevel call does not depend on that limit.
    openLobby(R"({"code":"0001","param":[{"level":2}]})");
    EXPECT_EQ(host->countOf("tapjoyaction"), 0u);
    EXPECT_EQ(host->callsTo("setTDLevel").size(), 1u);
}

TEST_F(CustomsSceneTest, ACheckpointObjectIsStoredButBindsNoTileAndSkipsTheOrdering) {
    // The checkpoint data is an object here, not a list. Its text is kept as received, but no tile
    // gets a value from it.
    openLobby(loginReply("", R"({"needMoney":5})"));
    EXPECT_EQ(ZQMData::getInstance()->roomList, R"({"needMoney":5})");
    for (int i = 0; i < 14; ++i) EXPECT_TRUE(tile(i)->getValueSlot().isNull()) << i;
    // The tap itself has to land; what it must not do is leave the lobby, since the tile has no
    // room bound to it.
    ASSERT_TRUE(tapTile(tile(0)));
    EXPECT_EQ(root->getScreenMode(), GameScene::ModeLobby);
}

TEST_F(CustomsSceneTest, HeaderSettlesFromTheReply) {
    openLobby();
    // The header numbers count up over time, so the final texts can be read only after the
    // counting has run out.
    advance(20.0);
    EXPECT_EQ(text("lbl_money"), "125,000");
    EXPECT_EQ(text("lbl_level"), "5");
    EXPECT_EQ(text("lbl_viplev"), "1");
    auto* bar = dynamic_cast<engine::LoadingBar*>(node("Loading_lev"));
    ASSERT_TRUE(bar);
    EXPECT_FLOAT_EQ(bar->getPercent(), 34.0f);
    EXPECT_EQ(lobby()->getWheelCountdown(), -1);
    // Point_Money must hold the world position of the label's anchor point, so the expected value
    // is worked out from the node and not written as fixed coordinates.
    engine::Vec2 p = CustomsScene::Point_Money;
    engine::Node* money = node("lbl_money");
    EXPECT_EQ(p, money->convertToWorldSpace(money->getAnchorPointInPoints()));
}

TEST_F(CustomsSceneTest, BalancesCountToNewValuesAndBadgesFollowTheirTexts) {
    openLobby();
    // Money changes through updateMoney with no post of its own here, while chip is a plain field
    // that is written first and then announced with N_SETCHIP.
    ZQMData::getInstance()->updateMoney(2500000);
    ZQMData::getInstance()->chip = "1234";
    ZQNotification::post("N_SETCHIP");
    advance(25.0);
    EXPECT_EQ(text("lbl_money"), "2,500,000");
    EXPECT_EQ(text("lbl_coin"), "1,234");

    // The badge shows for a count above zero; zero, negative, non-numeric and empty texts hide it.
    // The cases share one lobby, so "7" after "0" also proves that a hidden badge comes back.
    struct Case {
        const char* count;
        bool shown;
    } cases[] = {{"2", true}, {"0", false}, {"7", true}, {"-3", false}, {"abc", false}, {"", false}};
    for (const auto& c : cases) {
        lobby()->Newfeiends(c.count);
        EXPECT_EQ(node("img_feiendNum")->isVisible(), c.shown) << c.count;
        if (c.shown) {
            EXPECT_EQ(text("lbl_feiendNum"), c.count);
        }
    }
}

TEST_F(CustomsSceneTest, ExperienceOfZeroNeededShowsAnEmptyBar) {
    // With both values zero, a plain ratio would be 0/0. The bar must read 0 percent, and a NaN
    // would fail this comparison.
    openLobby(R"({"code":"0001","param":[{"lastEmpiricValue":0,"totalLevelValue":0}]})");
    EXPECT_FLOAT_EQ(dynamic_cast<engine::LoadingBar*>(node("Loading_lev"))->getPercent(), 0.0f);
}

TEST_F(CustomsSceneTest, TabsLeaveOneSelectedLookAndTheTickPollsOnlyOnTheRoomsTab) {
    recordSeams(true);
    CustomsScene* l = openLobby();
    // Tick 0 ran at the first header fill, 1.5 s ago.
    EXPECT_EQ(l->getPollRequests(), 1);
    // Ticks are a second apart, so 1.5 + 26.9 = 28.4 s means that tick 28 has run without a poll.
    // One more second reaches 29.4 s and takes in tick 29.
    advance(26.9);
    EXPECT_EQ(l->getPollRequests(), 1);
    advance(1.0);
    EXPECT_EQ(l->getPollRequests(), 2);  // tick 29

    // The order matters: btn_lobby comes last, so the checks after the loop start on the rooms tab
    // with its tick running again.
    for (const char* tab : {"btn_leaders", "btn_sale", "btn_lobby"}) {
        ASSERT_TRUE(InputSimulator::tap(tab)) << tab;
        runFrames(2);
        EXPECT_EQ(l->getCurrentTab(), tab);
        // The count of one and the check on the tapped tab work together: exactly one tab has the
        // selected look, and it is this one.
        EXPECT_EQ(notBright(), 1) << tab;
        EXPECT_FALSE(dynamic_cast<Widget*>(node(tab))->isBright());
    }
    // Back on the rooms tab: the counter was reset, so its first tick polls.
    int before = l->getPollRequests();
    EXPECT_TRUE(l->isTicking());
    advance(1.0);
    EXPECT_EQ(l->getPollRequests(), before + 1);

    InputSimulator::tap("btn_leaders");
    runFrames(2);
    EXPECT_FALSE(l->isTicking());
    before = l->getPollRequests();
    // Forty seconds is longer than the 29 ticks between polls, so a tick still running would have
    // raised the count.
    advance(40.0);
    EXPECT_EQ(l->getPollRequests(), before);
    // One ranking panel comes from the loop above and one from the tap just made: each visit to
    // the tab builds a new panel.
    ASSERT_EQ(calls[Screen::RankingList].size(), 2u);
    EXPECT_EQ(l->getContent()->getChildByTag(CustomsScene::kTagLeaders)->getLocalZOrder(), 2);
}

TEST_F(CustomsSceneTest, VipPageFlagFromTnVipClearedByTabTapsKeptByJumps) {
    recordSeams(true);
    CustomsScene* l = openLobby();
    // The VIP button leads to the same tab as btn_sale; the flag handed to the shop is what sets
    // the two apart.
    ASSERT_TRUE(InputSimulator::tap("tn_vip"));
    ASSERT_EQ(calls[Screen::Shop].size(), 1u);
    EXPECT_TRUE(calls[Screen::Shop].back().flag);
    EXPECT_EQ(l->getCurrentTab(), "btn_sale");

    InputSimulator::tap("btn_lobby");
    runFrames(2);
    EXPECT_FALSE(l->isVipPage());
    // Sets the flag again after the tab tap cleared it, so that the jumps below have something to
    // keep.
    l->toVipShop(nullptr);
    l->Jump();  // re-open as a jump would
    EXPECT_TRUE(calls[Screen::Shop].back().flag);
    // Jumps away and back. The same trip made by tapping btn_lobby would have cleared the flag, as
    // the end of this test shows.
    ZQNotification::post("N_JUMPTO", engine::BoxedString::create("btn_lobby"));
    ZQNotification::post("N_JUMPTO", engine::BoxedString::create("btn_sale"));
    EXPECT_TRUE(calls[Screen::Shop].back().flag);
    EXPECT_TRUE(l->isVipPage());
    InputSimulator::tap("btn_lobby");
    runFrames(2);
    InputSimulator::tap("btn_sale");
    EXPECT_FALSE(calls[Screen::Shop].back().flag);
}

TEST_F(CustomsSceneTest, ChipButtonOpensOfflineChipsAndChangesNoTabLookOrTick) {
    recordSeams(true);
    CustomsScene* l = openLobby();
    // This button is not one of the four tabs: its dialog opens over the rooms tab, which stays
    // current, keeps its look and goes on ticking.
    ASSERT_TRUE(InputSimulator::tap("btn_chip"));
    EXPECT_EQ(l->getCurrentTab(), "btn_lobby");
    EXPECT_EQ(notBright(), 1);
    EXPECT_FALSE(dynamic_cast<Widget*>(node("btn_lobby"))->isBright());
    EXPECT_TRUE(l->isTicking());
    EXPECT_EQ(calls[Screen::Offline_Chips].size(), 1u);
    EXPECT_EQ(eventsNamed("35"), 1u);
}

TEST_F(CustomsSceneTest, OpenBenefiCollectsTheOfflineChipsWithoutTheirDialog) {
    // Each case gives the server's answer and whether the chips count as collected; an answer that
    // does not credit must leave both the balance and the waiting amount as they were.
    struct Case {
        const char* name;
        engine::ScriptedHttpTransport::Answer answer;
        bool credited;
    };
    // In the paid case the balance must end at the reply's totalMoney, 125500. The "no total" case
    // carries the success code 0001 without that field, so the code alone must not credit
    // anything.
    const Case cases[] = {
        {"paid", engine::ScriptedHttpTransport::reply(
                     200, R"({"code":"0001","msg":"","param":[{"totalMoney":125500,"offlineMoney":500}]})"),
         true},
        {"refused", engine::ScriptedHttpTransport::reply(200, R"({"code":"0005","msg":"no","param":[]})"), false},
        {"no total", engine::ScriptedHttpTransport::reply(200, R"({"code":"0001","msg":"","param":[{}]})"), false},
        {"not JSON", engine::ScriptedHttpTransport::reply(200, "<html>"), false},
        {"lost", engine::ScriptedHttpTransport::failure("connection closed"), false},
    };
    auto http = engine::ScriptedHttpTransport::make();
    engine::HttpClient::getInstance()->setTransport(http);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The transport outlives the loop pass, so the previous case's answer has to be dropped
        // first.
        http->clearRules();
        // The specific rule is added before the catch-all below, whose empty pattern matches every
        // request; the earlier rule has to win for the case's answer to be used.
        http->when("freeMoney.asp", c.answer);
        // The lobby's own posts go first on the one queue; refused, they let it go on.
        http->when("", engine::ScriptedHttpTransport::reply(200, R"({"code":"0009","msg":"","param":[]})"));
        CustomsScene* l = openLobby(loginReply(R"(,"offlineMoney":500)"));
        ASSERT_NE(l, nullptr);
        ASSERT_EQ(l->getOfflineChips(), 500);
        const long long before = ZQMData::getInstance()->money;
        // Taken after the lobby has opened, so its own posts are not counted and the notification
        // accounts for exactly one more request.
        const size_t sent = http->records().size();
        ZQNotification::post("N_OpenBenefi");
        runFrames(3);
        ASSERT_EQ(http->records().size(), sent + 1);
        const std::string& body = http->records().back().exchange.body;
        EXPECT_NE(body.find("type=1"), std::string::npos);
        EXPECT_NE(body.find("md5="), std::string::npos);
        EXPECT_EQ(ZQMData::getInstance()->money, c.credited ? 125500 : before);
        EXPECT_EQ(l->getOfflineChips(), c.credited ? 0 : 500);
    }
}

TEST_F(CustomsSceneTest, RoomsTabRetappedWithTheMapShownGivesTheGridBackInTheSamePanel) {
    CustomsScene* l = openLobby();
    // Kept to compare pointers later: tapping the current tab must show the grid in the existing
    // panel and not build another.
    Customs_level* before = l->getRoomPanel();
    before->toSingle();
    EXPECT_FALSE(before->getRoomLayout()->isVisible());
    InputSimulator::tap("btn_lobby");
    advance(1.1);
    EXPECT_EQ(l->getRoomPanel(), before);
    EXPECT_TRUE(before->getRoomLayout()->isVisible());
    EXPECT_TRUE(Customs_level::isInsingle);  // only the back key clears it
}

TEST_F(CustomsSceneTest, BackKeyPaths) {
    // The map comes first: with it shown, the key returns to the grid. Otherwise sign-in rows lead
    // to the exit dialog, and the game ends when there are no rows or the dialog cannot be made.
    struct Case {
        const char* what;
        bool map;
        bool rows;
        bool exitBuilt;
        bool ends;
        bool exitSeamNull = false;
    } cases[] = {
        {"map shown", true, false, false, false},
        {"no sign-in rows", false, false, false, true},
        {"rows, exit dialog gives none", false, true, false, true, true},
        {"rows, exit dialog recorded", false, true, true, false},
        {"rows, the exit dialog itself", false, true, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case gets a fresh fixture, because an ended Director, replaced factories and the
        // static isInsingle would otherwise carry over into the next one.
        TearDown();
        SetUp();
        if (c.exitBuilt) recordSeams(true);
        if (c.exitSeamNull)
            LobbyScreens::setFactory(Screen::Exitlayer, [](const LobbyScreens::Args&) -> engine::Node* { return nullptr; });
        CustomsScene* l = openLobby();
        if (c.map) l->getRoomPanel()->toSingle();
        // One row is enough to turn the back key from ending the game to asking through the exit
        // dialog.
        if (c.rows) l->signInRows().push_back({1, "500", ""});
        InputSimulator::backKey();
        advance(1.1);
        EXPECT_EQ(engine::Director::getInstance()->isEnded(), c.ends);
        if (c.map) {
            EXPECT_FALSE(Customs_level::isInsingle);
            EXPECT_TRUE(l->getRoomPanel()->getRoomLayout()->isVisible());
        }
        if (c.exitBuilt) {
            ASSERT_EQ(calls[Screen::Exitlayer].size(), 1u);
            EXPECT_EQ(calls[Screen::Exitlayer][0].rows.size(), 1u);
            EXPECT_EQ(calls[Screen::Exitlayer][0].countdown, -1);
            EXPECT_TRUE(l->getChildByName("Exitlayer"));
        }
        if (c.rows && !c.ends) {
            engine::Node* dialog = l->getChildByName("Exitlayer");
            ASSERT_TRUE(dialog);
            EXPECT_EQ(dialog->getLocalZOrder(), 4);
        }
    }
}

TEST_F(CustomsSceneTest, APopupHoldingTheBackKeyKeepsItFromTheLobby) {
    openLobby();
    int popupBacks = 0;
    engine::Node* popup = engine::Node::create();
    // No sign-in rows exist here, so a key that reached the lobby would end the game. The isEnded
    // check below therefore proves that the popup kept it.
    root->AddKeyListener(popup, [&popupBacks] { ++popupBacks; });
    InputSimulator::backKey();
    EXPECT_EQ(popupBacks, 1);
    EXPECT_FALSE(engine::Director::getInstance()->isEnded());
    // The listener refers to the local counter and the popup was not put on the stage, so it has
    // to be taken off by hand before the test returns.
    root->removeKeyListener(popup);
}

TEST_F(CustomsSceneTest, WheelWithoutObjectGetsFalseAndEachSeamAddsItsNodeWhereThePartSays) {
    recordSeams(true);
    CustomsScene* l = openLobby();
    // A post without an object must read as false and not fail; the second post shows that a boxed
    // true gets through.
    ZQNotification::post("N_TOFURIT");
    ZQNotification::post("N_TOFURIT", engine::BoxedBool::create(true));
    ASSERT_EQ(calls[Screen::Fruit].size(), 2u);
    EXPECT_FALSE(calls[Screen::Fruit][0].flag);
    EXPECT_TRUE(calls[Screen::Fruit][1].flag);
    EXPECT_EQ(l->getChildByName("Fruit")->getLocalZOrder(), 4);

    InputSimulator::tap("btn_DailyTask");
    engine::Node* tasks = l->getChildByTag(CustomsScene::kTagDailyTask);
    ASSERT_TRUE(tasks);
    EXPECT_EQ(tasks->getLocalZOrder(), 2);
    EXPECT_EQ(tasks->getAnchorPoint(), engine::Vec2(0.5f, 0.5f));
    EXPECT_EQ(eventsNamed("36"), 1u);

    ZQNotification::post("N_SHOWFEEDBACKLAYER");
    engine::Node* form = l->getChildByName("feedbackLayer");
    ASSERT_TRUE(form);
    engine::Vec2 p = panel()->GetFeedBackP();
    // The anchor is the feedback point as a fraction of a 720 by 1280 area, so x = 360 would give
    // 0.5. The form then scales around that point.
    EXPECT_NEAR(form->getAnchorPoint().x, p.x / 720, 1e-4);
    EXPECT_NEAR(form->getAnchorPoint().y, p.y / 1280, 1e-4);

    // Here the posted object is itself the node to add, and the lobby becomes its parent.
    engine::Node* added = engine::Node::create();
    ZQNotification::post("N_MAINADDCHILD", added);
    EXPECT_EQ(added->getParent(), l);
    EXPECT_EQ(added->getLocalZOrder(), 4);
}

TEST_F(CustomsSceneTest, ATabWhosePanelCannotBeMadeStillSwitchesAndLeavesTheContentEmpty) {
    CustomsScene* l = openLobby();
    // Replaced once the lobby is open, so the null reaches the tab switch, which has to go through
    // without a panel to add.
    LobbyScreens::setFactory(Screen::RankingList, [](const LobbyScreens::Args&) -> engine::Node* { return nullptr; });
    InputSimulator::tap("btn_leaders");
    runFrames(2);
    EXPECT_EQ(l->getCurrentTab(), "btn_leaders");
    EXPECT_EQ(l->getContent()->getChildByTag(CustomsScene::kTagLeaders), nullptr);
}

TEST_F(CustomsSceneTest, TheFeedbackPostsOpenTheirPopupsAtZFive) {
    CustomsScene* l = openLobby();
    // The real popups are built here, since no seams are recorded, and each is recognised by its
    // class among the lobby's children.
    const struct {
        const char* post;
        std::function<bool(engine::Node*)> is;
    } cases[] = {
        {"N_SHOWFEEDINDEX", [](engine::Node* n) { return dynamic_cast<feedbackIndex*>(n) != nullptr; }},
        {"N_SHOWFEEDBOOK", [](engine::Node* n) { return dynamic_cast<feedbackBook*>(n) != nullptr; }},
        {"N_SHOWFEEDBACK", [](engine::Node* n) { return dynamic_cast<feedbackdialog*>(n) != nullptr; }},
        {"N_SHOWFEEDBACKLAYER", [](engine::Node* n) { return dynamic_cast<feedbackLayer*>(n) != nullptr; }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.post);
        ZQNotification::post(c.post);
        runFrames(1);
        engine::Node* added = nullptr;
        for (engine::Node* child : l->getChildren())
            if (c.is(child)) added = child;
        ASSERT_NE(added, nullptr);
        EXPECT_EQ(added->getLocalZOrder(), 5);
        // Cleared away so that the next case starts without this popup.
        added->removeFromParent();
    }
}

TEST_F(CustomsSceneTest, AfterTheLobbyIsGonePostsAndTheBackKeyAreHarmless) {
    openLobby();
    // Replacing the screen destroys the lobby, which must take its key listener along; the count
    // of zero below checks that.
    root->showScreen(nullptr, GameScene::ModeLevelLoader, true);
    runFrames(2);
    EXPECT_EQ(root->getKeyListenerCount(), 0u);
    // The posts have no expectation of their own: an observer left behind would be called on a
    // destroyed lobby, and surviving the loop is the test.
    for (const char* name : {"N_SETNAME", "N_SETMONEY", "N_SETVIPLEVEL", "N_SETCHIP", "N_JUMPTO", "N_SETTIME",
                             "NSETHEAD", "N_TOFURIT", "N_TOOFFLINE", "MSG_FIRSTINTO", "N_SHOWFEEDBACK",
                             "N_SHOWFEEDBACKLAYER", "N_SHOWFEEDINDEX", "N_SHOWFEEDBOOK", "N_LISTCALLBACK",
                             "N_MAINADDCHILD", "N_HIDEFREECHIPS", "N_OpenBenefi", "N_UNLOCKLEVEL"})
        ZQNotification::post(name);
    // With no sign-in rows a lobby still listening would end the game, so isEnded staying false
    // shows that nothing heard the key.
    InputSimulator::backKey();
    advance(2.0);
    EXPECT_FALSE(engine::Director::getInstance()->isEnded());
}

} // namespace
