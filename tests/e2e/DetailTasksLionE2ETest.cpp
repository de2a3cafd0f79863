// The one-page player popup, the task message list and the lion game against
// the local server over loopback. Nothing in the game opens them: each test
// adds the node where it would live.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/input/InputSimulator.h"
#include "engine/widgets/ListView.h"
#include "engine/widgets/Text.h"
#include "game/framework/SlotFunction.h"
#include "game/slot/Customs_Wall.h"
#include "game/slot/Slot.h"
#include "game/slot/bonus/Fruit.h"
#include "game/slot/bonus/LionGame.h"
#include "game/social/TaskLayer.h"
#include "game/social/TaskLayout.h"
#include "game/social/UserDetail.h"
#include "game/ui/csDialog.h"
#include "testserver/BonusPages.h"
#include "testserver/GamePages.h"
#include "testserver/LobbyPages.h"
#include "testserver/LogoPages.h"
#include "testserver/MailPages.h"
#include "testserver/PanelPages.h"
#include "testserver/SpinHandlers.h"
#include "tests/e2e/TableE2ESupport.h"

using engine::InputSimulator;
using engine::Node;
using testserver::PanelPages;

namespace {

// Fixture for nodes that the tests add by hand. The helpers read labels and widgets by name on the
// game's side, and requests and frames as recorded on the server's side.
class DetailTasksLionE2E : public TableE2E {
protected:
    DetailTasksLionE2E() : TableE2E("e2e-detail-tasks-lion") {}
    // installTableWorld must run first, since it fills the pages structure whose social entry is
    // then given the panel pages.
    void installMore() override {
        installTableWorld(pages);
        pages.bonus = testserver::BonusPages::install(server);
        pages.panel = PanelPages::install(server, accounts);
        pages.social->setPanel(pages.panel);
        pages.mail = testserver::MailPages::install(server);
    }
    static std::string text(Node* root, const std::string& name) {
        auto* t = dynamic_cast<engine::LabelWidget*>(SlotFunction::seekNodeByName(root, name));
        return t ? t->getString() : "<none>";
    }
    static engine::Widget* widget(Node* root, const std::string& name) {
        return dynamic_cast<engine::Widget*>(SlotFunction::seekNodeByName(root, name));
    }
    // Returns copies in the order the server recorded them, so back() is the latest request for
    // that route and size() their number.
    std::vector<testserver::RecordedRequest> requests(const std::string& route) const {
        std::vector<testserver::RecordedRequest> out;
        for (const auto& r : server.requests())
            if (r.route == route) out.push_back(r);
        return out;
    }
    // "<absent>" keeps a field that was never sent apart from one sent with an empty value. The
    // first match wins if a key is repeated.
    static std::string value(const testserver::RecordedRequest& r, const std::string& key) {
        for (const auto& p : r.form)
            if (p.key == key) return p.value;
        return "<absent>";
    }
    // Matches the WebType field together with its value, so the same word elsewhere in a frame is
    // not counted. The text must have no space after the colon.
    size_t frames(const std::string& type) const {
        size_t n = 0;
        for (const auto& f : server.frames()) n += f.text.find("\"WebType\":\"" + type + "\"") != std::string::npos;
        return n;
    }
    static csDialog* dialogOf(Node* parent) { return childOf<csDialog>(parent); }

