// The gift shop, the invitation panel and popup, the friend request, the
// table chat and the red envelopes on scripted transports: their answers,
// their time-outs and the notifications each way out posts.
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/Director.h"
#include "engine/core/Random.h"
#include "engine/input/InputSimulator.h"
#include "engine/input/Touch.h"
#include "engine/net/HttpClient.h"
#include "engine/net/ScriptedHttpTransport.h"
#include "engine/net/ScriptedWebSocketTransport.h"
#include "engine/net/WebSocket.h"
#include "engine/services/BoxedString.h"
#include "engine/widgets/Layout.h"
#include "engine/widgets/ListView.h"
#include "engine/widgets/Text.h"
#include "game/framework/AppStatistics.h"
#include "game/framework/GameScene.h"
#include "game/framework/SlotFunction.h"
#include "game/framework/ZQMData.h"
#include "game/framework/ZQNotification.h"
#include "game/framework/net/wsController.h"
#include "game/lobby/LobbyScreens.h"
#include "game/slot/SlotScreens.h"
#include "game/slot/levelDownload.h"
#include "game/social/ChatPanel.h"
#include "game/social/InvitFriends_dialog.h"
#include "game/social/InviteFriends.h"
#include "game/social/LaiseeGet.h"
#include "game/social/LaiseeSend.h"
#include "game/social/SocialScreens.h"
#include "game/social/chip_shop.h"
#include "game/social/friendRequest.h"
#include "game/ui/MTableView.h"
#include "game/ui/RollLabel.h"
#include "game/ui/csDialog.h"
#include "tests/support/EngineTest.h"
#include "tests/support/PostLog.h"
#include "tests/support/TestHost.h"

namespace {

using engine::Node;
using engine::Widget;

// One shop record shared by the shop tests. The two rows with giftType 0 land in the chips list
// and the two with giftType 1 in the featured list, so row 0 of the featured list is the rose and
// row 1 the ghost. The receiver, 100235, differs from the player's own 100234, which lets the
// expected texts tell the two apart.
const std::string kRecord =
    R"({"totalmoney":"150000","coin":"40","seeUserCode":"100235","result":[)"
    R"({"giftType":"0","giftCode":"chips10k","giftName":"10K chips","money":"10000","moneyType":"0","giftMoney":"10000"},)"
    R"({"giftType":"0","giftCode":"chips10k","giftName":"10K again","money":"10000","moneyType":"0","giftMoney":"10000"},)"
    R"({"giftType":"1","giftCode":"rose","giftName":"Rose","money":"0","moneyType":"1","giftMoney":"5"},)"
    R"({"giftType":"1","giftCode":"ghost","giftName":"Ghost","money":"0","moneyType":"1","giftMoney":"3"}]})";

// Gives each test its own scripted HTTP and socket transports, a running scene and an empty layer
// to hang popups on. Tests that talk to the table call enterLevel first, since it opens the
// connection whose index sent() and push() use. The usual path is then to create a screen, press
// something, read the frame with sent(), answer with push() or let the time run out with
// advance(), and look at what is left on the layer and what was posted.
class GiftChatPopupsTest : public EngineTest {
protected:
    // Both transports are in place before the scene is created and run, so nothing started by the
    // scene can go out through another one. The socket is told to accept everything up front,
    // which lets enterLevel log in without scripting the handshake. The state starts at Main,
    // outside any level.
    void SetUp() override {
        EngineTest::SetUp();
        host = std::make_unique<TestHost>();
        http = engine::ScriptedHttpTransport::make();
        engine::HttpClient::getInstance()->setTransport(http);
        socket = engine::ScriptedWebSocketTransport::make();
        socket->setAcceptAll(true);
        engine::WebSocket::setTransport(socket);
        root = GameScene::create();
        engine::Director::getInstance()->runWithScene(root);
        ZQMData::getInstance()->userCode = "100234";
        ZQMData::getInstance()->setCurrentLevels(0, ZQMData::Main);
        layer = Node::create();
        root->addChild(layer);
        runFrames(1);
    }
    // The host goes first, while the engine it was created under is still up, in the reverse order
    // of SetUp.
    void TearDown() override {
        host.reset();
        EngineTest::TearDown();
    }
    // Logging in opens a new connection, and the two frames let it come up before a test uses it.
    // The newest connection is the last in the transport's list, hence count() - 1.
    void enterLevel() {
        ZQMData::getInstance()->setCurrentLevels(1, ZQMData::Multi);
        wsController::getInstance()->wsLogin("100234/1/3/0/abc", nullptr);
        runFrames(2);
        conn = socket->count() - 1;
    }
    // Returns the frames of one type in the order they were sent. The search text includes the
    // closing quote, so a type that is merely the beginning of a longer one does not match. It
    // expects no space after the colon.
    std::vector<std::string> sent(const std::string& type) const {
        std::vector<std::string> out;
        for (const std::string& f : socket->at(conn).sent)
            if (f.find("\"WebType\":\"" + type + "\"") != std::string::npos) out.push_back(f);
        return out;
    }
    // The extra frame lets the answer reach the screen before the test checks its effects, so
    // callers can assert straight after a push.
    void push(const std::string& json) {
        socket->message(conn, json);
        runFrames(1);
    }
    // Looks at direct children only and returns the first dialog of that type, or null. A dialog
    // nested deeper counts as absent.
    static csDialog* dialogOf(Node* parent, csDialogType type) {
        for (Node* c : parent->getChildren())
            if (auto* d = dynamic_cast<csDialog*>(c); d && d->getType() == type) return d;
        return nullptr;
    }
    // Compares pointers and never follows child, so it can still be asked about a popup that has
    // already left and may have been destroyed.
    static bool has(Node* parent, Node* child) {
        for (Node* c : parent->getChildren())
            if (c == child) return true;
        return false;
    }
    static std::string textOf(Node* root, const std::string& name) {
        auto* t = dynamic_cast<engine::Text*>(SlotFunction::seekNodeByName(root, name));
        return t ? t->getString() : "<none>";
    }
    // The z-order 8 and tag 180 matter to the callers: they look the shop up by that tag once it
    // should be gone, and expect its replacement to take over the same z-order. The second that
    // follows lets the shop settle before anything is pressed. Returns null if the factory gives
    // nothing or another type.
    chip_shop* openShop() {
        SlotScreens::Args args;
        args.room = "3";
        args.json = kRecord;
        auto* shop = dynamic_cast<chip_shop*>(SlotScreens::create(SlotScreens::Screen::chip_shop, args));
        if (shop) layer->addChild(shop, 8, 180);
        advance(1.0);
        return shop;
    }
    // The shop's buy callbacks take the pressed button and work out the row from it, so tests pass
    // the button itself. at() throws on a row that is not there.
    static Widget* buy(engine::ListView* list, size_t row) {
        return dynamic_cast<Widget*>(SlotFunction::seekNodeByName(list->getItems().at(row), "btn_buy"));
    }
    // Counts the network warnings reported with this detail. The host keeps its calls for the
    // whole test, so a test that loops over cases has to compare the count before and after.
    size_t events(const std::string& detail) const {
        size_t n = 0;
        for (const auto& c : host->callsTo("appStatistics"))
            if (c.text(0) == AppStatistics::eventName(stts_netwarning) && c.text(1) == detail) ++n;
        return n;
    }

