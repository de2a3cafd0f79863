// The player panel, its pages and the friends screen on a scripted transport:
// tabs and the grow animation, replacing a panel, the lobby and level roads of
// each action, failures, paging and replies that reach no gone page.
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/Director.h"
#include "engine/core/Log.h"
#include "engine/input/InputSimulator.h"
#include "engine/net/HttpClient.h"
#include "engine/net/ScriptedHttpTransport.h"
#include "engine/net/ScriptedWebSocketTransport.h"
#include "engine/net/WebSocket.h"
#include "engine/services/BoxedString.h"
#include "engine/scene/Label.h"
#include "engine/widgets/ListView.h"
#include "engine/widgets/ScrollView.h"
#include "engine/widgets/Text.h"
#include "game/framework/AppStatistics.h"
#include "game/framework/GameScene.h"
#include "game/framework/SlotFunction.h"
#include "game/framework/ZQMData.h"
#include "game/framework/ZQNotification.h"
#include "game/framework/net/ZQNetWorking.h"
#include "game/framework/net/wsController.h"
#include "game/slot/levelDownload.h"
#include "game/social/FriendsLayer.h"
#include "game/social/PetName.h"
#include "game/social/SelectHead.h"
#include "game/social/SocialRequests.h"
#include "game/social/SocialScreens.h"
#include "game/social/UserInfo_Frineds.h"
#include "game/social/UserInfo_Gifts.h"
#include "game/social/UserInfo_Main.h"
#include "game/social/UserInfo_Profile.h"
#include "game/social/UserInfo_Stats.h"
#include "game/ui/csDialog.h"
#include "tests/support/EngineTest.h"
#include "tests/support/TestHost.h"

namespace {

using engine::InputSimulator;
using engine::Node;
using engine::ScriptedHttpTransport;
using engine::Widget;

// SetUp stores this as the player's own code, so a panel opened with it is the own panel; kAlice
// stands for another player.
constexpr const char* kOwn = "100234";

// Looks at direct children only, in their order, and gives null if none fits. Classes derived from
// T match too.
template <class T>
T* firstChild(Node* parent) {
    for (Node* c : parent->getChildren())
        if (auto* t = dynamic_cast<T*>(c)) return t;
    return nullptr;
}
constexpr const char* kAlice = "100235";

// `param` goes in as raw JSON and `msg` without escaping, so pass valid JSON and a text free of
// quotes. For example, envelope("0007", "[]", "Refused") gives
// {"code":"0007","msg":"Refused","param":[]}.
std::string envelope(const std::string& code, const std::string& param = "[]", const std::string& msg = "m") {
    return R"({"code":")" + code + R"(","msg":")" + msg + R"(","param":)" + param + "}";
}
// All values are strings, numbers too. "ifFriend" "0" makes Alice a stranger, and "slotCount"
// comes back as 240 on the stats page.
const std::string kAliceRecord = envelope(
    "0001", R"([{"userName":"Alice","level":"12","ifFriend":"0","likeNum":"7","timeLimit":"0","surplusTime":"60",
    "slotCount":"240","winningNum":"96","historyTotalMoney":"1200000","historyMaxMoney":"300000"}])");

