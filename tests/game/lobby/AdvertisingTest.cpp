// The start-up ads and the exit dialog in a lobby on the virtual clock, with
// scripted replies.
#include <memory>
#include <string>
#include <vector>

#include "engine/net/HttpClient.h"
#include "engine/net/ScriptedHttpTransport.h"
#include "engine/services/BoxedBool.h"
#include "engine/services/BoxedString.h"
#include "engine/widgets/ListView.h"
#include "engine/widgets/Text.h"
#include "game/framework/ZQNotification.h"
#include "game/lobby/Advertising.h"
#include "game/lobby/Exitlayer.h"
#include "tests/game/lobby/LobbyTestSupport.h"
#include "testserver/AdPages.h"

namespace {

using engine::ScriptedHttpTransport;
using lobbytest::loginReply;
using Screen = LobbyScreens::Screen;
using testserver::AdPages;

// Runs the real ads node and exit dialog inside an open lobby and watches them from outside.
// Replies are scripted before the lobby opens, because it asks for the ads while opening; taps
// then go through the pages, and the test reads the notifications, recorded screens and requests
// that result. Time moves on only through the helpers that run frames, so delays can be checked to
// a fraction of a second. The dialog's tests build on the ads' fixture and add the dialog to the
// lobby themselves. The first-entry flag lives in shared data and is raised again before a further
// lobby that should show pages.
struct Watch : engine::Ref {};

// The bigType has no default because it decides what "btn_getit" does: "2" only closes the page,
// and "0" goes to the level loader with the code as the level.
std::string page(const char* sort, const char* big, const char* code = "") {
    return std::string(R"({"advertisementSort":")") + sort + R"(","advertisementCode":")" + code +
           R"(","checkType":"0","bigType":")" + big + R"("})";
}

class AdvertisingTest : public lobbytest::LobbyTest {
protected:
    // The scripted transport is installed after the base set-up and before a test opens its lobby,
    // so it answers the lobby's first requests.
    void SetUp() override {
        transport = ScriptedHttpTransport::make();
        lobbytest::LobbyTest::SetUp();
        engine::HttpClient::getInstance()->setTransport(transport);
        // Only the ads go back to their real screen. Sign-in and the wheel stay recorded, and the
        // tests count their openings in calls.
        recordSeams(false);
        LobbyScreens::setFactory(Screen::Advertising, nullptr);  // the real ads
        for (const char* name : {"N_TOFURIT", "N_JUMPTO", "MSG_FIRSTINTO", "N_TOOFFLINE"})
            ZQNotification::add(&watch, [this, name](engine::Ref* o) {
                // A post is stored as its name followed by its payload, such as "N_JUMPTO
                // btn_sale" or "N_TOFURIT true". With any other payload, or none, the name stands
                // alone.
                std::string what = name;
                if (auto* s = dynamic_cast<engine::BoxedString*>(o)) what += " " + s->getValue();
                if (auto* b = dynamic_cast<engine::BoxedBool*>(o)) what += b->getValue() ? " true" : " false";
                posts.push_back(what);
            }, name);
    }
    void TearDown() override {
        // The observers hold a pointer to this fixture, so they have to go before it does; a later
        // post would otherwise call into a destroyed object.
        ZQNotification::removeAll(&watch);
        lobbytest::LobbyTest::TearDown();
    }
    // A lobby whose queue has the sign-in entry after the ads.
    CustomsScene* lobbyWithAds(const std::string& body) {
        // Both replies must be in place before the lobby opens, since the request for the ads has
        // already gone out when openLobby returns.
        answerPolls();
        transport->when("advertisement.asp", ScriptedHttpTransport::reply(200, body));
        return openLobby(loginReply(R"(,"isShwoSign":1)"));
    }
    // Posts wait in one queue: a poll left unanswered would hold later ones.
    void answerPolls() {
        transport->when("scatterinfo.asp", ScriptedHttpTransport::reply(200, R"({"code":"0001","msg":"","param":[]})"));
    }
    // Looks the node up by name at each call, so a test never keeps a pointer to ads that have
    // already been removed. The result is null with no lobby as well as with no ads.
    Advertising* ads() const { return lobby() ? dynamic_cast<Advertising*>(lobby()->getChildByName("Advertising")) : nullptr; }
    // An empty name can mean that the ads are gone or that they are there without a page, so tests
    // that need the difference also check ads().
    std::string shownPage() const {
        Advertising* a = ads();
        return a && a->getPage() ? a->getPage()->getName() : "";
    }
    // Other requests, such as the polls, share the same records, so the ads' own are picked out by
    // their URL.
    size_t requests() const {
        size_t n = 0;
        for (const auto& r : transport->records()) n += r.exchange.url.find("advertisement.asp") != std::string::npos;
        return n;
    }
    // A failed assertion here returns from this helper only; the calling test runs on and fails at
    // its next check.
    void click(const char* name) {
        ASSERT_TRUE(ads() && ads()->getPage());
        auto* w = dynamic_cast<engine::Widget*>(SlotFunction::seekNodeByName(ads()->getPage(), name));
        ASSERT_TRUE(w) << name;
        advance(0.4);  // the page's arrival
        // The centre is taken after the wait, when the page has come to rest.
        engine::InputSimulator::tapAt(engine::InputSimulator::centreOf(w));
    }
    // The ads go within `within` seconds, and the sign-in entry opens exactly once, 0.1 s later.
    void expectQueueMovedOnOnce(double within = 0.5) {
        // Runs one frame at a time and stops as soon as the ads are gone, so the delay checked
        // below starts from that frame. With 0 no frame runs, and the ads must already be gone.
        for (int frame = 0; ads() && frame < within / kFrame; ++frame) runFrames(1);
        ASSERT_FALSE(ads());
        EXPECT_EQ(calls[Screen::SignIn].size(), 0u);
        advance(0.11);
        EXPECT_EQ(calls[Screen::SignIn].size(), 1u);
        // Two more seconds would bring out a second opening if the queue were moved on twice.
        advance(2);
        EXPECT_EQ(calls[Screen::SignIn].size(), 1u);
    }