    std::unique_ptr<TestHost> host;
    std::shared_ptr<engine::ScriptedHttpTransport> http;
    std::shared_ptr<engine::ScriptedWebSocketTransport> socket;
    GameScene* root = nullptr;
    Node* layer = nullptr;
    // Index of the table's connection, valid once enterLevel has run.
    size_t conn = 0;
};

// --- the gift shop ---

TEST_F(GiftChatPopupsTest, ShopRowsTabsAndASocketGiftThatPostsItsTextOnceAsTheShopLeaves) {
    // The shop sends gifts over the table's socket, so the login has to come before the purchase.
    enterLevel();
    chip_shop* shop = openShop();
    ASSERT_NE(shop, nullptr);
    EXPECT_EQ(textOf(shop, "lbl_money"), "150K");  // number mode 4
    // The featured tab first; the ghost, without an icon layout, takes no space.
    EXPECT_TRUE(shop->getFeaturedList()->isVisible());
    // One list is shown at a time; ChangeLayer(1) below switches from the featured list to the
    // chips.
    EXPECT_FALSE(shop->getChipsList()->isVisible());
    // The ghost still counts as an item: it is hidden and shrunk to nothing, not left out, so row
    // numbers keep matching the record.
    ASSERT_EQ(shop->getFeaturedList()->getItemCount(), 2u);
    Widget* ghost = shop->getFeaturedList()->getItems()[1];
    EXPECT_FALSE(ghost->isVisible());
    EXPECT_EQ(ghost->getContentSize(), engine::Size(0, 0));
    auto* first = dynamic_cast<engine::Layout*>(shop->getChipsList()->getItems()[0]);
    auto* second = dynamic_cast<engine::Layout*>(shop->getChipsList()->getItems()[1]);
    // Rows are striped: the first has a clear background, the second a tinted one.
    EXPECT_EQ(first->getBackGroundColorOpacity(), 0);
    EXPECT_EQ(second->getBackGroundColorOpacity(), 200);
    shop->ChangeLayer(1);
    EXPECT_TRUE(shop->getChipsList()->isVisible());

    // The log has to exist before the purchase, or a text posted too early would go unnoticed.
    PostLog gifts("N_GIVETOUSER");
    shop->buyCallback(buy(shop->getChipsList(), 0));
    ASSERT_EQ(sent("SendGifts").size(), 1u);
    // The record holds its numbers as text, while the frame carries prizeNumber and giftType as
    // bare numbers. The whole string is compared, so the order of the fields counts too.
    EXPECT_EQ(sent("SendGifts")[0],
              R"({"WebType":"SendGifts","seeUserCode":"100235","prizeNumber":10000,"giftCode":"chips10k","giftType":0})");
    // While the gift is out a second press gives nothing.
    shop->buyCallback(buy(shop->getChipsList(), 1));
    EXPECT_EQ(sent("SendGifts").size(), 1u);
    // The new balances come from the answer, not from arithmetic on the client: totalMoney becomes
    // money, and telephoneSum_surplue becomes chip, kept as text.
    push(R"({"WebType":"SendGifts","code":"0001","msg":"","param":{"telephoneSum_surplue":40,"totalMoney":140000,"seeTotalMoney":160000}})");
    EXPECT_EQ(ZQMData::getInstance()->money, 140000);
    EXPECT_EQ(ZQMData::getInstance()->chip, "40");
    EXPECT_EQ(gifts.count(), 0u);  // not before it leaves
    advance(1.0);
    EXPECT_EQ(layer->getChildByTag(180), nullptr);
    // The text names the sender as self, then the receiver, the gift code and the amount. The
    // single entry also shows that the second press left no trace.
    EXPECT_EQ(gifts.texts, (std::vector<std::string>{"self,100235,chips10k,10000"}));
}

TEST_F(GiftChatPopupsTest, ShopRefusalStaysAndALostAnswerGivesUpButALateSuccessStillCloses) {
    enterLevel();
    chip_shop* shop = openShop();
    ASSERT_NE(shop, nullptr);
    PostLog gifts("N_GIVETOUSER");
    // An unlikely balance that no answer in this test contains, so any write to money would show
    // up below.
    ZQMData::getInstance()->money = 777;
    shop->buygiftCallback(buy(shop->getFeaturedList(), 0));
    push(R"({"WebType":"SendGifts","code":"0003","msg":"Not enough chips"})");
    ASSERT_NE(dialogOf(shop, DialogTips), nullptr);
    // As long as a successful purchase needs to leave, so a shop that was wrongly on its way out
    // would be gone by now.
    advance(1.0);
    EXPECT_TRUE(has(layer, shop));
    EXPECT_EQ(gifts.count(), 0u);
    dialogOf(shop, DialogTips)->removeFromParent();

    // A refusal frees the shop for another try, and the count goes up to 2.
    shop->buygiftCallback(buy(shop->getFeaturedList(), 0));
    EXPECT_EQ(sent("SendGifts").size(), 2u);
    // Just past the 15 s wait for an answer. The loading layer goes and the connection dialog
    // comes up, but the shop itself stays.
    advance(15.1);
    EXPECT_EQ(shop->getChildByTag(chip_shop::kLoadingTag), nullptr);
    EXPECT_NE(dialogOf(shop, DialogConnectionLost), nullptr);
    // The time-out does not re-arm the buttons: this third press sends nothing and the count stays
    // at 2.
    shop->buygiftCallback(buy(shop->getFeaturedList(), 0));
    EXPECT_EQ(sent("SendGifts").size(), 2u);
    // A balance the answer leaves out stays.
    push(R"({"WebType":"SendGifts","code":"0001","msg":"","param":{"seeTotalMoney":160000}})");
    EXPECT_EQ(ZQMData::getInstance()->money, 777);
    advance(1.0);
    EXPECT_FALSE(has(layer, shop));
    // The amount is 0 for the rose, as in its money field, and not the 5 of giftMoney. The refused
    // first press added no text.
    EXPECT_EQ(gifts.texts, (std::vector<std::string>{"self,100235,rose,0"}));
}

TEST_F(GiftChatPopupsTest, ShopPressesWhileLeavingDoNothingAndTheTopUpReplacesItFromItsOwnClick) {
    enterLevel();
    chip_shop* shop = openShop();
    ASSERT_NE(shop, nullptr);
    // Closing takes time, so the rows still exist and can be pressed. The shop has to ignore such
    // a press, or a gift would go out from a screen that is leaving.
    shop->onClose(nullptr);
    shop->buygiftCallback(buy(shop->getFeaturedList(), 0));
    EXPECT_TRUE(sent("SendGifts").empty());
    // The first shop must be gone before the next one opens, because both use tag 180.
    advance(1.0);

    chip_shop* next = openShop();
    ASSERT_NE(next, nullptr);
    std::vector<SocialScreens::Args> asked;
    SocialScreens::setFactory(SocialScreens::Screen::Moneyless, [&asked](const SocialScreens::Args& a) {
        asked.push_back(a);
        return Node::create();
    });
    // A real tap rather than a direct call, so the shop is replaced while its own button is still
    // handling the click.
    ASSERT_TRUE(engine::InputSimulator::tap("btn_chip_add"));
    runFrames(1);
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].number, 0);
    EXPECT_TRUE(asked[0].flag);
    EXPECT_EQ(layer->getChildByTag(180), nullptr);
    // The replacement is the only child left and sits at the shop's z-order, so it took the place
    // of the shop instead of being stacked on it.
    ASSERT_EQ(layer->getChildren().size(), 1u);
    EXPECT_EQ(layer->getChildren()[0]->getLocalZOrder(), 8);
}