// Runs panels in a bare GameScene with scripted HTTP and socket transports. Panels belong to
// `root`, so a test that looks at one after it has closed must hold a reference of its own.
class PanelTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        host = std::make_unique<TestHost>();
        http = ScriptedHttpTransport::make();
        // Both transports go in before the scene is made, so that whatever it or a panel sends is
        // recorded from the first request on.
        engine::HttpClient::getInstance()->setTransport(http);
        socket = engine::ScriptedWebSocketTransport::make();
        // Connections open without the test accepting them one by one; connect() relies on this.
        socket->setAcceptAll(true);
        engine::WebSocket::setTransport(socket);
        root = GameScene::create();
        engine::Director::getInstance()->runWithScene(root);
        ZQMData::getInstance()->userCode = kOwn;
        // Each test starts in the lobby. connect() changes this to a level, so a test that goes
        // back and forth has to set it again.
        ZQMData::getInstance()->setCurrentLevels(0, ZQMData::Main);
        runFrames(1);
    }
    void TearDown() override {
        host.reset();
        EngineTest::TearDown();
    }
    // Exchanges whose URL names `page`, in order.
    std::vector<size_t> sent(const std::string& page) const {
        std::vector<size_t> out;
        for (size_t i = 0; i < http->count(); ++i)
            if (http->at(i).exchange.url.find(page) != std::string::npos) out.push_back(i);
        return out;
    }
    // Answers the newest unanswered exchange of `page`.
    void answer(const std::string& page, const std::string& body, long status = 200) {
        // Takes the first match in the order waiting() gives and stops, so one call answers one
        // exchange. Two frames run afterwards, so the reply is handled before the test looks. With
        // nothing waiting the test is marked as failed but goes on.
        for (size_t i : http->waiting())
            if (http->at(i).exchange.url.find(page) != std::string::npos) {
                http->respond(i, status, body);
                runFrames(2);
                return;
            }
        ADD_FAILURE() << "nothing waiting for " << page;
    }
    // Opens a panel the way the tests need it: on `root` at z 4, its information request answered
    // with `record`, and its animations finished. The last point matters because tabs ignore taps
    // while the panel is growing.
    UserInfo_Main* open(const std::string& code, const std::string& record = kAliceRecord) {
        UserInfo_Main* p = UserInfo_Main::create(code, 1);
        root->addChild(p, 4);
        runFrames(1);
        answer("friendInformation.asp", record);
        advance(0.6);  // the enter animation and the grow
        return p;
    }
    static Node* under(Node* n, const std::string& name) { return SlotFunction::seekNodeByName(n, name); }
    static Widget* widget(Node* n, const std::string& name) { return dynamic_cast<Widget*>(under(n, name)); }
    // Gives null unless the panel has a profile page at the moment, so call it while that page is
    // shown and do not keep the result across a switch.
    static UserInfo_Profile* profile(UserInfo_Main* p) {
        return dynamic_cast<UserInfo_Profile*>(p->getChildLayerByType(Profile));
    }
    // Counts only direct children of `n`. Dialogs can stack, so a test may expect more than one of
    // a type.
    size_t dialogs(Node* n, csDialogType type) const {
        size_t count = 0;
        for (Node* c : n->getChildren())
            if (auto* d = dynamic_cast<csDialog*>(c); d && d->getType() == type) ++count;
        return count;
    }
    // Counts only network warnings whose second argument is exactly `detail`; other statistics the
    // host receives are passed over.
    size_t events(const std::string& detail) const {
        size_t n = 0;
        for (const auto& c : host->callsTo("appStatistics"))
            if (c.text(0) == AppStatistics::eventName(stts_netwarning) && c.text(1) == detail) ++n;
        return n;
    }
    // Enters a level and logs in to its room, then gives the index of the new connection, with
    // which the test reads sent frames or plays messages back. The two frames let the connection
    // open before anything is sent on it.
    size_t connect() {
        ZQMData::getInstance()->setCurrentLevels(1, ZQMData::Multi);
        wsController::getInstance()->wsLogin("100234/1/3/0/abc", nullptr);
        runFrames(2);
        return socket->count() - 1;
    }

    std::unique_ptr<TestHost> host;
    std::shared_ptr<ScriptedHttpTransport> http;
    std::shared_ptr<engine::ScriptedWebSocketTransport> socket;
    GameScene* root = nullptr;
};

TEST_F(PanelTest, KindToPage) {
    UserInfo_Main* p = open(kAlice);
    struct Case {
        int kind;
        bool isFriend;
        const char* page;
    };
    // Kind 2 is the only one that depends on the friend flag here: a stranger gets the no-friends
    // page, a friend the list. Kind 5 stays the no-friends page even with the flag set. For 0 and
    // 7 there is no page, yet getCurrentKind() still reports the number.
    const Case cases[] = {{3, false, "Stats"},   {4, false, "Gifts"},   {2, false, "NoFriends"},
                          {2, true, "Frineds"},  {5, true, "NoFriends"}, {6, false, "Pokedex"},
                          {1, false, "Profile"}, {0, false, ""},         {7, false, ""}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        // Starts from another page, so the switch under test is always a real change: kind 1 comes
        // from Stats, the others from Profile. The flag is set between the two switches, so only
        // the second one is checked with it.
        p->swithTo(Profile == c.kind ? Stats : Profile);
        p->setFriend(c.isFriend);
        p->swithTo(c.kind);
        EXPECT_EQ(p->getCurrentKind(), c.kind);
        UserInfo_Child* page = p->getCurrentPage();
        if (!*c.page) {
            EXPECT_EQ(page, nullptr);
            continue;
        }
        ASSERT_NE(page, nullptr);
        // The text of typeid().name() differs between compilers but contains the class name, so a
        // substring is searched. "Frineds" does not occur in "NoFriends", which keeps the two
        // friend pages apart.
        EXPECT_NE(std::string(typeid(*page).name()).find(c.page), std::string::npos) << typeid(*page).name();
        // There are tabs for kinds 1 to 4 only; with kind 5 or 6 shown, no tab may have the
        // highlight colour.
        for (int tab = 1; tab <= 4; ++tab)
            EXPECT_EQ(p->getTab(tab)->getColor() == engine::Color3B(26, 158, 221), tab == c.kind);
    }
    // The own code shows the friend list without the friend flag.
    UserInfo_Main* own = open(kOwn);
    own->swithTo(Friends);
    EXPECT_NE(dynamic_cast<UserInfo_Frineds*>(own->getCurrentPage()), nullptr);
}