    std::shared_ptr<ScriptedHttpTransport> transport;
    // The observers are registered under this object, which lets one call remove them all.
    Watch watch;
    std::vector<std::string> posts;
};

// The default body's three pages come in order, each close bringing the next at once. The flag is
// cleared with the last close, before the node itself has gone.
TEST_F(AdvertisingTest, PagesShowInTurnAndTheLastCloseEndsTheRunsPromotions) {
    CustomsScene* l = lobbyWithAds(AdPages::defaultBody());
    ASSERT_TRUE(l);
    ASSERT_EQ(requests(), 1u);
    EXPECT_EQ(transport->records()[0].exchange.body, "userCode=" + ZQMData::getInstance()->userCode);
    ASSERT_TRUE(ads());
    EXPECT_EQ(ads()->getLocalZOrder(), 4);
    EXPECT_EQ(ZQMData::getInstance()->discountProductCode, "limited_499");
    EXPECT_EQ(shownPage(), "Moneyless1");
    EXPECT_FLOAT_EQ(ads()->getPage()->getScaleX(), 1.0f);
    click("btn_close");
    EXPECT_EQ(shownPage(), "Moneyless2");
    click("btn_close");
    EXPECT_EQ(shownPage(), "Moneyless3");
    click("btn_getit");  // bigType "2" closes this page only
    EXPECT_FALSE(ZQMData::getInstance()->firstLobbyEntry);
    EXPECT_EQ(posts, (std::vector<std::string>{"MSG_FIRSTINTO"}));
    // The wait in click comes before its tap, so this time counts from the tap: at 0.3 s the node
    // is still there, and the 0.2 s allowed next covers the rest.
    advance(0.3);
    ASSERT_TRUE(ads());  // leaves 0.4 s later
    expectQueueMovedOnOnce(0.2);

    // A second lobby of the run asks, then closes without a page.
    ASSERT_TRUE(openLobby());
    EXPECT_EQ(requests(), 2u);
    EXPECT_EQ(shownPage(), "");
    advance(0.5);
    EXPECT_FALSE(ads());
}

