// The player panel and the friends screen in the lobby, against the local
// server over loopback: the own panel, the friends screen, another player's
// panel and joining a friend's table.
#include <algorithm>

#include <gtest/gtest.h>

#include "engine/core/Log.h"
#include "engine/input/InputSimulator.h"
#include "engine/scene/Label.h"
#include "engine/scene/DrawState.h"
#include "engine/scene/RadialProgress.h"
#include "engine/scene/ShaderProgram.h"
#include "engine/widgets/ListView.h"
#include "engine/widgets/ScrollView.h"
#include "engine/widgets/Text.h"
#include "engine/widgets/TextField.h"
#include "engine/widgets/UILabelParent.h"
#include "game/framework/SlotFunction.h"
#include "game/framework/ZQNotification.h"
#include "game/lobby/CustomsScene.h"
#include "game/slot/Customs_Wall.h"
#include "game/slot/Slot.h"
#include "game/slot/SlotUserPel.h"
#include "game/ui/suspMenu.h"
#include "game/slot/levelDownload.h"
#include "game/social/FriendsLayer.h"
#include "game/social/UserInfo_Frineds.h"
#include "game/social/UserInfo_Gifts.h"
#include "game/social/UserInfo_Main.h"
#include "game/social/UserInfo_Pokedex.h"
#include "game/social/UserInfo_Profile.h"
#include "game/ui/ShaderEffect.h"
#include "tests/e2e/TableE2ESupport.h"
#include "testserver/Form.h"
#include "testserver/PanelPages.h"

using engine::InputSimulator;
using engine::Node;
using engine::Widget;

namespace {

// Opens player panels and the friends screen through taps and notifications, then compares what
// they show with the test server's records and the forms it received. The helpers look panels,
// pages and texts up by type or node name on every call, because a tap may replace a whole panel.
// A usual step is a tap, a wait for the reply to show, and some advanced time for an animation
// before the next tap. The table fixture further down reuses all this after joining Bob's table,
// where some actions go over the room's socket instead of HTTP.
class PanelE2E : public TableE2E {
protected:
    PanelE2E() : TableE2E("panel-e2e-device") {}
    void installMore() override { panelPages = testserver::PanelPages::install(server); }

    CustomsScene* lobby() const { return dynamic_cast<CustomsScene*>(root->getCurrentScreen()); }
    // The panels on the lobby, oldest first.
    std::vector<UserInfo_Main*> panels() const {
        std::vector<UserInfo_Main*> out;
        if (!lobby()) return out;
        for (Node* c : lobby()->getChildren())
            if (auto* p = dynamic_cast<UserInfo_Main*>(c)) out.push_back(p);
        return out;
    }
    // The newest panel, or null when none is open or the lobby is not the current screen.
    UserInfo_Main* panel() const {
        auto all = panels();
        return all.empty() ? nullptr : all.back();
    }
    static Node* under(Node* root, const std::string& name) { return SlotFunction::seekNodeByName(root, name); }
    static std::string text(Node* root, const std::string& name) {
        Node* n = under(root, name);
        if (auto* t = dynamic_cast<engine::Text*>(n)) return t->getString();
        if (auto* b = dynamic_cast<engine::BitmapText*>(n)) return b->getString();
        if (auto* l = dynamic_cast<engine::Label*>(n)) return l->getString();
        return "<none>";
    }
    // Searches depth first and stops at the first drawable using the grey program. The answer is
    // also false when that program is not in the cache, as nothing can be drawn with it then.
    static bool greyUnder(Node* root) {
        if (!root) return false;
        auto* grey = engine::ShaderProgramCache::instance().getProgram(ShaderEffect::kGreyName);
        if (auto* d = dynamic_cast<engine::Drawable*>(root); d && grey && d->getProgram() == grey) return true;
        for (Node* c : root->getChildren())
            if (greyUnder(c)) return true;
        return false;
    }
    // The tap goes to a position on the screen, so a node lying on top receives it instead. A
    // failed ASSERT leaves only this helper; the calling test continues.
    static void tapIn(Node* root, const std::string& name) {
        Node* n = under(root, name);
        ASSERT_TRUE(n) << name;
        InputSimulator::tapAt(InputSimulator::centreOf(n));
    }
    // The last recorded request to `route`, its form.
    std::vector<testserver::FormPair> lastForm(const std::string& route) const {
        // Walks back from the newest request. The result is empty when the route was not asked
        // for, so take back() of it only after the request is known to have been made.
        auto all = server.requests();
        for (auto it = all.rbegin(); it != all.rend(); ++it)
            if (it->route == route) return it->form;
        return {};
    }
    // Tells a key that was not sent from one sent with an empty value.
    static std::string value(const std::vector<testserver::FormPair>& form, const std::string& key) {
        for (const auto& p : form)
            if (p.key == key) return p.value;
        return "<absent>";
    }
    // Null until a panel is open and has its profile page, so it can be polled while both are
    // being built.
    UserInfo_Profile* profile() const {
        return panel() ? dynamic_cast<UserInfo_Profile*>(panel()->getChildLayerByType(Profile)) : nullptr;
    }
    // Opens a panel as a cell of the friends screen does, and waits for its record.
    UserInfo_Main* openPanel(const std::string& code) {
        ZQNotification::post("N_MAINADDCHILD", UserInfo_Main::create(code, 1));
        if (!pumpUntil([this] { return profile() && text(profile(), "txt_name") != ""; }, 10)) return nullptr;
        // The enter animation needs this time; tapping earlier would aim at a panel that is still
        // moving.
        advance(0.5);
        return panel();
    }
    // Waits in two steps, first for the server to have counted the request and then for the
    // loading child to go, since a counted request does not mean that its reply was handled. A
    // panel that has closed counts as settled.
    bool settled(const std::string& route, int count) {
        return pumpUntil([this, route, count] { return server.count(route) >= count; }, 10) &&
               pumpUntil([this] { return !panel() || !panel()->getChildByTag(UserInfo_Main::kLoadingTag); }, 10);
    }