    testserver::GamePages pages;
};

// In the lobby the popup works over HTTP: it loads the record by page request, then a like and a
// friend request are sent and checked on both sides.
TEST_F(DetailTasksLionE2E, TheDetailInTheLobbyFetchesTheRecordLikesAndAdds) {
    const std::string own = ZQMData::getInstance()->userCode;
    UserDetail* d = UserDetail::create(PanelPages::kAlice);
    ASSERT_NE(d, nullptr);
    root->getCurrentScreen()->addChild(d, 10);
    ASSERT_TRUE(pumpUntil([&] { return text(d, "lbl_name") == "Alice"; }, 10));
    // Taken as a copy, because the vector returned by requests() is gone at the end of the
    // statement.
    const auto fetch = requests("friendInformation.asp").back();
    EXPECT_EQ(value(fetch, "AccessTpye"), "0");
    EXPECT_EQ(value(fetch, "seeUserCode"), PanelPages::kAlice);
    EXPECT_EQ(text(d, "lbl_curlevelvalue"), "340/1000");
    EXPECT_EQ(text(d, "lbl_likeNum"), "7");
    EXPECT_TRUE(widget(d, "btn_addfriend")->isVisible());

    // The handlers are called directly with a null sender, so this tests what they do and not the
    // touch on the button.
    d->likemenuCallback(nullptr);
    ASSERT_TRUE(pumpUntil([&] { return !widget(d, "btn_like")->isEnabled(); }, 10));
    // The button is disabled first and the number is read later; the wait lets the label go from 7
    // to 8.
    advance(1.6);
    EXPECT_EQ(text(d, "lbl_likeNum"), "8");
    d->addFriend(nullptr);
    // Two separate waits: the server has stored the request before the reply reaches the popup and
    // disables its button.
    ASSERT_TRUE(pumpUntil([&] { return pages.panel->requestPending(own, PanelPages::kAlice); }, 10));
    ASSERT_TRUE(pumpUntil([&] { return !widget(d, "btn_addfriend")->isEnabled(); }, 10));
    EXPECT_EQ(d->getChildByTag(UserDetail::kBusyTag), nullptr);
}

// At a table the same popup asks for the player over the room socket, and its like also has to be
// played on the table's wall.
TEST_F(DetailTasksLionE2E, TheDetailAtATableAsksTheRoomLikesAndAddsThroughTheWall) {
    const std::string own = ZQMData::getInstance()->userCode;
    // Alice gets her profile and seat before the player joins, so the room can already answer for
    // her when the popup asks.
    room->setProfile(PanelPages::kAlice, {"Alice", "abc"});
    room->seatAccount("1", PanelPages::kAlice);
    Slot* slot = join(1);
    ASSERT_NE(slot, nullptr);
    UserDetail* d = UserDetail::create(PanelPages::kAlice);
    ASSERT_NE(d, nullptr);
    slot->addChild(d, 20);
    ASSERT_TRUE(pumpUntil([&] { return text(d, "lbl_name") == "Alice"; }, 10));
    EXPECT_EQ(frames("CheckUserInfo"), 1u);
    // The popup registers itself as the wall's listener for player data; this link must be undone
    // when it is removed.
    EXPECT_EQ(slot->getWall()->getPlayerListener(), d);
    EXPECT_EQ(text(d, "lbl_curlevelvalue"), "340/1000");  // numbers over the room

    d->likemenuCallback(nullptr);
    // The like is followed step by step: the room records it, the busy marker goes, no error
    // dialog is left, and the wall plays it once.
    ASSERT_TRUE(pumpUntil([&] { return room->hasLiked(own); }, 10));
    ASSERT_TRUE(pumpUntil([&] { return d->getChildByTag(UserDetail::kBusyTag) == nullptr; }, 10));
    EXPECT_EQ(dialogOf(d), nullptr);
    ASSERT_TRUE(pumpUntil([&] { return slot->getWall()->getLikesPlayed() == 1; }, 10));
    d->addFriend(nullptr);
    ASSERT_TRUE(pumpUntil([&] { return !widget(d, "btn_addfriend")->isEnabled(); }, 10));
    EXPECT_EQ(frames("SendAddFriend"), 1u);
    // After removal the wall must no longer point at the popup, or a later player frame would
    // reach a dead object. The raw pointer is not used again.
    d->removeFromParent();
    runFrames(1);
    EXPECT_EQ(slot->getWall()->getPlayerListener(), nullptr);
}

// Loads the list three ways: with a message, with none, and under a set of server faults whose
// dialog closes the layer.
TEST_F(DetailTasksLionE2E, TheTaskListShowsItsMessagesAndClosesOnAFaultsOk) {
    TaskLayer* tasks = TaskLayer::create();
    root->getCurrentScreen()->addChild(tasks, 10);
    ASSERT_TRUE(pumpUntil([&] { return tasks->isLoaded(); }, 10));
    // One message makes two items, because the list also ends with a closing item.
    ASSERT_EQ(tasks->getList()->getItems().size(), 2u);
    auto* row = dynamic_cast<TaskLayout*>(tasks->getList()->getItem(0));
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(text(row, "label_name"), "Welcome");
    EXPECT_EQ(row->getSelfid(), "51");
    EXPECT_TRUE(SlotFunction::seekNodeByName(row, "new")->isVisible());
    tasks->removeFromParent();

    // Set before the new layer is created, as the layer fetches its list without being asked.
    pages.mail->setNoTaskMessages(true);
    tasks = TaskLayer::create();
    root->getCurrentScreen()->addChild(tasks, 10);
    ASSERT_TRUE(pumpUntil([&] { return tasks->isLoaded(); }, 10));
    // With no messages only the closing item remains, recognised by its fixed height.
    ASSERT_EQ(tasks->getList()->getItems().size(), 1u);
    EXPECT_EQ(tasks->getList()->getItem(0)->getContentSize().height, TaskLayer::kEndHeight);
    tasks->removeFromParent();

    struct Case {
        const char* name;
        testserver::Fault fault;
        csDialogType dialog;
    };
    // A well-formed refusal shows its message as a tip, while an unreadable reply and a dropped
    // connection both show the connection-lost dialog.
    const Case cases[] = {
        {"refusal", testserver::Fault::replyCode("0009", "Come back later"), DialogTips},
        {"not json", testserver::Fault::of(testserver::Fault::Kind::NotJson), DialogConnectionLost},
        {"close", testserver::Fault::of(testserver::Fault::Kind::Close), DialogConnectionLost},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        server.setPageFault("TaskLayer.asp", c.fault);
        // The reference keeps the layer alive after its OK has taken it out of the scene, so
        // getParent() can still be asked.
        engine::RefPtr<TaskLayer> held(TaskLayer::create());
        root->getCurrentScreen()->addChild(held.get(), 10);
        ASSERT_TRUE(pumpUntil([&] { return dialogOf(held.get()) != nullptr; }, 15));
        EXPECT_EQ(dialogOf(held.get())->getType(), c.dialog);
        held->onOK(dialogOf(held.get()));
        runFrames(1);
        EXPECT_EQ(held->getParent(), nullptr);
    }
}

// Opens the wheel with one tap and then lets it run to the end, checking the requests it made and
// the money it left.
TEST_F(DetailTasksLionE2E, TheLionsWheelRunsItsListAndSpinsAndItsEndClosesTheGame) {
    const std::string own = ZQMData::getInstance()->userCode;
    // The award is filed under "5" and the current level is set to 5 as well, since that is the
    // checkpoint both wheel requests must carry.
    pages.bonus->award(own, "5", 500, 25, 2);
    ZQMData::getInstance()->setCurrentLevels(5, ZQMData::Multi);
    LionGame* lion = LionGame::create("8000", "500");
    ASSERT_NE(lion, nullptr);
    // The game removes itself when it ends; this reference keeps the pointer valid for the wait on
    // its parent.
    engine::RefPtr<LionGame> held(lion);
    root->addChild(lion, 50);
    advance(1.0);
    InputSimulator::tapAt(InputSimulator::centreOf(SlotFunction::seekNodeByName(lion, "img_light_0")));
    runFrames(1);
    ASSERT_TRUE(pumpUntil([&] { return lion->hasWheel(); }, 5));
    EXPECT_NE(childOf<Fruit>(SlotFunction::seekNodeByName(lion, "img_bg")), nullptr);
    // No further touch is given: the wheel spins and closes the game by itself, hence the long
    // limit.
    ASSERT_TRUE(pumpUntil([&] { return lion->getParent() == nullptr; }, 40));
    const auto wheel = requests("roulette.asp");
    ASSERT_EQ(wheel.size(), 2u);  // the list, then the one spin left
    for (const auto& r : wheel) {
        EXPECT_EQ(value(r, "lineNum"), "");
        EXPECT_EQ(value(r, "checkpoint"), "5");
    }
    // The award must be used up on the server, and the game's money must then match the balance
    // there.
    EXPECT_FALSE(pages.bonus->pending(own, "5"));
    EXPECT_EQ(ZQMData::getInstance()->money, server.balance(own));
}

} // namespace