TEST_F(AdvertisingTest, SkippedSortsAndEveryClosingReply) {
    struct Case {
        const char* name;
        std::string body;
        std::vector<std::string> pages;
    } cases[] = {
        {"unsafe and missing sorts skipped",
         AdPages::bodyWith("[" + page("1", "2") + "," + page("../x", "2") + "," + page("7", "2") + "," +
                           page("3", "2") + "]"),
         {"Moneyless1", "Moneyless3"}},
        {"empty list", AdPages::bodyWith("[]"), {}},
        {"no code", R"({"msg":"","param":[]})", {}},
        {"no JSON", "<html>", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // One fixture runs all the cases, so what the last one left must be undone: the cleared
        // flag, the counted screens and the old reply rule.
        ZQMData::getInstance()->firstLobbyEntry = true;
        calls.clear();
        transport->clearRules();
        CustomsScene* l = lobbyWithAds(c.body);
        ASSERT_TRUE(l);
        std::vector<std::string> seen;
        // Closes pages until none is shown, so the list holds what a player would see, in order.
        // The sort 7 has no layout and is passed over like the unsafe one.
        while (ads() && !shownPage().empty()) {
            seen.push_back(shownPage());
            click("btn_close");
        }
        EXPECT_EQ(seen, c.pages);
        // The shared helper does not fit here, as it wants the sign-in entry still unopened when
        // the ads go. Here the node may have gone during the opening, so only the final count is
        // checked.
        if (c.pages.empty()) {
            // Closed while the lobby opened.
            advance(2);
            EXPECT_FALSE(ads());
            EXPECT_EQ(calls[Screen::SignIn].size(), 1u);
        } else {
            expectQueueMovedOnOnce();
        }
        EXPECT_FALSE(ZQMData::getInstance()->firstLobbyEntry);
    }
}

TEST_F(AdvertisingTest, TransportFailuresAreRetriedThreeTimesTwoSecondsApartThenTheNodeCloses) {
    answerPolls();
    transport->when("advertisement.asp", ScriptedHttpTransport::failure("refused"));
    CustomsScene* l = openLobby(loginReply(R"(,"isShwoSign":1)"));
    ASSERT_TRUE(l);
    EXPECT_EQ(requests(), 1u);  // the lobby took 1.5 s to open
    // With the 1.5 s of opening this makes about 1.9 s since the first request, just short of the
    // retry. The next 0.2 s goes past the 2 s mark.
    advance(0.4);
    EXPECT_EQ(requests(), 1u);
    advance(0.2);
    EXPECT_EQ(requests(), 2u);
    advance(2.0);
    EXPECT_EQ(requests(), 3u);
    ASSERT_TRUE(ads());
    // The third failure leaves no attempt, so the node goes by itself and the queue moves on as
    // after a normal close.
    expectQueueMovedOnOnce();
    EXPECT_FALSE(ZQMData::getInstance()->firstLobbyEntry);
    // Longer than two retry pauses, so a fourth request would show up in the count.
    advance(5);
    EXPECT_EQ(requests(), 3u);
}

// Both ways out start from the second page and leave the third unseen. Each must end the
// promotions and take the node away at once, without the delay that follows the last close.
TEST_F(AdvertisingTest, MoreAndAVerifiedBuyEndThePromotionsAndTheQueueGoesOnOnce) {
    for (const char* exit : {"btn_more", "buy"}) {
        SCOPED_TRACE(exit);
        ZQMData::getInstance()->firstLobbyEntry = true;
        calls.clear();
        posts.clear();
        CustomsScene* l = lobbyWithAds(AdPages::defaultBody());
        ASSERT_TRUE(l);
        click("btn_close");
        ASSERT_EQ(shownPage(), "Moneyless2");
        if (std::string(exit) == "btn_more") {
            click("btn_more");
            // The whole list is compared, so this exit posts the jump and none of the other
            // watched notifications.
            EXPECT_EQ(posts, (std::vector<std::string>{"N_JUMPTO btn_sale"}));
        } else {
            // The host keeps its earlier calls, so the purchase is checked as one more than
            // before.
            const size_t before = host->callsTo("OtherPay").size();
            click("btn_getit");
            ASSERT_EQ(host->callsTo("OtherPay").size(), before + 1);
            EXPECT_EQ(host->callsTo("OtherPay").back().text(2), "promo_299");
            // Starting the purchase does not close the ads; they wait for the notification that it
            // has finished.
            ASSERT_TRUE(ads());
            ZQNotification::post("N_PAYFINISHED", engine::BoxedString::create("{}"));
        }
        EXPECT_FALSE(ads());
        EXPECT_FALSE(ZQMData::getInstance()->firstLobbyEntry);
        // The node is already gone, so no frames are allowed for it and the 0.1 s to the sign-in
        // entry counts from here.
        expectQueueMovedOnOnce(0);
    }
}

// With a wheel waiting, the node stays in the lobby without a page and holds the queue. The
// notification "N_SHOWAD" brings out the promotions from the reply it already has.
TEST_F(AdvertisingTest, AWaitingWheelOpensFirstAndThePagesFollowItsEndScreen) {
    CustomsScene* l = lobbyWithAds(AdPages::bodyWith("[" + page("3", "2") + "]", "1"));
    ASSERT_TRUE(l);
    EXPECT_EQ(posts, (std::vector<std::string>{"N_TOFURIT true"}));
    EXPECT_EQ(calls[Screen::Fruit].size(), 1u);
    EXPECT_EQ(shownPage(), "");
    ASSERT_TRUE(ads());
    ZQNotification::post("N_SHOWAD");
    EXPECT_EQ(shownPage(), "Moneyless3");
    // If this had added a page, the one close below would not be enough for the node to leave
    // within 0.45 s.
    ZQNotification::post("N_SHOWAD");  // a second end screen adds no page
    click("btn_close");
    advance(0.45);
    EXPECT_FALSE(ads());
}

// In both halves an event arrives for a node that is gone: first a reply, then the end of a
// purchase. Neither may reach the removed object or bring the ads back.
TEST_F(AdvertisingTest, TheNodeRemovedWhileItsRequestIsOutOrItsPurchaseRuns) {
    answerPolls();
    transport->when("advertisement.asp", ScriptedHttpTransport::hold());
    CustomsScene* l = openLobby();
    ASSERT_TRUE(l);
    ASSERT_TRUE(ads());
    // The polls are answered, so the first request still waiting is the one for the ads. Its index
    // is kept so that it can be answered after the removal.
    const size_t index = transport->waiting().front();
    ads()->removeFromParent();
    runFrames(2);
    transport->respond(index, 200, AdPages::defaultBody());
    runFrames(2);
    EXPECT_FALSE(ads());

    // A buy whose verification ends after the lobby is gone.
    ZQMData::getInstance()->firstLobbyEntry = true;
    transport->clearRules();
    CustomsScene* again = lobbyWithAds(AdPages::defaultBody());
    ASSERT_TRUE(again);
    click("btn_close");
    click("btn_getit");
    // Leaving for the logo takes the lobby away with the ads in it while the purchase is still
    // open.
    root->switchToLogo();
    runFrames(5);
    ZQNotification::post("N_PAYFINISHED", engine::BoxedString::create("{}"));
    runFrames(2);
    EXPECT_FALSE(lobby());
}

// The page hands over to the loader for both codes, and the promotions end either way. Only the
// loader's log line tells the known level from the unknown one.
TEST_F(AdvertisingTest, ALevelPageGoesToTheLoaderWhichRefusesALevelTheTablesLack) {
    for (const char* code : {"3", "999"}) {
        SCOPED_TRACE(code);
        ZQMData::getInstance()->firstLobbyEntry = true;
        transport->clearRules();
        // The capture starts before the lobby opens, so the loader's message cannot be missed.
        engine::LogCapture log;
        ASSERT_TRUE(lobbyWithAds(AdPages::bodyWith("[" + page("1", "0", code) + "]")));
        ASSERT_EQ(shownPage(), "Moneyless1");
        click("btn_getit");
        runFrames(2);
        EXPECT_FALSE(ZQMData::getInstance()->firstLobbyEntry);
        EXPECT_EQ(root->getScreenMode(), GameScene::ModeLevelLoader);
        const bool refused =
            log.text().find("levelDownload: no configuration for level 999 of type 1") != std::string::npos;
        // Comparing the two truths checks both directions: 999 must be refused and 3 must not.
        EXPECT_EQ(refused, std::string(code) == "999");
        advance(3);
    }
}

// Inherits the scripted lobby and adds a way to open the dialog in it with chosen rows, so the
// lobby has to be open before open is called.
class ExitlayerTest : public AdvertisingTest {
protected:
    // The lobby owns the dialog once it is added, so the returned pointer is good only until the
    // dialog is removed. A null from create is passed back for the caller to check.
    Exitlayer* open(std::vector<SignInRewardRow> rows, int countdown = -1, int offline = 0) {
        Exitlayer* e = Exitlayer::create(countdown, offline, rows);
        if (e) lobby()->addChild(e, 4);
        return e;
    }
    static engine::ListView* list(Exitlayer* e) {
        return dynamic_cast<engine::ListView*>(SlotFunction::seekNodeByName(e->getLayout(), "pel_list"));
    }
    // Both panels use the same names, such as "btn_get" and "txt_value", so the search first goes
    // to the panel and then looks inside it.
    static engine::Node* in(Exitlayer* e, const char* panel, const char* name) {
        return SlotFunction::seekNodeByName(SlotFunction::seekNodeByName(e->getLayout(), panel), name);
    }
};

TEST_F(ExitlayerTest, MainPictureAndRowsOverRowLists) {
    // An empty list lets the ads close by themselves, so the second that follows leaves a lobby
    // without them.
    transport->when("advertisement.asp", ScriptedHttpTransport::reply(200, AdPages::bodyWith("[]")));
    ASSERT_TRUE(openLobby());
    advance(1);
    struct Case {
        const char* name;
        std::vector<SignInRewardRow> rows;
        int kind;
        // A prop row is not listed: prop 5 with 5000 chips gives one item, while chips with free
        // spins give two. An unknown type is left out as well.
        size_t listed;
        int overlays;  // children added to the main picture; -1: a prop picture, its own layout
    } cases[] = {
        {"chips then free spins", {{0, "5000", ""}, {1, "3", "10"}}, 1, 2, 0},
        {"prop then chips", {{4, "5", ""}, {0, "5000", ""}}, 4, 1, -1},
        {"chips then prop: a small prop on the golds", {{0, "5000", ""}, {4, "5", ""}}, 0, 1, 1},
        {"unlock: the padlock on the level", {{2, "3", ""}}, 2, 1, 1},
        {"an unknown type alone", {{7, "1", ""}}, -1, 0, 0},
        {"a prop without a layout", {{4, "77", ""}}, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Exitlayer* e = open(c.rows);
        ASSERT_TRUE(e);
        EXPECT_EQ(e->getChoice().kind, c.kind);
        ASSERT_TRUE(e->getPicture());  // the golds stand in for what cannot be made
        EXPECT_EQ(list(e)->getItems().size(), c.listed);
        if (c.overlays >= 0) {
            EXPECT_EQ(e->getPicture()->getChildren().size(), static_cast<size_t>(c.overlays));
        }
        // Each dialog goes before the next one opens, so the cases do not stack up in the lobby.
        e->removeFromParent();
    }
    // A long list grows the panel and the background by the same amount.
    Exitlayer* shortOne = open({{0, "1", ""}});
    // The heights are copied as numbers while the dialog exists, since its nodes go with it.
    const float panel = SlotFunction::seekNodeByName(shortOne->getLayout(), "shadow_2")->getContentSize().height;
    const float bg = SlotFunction::seekNodeByName(shortOne->getLayout(), "bg9")->getContentSize().height;
    shortOne->removeFromParent();
    // Twelve rows are enough to overflow the panel's normal height, which the first check below
    // confirms.
    std::vector<SignInRewardRow> many(12, SignInRewardRow{0, "1000", ""});
    Exitlayer* longOne = open(many);
    const float grownPanel = SlotFunction::seekNodeByName(longOne->getLayout(), "shadow_2")->getContentSize().height;
    const float grownBg = SlotFunction::seekNodeByName(longOne->getLayout(), "bg9")->getContentSize().height;
    EXPECT_GT(grownPanel, panel);
    EXPECT_FLOAT_EQ(grownBg - bg, grownPanel - panel);
}

TEST_F(ExitlayerTest, ButtonsTheBackKeyAndTheCountdown) {
    transport->when("advertisement.asp", ScriptedHttpTransport::reply(200, AdPages::bodyWith("[]")));
    ASSERT_TRUE(openLobby());
    advance(1);
    posts.clear();
    // Starts with 3 s on the wheel's countdown and an offline amount of 1500, so "shadow_1" shows
    // its value while "shadow_0" shows its button.
    Exitlayer* e = open({{0, "5000", ""}}, 3, 1500);
    ASSERT_TRUE(e);
    engine::Node* spin = in(e, "shadow_1", "btn_get");
    EXPECT_FALSE(spin->isVisible());
    EXPECT_TRUE(in(e, "shadow_1", "txt_value")->isVisible());
    EXPECT_FALSE(in(e, "shadow_0", "txt_value")->isVisible());
    auto* label = dynamic_cast<engine::Text*>(in(e, "shadow_0", "txt_btn_lbl"));
    ASSERT_TRUE(label);
    EXPECT_EQ(label->getString(), "1,500");
    // Three one-second ticks and a little over, so the countdown has reached 0 and the panel has
    // swapped the value for the button.
    advance(3.05);
    EXPECT_EQ(e->getCountdown(), 0);
    EXPECT_TRUE(spin->isVisible());
    EXPECT_FALSE(in(e, "shadow_1", "txt_value")->isVisible());
    // The tap removes the dialog, so neither spin nor e may be used after it; e is set again
    // below.
    engine::InputSimulator::tapAt(engine::InputSimulator::centreOf(spin));
    EXPECT_EQ(posts, (std::vector<std::string>{"N_TOFURIT true"}));
    EXPECT_FALSE(lobby()->getChildByName("Exitlayer"));

    e = open({{0, "5000", ""}}, -1, 1500);
    engine::InputSimulator::tapAt(engine::InputSimulator::centreOf(in(e, "shadow_0", "btn_get")));
    // The list still holds the earlier post, so only the last entry is compared.
    EXPECT_EQ(posts.back(), "N_TOOFFLINE");
    EXPECT_FALSE(lobby()->getChildByName("Exitlayer"));

    // The back key and "btn_back" remove only the dialog; "btn_exit" ends the loop.
    e = open({{0, "5000", ""}});
    runFrames(1);
    engine::InputSimulator::backKey();
    runFrames(1);
    EXPECT_FALSE(lobby()->getChildByName("Exitlayer"));
    ASSERT_TRUE(lobby());
    e = open({{0, "5000", ""}});
    ASSERT_TRUE(engine::InputSimulator::tap("btn_back"));
    EXPECT_FALSE(lobby()->getChildByName("Exitlayer"));
    EXPECT_FALSE(engine::Director::getInstance()->isEnded());
    e = open({{0, "5000", ""}});
    // This has to come last, because the director has ended and no frames should be expected after
    // it.
    ASSERT_TRUE(engine::InputSimulator::tap("btn_exit"));
    EXPECT_TRUE(engine::Director::getInstance()->isEnded());
}

} // namespace