    std::shared_ptr<testserver::PanelPages> panelPages;
};

// Walks through the tabs of one panel in order, each part starting from the state the one before
// left behind.
TEST_F(PanelE2E, OwnPanelMoodFriendsGiftsAndCards) {
    const std::string own = ZQMData::getInstance()->userCode;
    ASSERT_TRUE(InputSimulator::tap("img_vipFrame"));
    runFrames(1);
    ASSERT_EQ(panels().size(), 1u);
    EXPECT_EQ(panel()->getLocalZOrder(), 4);
    EXPECT_EQ(panel()->getBackGround(), nullptr);  // not before the enter animation ends
    ASSERT_TRUE(pumpUntil([this] { return profile() && text(profile(), "txt_name") == "player"; }, 10));
    advance(0.5);
    EXPECT_NE(panel()->getBackGround(), nullptr);
    auto init = lastForm("friendInformation.asp");
    EXPECT_EQ(value(init, "AccessTpye"), "0");
    EXPECT_EQ(value(init, "seeUserCode"), own);
    // The signature closes the form, after the fields it is sent with.
    EXPECT_EQ(init.back().key, "md5");
    Node* page = profile()->getLayout();
    EXPECT_TRUE(under(page, "btn_changeName")->isVisible());
    // These actions concern another player and stay hidden on the own panel.
    for (const char* b : {"btn_add", "btn_remove", "btn_join", "btn_gift", "btn_likes"})
        EXPECT_FALSE(under(page, b)->isVisible()) << b;

    // The mood is sent once, when the field loses the keyboard.
    auto* mood = dynamic_cast<engine::TextField*>(under(page, "textField_Mood"));
    ASSERT_TRUE(mood);
    mood->attachWithIME();
    // The space and the ampersand would break an unescaped form, so the text arriving unchanged
    // also checks its encoding.
    mood->insertText("a b&c");
    EXPECT_EQ(server.count("userbaseinfo.asp"), 0);
    mood->detachWithIME();
    ASSERT_TRUE(pumpUntil([this, own] { return panelPages->mood(own) == "a b&c"; }, 10));
    // Two more frames would let a second sending of the same mood show up in the count.
    runFrames(2);
    EXPECT_EQ(server.count("userbaseinfo.asp"), 1);

    // The own friend list shows Bob, already a friend: no add button.
    tapIn(panel()->getTopPanel(), "txt_Friends");
    ASSERT_TRUE(pumpUntil([this] {
        auto* f = dynamic_cast<UserInfo_Frineds*>(panel()->getChildLayerByType(Friends));
        return f && f->getList()->getItems().size() == 1;
    }, 10));
    auto* friends = dynamic_cast<UserInfo_Frineds*>(panel()->getChildLayerByType(Friends));
    Node* row = friends->getList()->getItem(0);
    EXPECT_EQ(text(row, "txt_user_name"), "Bob");
    EXPECT_FALSE(under(row, "btn_add")->isVisible());
    advance(0.5);
    const int friendPages = server.count("checkFriendsList.asp");
    tapIn(panel()->getTopPanel(), "txt_Friends");  // the shown tab again sends nothing
    advance(0.5);
    EXPECT_EQ(server.count("checkFriendsList.asp"), friendPages);

    // A tap on a gift's sender replaces the panel by the sender's, in place.
    tapIn(panel()->getTopPanel(), "txt_Gifts");
    ASSERT_TRUE(pumpUntil([this] {
        auto* g = dynamic_cast<UserInfo_Gifts*>(panel()->getChildLayerByType(Gifts));
        return g && g->getList()->getItems().size() == 1;
    }, 10));
    advance(0.5);
    UserInfo_Main* before = panel();
    // Kept because the new panel must open exactly where the old one stood.
    const engine::Vec2 where = before->getPosition();
    auto* gifts = dynamic_cast<UserInfo_Gifts*>(before->getChildLayerByType(Gifts));
    tapIn(gifts->getList()->getItem(0), "img_head_frame");
    runFrames(1);
    ASSERT_EQ(panels().size(), 1u);
    // The old panel may be gone by now, so from here on `before` is compared and no longer used.
    EXPECT_NE(panel(), before);
    EXPECT_EQ(panel()->getSeeUserCode(), testserver::PanelPages::kBob);
    EXPECT_EQ(panel()->getLocalZOrder(), 4);
    EXPECT_EQ(panel()->getPosition(), where);
    ASSERT_TRUE(pumpUntil([this] { return profile() && text(profile(), "txt_name") == "Bob"; }, 10));
    advance(0.5);

    // Stats, then its view button opens the cards: one complete, one grey.
    tapIn(panel()->getTopPanel(), "txt_Stats");
    advance(0.5);
    EXPECT_EQ(text(panel()->getCurrentPage(), "txt_total_spins"), "240");
    // The cards have no tab tapped here; they open from the button on the stats page.
    tapIn(panel()->getCurrentPage(), "btn_view");
    runFrames(2);
    ASSERT_TRUE(pumpUntil([this] {
        auto* p = dynamic_cast<UserInfo_Pokedex*>(panel()->getChildLayerByType(Pokedex));
        return p && p->getList()->getItems().size() == 2;
    }, 10));
    auto* cards = dynamic_cast<UserInfo_Pokedex*>(panel()->getChildLayerByType(Pokedex));
    EXPECT_EQ(text(cards->getList()->getItem(0), "txt_progress"), "2/5");
    EXPECT_EQ(text(cards->getList()->getItem(1), "txt_progress"), "5/5");
    // Grey follows the progress: the set at 2/5 is drawn grey and the one at 5/5 in colour.
    EXPECT_TRUE(greyUnder(under(cards->getList()->getItem(0), "csCardNode")));
    EXPECT_FALSE(greyUnder(under(cards->getList()->getItem(1), "csCardNode")));

    // The back key closes the panel like its close button.
    InputSimulator::backKey();
    advance(1.0);
    EXPECT_TRUE(panels().empty());
    EXPECT_TRUE(lobby());
}

// Covers the grid's paging, the invitation code and a friend request on one screen, without
// leaving it in between.
TEST_F(PanelE2E, FriendsScreenPagesRequestsAndCodes) {
    ASSERT_TRUE(InputSimulator::tap("btn_friends"));
    runFrames(1);
    auto* screen = dynamic_cast<FriendsLayer*>(lobby()->getContent()->getChildByTag(CustomsScene::kTagFriends));
    ASSERT_TRUE(screen);
    EXPECT_EQ(screen->getLocalZOrder(), 2);
    // Two items are the add cell, which comes first, and Bob, the one friend.
    ASSERT_TRUE(pumpUntil([screen] { return screen->getStrip()->getItems().size() == 2; }, 10));
    advance(1.0);
    EXPECT_EQ(screen->getGrid()->getChildren().size(), 12u);
    EXPECT_EQ(screen->getStrip()->getItem(0)->getName(), "pel_add");
    EXPECT_EQ(text(screen->getStrip()->getItem(1), "lbl_name"), "Bob");
    auto first = lastForm("onlinePeople.asp");
    EXPECT_EQ(value(first, "peopleNumMin"), "0");
    EXPECT_EQ(first.back().key, "md5");

    // A bottom bounce asks for 12 to 23; a second one while it is out sends nothing.
    screen->scrollMoveCallback(screen->getGrid(), static_cast<int>(engine::ScrollView::EventType::BounceBottom));
    screen->scrollMoveCallback(screen->getGrid(), static_cast<int>(engine::ScrollView::EventType::BounceBottom));
    // The first page brought 12 cells, and the range 12 to 23 adds just one more, which makes 13.
    // The request count of 2 proves that the second bounce sent nothing.
    ASSERT_TRUE(pumpUntil([screen] { return screen->getGrid()->getChildren().size() == 13; }, 10));
    EXPECT_EQ(server.count("onlinePeople.asp"), 2);
    auto more = lastForm("onlinePeople.asp");
    EXPECT_EQ(value(more, "peopleNumMin"), "12");
    EXPECT_EQ(value(more, "peopleNumMax"), "23");
    EXPECT_FLOAT_EQ(screen->getGrid()->getInnerContainerSize().height, 4 * 180 + 90);
    // Pages are counted from 0, so one further page gives 1.
    EXPECT_EQ(screen->getPageCount(), 1);

    // The invitation code of "100240": the server's message, and the dialog stays.
    screen->ShowAddFriendsLayer();
    advance(1.0);
    Node* dialog = under(screen, "Addfriend");
    ASSERT_TRUE(dialog);
    EXPECT_EQ(text(dialog, "lbl_code"), "K7Q2P9");
    dynamic_cast<engine::TextField*>(under(dialog, "Field_code"))->setString("P8KX41");
    tapIn(dialog, "btn_submit");
    // The message is looked for everywhere, not under the screen, as a dialog may be attached
    // elsewhere.
    ASSERT_TRUE(pumpUntil([this] { return InputSimulator::find("txt_content") != nullptr; }, 10));
    EXPECT_EQ(dynamic_cast<engine::Text*>(InputSimulator::find("txt_content"))->getString(), "Friend request sent");
    // The code typed in belongs to the first online player, so the pending request must be for
    // that player.
    EXPECT_TRUE(panelPages->requestPending(ZQMData::getInstance()->userCode, testserver::PanelPages::kFirstOnline));
    ASSERT_TRUE(InputSimulator::tap("btn_ok"));
    runFrames(2);
    EXPECT_EQ(InputSimulator::find("txt_content"), nullptr);
    // Confirming the message closes the message alone; the dialog with the code has to be closed
    // by its own button.
    EXPECT_TRUE(under(screen, "Addfriend"));
    tapIn(under(screen, "Addfriend"), "btn_close");
    advance(1.0);
    EXPECT_FALSE(under(screen, "Addfriend"));

    // Accepting Dave's request, the last one, leaves the "noinside" hint.
    screen->ChangeScene(under(screen, "btn_reminder"));
    ASSERT_TRUE(pumpUntil([screen] { return screen->getRequests()->getItems().size() == 1; }, 10));
    Node* request = screen->getRequests()->getItem(0);
    EXPECT_EQ(text(request, "lbl_name"), "Dave");
    tapIn(request, "btn_ok");
    // An accepted request leaves the list once the server has answered, and the friendship is then
    // checked on the server's side.
    ASSERT_TRUE(pumpUntil([screen] { return screen->getRequests()->getItems().empty(); }, 10));
    EXPECT_TRUE(panelPages->isFriend(ZQMData::getInstance()->userCode, testserver::PanelPages::kDave));
    Node* hint = screen->getRequests()->getInnerContainer()->getChildByTag(FriendsLayer::kHintTag);
    ASSERT_TRUE(hint);
    // The expected text is read by the same key the game uses, so the check does not depend on the
    // wording.
    EXPECT_EQ(text(hint, "lbl_hint"), ZQMData::getInstance()->ReadXMl("noinside"));
}

// Follows a like through its animation and waiting time, then sends a friend request from the same
// page.
TEST_F(PanelE2E, AlicesPanelLikeAndAdd) {
    // From her cell on the friends screen.
    ASSERT_TRUE(InputSimulator::tap("btn_friends"));
    runFrames(1);
    auto* screen = dynamic_cast<FriendsLayer*>(lobby()->getContent()->getChildByTag(CustomsScene::kTagFriends));
    ASSERT_TRUE(screen);
    ASSERT_TRUE(pumpUntil([screen] { return screen->getGrid()->getChildren().size() == 12; }, 10));
    advance(1.0);
    Node* cell = nullptr;
    // The cell is found by the player code it carries, so the test does not rely on the order of
    // the grid.
    for (Node* c : screen->getGrid()->getChildren())
        if (c->getValueSlot().asString() == testserver::PanelPages::kAlice) cell = c;
    ASSERT_TRUE(cell);
    InputSimulator::tapAt(InputSimulator::centreOf(cell));
    runFrames(1);
    ASSERT_EQ(panels().size(), 1u);
    EXPECT_EQ(panel()->getSeeUserCode(), testserver::PanelPages::kAlice);
    ASSERT_TRUE(pumpUntil([this] { return profile() && profile()->hasRecord(); }, 10));
    advance(0.5);
    Node* page = profile()->getLayout();
    EXPECT_EQ(text(page, "txt_level"), "12");
    EXPECT_EQ(text(page, "txt_chips"), "150000");
    EXPECT_EQ(text(page, "txt_likes"), "7");
    EXPECT_EQ(text(page, "lbl_online_type"), ZQMData::getInstance()->ReadXMl("ONLINE"));
    auto* likes = dynamic_cast<Widget*>(under(page, "btn_likes"));
    EXPECT_TRUE(likes->isEnabled());  // "timeLimit" "0"
    EXPECT_FALSE(dynamic_cast<Widget*>(under(page, "btn_join"))->isEnabled());

    tapIn(page, "btn_likes");
    // The button going dark is the sign that the like was accepted.
    ASSERT_TRUE(pumpUntil([likes] { return !likes->isEnabled(); }, 10));
    auto like = lastForm("friendInteractive.asp");
    EXPECT_EQ(value(like, "AccessTpye"), "0");
    EXPECT_EQ(value(like, "tablesize"), "<absent>");
    EXPECT_FLOAT_EQ(profile()->getLikeOverlay()->getPercentage(), 50);
    // The number changes later than the button. It is still 7 at once and after 1.0 second, and
    // has become 8 after 1.6 seconds.
    EXPECT_EQ(text(page, "txt_likes"), "7");
    advance(1.0);
    EXPECT_EQ(text(page, "txt_likes"), "7");
    advance(0.6);
    EXPECT_EQ(text(page, "txt_likes"), "8");
    // Counted from the like, this reaches 28.6 seconds with the button still off, and the next
    // step reaches 30.6 with it on again. The end of the waiting time therefore lies between the
    // two.
    advance(27.0);
    EXPECT_FALSE(likes->isEnabled());
    advance(2.0);
    EXPECT_TRUE(likes->isEnabled());

    tapIn(page, "btn_add");
    // Loading the record was the first request to this page, so the second one is the friend
    // request.
    ASSERT_TRUE(settled("friendInformation.asp", 2));
    // Once a request is pending, neither adding nor removing is possible, so both buttons are off
    // and drawn dark.
    for (const char* b : {"btn_add", "btn_remove"}) {
        auto* w = dynamic_cast<Widget*>(under(page, b));
        EXPECT_FALSE(w->isEnabled()) << b;
        EXPECT_FALSE(w->isBright()) << b;
    }
    EXPECT_TRUE(panelPages->requestPending(ZQMData::getInstance()->userCode, testserver::PanelPages::kAlice));
}

// Joining from a panel in the lobby must ask for the friend's own table, level 1 and table 3, and
// not for just any seat.
TEST_F(PanelE2E, JoinOnBobsPanelLoadsHisTable) {
    ASSERT_TRUE(openPanel(testserver::PanelPages::kBob));
    auto* join = dynamic_cast<Widget*>(under(profile()->getLayout(), "btn_join"));
    ASSERT_TRUE(join->isEnabled());
    tapIn(profile()->getLayout(), "btn_join");
    ASSERT_TRUE(pumpUntil([this] { return !server.joins().empty(); }, 10));
    EXPECT_EQ(server.joins().back().level, "1");
    EXPECT_EQ(server.joins().back().table, "3");
    EXPECT_TRUE(pumpUntil([this] { return table() != nullptr; }, 10));
}

// At the table the join on Bob's panel reached, where Bob and Alice sit.
class PanelTableE2E : public PanelE2E {
protected:
    // Profiles and seats are set on the server before the join, so both players are already there
    // when the table opens. Null means that the panel or the table did not come in time, and the
    // tests assert on it.
    Slot* joinBob() {
        room->setProfile(testserver::PanelPages::kBob, {"Bob", "5"});
        room->setProfile(testserver::PanelPages::kAlice, {"Alice", "abc"});
        room->seatAccount("1", testserver::PanelPages::kBob);
        room->seatAccount("1", testserver::PanelPages::kAlice);
        if (!openPanel(testserver::PanelPages::kBob)) return nullptr;
        tapIn(profile()->getLayout(), "btn_join");
        if (!pumpUntil([this] { return table() != nullptr; }, 10)) return nullptr;
        advance(0.5);
        return table();
    }
    // Seats may be null or unoccupied and are skipped. Null means that the player is not shown
    // yet, so callers poll.
    SlotUserPel* seatOf(Slot* slot, const std::string& code) {
        for (const auto& seat : slot->getWall()->getSeats())
            if (seat && seat->isOccupied() && seat->getUserCode() == code) return seat.get();
        return nullptr;
    }
    // The seat menu's view button on a seated player: the panel it opens on the table.
    UserInfo_Main* view(Slot* slot, const std::string& code) {
        SlotUserPel* seat = nullptr;
        if (!pumpUntil([&] { return (seat = seatOf(slot, code)) != nullptr; }, 10)) return nullptr;
        // The menu is looked up directly after the post, without a frame in between, so it has to
        // exist as soon as the post returns.
        ZQNotification::post("N_USERCLICK", seat);
        auto* menu = dynamic_cast<suspMenu*>(slot->getWall()->getChildByTag(Customs_Wall::kMenuTag));
        if (!menu) return nullptr;
        for (const auto& button : menu->getButtons())
            if (button->getTag() == 4) InputSimulator::tapAt(InputSimulator::centreOf(button.get()));
        runFrames(1);
        // The last match is kept, which is the newest panel if the table holds more than one.
        UserInfo_Main* panel = nullptr;
        for (Node* c : slot->getChildren())
            if (auto* p = dynamic_cast<UserInfo_Main*>(c)) panel = p;
        if (!panel) return nullptr;
        // Asked for again on each poll, because the page and its record may arrive after the
        // panel.
        auto page = [panel] { return dynamic_cast<UserInfo_Profile*>(panel->getChildLayerByType(Profile)); };
        if (!pumpUntil([&] { return page() && page()->hasRecord(); }, 10)) return nullptr;
        advance(0.5);
        return panel;
    }
};

// The same buttons as in the lobby, but at a table the like and the friend request must travel as
// socket frames, while removing a friend stays an HTTP request.
TEST_F(PanelTableE2E, SeatMenuViewOpensThePanelWhoseActionsGoOverTheRoom) {
    Slot* slot = joinBob();
    ASSERT_TRUE(slot);
    EXPECT_EQ(server.joins().back().table, "3");
    UserInfo_Main* alice = view(slot, testserver::PanelPages::kAlice);
    ASSERT_TRUE(alice);
    EXPECT_EQ(alice->getLocalZOrder(), 7);
    EXPECT_FALSE(alice->getRoomCode().empty());
    // The panel's room code must be the table where the server has seated this player.
    EXPECT_EQ(alice->getRoomCode(), std::to_string(room->placeOf(ZQMData::getInstance()->userCode).table));
    // In the lobby a background appears after the enter animation; at a table there is none even
    // after that time.
    EXPECT_EQ(alice->getBackGround(), nullptr);
    auto* page = dynamic_cast<UserInfo_Profile*>(alice->getChildLayerByType(Profile));
    // Counted after the panel has loaded its record, because that load is itself an HTTP request.
    // Any later rise would mean that an action went by the wrong way.
    const int posts = server.count("friendInteractive.asp") + server.count("friendInformation.asp");
    tapIn(page->getLayout(), "btn_likes");
    tapIn(page->getLayout(), "btn_add");  // behind the like's overlay: nothing
    ASSERT_TRUE(pumpUntil([page] { return !dynamic_cast<Widget*>(under(page->getLayout(), "btn_likes"))->isEnabled(); },
                          10));
    // The like has been answered by now and its overlay no longer takes the tap, so this one
    // reaches the button.
    tapIn(page->getLayout(), "btn_add");
    ASSERT_TRUE(pumpUntil([page] { return !dynamic_cast<Widget*>(under(page->getLayout(), "btn_add"))->isBright(); },
                          10));
    tapIn(page->getLayout(), "btn_join");
    runFrames(4);
    EXPECT_EQ(server.count("friendInteractive.asp") + server.count("friendInformation.asp"), posts);
    int likes = 0, adds = 0;
    for (const auto& f : server.frames()) {
        // The comparison adds 1 for each frame that contains the type. Exactly one friend request
        // also proves that the covered tap sent nothing.
        likes += f.text.find("\"SendUserClickLike\"") != std::string::npos;
        adds += f.text.find("\"SendUserAddFriend\"") != std::string::npos;
    }
    EXPECT_EQ(likes, 1);
    EXPECT_EQ(adds, 1);
    EXPECT_TRUE(panelPages->requestPending(ZQMData::getInstance()->userCode, testserver::PanelPages::kAlice));
    advance(2.0);
    EXPECT_EQ(text(page->getLayout(), "txt_likes"), "8");
    // The back key closes the panel.
    InputSimulator::backKey();
    advance(1.0);
    // The back key must take away the panel alone, leaving the table usable for the next part.
    for (Node* c : slot->getChildren()) EXPECT_EQ(dynamic_cast<UserInfo_Main*>(c), nullptr);

    // On Bob's panel remove goes as signed HTTP, in a level too.
    UserInfo_Main* bob = view(slot, testserver::PanelPages::kBob);
    ASSERT_TRUE(bob);
    auto* bobPage = dynamic_cast<UserInfo_Profile*>(bob->getChildLayerByType(Profile));
    ASSERT_TRUE(under(bobPage->getLayout(), "btn_remove")->isVisible());
    tapIn(bobPage->getLayout(), "btn_remove");
    ASSERT_TRUE(pumpUntil([this] {
        return !panelPages->isFriend(ZQMData::getInstance()->userCode, testserver::PanelPages::kBob);
    }, 10));
    auto remove = lastForm("friendInformation.asp");
    // The same page served the record with type "0"; removing a friend is type "3".
    EXPECT_EQ(value(remove, "AccessTpye"), "3");
    EXPECT_EQ(value(remove, "seeUserCode"), testserver::PanelPages::kBob);
    EXPECT_EQ(remove.back().key, "md5");
}

// Opening and closing the own panel at a table must not move the slot's queue on, as its step
// belongs to the spin and not to the panel.
TEST_F(PanelTableE2E, TheOwnSeatOpensTheOwnPanelWhoseCloseLeavesTheQueueAlone) {
    Slot* slot = joinBob();
    ASSERT_TRUE(slot);
    ASSERT_TRUE(slot->getOwnSeat());
    // Remembered before the panel opens and compared after it has closed.
    const std::string step = slot->getQueue().current();
    // Capturing starts before the tap, so it covers the opening as well as the closing.
    engine::LogCapture log;
    InputSimulator::tapAt(InputSimulator::centreOf(slot->getOwnSeat()->getTarget()));
    runFrames(1);
    UserInfo_Main* own = nullptr;
    for (Node* c : slot->getChildren())
        if (auto* p = dynamic_cast<UserInfo_Main*>(c)) own = p;
    ASSERT_TRUE(own);
    EXPECT_EQ(own->getLocalZOrder(), Slot::kSelfDetailZ);
    EXPECT_EQ(own->getSeeUserCode(), ZQMData::getInstance()->userCode);
    EXPECT_EQ(own->getRoomCode(), std::to_string(slot->getTableCode()));
    auto* page = dynamic_cast<UserInfo_Profile*>(own->getChildLayerByType(Profile));
    ASSERT_TRUE(page);
    ASSERT_TRUE(pumpUntil([page] { return page->hasRecord(); }, 10));
    EXPECT_EQ(lastForm("friendInformation.asp").back().key, "md5");
    advance(0.5);
    tapIn(own->getTopPanel(), "btn_close");
    advance(1.0);
    for (Node* c : slot->getChildren()) EXPECT_EQ(dynamic_cast<UserInfo_Main*>(c), nullptr);
    // A further second gives a late callback of the closing panel time to disturb the queue before
    // it is checked.
    advance(1.0);
    EXPECT_EQ(slot->getQueue().current(), step);
    EXPECT_TRUE(slot->isSpinButtonEnabled());
    // The queue could be back at the same step after a wrong finish, so the log is checked for
    // that message too.
    EXPECT_FALSE(log.contains("roll end list finish error")) << log.text();
}

} // namespace
