// The one-page player popup at a table, on a scripted room socket: it hears
// "CheckUserInfo", "SendAddFriend" and "SendClickLike" as the wall's listener
// while it is open, and the wall keeps its own answers once it has gone.
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "engine/widgets/Text.h"
#include "game/framework/SlotFunction.h"
#include "game/framework/ZQNotification.h"
#include "game/slot/Customs_Wall.h"
#include "game/slot/Slot.h"
#include "game/slot/SlotScene.h"
#include "game/slot/SlotUserPel.h"
#include "game/social/SocialRequests.h"
#include "game/social/UserDetail.h"
#include "game/ui/csDialog.h"
#include "tests/game/slot/SlotTestSupport.h"
#include "tests/support/TestHost.h"

namespace {

// The player at 1, ann (100235) at 3.
const char* kSeats = R"([{"seatsize":1,"userName":"me","userCode":"100234","totalmoney":125000},)"
                     R"({"seatsize":3,"userName":"ann","userCode":"100235","totalmoney":54000,"isFriend":0}])";

// Builds a real slot scene from a room reply with two seats, then opens the popup on top of it.
// Requests are read from the frames sent on one socket connection, and answers are pushed back
// through the same connection.
class UserDetailTableTest : public SlotSceneTest {
protected:
    void SetUp() override {
        SlotSceneTest::SetUp();
        host = std::make_unique<TestHost>();
        ASSERT_TRUE(wsController::getInstance()->wsLogin("100234/1/-1/0/abc", nullptr));
        // The login has just opened the newest connection; its index is kept because every later
        // push and check goes to that one.
        conn = socket->count() - 1;
        socket->accept(conn);
        runFrames(1);
        std::string reply = roomState();
        // Must match roomState() to the letter: if it is not found, find() returns npos and
        // replace() throws.
        const std::string from = R"("resultStr":[{"userCode":"100234","seatsize":1}])";
        reply.replace(reply.find(from), from.size(), std::string(R"("resultStr":)") + kSeats);
        rapidjson::Document doc = parse(reply);
        SlotScene* scene = SlotScene::create(1, doc, ZQMData::Multi);
        ASSERT_NE(scene, nullptr);
        root->showScreen(scene, GameScene::ModeSlot, false);
        runFrames(1);
        slot = scene->getSlot();
        ASSERT_NE(slot, nullptr);
        wall = slot->getWall();
        ASSERT_NE(wall, nullptr);
    }
    void TearDown() override {
        host.reset();
        SlotSceneTest::TearDown();
    }
    // Opens on ann's code, not the signed-in player's, so liking and adding apply. The frame lets
    // the popup enter the scene and send its first request.
    UserDetail* open() {
        UserDetail* d = UserDetail::create("100235");
        if (!d) return nullptr;
        slot->addChild(d, 20);
        runFrames(1);
        return d;
    }
    // param is inserted as raw JSON. The frame afterwards gives the wall and the popup time to
    // handle the message.
    void push(const std::string& type, const std::string& code, const std::string& param, const std::string& msg = "said") {
        ASSERT_TRUE(socket->message(conn, R"({"WebType":")" + type + R"(","code":")" + code + R"(","msg":")" + msg +
                                              R"(","param":)" + param + "}"));
        runFrames(1);
    }
    // Returns the frames' text, in sending order. The closing quote is part of the search, so one
    // type does not match a longer one that begins the same way.
    std::vector<std::string> sent(const std::string& type) const {
        std::vector<std::string> out;
        for (const auto& f : socket->at(conn).sent)
            if (f.find("\"WebType\":\"" + type + "\"") != std::string::npos) out.push_back(f);
        return out;
    }
    static std::string text(engine::Node* n, const std::string& name) {
        auto* l = dynamic_cast<engine::LabelWidget*>(SlotFunction::seekNodeByName(n, name));
        return l ? l->getString() : "<none>";
    }
    static size_t dialogsOf(engine::Node* n, csDialogType type) {
        size_t count = 0;
        for (engine::Node* c : n->getChildren())
            if (auto* d = dynamic_cast<csDialog*>(c); d && d->getType() == type) ++count;
        return count;
    }
    // Counts from the start of the test, so the expected numbers grow from step to step.
    size_t toasts() const { return host->countOf("showShareResultToast"); }

    std::unique_ptr<TestHost> host;
    size_t conn = 0;
    // Plain pointers into the running scene, set in SetUp and not owned by the fixture.
    Slot* slot = nullptr;
    Customs_Wall* wall = nullptr;
};