TEST_F(PanelTest, TabsWaitForTheGrowAndAnEqualPageShowsNextFrame) {
    UserInfo_Main* p = open(kAlice);
    // The height of the top panel is the fixed part: after a grow the background has to be this
    // much taller than the page it holds.
    const float top = p->getTopPanel()->getContentSize().height;
    InputSimulator::tapAt(InputSimulator::centreOf(p->getTab(Stats)));
    EXPECT_EQ(p->getCurrentKind(), Stats);
    EXPECT_TRUE(p->isGrowing());
    InputSimulator::tapAt(InputSimulator::centreOf(p->getTab(Gifts)));  // ignored while growing
    EXPECT_EQ(p->getCurrentKind(), Stats);
    // Enough time for the grow to end; only then is the page shown and do the tabs take taps
    // again.
    advance(0.2);
    EXPECT_FALSE(p->isGrowing());
    EXPECT_FLOAT_EQ(p->getInfoBackground()->getContentSize().height, p->getCurrentPage()->getContentSize().height + top);
    // The top panel rides on the upper edge of the background, so its y must equal the new height.
    EXPECT_FLOAT_EQ(p->getTopPanel()->getPositionY(), p->getInfoBackground()->getContentSize().height);
    EXPECT_TRUE(p->getCurrentPage()->isVisible());
    EXPECT_TRUE(p->getTab(Gifts)->isEnabled());

    // A page as tall as the one shown (kind 2 of a stranger is the no-friends
    // page again): shown on the next frame, no size change.
    p->swithTo(NoFriends);
    advance(0.3);
    const float height = p->getInfoBackground()->getContentSize().height;
    p->swithTo(Friends);
    // The new page starts hidden even when no grow is due. Showing it must therefore not depend on
    // the end of an animation, which here does not run.
    EXPECT_FALSE(p->getCurrentPage()->isVisible());
    runFrames(1);
    EXPECT_TRUE(p->getCurrentPage()->isVisible());
    EXPECT_FALSE(p->isGrowing());
    EXPECT_FLOAT_EQ(p->getInfoBackground()->getContentSize().height, height);
}

TEST_F(PanelTest, ViewButtonSwitchesAfterItsHandlerAndBackCloses) {
    UserInfo_Main* p = open(kAlice);
    p->swithTo(Stats);
    advance(0.3);
    auto* stats = dynamic_cast<UserInfo_Stats*>(p->getCurrentPage());
    ASSERT_TRUE(stats);
    EXPECT_EQ(dynamic_cast<engine::Text*>(under(stats, "txt_total_spins"))->getString(), "240");
    // The switch takes the page off the panel; this reference keeps it readable for the
    // getParent() check after that.
    engine::RefPtr<UserInfo_Stats> hold(stats);
    // The handler runs inside the page it is about to replace. Switching at once could destroy the
    // page while its own method is still running, so the switch waits for the next frame.
    stats->showPokedex(nullptr);
    EXPECT_EQ(p->getCurrentKind(), Stats);  // the page is still there when the handler returns
    EXPECT_EQ(stats->getParent(), p->getInfoBackground());
    runFrames(1);
    EXPECT_EQ(p->getCurrentKind(), Pokedex);
    EXPECT_EQ(stats->getParent(), nullptr);

    EXPECT_NE(p->getBackGround(), nullptr);  // the lobby shows the dim picture
    // Needed for the last check: closing takes the panel off `root`, which may hold the only other
    // reference.
    engine::RefPtr<UserInfo_Main> panel(p);
    InputSimulator::backKey();
    // The dim picture goes at once with the key, while the panel itself leaves only after its
    // closing time has run.
    EXPECT_EQ(p->getBackGround(), nullptr);
    advance(0.5);
    EXPECT_EQ(p->getParent(), nullptr);
}

TEST_F(PanelTest, InALevelNoDimPicture) {
    // Set before the panel is opened; the same open in the lobby does get a dim picture.
    ZQMData::getInstance()->setCurrentLevels(1, ZQMData::Multi);
    UserInfo_Main* p = open(kAlice);
    EXPECT_EQ(p->getBackGround(), nullptr);
}

TEST_F(PanelTest, RemoveAndOpenHandsOverPlaceRoomCodeAndCloseCallback) {
    UserInfo_Main* p = open(kAlice);
    p->setPosition(12, 34);
    p->setRoomCode("3");
    int closed = 0;
    // `closed` counts the runs of the callback, to show that it moves to the new panel and is
    // neither run early nor lost nor run twice.
    p->setCloseCallback([&closed](engine::Ref*) { ++closed; });
    // The old panel may be destroyed from here on, so `p` is not used again; the new one is looked
    // up among the children of `root`.
    p->RemoveAndOpen("100236");
    runFrames(1);
    std::vector<UserInfo_Main*> panels;
    for (Node* c : root->getChildren())
        if (auto* m = dynamic_cast<UserInfo_Main*>(c)) panels.push_back(m);
    // Exactly one panel: the old one is gone and the new one has taken its place.
    ASSERT_EQ(panels.size(), 1u);
    UserInfo_Main* next = panels[0];
    EXPECT_EQ(closed, 0);  // the old panel runs none
    EXPECT_EQ(next->getSeeUserCode(), "100236");
    EXPECT_EQ(next->getRoomCode(), "3");
    // The z order that open() gave the first panel, and below it the position set above: both are
    // handed over.
    EXPECT_EQ(next->getLocalZOrder(), 4);
    EXPECT_EQ(next->getPosition(), engine::Vec2(12, 34));
    next->onClose(nullptr);
    // The callback comes with the end of the close, so the animation gets time to run out first.
    advance(1.0);
    EXPECT_EQ(closed, 1);
}