TEST_F(GiftChatPopupsTest, ShopStarPassSwingsAThirdAndWaitsForTheLongest) {
    chip_shop* shop = openShop();
    ASSERT_NE(shop, nullptr);
    Node* star = SlotFunction::seekNodeByName(shop, "pel_star");
    ASSERT_NE(star, nullptr);
    // The scheduled pass is stopped and running swings are cleared. Otherwise a pass of its own
    // could use up random numbers, or an old swing could be mistaken for a new one.
    shop->unschedule(chip_shop::kStarKey);
    for (Node* c : star->getChildren()) c->stopAllActions();
    // The same draws, made by hand.
    engine::Random::seed(7);
    // The draws must follow starAction one for one: the first decides whether the star swings, and
    // only a swinging star draws twice more, for its duration and its direction. One draw too many
    // or too few shifts the results of the stars after it.
    std::vector<bool> swings;
    float longest = 0;
    for (size_t i = 0; i < star->getChildren().size(); ++i) {
        const bool swing = engine::Random::next() % 3 == 0;
        swings.push_back(swing);
        if (!swing) continue;
        // The remainder runs from 0 to 29, so the first stroke lasts between 0.30 and 0.59 s.
        float t = static_cast<float>(engine::Random::next() % 30 + 30) / 100.0f;
        engine::Random::next();  // the direction
        // A swing is one stroke of t, then seven pairs of strokes, each pair 0.8 times as long per
        // stroke as the one before, then a last stroke at the final length. With t = 0.5 that is
        // 0.5 + 3.161 + 0.105, about 3.77 s.
        float length = t;
        for (int k = 0; k < 7; ++k) length += 2 * (t *= 0.8f);
        longest = std::max(longest, length + t);
    }
    // The same seed again, so starAction meets the sequence that was just worked out by hand.
    engine::Random::seed(7);
    shop->starAction(0);
    for (size_t i = 0; i < swings.size(); ++i)
        EXPECT_EQ(star->getChildren()[i]->getActionByTag(chip_shop::kSwingTag) != nullptr, swings[i]) << i;
    // The next pass starts at 80 percent of the longest swing, before that star has come to rest.
    // A longest swing of 3.77 s gives about 3.01 s.
    EXPECT_NEAR(shop->getNextStarPass(), 0.8f * longest, 1e-4);
}

// --- the invitation panel ---