TEST_F(UserDetailTableTest, TheRecordComesOverTheRoomAndTheWallKeepsItsAnswersAfterThePopup) {
    UserDetail* d = open();
    ASSERT_NE(d, nullptr);
    // Opening alone makes the popup the wall's listener; this is how room answers reach it.
    EXPECT_EQ(wall->getPlayerListener(), d);
    ASSERT_EQ(sent("CheckUserInfo").size(), 1u);
    EXPECT_EQ(sent("CheckUserInfo")[0], R"({"WebType":"CheckUserInfo","seeUserCode":"100235"})");
    // The busy node stands from the request until its answer.
    EXPECT_NE(d->getChildByTag(UserDetail::kBusyTag), nullptr);
    push("CheckUserInfo", "0001",
         R"([{"userName":"ann","level":7,"totalmoney":54000,"empiricValue":500,"totalEmpiricValue":1000,)"
         R"("likeNum":3,"ifFriend":0}])");
    EXPECT_EQ(d->getChildByTag(UserDetail::kBusyTag), nullptr);
    EXPECT_EQ(text(d, "lbl_name"), "ann");
    EXPECT_EQ(text(d, "lbl_curlevelvalue"), "500/1000");
    // The label groups the digits, though the reply carried the bare number 54000.
    EXPECT_EQ(text(d, "lbl_money"), "54,000");

    // Its like and add go over the socket; the wall hears the answers first, then the popup.
    d->likemenuCallback(nullptr);
    ASSERT_EQ(sent("SendClickLike").size(), 1u);
    EXPECT_EQ(sent("SendClickLike")[0], SocialRequests::roomMessage("SendClickLike", "100235"));
    // A refused like ends the wait and shows the server's msg in a dialog on the popup.
    push("SendClickLike", "0005", "{}", "Liked already");
    EXPECT_EQ(d->getChildByTag(UserDetail::kBusyTag), nullptr);
    EXPECT_EQ(dialogsOf(d, DialogTips), 1u);
    d->addFriend(nullptr);
    ASSERT_EQ(sent("SendAddFriend").size(), 1u);
    push("SendAddFriend", "0001", "{}", "Request sent");
    // One toast, not two: the popup shows none of its own and answers the success by disabling its
    // add button.
    EXPECT_EQ(toasts(), 1u);  // the wall's
    EXPECT_FALSE(dynamic_cast<engine::Widget*>(SlotFunction::seekNodeByName(d, "btn_addfriend"))->isEnabled());

    // Gone: the slot is free again and the wall still plays its own answers.
    d->removeFromParent();
    runFrames(1);
    // The wall must not keep a pointer to a popup that has gone, or the next answer would be
    // passed to it.
    EXPECT_EQ(wall->getPlayerListener(), nullptr);
    push("SendClickLike", "0001", R"({"requestSeatSize":3})", "Liked");
    EXPECT_EQ(toasts(), 2u);
    // One and not two, since the refused like above did not count.
    EXPECT_EQ(wall->getLikesPlayed(), 1);
    // Opens the wall's own menu on ann's seat, so that the add answer has something to close.
    ZQNotification::post("N_USERCLICK", wall->getSeats()[3].get());
    ASSERT_NE(wall->getChildByTag(Customs_Wall::kMenuTag), nullptr);
    push("SendAddFriend", "0001", "{}", "Request sent");
    EXPECT_EQ(wall->getChildByTag(Customs_Wall::kMenuTag), nullptr);
    EXPECT_EQ(toasts(), 3u);
}

// Giving up ends the wait but not the listening: the popup stays registered, so an answer that
// comes after the dialog still fills in the record.
TEST_F(UserDetailTableTest, ALostRoomAnswerGivesUpAfterTheWaitAndALateOneStillApplies) {
    UserDetail* d = open();
    ASSERT_NE(d, nullptr);
    // Stops half a second short of the limit and then goes half a second past it, which pins the
    // wait from both sides.
    advance(SocialRequests::kAnswerWait - 0.5);
    EXPECT_EQ(dialogsOf(d, DialogConnectionLost), 0u);
    advance(1.0);
    EXPECT_EQ(d->getChildByTag(UserDetail::kBusyTag), nullptr);
    EXPECT_EQ(dialogsOf(d, DialogConnectionLost), 1u);
    push("CheckUserInfo", "0001", R"([{"userName":"ann"}])");
    EXPECT_EQ(text(d, "lbl_name"), "ann");
    // In a level the join button does nothing.
    const size_t frames = socket->at(conn).sent.size();
    // Frames and HTTP requests are both counted, so a join sent by either way would show.
    const size_t requests = http->count();
    d->onJoinCallback(nullptr);
    runFrames(1);
    EXPECT_EQ(socket->at(conn).sent.size(), frames);
    EXPECT_EQ(http->count(), requests);
    EXPECT_EQ(d->getChildByTag(UserDetail::kBusyTag), nullptr);
}

} // namespace