TEST_F(PanelTest, ProfileButtonsOwnAndOther) {
    UserInfo_Main* other = open(kAlice);
    Node* page = profile(other)->getLayout();
    for (const char* b : {"btn_add", "btn_join", "btn_gift", "btn_likes"}) EXPECT_TRUE(under(page, b)->isVisible()) << b;
    EXPECT_FALSE(under(page, "btn_remove")->isVisible());  // "ifFriend" "0"
    EXPECT_FALSE(under(page, "btn_changeName")->isVisible());
    // Type "2" disables and greys both buttons, whichever of the two is showing.
    profile(other)->ChangeBtnType("2");
    for (const char* b : {"btn_add", "btn_remove"}) {
        EXPECT_FALSE(widget(page, b)->isEnabled());
        EXPECT_FALSE(widget(page, b)->isBright());
    }
    EXPECT_TRUE(under(page, "btn_add")->isVisible());  // "2" keeps visibility
    EXPECT_FALSE(under(page, "btn_remove")->isVisible());

    // The own panel: the name and the head open their dialogs and hide the
    // panel; each shows it again when it leaves the stage.
    UserInfo_Main* own = open(kOwn);
    Node* ownPage = profile(own)->getLayout();
    EXPECT_TRUE(under(ownPage, "btn_changeName")->isVisible());
    EXPECT_TRUE(under(ownPage, "sp_head_icon")->isVisible());
    for (const char* b : {"btn_add", "btn_remove", "btn_join", "btn_gift", "btn_likes"})
        EXPECT_FALSE(under(ownPage, b)->isVisible()) << b;
    // Climbs from the page's layout to the node that is hidden while a dialog is open. The count
    // of three depends on how page, background and panel are nested; a change there needs a change
    // here.
    Node* panelLayout = ownPage->getParent()->getParent()->getParent();
    // The handler is called directly. It adds the dialog as a child of the panel itself and not of
    // the hidden layout, so the dialog stays visible.
    profile(own)->onNameWrite(nullptr);
    PetName* name = firstChild<PetName>(own);
    ASSERT_TRUE(name);
    EXPECT_FALSE(panelLayout->isVisible());
    name->ReturnClose();
    runFrames(1);
    EXPECT_FALSE(firstChild<PetName>(own));
    EXPECT_TRUE(panelLayout->isVisible());
    profile(own)->onHeadTouch();
    SelectHead* heads = firstChild<SelectHead>(own);
    ASSERT_TRUE(heads);
    EXPECT_FALSE(panelLayout->isVisible());
    heads->ReturnClose();
    runFrames(1);
    EXPECT_TRUE(panelLayout->isVisible());
    // Without the re-show flag nothing is touched.
    own->setCSLayerVisit(false);
    PetName* plain = PetName::create(false);
    own->addChild(plain, 3);
    runFrames(1);
    plain->ReturnClose();
    runFrames(1);
    // This dialog was made with false, so closing it leaves the panel as it found it: hidden.
    EXPECT_FALSE(panelLayout->isVisible());
}

// Where each action goes, in the lobby and in a level.
TEST_F(PanelTest, TransportOfEachAction) {
    // One action in one place. Null pointers mean that no traffic of that kind is expected: `page`
    // and `tag` describe the HTTP request, `message` the room message.
    struct Case {
        bool level;
        const char* action;
        const char* page;  // nullptr: no HTTP
        const char* tag;
        const char* message;  // nullptr: nothing on the socket
    };
    // In a level, only adding a friend and liking move to the socket; removing and giving stay on
    // HTTP. Joining sends nothing at all from a level, neither a request nor a frame.
    const Case cases[] = {
        {false, "add", "friendInformation.asp", "addfriend", nullptr},
        {false, "remove", "friendInformation.asp", "remove", nullptr},
        {false, "like", "friendInteractive.asp", "like", nullptr},
        {false, "gift", "friendInteractive.asp", "give", nullptr},
        {false, "join", "friendInformation.asp", "join", nullptr},
        {false, "mood", "userbaseinfo.asp", "mood", nullptr},
        {true, "add", nullptr, nullptr, "SendUserAddFriend"},
        {true, "remove", "friendInformation.asp", "remove", nullptr},
        {true, "like", nullptr, nullptr, "SendUserClickLike"},
        {true, "gift", "friendInteractive.asp", "give", nullptr},
        {true, "join", nullptr, nullptr, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.level ? "level " : "lobby ") + c.action);
        // A level case before this one left the mode at Multi, so each case goes back to the lobby
        // before it opens its panel.
        ZQMData::getInstance()->setCurrentLevels(0, ZQMData::Main);
        // The mood is changed on the own panel, the other actions on Alice's.
        UserInfo_Main* p = open(std::string(c.action) == "mood" ? kOwn : kAlice);
        size_t conn = c.level ? connect() : 0;
        // Both counts are taken after the panel's own request and the room login, so only the
        // traffic of the action is measured.
        const size_t before = http->count();
        const size_t framesBefore = c.level ? socket->at(conn).sent.size() : 0;
        UserInfo_Profile* page = profile(p);
        const std::string a = c.action;
        if (a == "add") page->addFriend(nullptr);
        if (a == "remove") page->removeFriend(nullptr);
        if (a == "like") page->likemenuCallback(nullptr);
        if (a == "gift") page->givemenuCallback(nullptr);
        if (a == "join") page->onJoinCallback(nullptr);
        if (a == "mood") page->ChangeMood();
        runFrames(1);
        if (c.page) {
            ASSERT_EQ(http->count(), before + 1);
            EXPECT_NE(http->at(before).exchange.url.find(c.page), std::string::npos);
            EXPECT_EQ(http->at(before).exchange.tag, c.tag);
        } else {
            EXPECT_EQ(http->count(), before);
        }
        if (c.level) {
            const auto& frames = socket->at(conn).sent;
            if (c.message) {
                ASSERT_EQ(frames.size(), framesBefore + 1);
                // The newest frame must match the message for Alice in full, so a wrong code or an
                // extra field fails too.
                EXPECT_EQ(frames.back(), SocialRequests::roomMessage(c.message, kAlice));
            } else {
                EXPECT_EQ(frames.size(), framesBefore);
            }
        }
        p->removeFromParent();
        // Leaves the room, so the next case logs in on a new connection or, in the lobby, has
        // none.
        wsController::getInstance()->wsExit();
        runFrames(1);
    }
}