TEST_F(GiftChatPopupsTest, InvitePanelPagesSelectsAndInvitesTheMarkedFriends) {
    enterLevel();
    Node* panel = SlotScreens::create(SlotScreens::Screen::InviteFriends);
    auto* invite = dynamic_cast<InviteFriends*>(panel);
    ASSERT_NE(invite, nullptr);
    layer->addChild(panel, 7, 185);
    // The panel asks for its first page by itself within a frame of being added.
    runFrames(1);
    ASSERT_EQ(sent("CheckFriends").size(), 1u);
    EXPECT_EQ(sent("CheckFriends")[0], R"({"WebType":"CheckFriends","seeUserCode":"100234","numMin":0})");
    // Eve has isInvite 0 and gets no row, so three friends in the answer make two rows.
    push(R"({"WebType":"CheckFriends","code":"0001","msg":"","param":{"myFriend":[)"
         R"({"userCode":"1001","vipLevel":1,"touxiangCode":"5","userName":"Bob","isInvite":1},)"
         R"({"userCode":"1003","vipLevel":0,"touxiangCode":"2","userName":"Eve","isInvite":0},)"
         R"({"userCode":"1002","vipLevel":2,"touxiangCode":"3","userName":"Cy","isInvite":1}]}})");
    ASSERT_EQ(invite->getRows().size(), 2u);
    EXPECT_EQ(textOf(invite->getRows()[0], "txt_name"), "Bob");
    EXPECT_EQ(invite->getPageCount(), 1);
    // The next request starts at 10 although the first page brought three friends and two rows, so
    // numMin does not follow the number of rows received.
    invite->listListen(nullptr, engine::ScrollView::EventType::ScrolledToBottom);
    ASSERT_EQ(sent("CheckFriends").size(), 2u);
    EXPECT_NE(sent("CheckFriends")[1].find(R"("numMin":10)"), std::string::npos);
    invite->listListen(nullptr, engine::ScrollView::EventType::ScrolledToBottom);  // one page out at a time
    EXPECT_EQ(sent("CheckFriends").size(), 2u);
    push(R"({"WebType":"CheckFriends","code":"0001","msg":"","param":{"myFriend":[]}})");

    // SelectAll is a toggle: with everyone marked it clears the marks, otherwise it marks
    // everyone.
    invite->SelectAll(nullptr);
    EXPECT_EQ(invite->getSelection().count(), 2);
    EXPECT_TRUE(SlotFunction::seekNodeByName(invite->getRows()[1], "invitFriends_select")->isVisible());
    invite->SelectAll(nullptr);
    EXPECT_EQ(invite->getSelection().count(), 0);
    // One of two marked is not yet all, so the next SelectAll adds Bob instead of clearing Cy.
    invite->ChangeItemSelect(invite->getRows()[1]);
    invite->SelectAll(nullptr);
    EXPECT_EQ(invite->getSelection().count(), 2);
    invite->InviteCallback(nullptr);
    ASSERT_EQ(sent("SendFriendsInvite").size(), 1u);
    // The marked codes go out in one comma-separated field, in row order.
    EXPECT_EQ(sent("SendFriendsInvite")[0], R"({"WebType":"SendFriendsInvite","seeUserCode":"1001,1002"})");
    push(R"({"WebType":"SendFriendsInvite","code":"0001","msg":"Invitations sent"})");
    EXPECT_EQ(layer->getChildByTag(185), nullptr);
}

TEST_F(GiftChatPopupsTest, InvitePanelEmptyRefusedSilentAndNoneSelected) {
    enterLevel();
    // The three ways the first page can bring no friends. With prompt set, the panel shows its own
    // hint and dialog is not looked at.
    struct Case {
        const char* name;
        std::string answer;  // empty: none within the wait
        bool prompt;
        csDialogType dialog;
    };
    const Case cases[] = {
        {"empty", R"({"WebType":"CheckFriends","code":"0001","msg":"","param":{"myFriend":[]}})", true, DialogTips},
        {"refused", R"({"WebType":"CheckFriends","code":"0002","msg":"No"})", false, DialogTips},
        {"silent", "", false, DialogConnectionLost},
    };
    for (const Case& c : cases) {
        auto* invite = dynamic_cast<InviteFriends*>(SlotScreens::create(SlotScreens::Screen::InviteFriends));
        ASSERT_NE(invite, nullptr);
        // The panel removes itself further down. Without this reference it could be destroyed by
        // then, and reading its parent would touch freed memory.
        engine::RefPtr<InviteFriends> hold(invite);
        layer->addChild(invite, 7, 185);
        runFrames(1);
        if (c.answer.empty()) advance(15.1);
        else push(c.answer);
        // Loading counts as finished on a refusal and on silence too, not just on a good answer.
        EXPECT_TRUE(invite->isLoaded()) << c.name;
        if (c.prompt) {
            EXPECT_TRUE(SlotFunction::seekNodeByName(invite, "txt_prompt")->isVisible());
            EXPECT_FALSE(invite->getList()->isVisible());
            // Invite with nobody marked: gone at once, nothing sent.
            invite->InviteCallback(nullptr);
            EXPECT_EQ(invite->getParent(), nullptr);
            EXPECT_TRUE(sent("SendFriendsInvite").empty());
            continue;
        }
        csDialog* d = dialogOf(invite, c.dialog);
        ASSERT_NE(d, nullptr) << c.name;
        // Calls the handler with Ended, as if the finger had been lifted from OK. The panel then
        // needs a moment to leave, hence the half second.
        d->okTouchcallback(SlotFunction::seekNodeByName(d, "btn_ok"), Widget::TouchEventType::Ended);
        advance(0.5);
        EXPECT_EQ(invite->getParent(), nullptr) << c.name;
    }
}

// --- the invitation popup ---

TEST_F(GiftChatPopupsTest, InvitationGoesAloneAtTenSecondsAndJoinStopsThatTimer) {
    // Here text carries the inviter's user code, which comes back as seeUserCode in the request
    // below.
    LobbyScreens::Args args;
    args.name = "Bob";
    args.text = "100236";
    args.head = "5";
    Node* alone = LobbyScreens::create(LobbyScreens::Screen::InvitFriends_dialog, args);
    ASSERT_NE(alone, nullptr);
    layer->addChild(alone);
    // 9.9 s and then 10.1 s bracket the limit of ten seconds.
    advance(9.9);
    EXPECT_EQ(alone->getParent(), layer);
    advance(0.2);
    EXPECT_EQ(layer->getChildren().size(), 0u);
    EXPECT_EQ(http->count(), 0u);

    auto* join = dynamic_cast<InvitFriends_dialog*>(LobbyScreens::create(LobbyScreens::Screen::InvitFriends_dialog, args));
    ASSERT_NE(join, nullptr);
    layer->addChild(join);
    // Joining at 2 s and waiting 12 more brings the popup to 14 s. If joining left the timer
    // running, the popup would be gone.
    advance(2);
    join->onDialogOK(nullptr);
    advance(12);
    EXPECT_EQ(join->getParent(), layer);
    ASSERT_EQ(http->waiting().size(), 1u);
    const auto& x = http->at(http->waiting()[0]).exchange;
    EXPECT_NE(x.url.find("friendInformation.asp"), std::string::npos);
    // The body is compared as one string, so the order of the fields and the signature at the end
    // both have to match.
    EXPECT_EQ(x.body, "userCode=100234&AccessTpye=4&seeUserCode=100236&md5=" + ZQMData::getInstance()->md5key());
    // The first joinable element wins; the level loader opens once.
    http->respond(http->waiting()[0], 200,
                  R"({"code":"0001","msg":"","param":[{"tablesize":"x"},{"tablesize":"3","checkpoint":"1"},{"tablesize":"4","checkpoint":"2"}]})");
    runFrames(2);
    auto* loader = dynamic_cast<levelDownload*>(root->getCurrentScreen());
    ASSERT_NE(loader, nullptr);
    // The element with tablesize "x" is passed over. The next one gives checkpoint 1 as the level
    // and tablesize 3 as the table code, and the third is not used.
    EXPECT_EQ(loader->getLevel(), 1);
    EXPECT_EQ(loader->getTableCode(), "3");
}

TEST_F(GiftChatPopupsTest, InvitationFailuresAtATable) {
    enterLevel();
    // closes tells whether OK on the dialog takes the popup away as well, and events how many
    // network warnings the failure adds. A failed transport is reported; an answer that arrives
    // but cannot be read is not.
    struct Case {
        const char* name;
        long status;
        const char* body;
        csDialogType dialog;
        bool closes;
        size_t events;
    };
    const Case cases[] = {
        {"refused", 200, R"({"code":"0006","msg":"No table"})", DialogTips, true, 0},
        {"transport", 500, "", DialogConnectionLost, false, 1},
        {"not json", 200, "<html>", DialogConnectionLost, false, 0},
    };
    for (const Case& c : cases) {
        SlotScreens::Args args;
        // At a table the inviter's name and code come in texts instead of the named fields the
        // lobby uses.
        args.texts = {"Bob", "100236", "5", "0"};
        args.number = 10;
        auto* dialog = dynamic_cast<InvitFriends_dialog*>(SlotScreens::create(SlotScreens::Screen::InvitFriends_dialog, args));
        ASSERT_NE(dialog, nullptr);
        // In the refused case the popup removes itself, and its parent is still read after that.
        engine::RefPtr<InvitFriends_dialog> hold(dialog);
        layer->addChild(dialog);
        // The host's calls pile up over the cases, so only the difference belongs to this one.
        const size_t before = events("InvitFriends_dialog");
        dialog->link();
        // The same signed request as in the lobby.
        EXPECT_EQ(http->at(http->waiting().back()).exchange.body,
                  "userCode=100234&AccessTpye=4&seeUserCode=100236&md5=" + ZQMData::getInstance()->md5key());
        http->respond(http->waiting().back(), c.status, c.body);
        runFrames(2);
        csDialog* d = dialogOf(dialog, c.dialog);
        ASSERT_NE(d, nullptr) << c.name;
        EXPECT_EQ(d->getLocalZOrder(), 3);
        EXPECT_EQ(events("InvitFriends_dialog") - before, c.events) << c.name;
        d->okTouchcallback(SlotFunction::seekNodeByName(d, "btn_ok"), Widget::TouchEventType::Ended);
        runFrames(1);
        EXPECT_EQ(dialog->getParent() == nullptr, c.closes) << c.name;
        // Clears away the popups that stay open after OK, so the next case starts with an empty
        // layer.
        dialog->removeFromParent();
    }
}

// --- the friend request ---