TEST_F(PanelTest, ARoomAnswerThatNeverComesGivesUpAfterFifteenSeconds) {
    UserInfo_Main* p = open(kAlice);
    size_t conn = connect();
    profile(p)->likemenuCallback(nullptr);
    runFrames(1);
    // The loading mark shows that the panel is waiting, though the request went over the socket
    // and not over HTTP.
    EXPECT_NE(p->getChildByTag(UserInfo_Main::kLoadingTag), nullptr);
    // Checked half a second on each side of the limit: at kAnswerWait - 0.5 there is no dialog
    // yet, and one second later there is exactly one and the loading mark is gone.
    advance(SocialRequests::kAnswerWait - 0.5);
    EXPECT_EQ(dialogs(p, DialogConnectionLost), 0u);
    advance(1.0);
    EXPECT_EQ(p->getChildByTag(UserInfo_Main::kLoadingTag), nullptr);
    EXPECT_EQ(dialogs(p, DialogConnectionLost), 1u);
    // Giving up happens once: a wait that kept repeating would add further dialogs in this time.
    advance(30);
    EXPECT_EQ(dialogs(p, DialogConnectionLost), 1u);
    // A late answer still applies; OK removes only the dialog.
    socket->message(conn, R"({"WebType":"SendUserClickLike","code":"0001","msg":"",)"
                          R"("param":{"timeLimit":2.5,"surplusTime":60,"nowlikeNum":8}})");
    runFrames(2);
    // The message carries a "timeLimit" above zero, which locks the button until the time is used
    // up.
    EXPECT_FALSE(widget(profile(p)->getLayout(), "btn_likes")->isEnabled());
    for (Node* c : p->getChildren())
        if (auto* d = dynamic_cast<csDialog*>(c)) p->onOK(d);
    EXPECT_EQ(dialogs(p, DialogConnectionLost), 0u);
    EXPECT_NE(p->getParent(), nullptr);
    // The lock of 2.5 s is counted down in whole seconds: about 1.5 are left after the first tick
    // and 0.5 after the second, so the button is still off. The third tick uses up the rest and
    // turns it on.
    advance(2.0);
    // "nowlikeNum" from the late message has replaced the 7 of Alice's record.
    EXPECT_EQ(dynamic_cast<engine::Text*>(under(profile(p)->getLayout(), "txt_likes"))->getString(), "8");
    EXPECT_FALSE(widget(profile(p)->getLayout(), "btn_likes")->isEnabled());  // 2.5 s, ticked each second
    advance(1.0);
    EXPECT_TRUE(widget(profile(p)->getLayout(), "btn_likes")->isEnabled());
}

TEST_F(PanelTest, FailuresAndRepliesWithSeveralElements) {
    UserInfo_Main* p = open(kAlice);
    UserInfo_Profile* page = profile(p);
    page->likemenuCallback(nullptr);
    // The like just sent is the newest waiting request, so it is the last in the list. A broken
    // connection gives a dialog and one statistics event.
    http->fail(http->waiting().back(), "connection refused");
    runFrames(2);
    EXPECT_EQ(dialogs(p, DialogConnectionLost), 1u);
    EXPECT_EQ(events("UserInfo_Profile"), 1u);
    page->likemenuCallback(nullptr);
    // A body that does not parse adds a second dialog on top of the first but no event, since the
    // answer did arrive.
    answer("friendInteractive.asp", "not json");
    EXPECT_EQ(dialogs(p, DialogConnectionLost), 2u);
    EXPECT_EQ(events("UserInfo_Profile"), 1u);
    page->likemenuCallback(nullptr);
    // Valid JSON without "code" is passed over quietly, so the count of dialogs stays at two.
    answer("friendInteractive.asp", R"({"msg":"no code"})");
    EXPECT_EQ(dialogs(p, DialogConnectionLost), 2u);
    page->removeFriend(nullptr);
    // A refusal with a code opens a tips dialog, not the connection-lost one.
    answer("friendInformation.asp", envelope("0007", "[]", "Refused"));
    EXPECT_EQ(dialogs(p, DialogTips), 1u);

    // A two-element "give" opens one gift shop, on the current screen at z 10, with the room code.
    std::vector<SocialScreens::Args> shops;
    // Replaces the gift shop with an empty node and records the arguments of each call, so the
    // length of `shops` is the number of shops opened. It has to be set before the answer that
    // opens the shop.
    SocialScreens::setFactory(SocialScreens::Screen::chip_shop, [&shops](const SocialScreens::Args& a) {
        shops.push_back(a);
        return engine::Node::create();
    });
    // SetUp shows no screen, and the shop goes onto the current one, so a plain node is put up
    // first.
    root->showScreen(engine::Node::create(), GameScene::ModeLobby, false);
    runFrames(1);
    p->setRoomCode("3");
    page->givemenuCallback(nullptr);
    answer("friendInteractive.asp", envelope("0001", R"([{"seeUserCode":"100235"},{"seeUserCode":"100235"}])"));
    ASSERT_EQ(shops.size(), 1u);
    EXPECT_EQ(shops[0].seeUserCode, kAlice);
    EXPECT_EQ(shops[0].roomCode, "3");
    size_t onScreen = 0;
    // The comparison counts as 1 or 0, so this adds up the children at z 10.
    for (Node* c : root->getCurrentScreen()->getChildren()) onScreen += c->getLocalZOrder() == 10;
    EXPECT_EQ(onScreen, 1u);

    // A two-element "join" switches once, to the first joinable element.
    page->onJoinCallback(nullptr);
    // The first element has no "checkpoint" and "x" as its table, so it is passed over. The second
    // is taken: level 1 from "checkpoint", table "3" from "tablesize". The third would also do but
    // comes too late; level 2 or table "4" below would mean that a later element had won.
    answer("friendInformation.asp",
           envelope("0001", R"([{"tablesize":"x"},{"tablesize":"3","checkpoint":"1"},{"tablesize":"4","checkpoint":"2"}])"));
    EXPECT_EQ(root->getScreenMode(), GameScene::ModeLevelLoader);
    auto* loader = dynamic_cast<levelDownload*>(root->getCurrentScreen());
    ASSERT_NE(loader, nullptr);
    EXPECT_EQ(loader->getLevel(), 1);
    EXPECT_EQ(loader->getTableCode(), "3");
}

TEST_F(PanelTest, RemoveClearsTheFriendFlagAndPostsTheList) {
    // Opened with "ifFriend" "1", so the flag is set and the removal has something to clear.
    UserInfo_Main* p = open(kAlice, envelope("0001", R"([{"userName":"Alice","ifFriend":"1"}])"));
    EXPECT_TRUE(p->isFriend());
    std::string posted;
    ZQNotification::add(
        root,
        [&posted](engine::Ref* o) {
            if (auto* s = dynamic_cast<engine::BoxedString*>(o)) posted = s->getValue();
        },
        "N_FRIENDREFRESH");
    profile(p)->removeFriend(nullptr);
    // The "myFriend" array of the reply is posted again as JSON text inside a BoxedString, so
    // listeners get the new list without a request of their own.
    answer("friendInformation.asp", envelope("0001", R"([{"myFriend":[{"userCode":"100236"}]}])", "Friend removed"));
    // The lambda writes to the local `posted` by reference, so it must be gone before this test
    // returns.
    ZQNotification::removeAll(root);
    EXPECT_FALSE(p->isFriend());
    EXPECT_EQ(posted, R"([{"userCode":"100236"}])");
    EXPECT_TRUE(under(profile(p)->getLayout(), "btn_add")->isVisible());
    // The removal is confirmed by a host toast, not by a dialog.
    EXPECT_EQ(host->countOf("showShareResultToast"), 1u);
    p->swithTo(Friends);
    // Without the flag the same kind no longer leads to the friend list, so the cleared flag
    // counts from the next switch on.
    EXPECT_EQ(dynamic_cast<UserInfo_Frineds*>(p->getCurrentPage()), nullptr);
}