TEST_F(GiftChatPopupsTest, FriendRequestPostsTheQueueCallbackOnceInEveryWayOut) {
    enterLevel();
    // Each case is one way for the popup to end. Whichever it is, N_EFFECTCALLBACK must be posted
    // exactly once: without it the queue would not hear that the popup is done, and with two it
    // would be told of an end that is not there.
    struct Case {
        const char* name;
        int press;          // 0 none, 1 accept, 2 refuse
        std::string reply;  // empty: silence
        bool dialog;        // a dialog whose OK ends it
        bool withText;
    };
    const Case cases[] = {
        {"left alone", 0, "", false, false},
        {"accepted", 1, R"({"WebType":"SendHandleFriend","code":"0001","msg":"ok"})", false, false},
        {"refused by the player", 2, R"({"WebType":"SendHandleFriend","code":"0001","msg":"ok"})", false, false},
        {"refused", 1, R"({"WebType":"SendHandleFriend","code":"0007","msg":"No such request"})", true, true},
        {"malformed", 1, R"({"WebType":"SendHandleFriend","msg":"x"})", true, false},
        {"silence", 1, "", true, false},
    };
    for (const Case& c : cases) {
        // A new log for each case, so the count starts from zero.
        PostLog done("N_EFFECTCALLBACK");
        SlotScreens::Args args;
        args.texts = {"4", "Dave", "100237"};
        Node* popup = SlotScreens::create(SlotScreens::Screen::friendRequest, args);
        ASSERT_NE(popup, nullptr);
        layer->addChild(popup, 6);
        auto* request = dynamic_cast<friendRequest*>(popup);
        EXPECT_EQ(textOf(popup, "txt_name"), "Dave");
        if (c.press) {
            advance(1);
            if (c.press == 1) request->confirm(nullptr);
            else request->refuse(nullptr);
            // Accepting and refusing send the same frame and differ only in isAddFriend, 1 or 0.
            // The code comes from the third text.
            EXPECT_EQ(sent("SendHandleFriend").back(),
                      std::string(R"({"WebType":"SendHandleFriend","isAddFriend":)") + (c.press == 1 ? "1" : "0") +
                          R"(,"seeUserCode":"100237"})");
            advance(6);  // the 5 s close is stopped
            // The 6 s already spent and these 9 make up the 15 s wait for an answer.
            if (c.reply.empty()) advance(9);
            else push(c.reply);
        } else {
            advance(5.1);
        }
        if (c.dialog) {
            // While the dialog is open the queue has not been told yet; the post comes when OK
            // ends the popup.
            ASSERT_EQ(done.count(), 0u) << c.name;
            // Even a refusal uses the connection dialog here, with the server's msg put in place
            // of its usual text.
            csDialog* d = dialogOf(popup, DialogConnectionLost);
            ASSERT_NE(d, nullptr) << c.name;
            EXPECT_EQ(d->getLocalZOrder(), 5);
            auto* content = dynamic_cast<engine::Text*>(d->safeGetChildByName("txt_content"));
            ASSERT_NE(content, nullptr);
            EXPECT_EQ(content->getString() == "No such request", c.withText) << c.name;
            d->okTouchcallback(SlotFunction::seekNodeByName(d, "btn_ok"), Widget::TouchEventType::Ended);
            runFrames(1);
        }
        EXPECT_TRUE(layer->getChildren().empty()) << c.name;
        EXPECT_EQ(done.count(), 1u) << c.name;
    }
    // Removed with the table, it still tells the queue once.
    PostLog done("N_EFFECTCALLBACK");
    SlotScreens::Args args;
    args.texts = {"4", "Dave", "100237"};
    layer->addChild(SlotScreens::create(SlotScreens::Screen::friendRequest, args));
    runFrames(1);
    // No press and no timer is involved, so the post has to come from the popup being taken off
    // the layer.
    layer->removeAllChildren();
    EXPECT_EQ(done.count(), 1u);
}

// --- the table chat ---

class ChatPanelTest : public GiftChatPopupsTest {
protected:
    // Opens the panel at a table, as a strip 720 wide and 60 high. The taps in the tests rely on
    // that size: y = 30 is inside the bar and y = 400 well above it.
    ChatPanel* openChat() {
        enterLevel();
        SlotScreens::Args args;
        args.width = 720;
        args.height = 60;
        args.host = layer;
        auto* chat = dynamic_cast<ChatPanel*>(SlotScreens::create(SlotScreens::Screen::ChatPanel, args));
        if (chat) layer->addChild(chat);
        runFrames(1);
        return chat;
    }
    // Plays the server's echo of a chat line. An empty name makes it a system line. Both strings
    // go into the JSON as they are, so they must not contain quotes or backslashes.
    void line(const std::string& name, const std::string& message) {
        push(R"({"WebType":"effects_Chat","code":"0001","param":{"sendUserName":")" + name +
             R"(","spendMessage":")" + message + R"("}})");
    }
};

TEST_F(ChatPanelTest, ReturnSendsTheTextOnceAndAnEmptyBoxNothing) {
    ChatPanel* chat = openChat();
    ASSERT_NE(chat, nullptr);
    ASSERT_NE(chat->getEditBox(), nullptr);
    EXPECT_EQ(chat->getEditBox()->getPlaceHolder(), "Click to send a msg");
    // The box is still empty, so Return must not produce a frame.
    chat->editBoxReturn(chat->getEditBox());
    EXPECT_TRUE(sent("SendChat").empty());
    // The quotes check that the text is escaped; put in raw they would break the JSON.
    chat->getEditBox()->setText("hi \"all\"");
    chat->editBoxReturn(chat->getEditBox());
    ASSERT_EQ(sent("SendChat").size(), 1u);
    EXPECT_EQ(sent("SendChat")[0], R"({"WebType":"SendChat","message":"hi \"all\""})");
    EXPECT_EQ(chat->getEditBox()->getText(), "");
    // Sent lines show only when the server echoes them.
    EXPECT_TRUE(chat->getHistory().empty());
}

TEST_F(ChatPanelTest, LinesShowOnTheBarAndInTheListASystemLineCentredGreyAndSmaller) {
    ChatPanel* chat = openChat();
    ASSERT_NE(chat, nullptr);
    // The name label's size is the measure for the list: ordinary messages match it and system
    // lines are 5 smaller.
    const float base = chat->getNameLabel()->getFontSize();
    line("", "Welcome");
    // With no sender the name stays empty altogether, without the colon that follows "Bob" below.
    EXPECT_EQ(chat->getNameLabel()->getString(), "");
    EXPECT_EQ(chat->getBarMessage()->getString(), "Welcome");
    line("Bob", "hello");
    EXPECT_EQ(chat->getNameLabel()->getString(), "Bob:");
    ASSERT_EQ(chat->getHistory().size(), 2u);
    // The list has not been opened yet, so it is reloaded to have cells to look at. The child with
    // tag 2 is the message.
    chat->getTable()->reloadData();
    engine::TableViewCell* system = chat->getTable()->cellAtIndex(0);
    ASSERT_NE(system, nullptr);
    auto* message = dynamic_cast<RollLabel*>(system->getChildByTag(2));
    ASSERT_NE(message, nullptr);
    EXPECT_EQ(message->getAnchorPoint(), engine::Vec2(0.5f, 0.5f));
    EXPECT_FLOAT_EQ(message->getSystemFontSize(), base - 5);
    EXPECT_EQ(message->getTextColor(), (engine::Color4B{128, 128, 128, 255}));
    auto* other = dynamic_cast<RollLabel*>(chat->getTable()->cellAtIndex(1)->getChildByTag(2));
    EXPECT_FLOAT_EQ(other->getSystemFontSize(), base);
    EXPECT_EQ(other->getAnchorPoint(), engine::Vec2(0, 0.5f));
    // A long message scrolls on the bar, a short one stays still.
    runFrames(1);
    EXPECT_FALSE(chat->getBarMessage()->isScrolling());
    // 200 characters are far wider than the bar.
    line("Bob", std::string(200, 'x'));
    runFrames(2);
    EXPECT_TRUE(chat->getBarMessage()->isScrolling());
}