TEST_F(PanelTest, FriendAndGiftPagesPageAndGuard) {
    UserInfo_Main* p = open(kOwn);
    p->swithTo(Friends);
    advance(0.3);
    auto* friends = dynamic_cast<UserInfo_Frineds*>(p->getCurrentPage());
    ASSERT_TRUE(friends);
    // Opening the page asks for the first part by itself, without any scrolling.
    EXPECT_EQ(sent("checkFriendsList.asp").size(), 1u);
    answer("checkFriendsList.asp",
           envelope("0001", R"([{"myFriend":[{"userCode":"100234","userName":"me"},)"
                            R"({"userCode":"100236","userName":"Bob","isFriend":"0"}]}])"));
    ASSERT_EQ(friends->getList()->getItems().size(), 2u);
    EXPECT_FALSE(under(friends->getList()->getItem(0), "btn_add")->isVisible());  // the own row
    auto* bobAdd = widget(friends->getList()->getItem(1), "btn_add");
    EXPECT_TRUE(bobAdd->isVisible());
    // Two bottom events send one request.
    const int bottom = static_cast<int>(engine::ScrollView::EventType::ScrolledToBottom);
    friends->listListen(nullptr, bottom);
    // The first event's request is still out, so this one is dropped; otherwise the same rows
    // could be asked for twice.
    friends->listListen(nullptr, bottom);
    EXPECT_EQ(sent("checkFriendsList.asp").size(), 2u);
    // The next part starts at 10 although the first reply held only two rows: paging goes by steps
    // of ten, not by the rows received.
    EXPECT_NE(http->at(sent("checkFriendsList.asp").back()).exchange.body.find("friendNumMin=10"), std::string::npos);
    answer("checkFriendsList.asp", envelope("0001", R"([{"myFriend":[]}])"));
    EXPECT_TRUE(friends->getList()->isVisible());  // an empty later page changes nothing
    EXPECT_EQ(friends->getList()->getItems().size(), 2u);
    // A button outside the visible rectangle does nothing.
    const size_t before = http->count();
    // Moves the row far below the visible part of the list. The handler is then called directly
    // with that row's button and has to check the position itself.
    friends->getList()->getItem(1)->setPositionY(-5000);
    friends->AddFriend(bobAdd);
    EXPECT_EQ(http->count(), before);

    // An empty first page shows the prompt.
    p->swithTo(Stats);
    p->swithTo(Friends);
    answer("checkFriendsList.asp", envelope("0001", R"([{"myFriend":[]}])"));
    auto* again = dynamic_cast<UserInfo_Frineds*>(p->getCurrentPage());
    EXPECT_TRUE(under(again, "txt_prompt")->isVisible());
    EXPECT_FALSE(again->getList()->isVisible());

    // Gifts ask from 0, 10, 20 while replies have elements; "../x" shows no icon.
    p->swithTo(Gifts);
    advance(0.3);
    auto* gifts = dynamic_cast<UserInfo_Gifts*>(p->getCurrentPage());
    // Each round checks the start of the newest request, answers it with one gift and scrolls to
    // the bottom, which asks for the next part: 0, then 10, then 20. The three replies leave three
    // rows in the list.
    for (int page = 0; page < 3; ++page) {
        auto all = sent("chectGiftList.asp");
        EXPECT_NE(http->at(all.back()).exchange.body.find("giftNumMin=" + std::to_string(page * 10)),
                  std::string::npos);
        answer("chectGiftList.asp",
               envelope("0001", R"([{"gift_Array":[{"prizeCode":"../x","sendUserCode":"100236"}]}])"));
        gifts->listListen(nullptr, bottom);
    }
    EXPECT_EQ(gifts->getList()->getItems().size(), 3u);
    // The code "../x" would lead out of the icon folder once put into a path, so the row is still
    // made but its frame stays empty.
    EXPECT_TRUE(under(gifts->getList()->getItem(0), "img_gift_frame")->getChildren().empty());
    EXPECT_EQ(UserInfo_Gifts::iconLayout("../x"), "");
    EXPECT_EQ(UserInfo_Gifts::iconLayout("rose"), "give_gift/gift_rose_pel.csb");
}

TEST_F(PanelTest, NoReplyReachesAGonePage) {
    // Counts the records whose answer may still be delivered. A cancelled record can stay in the
    // pending list, so the list's size alone would not tell.
    auto liveRecords = [] {
        size_t n = 0;
        for (const auto& r : ZQNetWorking::getInstance()->getPending()) n += r->live ? 1 : 0;
        return n;
    };
    // A page switched away with its request out: its record is cancelled.
    UserInfo_Main* p = open(kAlice);
    p->swithTo(Gifts);
    ASSERT_EQ(http->waiting().size(), 1u);
    EXPECT_EQ(liveRecords(), 1u);
    const size_t out = http->waiting().back();
    p->swithTo(Stats);
    // Cancelled by the switch itself, before any frame has run, so no answer can slip in between.
    EXPECT_EQ(liveRecords(), 0u);
    // The transport still delivers. The body holds a gift that a live page would have turned into
    // a row, so a record that was not cancelled would act on a page that is gone.
    http->respond(out, 200, envelope("0001", R"([{"gift_Array":[{"sendUserCode":"100236"}]}])"));
    runFrames(2);
    EXPECT_EQ(p->getCurrentKind(), Stats);
    // A panel closed with its own and its page's requests out.
    p->swithTo(Profile);
    profile(p)->likemenuCallback(nullptr);
    EXPECT_EQ(liveRecords(), 2u);
    const std::vector<size_t> open = http->waiting();
    p->removeFromParent();
    EXPECT_EQ(liveRecords(), 0u);
    // A live page would answer a body that does not parse with a connection-lost dialog, so none
    // on `root` shows that the handlers did not run.
    for (size_t i : open) http->respond(i, 200, "not json");
    runFrames(2);
    for (Node* c : root->getChildren()) EXPECT_EQ(dynamic_cast<csDialog*>(c), nullptr);
}