TEST_F(ChatPanelTest, AReaderNearTheNewestLinesFollowsAndOneScrolledAwayStays) {
    ChatPanel* chat = openChat();
    ASSERT_NE(chat, nullptr);
    for (int i = 0; i < 12; ++i) line("Bob", "line " + std::to_string(i));
    MTableView* table = chat->getTable();
    // The lines must overflow the view, or there would be nothing to scroll and the offsets below
    // would mean nothing.
    ASSERT_GT(table->getInnerContainerSize().height, table->getViewSize().height);
    // Offset 0 shows the newest line, and 39 and 41 lie on either side of the limit. From -39 a
    // new line pulls the view back to 0; from -41 the reader is left where they were.
    table->setContentOffset({0, -39});
    line("Bob", "follow");
    EXPECT_FLOAT_EQ(table->getContentOffset().y, 0);
    table->setContentOffset({0, -41});
    line("Bob", "stay");
    EXPECT_FLOAT_EQ(table->getContentOffset().y, -41);
}

TEST_F(ChatPanelTest, TappingTheBarOpensTheListAndATapOutsideClosesItAndClearsTheBox) {
    ChatPanel* chat = openChat();
    ASSERT_NE(chat, nullptr);
    EXPECT_FALSE(chat->isListOpen());
    engine::InputSimulator::tapAt({360, 30});  // the bar
    runFrames(1);
    EXPECT_TRUE(chat->isListOpen());
    // The bar gives way to the list while that is open.
    EXPECT_FALSE(chat->getBar()->isVisible());
    // An unsent draft is dropped when the list closes, which is what the empty box below shows.
    chat->getEditBox()->setText("draft");
    engine::InputSimulator::tapAt({360, 400});  // neither the list nor the bar
    runFrames(1);
    EXPECT_FALSE(chat->isListOpen());
    EXPECT_EQ(chat->getEditBox()->getText(), "");
    // A tap elsewhere with the list closed is not the panel's.
    engine::InputSimulator::tapAt({360, 400});
    runFrames(1);
    EXPECT_FALSE(chat->isListOpen());
}

// --- the red envelopes ---

TEST_F(GiftChatPopupsTest, SendOfferPathsPostTheQueueEndOnceAndTheTextOnlyWhenConfirmed) {
    enterLevel();
    // dialog means that a dialog keeps the offer up until OK, and texts is the number of gift
    // texts expected. A code other than 0001 or 0002 closes the offer with neither a dialog nor a
    // text.
    struct Case {
        const char* name;
        bool press;
        std::string reply;
        bool dialog;
        size_t texts;
    };
    const Case cases[] = {
        {"left alone", false, "", false, 0},
        {"sent", true, R"({"WebType":"SendRedPage","code":"0001","msg":""})", false, 1},
        {"none to send", true, R"({"WebType":"SendRedPage","code":"0002","msg":"No red envelope to send"})", true, 0},
        {"other code", true, R"({"WebType":"SendRedPage","code":"0009","msg":""})", false, 0},
        {"silence", true, "", true, 0},
    };
    for (const Case& c : cases) {
        PostLog finished("N_SLOTFINISHCALLBACK");
        PostLog gifts("N_GIVETOUSER");
        SlotScreens::Args args;
        args.texts = {"1", "100", "25"};
        Node* offer = SlotScreens::create(SlotScreens::Screen::LaiseeSend, args);
        ASSERT_NE(offer, nullptr);
        layer->addChild(offer, 8);
        advance(1);
        if (!c.press) {
            // With the second above this makes 9.8 s, still within the ten seconds; the next 0.3 s
            // pass the limit.
            advance(8.8);
            EXPECT_EQ(offer->getParent(), layer) << c.name;
            advance(0.3);
        } else {
            dynamic_cast<LaiseeSend*>(offer)->YES(nullptr);
            EXPECT_EQ(sent("SendRedPage").back(), R"({"WebType":"SendRedPage"})");
            // Past the 15 s wait for an answer.
            if (c.reply.empty()) advance(15.1);
            else push(c.reply);
        }
        if (c.dialog) {
            // The queue is not told while the dialog is open, so whatever comes next cannot start
            // underneath it.
            EXPECT_EQ(finished.count(), 0u) << c.name;
            csDialog* d = dialogOf(offer, c.reply.empty() ? DialogConnectionLost : DialogTips);
            ASSERT_NE(d, nullptr) << c.name;
            d->okTouchcallback(SlotFunction::seekNodeByName(d, "btn_ok"), Widget::TouchEventType::Ended);
            runFrames(1);
        }
        EXPECT_TRUE(layer->getChildren().empty()) << c.name;
        EXPECT_EQ(finished.count(), 1u) << c.name;
        EXPECT_EQ(gifts.count(), c.texts) << c.name;
        if (c.texts) {
            // The same four fields as a gift text, with all as the receiver and zeros for the gift
            // and the amount.
            EXPECT_EQ(gifts.texts[0], "self,all,0,0");
        }
    }
}

TEST_F(GiftChatPopupsTest, EnvelopeAnswersOpenCaughtMissedOrTheDialog) {
    enterLevel();
    // The prize and the new balance differ, 500 and 1500, so mixing them up would show.
    const std::string param = R"("param":{"sendUserName":"Bob","touxiangCode":"5","prizeNumber":500,"totalMoney":1500})";
    struct Case {
        const char* name;
        std::string reply;
        bool opened, caught;
        int money;
    };
    // BackType decides between caught and missed, and code 0002 with BackType 1 still counts as
    // caught. A refusal opens the envelope as missed. A 0001 without BackType opens nothing and
    // leaves the balance alone, even though param holds a new one.
    const Case cases[] = {
        {"caught", R"({"WebType":"SendGetRedPage","code":"0001","BackType":1,)" + param + "}", true, true, 1500},
        {"0002 caught", R"({"WebType":"SendGetRedPage","code":"0002","BackType":1,)" + param + "}", true, true, 1500},
        {"missed", R"({"WebType":"SendGetRedPage","code":"0002","BackType":0,"param":{"prizeNumber":0}})", true, false, 777},
        {"refused", R"({"WebType":"SendGetRedPage","code":"0005","msg":"none"})", true, false, 777},
        {"no BackType", R"({"WebType":"SendGetRedPage","code":"0001","msg":"later",)" + param + "}", false, false, 777},
    };
    for (const Case& c : cases) {
        // Set again for each case, because a caught envelope leaves 1500 behind.
        ZQMData::getInstance()->money = 777;
        PostLog done("N_EFFECTCALLBACK");
        PostLog gifts("N_GIVETOUSER");
        SlotScreens::Args args;
        args.texts = {"100236", "7", "1", "100", "25"};
        auto* envelope = dynamic_cast<LaiseeGet*>(SlotScreens::create(SlotScreens::Screen::LaiseeGet, args));
        ASSERT_NE(envelope, nullptr);
        layer->addChild(envelope, 6, 179);
        // The gift text goes out as soon as the envelope is up, before it is pressed, and names
        // the sender instead of self.
        EXPECT_EQ(gifts.texts, (std::vector<std::string>{"100236,all,0,0"}));
        advance(2);
        envelope->getlaisee(nullptr);
        // The second text becomes giftCode, the fourth betNum and the fifth lineNum, all sent as
        // numbers.
        EXPECT_EQ(sent("SendGetRedPage").back(), R"({"WebType":"SendGetRedPage","giftCode":7,"lineNum":25,"betNum":100})");
        // Six seconds in all, past the point where an untouched envelope would have closed.
        advance(4);  // the 5 s close is stopped
        ASSERT_EQ(envelope->getParent(), layer);
        push(c.reply);
        advance(0.5);
        EXPECT_EQ(ZQMData::getInstance()->money, c.money) << c.name;
        if (c.opened) {
            ASSERT_NE(envelope->getOpened(), nullptr) << c.name;
            EXPECT_EQ(SlotFunction::seekNodeByName(envelope->getOpened(), "pel_get")->isVisible(), c.caught);
            EXPECT_EQ(SlotFunction::seekNodeByName(envelope->getOpened(), "pel_miss")->isVisible(), !c.caught);
            if (c.caught) {
                EXPECT_EQ(textOf(envelope->getOpened(), "txt_content"), "Get 500 chips");
            }
            // About 4.5 s after the answer, so the opened envelope is still showing.
            advance(4);
            EXPECT_EQ(envelope->getParent(), layer) << c.name;
            advance(1.8);  // 5 s after opening, then the 0.7 s slide
        } else {
            csDialog* d = dialogOf(envelope, DialogTips);
            ASSERT_NE(d, nullptr) << c.name;
            d->okTouchcallback(SlotFunction::seekNodeByName(d, "btn_ok"), Widget::TouchEventType::Ended);
            advance(1);
        }
        EXPECT_TRUE(layer->getChildren().empty()) << c.name;
        EXPECT_EQ(done.count(), 1u) << c.name;
    }
}

TEST_F(GiftChatPopupsTest, EnvelopeLeftAloneOrUnnamedGoesAtFiveSecondsAndLetsTapsThrough) {
    enterLevel();
    PostLog done("N_EFFECTCALLBACK");
    SlotScreens::Args args;
    // "7x" is not a whole number, so this envelope has no usable code and a press on it cannot
    // send anything.
    args.texts = {"100236", "7x", "1", "100", "25"};
    auto* envelope = dynamic_cast<LaiseeGet*>(SlotScreens::create(SlotScreens::Screen::LaiseeGet, args));
    ASSERT_NE(envelope, nullptr);
    layer->addChild(envelope, 6, 179);
    // A button below the falling envelope still gets its tap.
    engine::Layout* below = engine::Layout::create();
    // Covers the whole screen at z-order 1, below the envelope's 6, so a tap reaches it only if
    // the envelope does not swallow touches.
    below->setContentSize({720, 1280});
    below->setTouchEnabled(true);
    int taps = 0;
    below->addClickEventListener([&taps](engine::Ref*) { ++taps; });
    layer->addChild(below, 1);
    advance(1);
    engine::InputSimulator::tapAt({50, 50});
    runFrames(1);
    EXPECT_EQ(taps, 1);
    // Nothing is sent, and the press does not stop the five-second close either, as the checks
    // below show.
    envelope->getlaisee(nullptr);
    EXPECT_TRUE(sent("SendGetRedPage").empty());
    advance(3.9);
    EXPECT_EQ(envelope->getParent(), layer);
    // Long enough for the five seconds to run out and for the envelope to slide away.
    advance(1.0);
    EXPECT_EQ(layer->getChildByTag(179), nullptr);
    EXPECT_EQ(done.count(), 1u);
}

} // namespace