TEST_F(PanelTest, FriendsScreenTabsPagingHintsAndStrip) {
    FriendsLayer* screen = FriendsLayer::create(1);
    root->addChild(screen);
    runFrames(1);
    ASSERT_EQ(http->count(), 1u);  // only the requests
    EXPECT_NE(http->at(0).exchange.body.find("AccessTpye=2"), std::string::npos);
    http->fail(0, "refused");
    runFrames(2);
    // A failed first load is counted once and leaves a hint with a retry button inside the list.
    EXPECT_EQ(events("FriendsLayer"), 1u);
    Node* hint = screen->getRequests()->getInnerContainer()->getChildByTag(FriendsLayer::kHintTag);
    ASSERT_TRUE(hint);
    advance(1.0);
    InputSimulator::tapAt(InputSimulator::centreOf(under(hint, "btn_again")));
    ASSERT_EQ(sent("onlinePeople.asp").size(), 2u);
    // The retry asks for the same kind of list as the request that failed.
    EXPECT_NE(http->at(1).exchange.body.find("AccessTpye=2"), std::string::npos);
    answer("onlinePeople.asp", envelope("0001", R"([{"notHandleMsg_Array":[]}])"));
    // Looked up again because the reply may have put a new hint in place of the old one. An empty
    // list uses the same tag but shows the "noinside" text.
    hint = screen->getRequests()->getInnerContainer()->getChildByTag(FriendsLayer::kHintTag);
    ASSERT_TRUE(hint);
    EXPECT_EQ(dynamic_cast<engine::Label*>(under(hint, "lbl_hint"))->getString(),
              ZQMData::getInstance()->ReadXMl("noinside"));

    // Changes the tab by handing over its button, as a touch on it would. One reply then fills
    // both the grid of people and the strip of friends.
    screen->ChangeScene(under(screen, "btn_friends"));
    answer("onlinePeople.asp",
           envelope("0001", R"([{"peopleNum":[{"userCode":"1","userName":""},{"userCode":"2","userName":"B"}],)"
                            R"("myFriend":[{"userCode":"100236","userName":"Bob"}]}])"));
    EXPECT_EQ(screen->getGrid()->getChildren().size(), 2u);
    auto* nameless = dynamic_cast<engine::Label*>(under(screen->getGrid()->getChildren()[0], "lbl_name"));
    ASSERT_TRUE(nameless);
    EXPECT_EQ(nameless->getString(), ZQMData::getInstance()->ReadXMl("nullname"));
    // Refreshing the strip keeps "pel_add" and replaces the friends.
    ZQNotification::post("N_FRIENDREFRESH", engine::BoxedString::create(R"([{"userCode":"7"},{"userCode":"8"}])"));
    // "pel_add" plus the two posted friends; Bob from the earlier reply is gone, so the new list
    // replaces the old one and is not added to it. Each friend's item carries the user code in its
    // value slot.
    ASSERT_EQ(screen->getStrip()->getItems().size(), 3u);
    EXPECT_EQ(screen->getStrip()->getItem(0)->getName(), "pel_add");
    EXPECT_EQ(screen->getStrip()->getItem(1)->getValueSlot().asString(), "7");

    const int bounce = static_cast<int>(engine::ScrollView::EventType::BounceBottom);
    screen->scrollMoveCallback(nullptr, bounce);
    // Ignored, because the request of the first bounce is still out; the newest range below is
    // therefore 12 to 23 and not the one after it.
    screen->scrollMoveCallback(nullptr, bounce);
    auto online = sent("onlinePeople.asp");
    EXPECT_NE(http->at(online.back()).exchange.body.find("peopleNumMin=12&peopleNumMax=23"), std::string::npos);
    const size_t count = online.size();
    http->fail(online.back(), "refused");  // a failed "more": a toast, and the bounce works again
    runFrames(2);
    EXPECT_EQ(host->countOf("showShareResultToast"), 1u);
    screen->scrollMoveCallback(nullptr, bounce);
    EXPECT_EQ(sent("onlinePeople.asp").size(), count + 1);
    answer("onlinePeople.asp", envelope("0001", R"([{"peopleNum":[]}])"));
    // One failure and one empty reply lie between the request for 12 to 23 and this one, yet the
    // range has moved by a single step of twelve. An empty reply does not end the paging either.
    screen->scrollMoveCallback(nullptr, bounce);
    EXPECT_NE(http->at(sent("onlinePeople.asp").back()).exchange.body.find("peopleNumMin=24&peopleNumMax=35"),
              std::string::npos);
}

} // namespace
