// The seats of a table on a scripted room socket: the own seat and the five
// others, the pushes the wall plays, its menu, its request and banner queues,
// its timers, and what stays safe when the table goes.
#include <string>

#include <gtest/gtest.h>

#include "engine/core/Log.h"
#include "engine/input/InputSimulator.h"
#include "engine/services/BoxedBool.h"
#include "engine/services/BoxedInt.h"
#include "engine/services/BoxedString.h"
#include "engine/widgets/LoadingBar.h"
#include "engine/widgets/Text.h"
#include "game/framework/JsonData.h"
#include "game/framework/SlotFunction.h"
#include "game/framework/ZQNotification.h"
#include "game/slot/Customs_Wall.h"
#include "game/slot/Slot.h"
#include "game/slot/SlotScene.h"
#include "game/slot/SlotScreens.h"
#include "game/slot/SlotUserPel.h"
#include "game/social/UserInfo_Main.h"
#include "game/ui/NetSprite.h"
#include "game/ui/suspMenu.h"
#include "tests/game/slot/SlotTestSupport.h"
#include "tests/support/TestHost.h"

namespace {

using engine::InputSimulator;

// The player 100234 at 1, ann (100235, not a friend) at 3, bob (100236, a friend) at 4.
const char* kSeats =
    R"([{"seatsize":1,"userName":"me","userCode":"100234","totalmoney":125000,"touxiangCode":"2"},)"
    R"({"seatsize":3,"userName":"ann","userCode":"100235","totalmoney":54000,"telphoneSum":7,"touxiangCode":"",)"
    R"("totalLevelValue":1000,"empiricValue":500,"vipLevel":0,"isFriend":0},)"
    R"({"seatsize":4,"userName":"","userCode":"100236","totalmoney":1200,"isFriend":1}])";

// Records the posts of some notifications, in order.
struct Posts {
    // The owner node is the key for the registrations, so one removeAll in the destructor takes
    // back the whole set. The callbacks hold this object's address, so it must stay where it was
    // built and must not be copied or moved.
    explicit Posts(std::initializer_list<const char*> names) : owner(engine::Node::create()) {
        for (const char* n : names) {
            std::string name = n;
            ZQNotification::add(owner.get(),
                                [this, name](engine::Ref* o) {
                                    // The three vectors grow together, so one index describes one
                                    // post: its name, its object and its flag. A test that clears
                                    // only seen loses that match and should then read seen alone.
                                    seen.push_back(name);
                                    objects.push_back(o);
                                    auto* b = dynamic_cast<engine::BoxedBool*>(o);
                                    flags.push_back(b ? b->getValue() : -1);
                                },
                                name);
        }
    }
    // Without this a later post would call a lambda whose Posts is gone.
    ~Posts() { ZQNotification::removeAll(owner.get()); }
    size_t count(const std::string& name) const { return std::count(seen.begin(), seen.end(), name); }
    engine::RefPtr<engine::Node> owner;
    std::vector<std::string> seen;
    std::vector<engine::Ref*> objects;  // only seats outlive the post
    std::vector<int> flags;             // a boolean object's value, else -1
};

// Fixture for a table with its wall. A test calls open() first, because seat(), menu(), push() and
// sent() rely on the wall or the connection that open() stores. The phone-side calls are recorded
// by host.
class SlotSeatsTest : public SlotSceneTest {
protected:
    void SetUp() override {
        SlotSceneTest::SetUp();
        host = std::make_unique<TestHost>();
    }
    // The host goes before the base fixture tears down, in the reverse of the order in SetUp.
    void TearDown() override {
        host.reset();
        SlotSceneTest::TearDown();
    }

    // Logs in, accepts the connection, builds the table from a room state whose seat list is
    // replaced by the given JSON array, and shows it. It returns null when the scene has no table,
    // and wall is then null as well, so callers assert the result before going on.
    Slot* open(const std::string& seats = kSeats, int level = 1, ZQMData::LevelType type = ZQMData::Multi,
               int own = 1) {
        EXPECT_TRUE(wsController::getInstance()->wsLogin("100234/1/-1/0/abc", nullptr));
        // The login's connection is the newest one; its index is kept so that push() and sent()
        // talk to the same socket.
        conn = socket->count() - 1;
        socket->accept(conn);
        runFrames(1);
        std::string reply = roomState();
        const std::string from = R"("seatsize":1,"tablesize":103,"resultStr":[{"userCode":"100234","seatsize":1}])";
        // The text must occur in roomState() exactly as written. If it does not, find gives npos
        // and replace throws out_of_range, so a change to that part of the room state has to be
        // repeated here.
        reply.replace(reply.find(from), from.size(),
                      R"("seatsize":)" + std::to_string(own) + R"(,"tablesize":103,"resultStr":)" + seats);
        rapidjson::Document doc = parse(reply);
        SlotScene* scene = SlotScene::create(level, doc, type);
        root->showScreen(scene, GameScene::ModeSlot, false);
        runFrames(1);
        slot = scene->getSlot();
        wall = slot ? slot->getWall() : nullptr;
        return slot;
    }
    // One frame runs after each message, so a series of pushes also moves the clock. The assertion
    // leaves only this helper; the test body goes on after a failure.
    void push(const std::string& text) {
        ASSERT_TRUE(socket->message(conn, text));
        runFrames(1);
    }
    // The parameter goes in unquoted and must therefore be valid JSON itself, such as {} or an
    // object. Type and code are quoted here and are not escaped.
    void push(const std::string& type, const std::string& code, const std::string& param) {
        push(R"({"WebType":")" + type + R"(","code":")" + code + R"(","msg":"said","param":)" + param + "}");
    }
    // Filters the frames of the current connection by the exact WebType text and keeps their
    // order. After a reconnect conn must be moved on first, or this reads the old socket.
    std::vector<std::string> sent(const std::string& type) const {
        std::vector<std::string> out;
        for (const auto& f : socket->at(conn).sent)
            if (f.find("\"WebType\":\"" + type + "\"") != std::string::npos) out.push_back(f);
        return out;
    }
    // The index is the room's seat number, counted from 0, so seat(3) is the player sent with
    // seatsize 3. There is no range check, and in a single level the result is null.
    SlotUserPel* seat(int position) const { return wall->getSeats()[static_cast<size_t>(position)].get(); }
    std::string text(SlotUserPel* s, const char* name) const {
        auto* t = dynamic_cast<engine::Text*>(SlotFunction::seekNodeByName(s->getTarget(), name));
        return t ? t->getString() : "<none>";
    }
    // False also when the node does not exist, so a check for false does not prove that the layout
    // has the node.
    bool shown(SlotUserPel* s, const char* name) const {
        engine::Node* n = SlotFunction::seekNodeByName(s->getTarget(), name);
        return n && n->isVisible();
    }
    // Goes through the touch input, so a panel lying over the seat takes the tap. Tests that want
    // only the menu post N_USERCLICK with the seat instead.
    void tapSeat(SlotUserPel* s) {
        InputSimulator::tapAt(InputSimulator::centreOf(s->getTarget()));
        runFrames(1);
    }
    void click(engine::Widget* button) {
        InputSimulator::tapAt(InputSimulator::centreOf(button));
        runFrames(1);
    }
    // Looked up by tag on each call, because the menu is removed after a click and built anew for
    // the next seat. Null means that no menu is open.
    suspMenu* menu() const { return dynamic_cast<suspMenu*>(wall->getChildByTag(Customs_Wall::kMenuTag)); }
    // The button tags in display order: 4 view, 3 gift, 2 add friend, 1 like. Without a menu the
    // list is empty, so a comparison fails cleanly.
    std::vector<int> menuTags() const {
        std::vector<int> tags;
        if (menu())
            for (const auto& b : menu()->getButtons()) tags.push_back(b->getTag());
        return tags;
    }
    size_t toasts() const { return host->countOf("showShareResultToast"); }
    // A test-only popup standing in a factory; `alive` counts the live ones
    // (popups left open go with the table after the test body).
    using Count = std::shared_ptr<int>;
    // Builds a factory whose nodes count themselves in a shared counter, which stays valid for
    // nodes that outlive the test body. The optional texts pointer is not owned and is written
    // each time the factory is asked, so that vector has to live as long as the factory is in use.
    static SlotScreens::Factory popup(Count alive, std::vector<std::string>* texts = nullptr) {
        return [alive, texts](const SlotScreens::Args& a) -> engine::Node* {
            struct Probe : engine::Node {
                Count alive;
                ~Probe() override {
                    // The count falls in the destructor, not on removal from the parent, so 0
                    // means that the nodes are really freed. The post that follows tells the wall
                    // its popup has gone, which is what brings up the next waiting request.
                    --*alive;
                    ZQNotification::post("N_EFFECTCALLBACK");
                }
            };
            auto* p = new Probe;
            p->init();
            p->autorelease();
            // Must be set before the node can be destroyed, since the destructor dereferences the
            // counter.
            p->alive = alive;
            ++*alive;
            if (texts)
                for (const auto& t : a.texts) texts->push_back(t);
            return p;
        };
    }
    // Searches levels 1 to 29 of the multi levels and returns the first one with this tag. 0 means
    // not found, so the caller checks for a value above 0 before opening the table.
    int level(const std::string& tag) const {
        for (int l = 1; l < 30; ++l)
            if (JsonData::getInstance()->getTag(l, ZQMData::Multi) == tag) return l;
        return 0;
    }

    std::unique_ptr<TestHost> host;
    size_t conn = 0;
    // Neither this pointer nor wall owns anything; both are valid only while the table is kept
    // alive by its screen or by a reference held in the test.
    Slot* slot = nullptr;
    Customs_Wall* wall = nullptr;
};

// The default seat list fills 1, 3 and 4 with the player at 1, which leaves 0, 2 and 5 free. The
// test takes one seat of each sort and compares its labels and icons.
TEST_F(SlotSeatsTest, TheSeatsFromTheRoomState) {
    ASSERT_NE(open(), nullptr);
    ASSERT_NE(wall, nullptr);
    EXPECT_EQ(wall->getParent(), slot->getLayoutRoot());
    EXPECT_EQ(wall->getLocalZOrder(), Slot::kWallZ);
    EXPECT_EQ(wall->getOwnPosition(), 1);
    EXPECT_EQ(seat(1), slot->getOwnSeat());
    // Position and panel number differ before the own seat: with the player at 1, position 0 uses
    // panel 1, while positions 3 and 5 keep panels 3 and 5. The own seat takes none of the
    // numbered panels.
    EXPECT_EQ(seat(0)->getTarget()->getName(), "user_seat_1");
    EXPECT_EQ(seat(3)->getTarget()->getName(), "user_seat_3");
    EXPECT_EQ(seat(5)->getTarget()->getName(), "user_seat_5");
    // Free, occupied and own.
    SlotUserPel* free = seat(0);
    SlotUserPel* ann = seat(3);
    EXPECT_FALSE(free->isOccupied());
    EXPECT_EQ(text(free, "lbl_user_name"), "Invite");
    EXPECT_TRUE(shown(free, "img_wait"));
    for (const char* hidden : {"lbl_user_money", "Img_Money_icon", "lbl_user_ship", "img_experience_bg", "img_head_frame"})
        EXPECT_FALSE(shown(free, hidden)) << hidden;
    EXPECT_TRUE(ann->isOccupied());
    EXPECT_EQ(ann->getUserCode(), "100235");
    EXPECT_EQ(text(ann, "lbl_user_name"), "ann");
    EXPECT_EQ(text(seat(4), "lbl_user_name"), "Guest");  // "nullname"
    EXPECT_TRUE(seat(4)->isFriend());
    EXPECT_FALSE(shown(ann, "img_wait"));
    EXPECT_TRUE(shown(ann, "img_head_frame"));
    EXPECT_EQ(ann->getHeadPicture()->getCodeName(), "1");  // "" shows head 1
    auto* bar = dynamic_cast<engine::LoadingBar*>(SlotFunction::seekNodeByName(ann->getTarget(), "ProgressBar_experience"));
    ASSERT_NE(bar, nullptr);
    // Ann has 500 of 1000, so the bar stands at 0.5 * 86 + 8 = 51.
    EXPECT_FLOAT_EQ(bar->getPercent(), 500.0f / 1000 * 86 + 8);
    // Gives the balance labels time to roll to their final values before their text is read.
    advance(3);
    // 54000 has five digits and is shortened under a limit of 4, while the own 125000 is written
    // out with its separator.
    EXPECT_EQ(text(ann, "lbl_user_money"), "54K");  // others' balances: limit 4
    EXPECT_EQ(text(ann, "lbl_user_ship"), "7");
    EXPECT_EQ(text(slot->getOwnSeat(), "lbl_user_money"), "125,000");
    // Ann and bob count; the player does not.
    EXPECT_EQ(wall->getUserCount(), 2);
}

TEST_F(SlotSeatsTest, TheOwnSeatFollowsTheNotificationsAndChecksTheirObjects) {
    ASSERT_NE(open(), nullptr);
    ZQMData* data = ZQMData::getInstance();
    SlotUserPel* own = slot->getOwnSeat();
    // N_SETMONEY takes the amount from an integer object if there is one, here 777, and otherwise
    // from ZQMData's money. That is why the field is set to 4321 before the post without an
    // object.
    ZQNotification::post("N_SETMONEY", engine::BoxedInt::create(777));
    EXPECT_EQ(own->getMoney(), 777);
    data->money = 4321;
    ZQNotification::post("N_SETMONEY");
    EXPECT_EQ(own->getMoney(), 4321);
    ZQNotification::post("N_SETMONEY", engine::BoxedString::create("9"));  // another type is no object
    EXPECT_EQ(own->getMoney(), 4321);
    // The chip text travels in a string object and is stored in ZQMData. Unlike the money case, an
    // object of the wrong type leaves the stored value as it was.
    ZQNotification::post("N_SETCHIP", engine::BoxedString::create("88"));
    EXPECT_EQ(data->chip, "88");
    ZQNotification::post("N_SETCHIP", engine::BoxedInt::create(5));
    EXPECT_EQ(data->chip, "88");
    // Name and head carry no object: the seat reads them from ZQMData when the post arrives, so
    // the field is written first.
    data->userName = "Zed";
    ZQNotification::post("N_SETNAME");
    EXPECT_EQ(text(own, "lbl_user_name"), "Zed");
    data->headCode = "7";
    ZQNotification::post("NSETHEAD");
    EXPECT_EQ(own->getHeadPicture()->getCodeName(), "7");
    ZQNotification::post("N_USERCLICK", engine::BoxedInt::create(3));  // not a seat: no menu
    EXPECT_EQ(menu(), nullptr);
}

TEST_F(SlotSeatsTest, ARedEnvelopeTextNeedsTwoPartsAndOnePickUpAtATime) {
    ASSERT_NE(open(), nullptr);
    Count envelopes = std::make_shared<int>(0);
    std::vector<std::string> texts;
    SlotScreens::setFactory(SlotScreens::Screen::LaiseeGet, popup(envelopes, &texts));
    // Each text lacks one of the two parts: nothing at all, no comma, an empty second part, an
    // empty first part.
    for (const char* bad : {"", "abc", "a,", ",b"}) ZQNotification::post("N_LAISEE", engine::BoxedString::create(bad));
    ZQNotification::post("N_LAISEE", engine::BoxedInt::create(1));
    EXPECT_EQ(*envelopes, 0);
    ZQNotification::post("N_LAISEE", engine::BoxedString::create("100235,g1"));
    ZQNotification::post("N_LAISEE", engine::BoxedString::create("100236,g2"));
    EXPECT_EQ(*envelopes, 1);
    // One pick-up hands over five texts, so a size of 5 also shows that the second envelope's
    // factory was not asked while the first was up.
    ASSERT_EQ(texts.size(), 5u);
    EXPECT_EQ(texts[0], "100235");
    EXPECT_EQ(texts[1], "g1");
    EXPECT_EQ(texts[2], "1");  // the level
}

// The second argument picks tag and layer: 1 goes to z 7 under its own tag, 2 to z 9, 3 to z 8
// under the tag shared with the queue's popups. Another value, here 4, adds nothing.
TEST_F(SlotSeatsTest, AddDialogPlacesByKind) {
    ASSERT_NE(open(), nullptr);
    engine::Node* first = engine::Node::create();
    slot->addDialog(first, 1);
    slot->addDialog(engine::Node::create(), 1);  // one at a time
    EXPECT_EQ(slot->getChildByTag(Slot::kAddDialogTag), first);
    EXPECT_EQ(first->getLocalZOrder(), 7);
    engine::Node* two = engine::Node::create();
    slot->addDialog(two, 2);
    EXPECT_EQ(two->getLocalZOrder(), 9);
    engine::Node* three = engine::Node::create();
    slot->addDialog(three, 3);
    EXPECT_EQ(three->getTag(), Slot::kQueuePopupTag);
    EXPECT_EQ(three->getLocalZOrder(), 8);
    // The test holds its own reference because the table refuses this node; without a parent
    // nothing else is sure to keep it for the check below.
    engine::RefPtr<engine::Node> other(engine::Node::create());
    slot->addDialog(other.get(), 4);
    EXPECT_EQ(other->getParent(), nullptr);
}

// The arguments are the experience needed and the experience reached, mapped to 8 + 86 * reached /
// needed and held between 8 and 94. So 150 of 100 gives 94 and not 137, and -20 gives 8 and not
// -9.2. A need of 0 gives 0, which avoids the division.
TEST_F(SlotSeatsTest, ExperienceStaysOnTheBarsTrack) {
    EXPECT_FLOAT_EQ(SlotUserPel::experiencePercent(100, 0), 8);
    EXPECT_FLOAT_EQ(SlotUserPel::experiencePercent(0, 5), 0);
    EXPECT_FLOAT_EQ(SlotUserPel::experiencePercent(100, 150), 94);
    EXPECT_FLOAT_EQ(SlotUserPel::experiencePercent(100, -20), 8);
    EXPECT_FLOAT_EQ(SlotUserPel::experiencePercent(100, 100), 94);
}

// Three touches in a row, each on a different sort of seat. What a touch opens covers the seats,
// so it has to be closed before the next tap can land.
TEST_F(SlotSeatsTest, ATouchInvitesOnAFreeSeatOpensTheMenuOnAPlayerAndTheOwnSeatItsPanel) {
    ASSERT_NE(open(), nullptr);
    Posts posts{"N_INVITEFRIENDS", "N_USERCLICK", "N_SLOTSHOWSELFDETAIL"};
    tapSeat(slot->getOwnSeat());
    // The own panel it opened takes the touches until it closes.
    UserInfo_Main* own = nullptr;
    for (engine::Node* c : slot->getChildren())
        if (auto* p = dynamic_cast<UserInfo_Main*>(c)) own = p;
    ASSERT_NE(own, nullptr);
    own->ReturnClose();
    // The closing takes time; the next tap waits until the panel has let go of the touches.
    advance(1.0);
    tapSeat(seat(0));
    // The free seat's invitation panel takes the touches until it goes.
    ASSERT_NE(slot->getChildByTag(Slot::kInviteTag), nullptr);
    slot->removeChildByTag(Slot::kInviteTag);
    tapSeat(seat(3));
    EXPECT_EQ(posts.seen, (std::vector<std::string>{"N_SLOTSHOWSELFDETAIL", "N_INVITEFRIENDS", "N_USERCLICK"}));
    // A seat posts itself as the object, which tells the receiver who was touched. Comparing the
    // stored addresses works because the seats are still there.
    EXPECT_EQ(posts.objects[1], seat(0));
    EXPECT_EQ(posts.objects[2], seat(3));
    // 0 is a boolean object holding false; a post without a boolean would have recorded -1.
    EXPECT_EQ(posts.flags[0], 0);
    // The menu on ann: view, gift, add friend; no like before a poll says so.
    ASSERT_NE(menu(), nullptr);
    EXPECT_EQ(menuTags(), (std::vector<int>{4, 3, 2}));
}

TEST_F(SlotSeatsTest, TheLikeComesWithThePollAndGoesAfterALike) {
    ASSERT_NE(open(), nullptr);
    // The poll went out at the end of the entry.
    EXPECT_EQ(sent("Refresh").size(), 1u);
    // One poll reply carries both the jackpot number and the permission to like, so both are
    // checked from the same push.
    push("Refresh", "0001", R"({"pujaskNum":5000000,"playerList":[],"isLike":1,"texiaoStr":[]})");
    EXPECT_EQ(wall->getJackpotNumber(), 5000000);
    ZQNotification::post("N_USERCLICK", seat(4));  // bob, a friend: no add button
    EXPECT_EQ(menuTags(), (std::vector<int>{4, 3, 1}));
    ZQNotification::post("N_USERCLICK", seat(3));
    EXPECT_EQ(menuTags(), (std::vector<int>{4, 3, 2, 1}));
    // The like is the last button when it is offered, and clicking it closes the menu as well as
    // sending the request.
    click(menu()->getButtons().back().get());
    EXPECT_EQ(menu(), nullptr);
    ASSERT_EQ(sent("SendClickLike").size(), 1u);
    // The request names the player by user code, while the reply below names the seat by number.
    EXPECT_EQ(sent("SendClickLike")[0], R"({"WebType":"SendClickLike","seeUserCode":"100235"})");
    push("SendClickLike", "0001", R"({"requestSeatSize":3})");
    EXPECT_EQ(toasts(), 1u);
    // The accepted like withdraws the permission for the wall as a whole, so ann's next menu is
    // back to three buttons.
    EXPECT_FALSE(wall->areLikesAllowed());
    ZQNotification::post("N_USERCLICK", seat(3));
    EXPECT_EQ(menuTags(), (std::vector<int>{4, 3, 2}));
}

TEST_F(SlotSeatsTest, ACodeWithQuotesAndBackslashesIsSentEscaped) {
    // Parsed from JSON the code is a, quote, b, backslash, c. Put into the request unescaped, the
    // quote would end the string early, so the expected frame has the same escapes as the input.
    // The missing isFriend counts as not a friend, which is why the third button is there.
    const std::string seats = R"([{"seatsize":2,"userName":"q","userCode":"a\"b\\c"}])";
    ASSERT_NE(open(seats), nullptr);
    ZQNotification::post("N_USERCLICK", seat(2));
    ASSERT_NE(menu(), nullptr);
    click(menu()->getButtons()[2].get());  // add friend
    ASSERT_EQ(sent("SendAddFriend").size(), 1u);
    EXPECT_EQ(sent("SendAddFriend")[0], R"({"WebType":"SendAddFriend","seeUserCode":"a\"b\\c"})");
}

TEST_F(SlotSeatsTest, TheGiftButtonPostsASignedRequestAndItsRepliesOpenShopsOrToasts) {
    ASSERT_NE(open(), nullptr);
    Count shops = std::make_shared<int>(0);
    SlotScreens::setFactory(SlotScreens::Screen::chip_shop, popup(shops));
    // Opens the menu afresh for every try, because a click closes it. Index 1 is the gift button.
    auto giftTap = [this] {
        ZQNotification::post("N_USERCLICK", seat(3));
        click(menu()->getButtons()[1].get());
    };
    // The reply is scripted before the tap, since the tap itself sends the request.
    http->when("friendInteractive.asp", engine::ScriptedHttpTransport::reply(
                                            200, R"({"code":"0001","msg":"","param":[{"seeUserCode":"100235"},{"x":1}]})"));
    giftTap();
    size_t at = http->count() - 1;
    EXPECT_NE(http->at(at).exchange.url.find("friendInteractive.asp"), std::string::npos);
    // Compared as a whole, so the order of the fields matters as well as their values. The
    // player's code comes first and the chosen seat's code is the third field.
    EXPECT_EQ(http->at(at).exchange.body,
              "userCode=100234&AccessTpye=1&seeUserCode=100235&chanel=1&md5=" + ZQMData::getInstance()->md5key());
    runFrames(2);
    EXPECT_EQ(*shops, 1);  // two players, one shop at tag 180
    ASSERT_NE(slot->getChildByTag(Slot::kGiftShopTag), nullptr);
    EXPECT_EQ(slot->getChildByTag(Slot::kGiftShopTag)->getLocalZOrder(), Slot::kGiftShopZ);

    // The old rule is dropped before each new one, so the earlier answer for the same address
    // cannot serve the next tap.
    http->clearRules();
    http->when("friendInteractive.asp", engine::ScriptedHttpTransport::reply(200, R"({"code":"0002","msg":"later"})"));
    giftTap();
    runFrames(2);
    EXPECT_EQ(toasts(), 1u);
    http->clearRules();
    // A body that is not JSON is told to the player with a toast, just like a refusal by code.
    http->when("friendInteractive.asp", engine::ScriptedHttpTransport::reply(200, "<html>"));
    giftTap();
    runFrames(2);
    EXPECT_EQ(toasts(), 2u);  // "loseNetWork"
    http->clearRules();
    http->when("friendInteractive.asp", engine::ScriptedHttpTransport::failure("refused"));
    giftTap();
    runFrames(2);
    // A failed connection raises no toast, so the total stays at 2; it is passed to the statistics
    // instead.
    EXPECT_EQ(toasts(), 2u);
    ASSERT_EQ(host->callsTo("appStatistics").size() > 0, true);
    EXPECT_EQ(host->callsTo("appStatistics").back().text(1), "WallMenuPost");
}

// Follows seat 5 from free to taken, to a new balance, to free again, and checks in between that
// the own seat cannot be overwritten by such pushes.
TEST_F(SlotSeatsTest, EnterLeaveAndReturnFillRollAndFreeSeats) {
    ASSERT_NE(open(), nullptr);
    push("effects_Enter", "0001",
         R"({"sendSeatSize":5,"sendUserCode":"100240","sendUserName":"cy","vipLevel":0,"touxiangCode":"4",)"
         R"("sendUserTotalMoney":8000,"sendUserTelphoneSum":3,"isFriend":0})");
    ASSERT_TRUE(seat(5)->isOccupied());
    EXPECT_EQ(seat(5)->getUserCode(), "100240");
    EXPECT_EQ(text(seat(5), "lbl_user_name"), "cy");
    push("effects_return", "0001",
         R"({"texiaoType":0,"sendSeatSize":5,"sendUserCode":"100240","sendUserTotalMoney":9100,"sendUserTelphoneSum":4})");
    advance(3);
    // 9100 has four digits and still fits the limit of 4, so it is written out, where ann's 54000
    // became 54K.
    EXPECT_EQ(text(seat(5), "lbl_user_money"), "9,100");
    EXPECT_EQ(text(seat(5), "lbl_user_ship"), "4");
    // An entry at the own seat for someone else, and a leave there, change nothing.
    push("effects_Enter", "0001", R"({"sendSeatSize":1,"sendUserCode":"100999","sendUserName":"x"})");
    push("effects_Leave", "0001", R"({"sendSeatSize":1})");
    EXPECT_EQ(slot->getOwnSeat()->getUserCode(), "100234");
    EXPECT_TRUE(slot->getOwnSeat()->isOccupied());
    push("effects_Leave", "0001", R"({"sendSeatSize":5})");
    EXPECT_FALSE(seat(5)->isOccupied());
    EXPECT_EQ(text(seat(5), "lbl_user_name"), "Invite");
    // A daily-chips entry without a code acts on no free seat.
    push("Refresh", "0001", R"({"playerList":[{"userCode":"","todayMoney":7},{"userCode":"100235","todayMoney":25000}]})");
    EXPECT_EQ(seat(0)->getDailyChips(), 0);
    EXPECT_EQ(seat(3)->getDailyChips(), 25000);
}

TEST_F(SlotSeatsTest, TheDailyChipsFlipEveryTwelveSecondsWhereThereAreAny) {
    ASSERT_NE(open(), nullptr);
    push("Refresh", "0001", R"({"playerList":[{"userCode":"100235","todayMoney":25000}]})");
    // Null both when the seat has no name panel and when the row was not made yet; the row is
    // created only once there is something to show.
    auto row = [this](int p) {
        engine::Node* holder = SlotFunction::seekNodeByName(seat(p)->getTarget(), "pel_name");
        return holder ? holder->getChildByName("TodayChips") : nullptr;
    };
    // Together with the frames run by open() and push() this stays just short of 12 seconds; the
    // next 0.2 seconds pass the mark.
    advance(11.9);
    EXPECT_EQ(row(3), nullptr);
    advance(0.2);
    ASSERT_NE(row(3), nullptr);
    EXPECT_TRUE(row(3)->isVisible());
    EXPECT_EQ(row(4), nullptr);  // 0 never shows
    EXPECT_EQ(row(1), nullptr);  // nor on the own seat
}

TEST_F(SlotSeatsTest, RefreshAtTheEntrysEndAndEverySixtySecondsOnlyInMultiLevels) {
    ASSERT_NE(open(), nullptr);
    EXPECT_EQ(sent("Refresh").size(), 1u);
    // The first poll belongs to the entry, and the timer's first one falls between 59.9 and 60.1
    // seconds later.
    advance(59.9);
    EXPECT_EQ(sent("Refresh").size(), 1u);
    advance(0.2);
    EXPECT_EQ(sent("Refresh").size(), 2u);
    // "0002" signs out once and stops the poll.
    push("Refresh", "0002", "{}");
    EXPECT_NE(slot->getChildByTag(Slot::kLeftTableTag), nullptr);
    size_t dialogs = 0;
    for (engine::Node* c : slot->getChildren()) dialogs += c->getTag() == Slot::kLeftTableTag;
    EXPECT_EQ(dialogs, 1u);
    // Longer than a full period, so a timer still running would have sent a third poll.
    advance(61);
    EXPECT_EQ(sent("Refresh").size(), 2u);
}

TEST_F(SlotSeatsTest, ASingleLevelHasNoSeatsNorPollButItsWallTakesPushes) {
    ASSERT_NE(open(kSeats, 1, ZQMData::Single), nullptr);
    ASSERT_NE(wall, nullptr);
    // The list keeps its places but holds null pointers in a single level, so code that walks the
    // seats has to check each one.
    for (const auto& s : wall->getSeats()) EXPECT_EQ(s.get(), nullptr);
    advance(61);
    EXPECT_TRUE(sent("Refresh").empty());
    // The pushes are registered with the socket controller even without seats; the one sent below
    // has to reach the spin's state, not a seat.
    for (const std::string& name : WallPushes::names())
        EXPECT_TRUE(wsController::getInstance()->checkExists(name)) << name;
    push("effects_FBfollow", "0001", "{}");
    EXPECT_TRUE(slot->getSpin().followReward);
}

TEST_F(SlotSeatsTest, EffectsOverTheHeadPlayAndGoNoneOverTheOwnSeatAndOnlyThePropInTheBackground) {
    ASSERT_NE(open(), nullptr);
    // Recognises an effect by its layer 1 and a name beginning with U among the seat panel's
    // direct children. A new effect must keep to both or it goes uncounted here.
    auto effects = [](SlotUserPel* s) {
        size_t n = 0;
        for (engine::Node* c : s->getTarget()->getChildren()) n += c->getLocalZOrder() == 1 && c->getName().rfind("U", 0) == 0;
        return n;
    };
    push("effects_LevelUp", "0001", R"({"sendSeatSize":3})");
    push("effects_OpenProp", "0001", R"({"sendSeatSize":3,"PropType":2})");
    EXPECT_EQ(effects(seat(3)), 2u);
    // The prop's icon sits in the effect's "iconPel"; a kind without an icon shows the effect alone.
    engine::Node* prop = seat(3)->getTarget()->getChildByName("UPropEf");
    ASSERT_NE(prop, nullptr);
    EXPECT_EQ(SlotFunction::seekNodeByName(prop, "iconPel")->getChildren().size(), 1u);
    push("effects_OpenProp", "0001", R"({"sendSeatSize":4,"PropType":9})");
    prop = seat(4)->getTarget()->getChildByName("UPropEf");
    ASSERT_NE(prop, nullptr);
    EXPECT_TRUE(SlotFunction::seekNodeByName(prop, "iconPel")->getChildren().empty());
    advance(1.1);  // the timelines last 60 frames
    EXPECT_EQ(effects(seat(3)), 0u);
    push("effects_LevelUp", "0001", R"({"sendSeatSize":1})");
    // The push and the direct call are two ways to an effect, and the own seat shows nothing for
    // either.
    slot->getOwnSeat()->showBonusEffect();
    EXPECT_EQ(effects(slot->getOwnSeat()), 0u);
    // In the background the level-up is skipped and the prop effect still added, so the two pushes
    // leave one node.
    ZQMData::getInstance()->setOnback(true);
    push("effects_LevelUp", "0001", R"({"sendSeatSize":3})");
    push("effects_OpenProp", "0001", R"({"sendSeatSize":3,"PropType":2})");
    EXPECT_EQ(effects(seat(3)), 1u);
    // The flag sits in the shared ZQMData instance and outlives this table, so it is put back.
    ZQMData::getInstance()->setOnback(false);
}

TEST_F(SlotSeatsTest, PiratesCannonsFireOnTheOwnSeatToo) {
    // The level is looked up by its tag, so the test does not depend on the order of the levels.
    const int pirates = level(JsonData::LevelType_Pirates);
    ASSERT_GT(pirates, 0);
    ASSERT_NE(open(kSeats, pirates), nullptr);
    engine::Node* panel = SlotFunction::seekNodeByName(slot->getOwnSeat()->getTarget(), "Panel_cannon_panel");
    ASSERT_NE(panel, nullptr);
    EXPECT_FALSE(panel->isVisible());
    // The cannon panel is part of the own seat's layout and is hidden until this call. It is seen
    // again at 0.6 seconds and is hidden once more after a further 4.
    slot->getOwnSeat()->showFreeEffect();
    runFrames(1);
    advance(0.6);
    EXPECT_TRUE(panel->isVisible());
    advance(4);
    EXPECT_FALSE(panel->isVisible());
}

TEST_F(SlotSeatsTest, TheOwnRewardRefreshesTheBalancesWhenItLands) {
    ASSERT_NE(open(), nullptr);
    Posts posts{"N_SETCHIP", "N_SETMONEY"};
    slot->getOwnSeat()->getReward("30", 1);
    // Nothing is posted at 1.15 seconds and both posts are there at 1.25, so they belong to the
    // landing and not to the start.
    advance(1.15);
    EXPECT_TRUE(posts.seen.empty());
    advance(0.1);
    EXPECT_EQ(posts.seen, (std::vector<std::string>{"N_SETCHIP", "N_SETMONEY"}));
    posts.seen.clear();
    // The second argument picks the kind: with 2 the landing refreshes no balance.
    slot->getOwnSeat()->getReward("30", 2);
    advance(2);
    EXPECT_TRUE(posts.seen.empty());
    ZQMData::getInstance()->setOnback(true);
    // In the background there is no flight to wait for, so both posts come within the call, with
    // no time passing.
    slot->getOwnSeat()->getReward("30", 1);
    EXPECT_EQ(posts.seen, (std::vector<std::string>{"N_SETCHIP", "N_SETMONEY"}));
    ZQMData::getInstance()->setOnback(false);
    // Another player's reward posts nothing.
    posts.seen.clear();
    seat(3)->getReward("30", 1);
    advance(2);
    EXPECT_TRUE(posts.seen.empty());
}

TEST_F(SlotSeatsTest, ASpinsSecondBalanceRewardFloatsOverTheOwnSeat) {
    ASSERT_NE(open(), nullptr);
    engine::Node* layer = SlotFunction::seekNodeByName(slot, "Pel_user");
    InputSimulator::press(InputSimulator::centreOf(SlotFunction::seekNodeByName(slot, "btn_start")));
    runFrames(1);
    InputSimulator::release(InputSimulator::centreOf(SlotFunction::seekNodeByName(slot, "btn_start")));
    advance(0.6);
    // The start request must be out before the result is pushed, as the result answers this spin.
    ASSERT_EQ(sent("gameStart").size(), 1u);
    const size_t before = layer->getChildren().size();
    std::string cells;
    // Fifteen cells with ids 1 to 10 and then 1 to 5, joined by commas with none before the first.
    for (int i = 0; i < 15; ++i) cells += (i ? "," : "") + std::string(R"({"cardId":)") + std::to_string(1 + i % 10) + "}";
    Posts posts{"N_SETCHIP"};
    // HuaFeiNum is the amount the row shows and telphoneSum is the new total, which ends up as the
    // text 42 in ZQMData.
    push(R"({"WebType":"gameEnd","code":"0001","msg":"","param":{"totalMoney":122500,"getMoney":0,"viewSet":[)" + cells +
         R"(],"viewLine":[],"telphoneSum":42,"HuaFeiNum":30}})");
    ASSERT_EQ(layer->getChildren().size(), before + 1);  // the "30" row over the second balance
    EXPECT_TRUE(posts.seen.empty());                     // the row's landing posts it
    advance(1.25);
    EXPECT_GE(posts.count("N_SETCHIP"), 1u);
    EXPECT_EQ(ZQMData::getInstance()->chip, "42");
}

TEST_F(SlotSeatsTest, AReceivedGiftStaysOneHundredEightySecondsAndClearCancelsIt) {
    ASSERT_NE(open(), nullptr);
    SlotUserPel* ann = seat(3);
    ann->setGift(engine::Node::create());
    // The limit lies between 179.9 and 180.1 seconds, so the two checks catch a timer that is off
    // in either direction.
    advance(179.9);
    EXPECT_NE(ann->getGift(), nullptr);
    advance(0.2);
    EXPECT_EQ(ann->getGift(), nullptr);

    ann->setGift(engine::Node::create());
    advance(100);
    engine::Node* second = engine::Node::create();
    // Replacing a gift starts the time anew. Had the first timer survived, it would have removed
    // the second gift after 80 seconds, well before the check at 179.9.
    ann->setGift(second);
    advance(179.9);
    EXPECT_EQ(ann->getGift(), second);
    advance(0.2);
    EXPECT_EQ(ann->getGift(), nullptr);

    ann->setGift(engine::Node::create());
    advance(50);
    ann->clear();
    EXPECT_EQ(ann->getGift(), nullptr);
    // The timer runs on the seat's target node under this key. clear() has to stop it along with
    // the gift, or it would fire later at a seat that may have a new player.
    EXPECT_FALSE(ann->getTarget()->isScheduled(SlotUserPel::kGiftKey));
    advance(200);
}

TEST_F(SlotSeatsTest, LikesFlyFromSeatToSeat) {
    ASSERT_NE(open(), nullptr);
    push("effects_ClickLike", "0001", R"({"sendSeatSize":3,"requestSeatSize":1})");
    engine::Node* holder = nullptr;
    for (engine::Node* c : wall->getChildren())
        if (c->getLocalZOrder() == Customs_Wall::kLikesZ) holder = c;
    ASSERT_NE(holder, nullptr);
    // The flight removes its holder from the wall at the end; this reference keeps the node
    // readable for the last check.
    engine::RefPtr<engine::Node> keep(holder);
    // The holder's position is relative to the wall, so the seat's centre has to be brought from
    // world into wall coordinates before they are compared.
    const engine::Vec2 target = wall->convertToNodeSpace(slot->getOwnSeat()->getCentreInWorld());
    advance(1.48);
    EXPECT_NEAR(holder->getPosition().x, target.x, 1.0f);
    EXPECT_NEAR(holder->getPosition().y, target.y, 1.0f);
    EXPECT_NE(holder->getParent(), nullptr);
    // The holder rests at its goal after the flight and is gone by 2.1 seconds.
    advance(0.62);
    EXPECT_EQ(holder->getParent(), nullptr);
}

TEST_F(SlotSeatsTest, AGiftFliesFourHundredPixelsASecondAndAPrizeToThePlayerSetsTheBalance) {
    ASSERT_NE(open(), nullptr);
    Posts posts{"N_SETMONEY"};
    engine::Node* layer = SlotFunction::seekNodeByName(slot, "Pel_user");
    const size_t before = layer->getChildren().size();
    push("effects_Gifts", "0001",
         R"({"texiaoType":0,"sendSeatSize":3,"requestSeatSize":1,"giftCode":"rose","prizeNumber":500,)"
         R"("requestTotalMoney":126000})");
    ASSERT_EQ(layer->getChildren().size(), before + 1);
    engine::Node* holder = layer->getChildren().back();
    const engine::Vec2 from = holder->getPosition();
    const engine::Vec2 to = layer->convertToNodeSpace(slot->getOwnSeat()->getCentreInWorld());
    // Distance over speed: 800 pixels, for example, take 2 seconds. Half of the time covers half
    // of the way, which is 200 * t, and that is what the next check measures.
    const float t = SlotFunction::lengthByP2P(from, to) / 400.0f;
    advance(t / 2);
    EXPECT_NEAR(SlotFunction::lengthByP2P(from, holder->getPosition()), 200 * t, 12.0f);
    advance(t / 2 + 0.05);
    // The new balance must not be seen before the gift has landed, although the push brought it
    // along at the start.
    EXPECT_EQ(posts.count("N_SETMONEY"), 0u);
    advance(1 + 1.5 + 0.1);  // the arrival with its prize, then 1.5 s
    EXPECT_EQ(ZQMData::getInstance()->money, 126000);
    EXPECT_GE(posts.count("N_SETMONEY"), 1u);
    EXPECT_NE(slot->getOwnSeat()->getGift(), nullptr);
    // The holder has left the layer again, while the gift itself stays at the receiving seat.
    EXPECT_EQ(layer->getChildren().size(), before);
    // A code that is no code does nothing.
    push("effects_Gifts", "0001", R"({"sendSeatSize":3,"requestSeatSize":1,"giftCode":"../x"})");
    EXPECT_EQ(layer->getChildren().size(), before);
}

TEST_F(SlotSeatsTest, AGiftToAllSkipsTheSenderAndABadTextIsIgnored) {
    ASSERT_NE(open(), nullptr);
    engine::Node* layer = SlotFunction::seekNodeByName(slot, "Pel_user");
    const size_t before = layer->getChildren().size();
    // The text has four parts, with the sender first, then the receiver and the gift's code. The
    // word self stands for the player and all for the other occupied seats.
    ZQNotification::post("N_GIVETOUSER", engine::BoxedString::create("self,all,rose,0"));
    EXPECT_EQ(layer->getChildren().size(), before + 2);  // ann and bob, not the player
    advance(5);
    EXPECT_NE(seat(3)->getGift(), nullptr);
    EXPECT_EQ(seat(4)->getGift(), nullptr);  // its seat has no gift holder
    EXPECT_EQ(slot->getOwnSeat()->getGift(), nullptr);
    // The four texts fail for different reasons: a missing fourth part, a code with forbidden
    // characters, and a sender that is no seat. The count below shows that none of them started a
    // flight.
    for (const char* bad : {"self,all,rose", "self,all,../x,0", "nobody,all,rose,0"})
        ZQNotification::post("N_GIVETOUSER", engine::BoxedString::create(bad));
    ZQNotification::post("N_GIVETOUSER", engine::BoxedInt::create(3));
    EXPECT_EQ(layer->getChildren().size(), before);
}

TEST_F(SlotSeatsTest, TheAbsorbStepEndsAtOnceAloneAndAfterTheFlightWithOthers) {
    // Only the player is in the list, so at first there is nobody to absorb from.
    ASSERT_NE(open(R"([{"seatsize":1,"userName":"me","userCode":"100234"}])"), nullptr);
    Posts posts{"N_SLOTFINISHCALLBACK"};
    wall->showAbsorbUserEffect(1000, {360, 640});
    // With no flight to wait for, the end is posted within the call. Without it the step would
    // hold, since nothing else would report it finished.
    EXPECT_EQ(posts.seen.size(), 1u);
    push("effects_Enter", "0001", R"({"sendSeatSize":3,"sendUserCode":"100235","sendUserName":"a"})");
    push("effects_Enter", "0001", R"({"sendSeatSize":4,"sendUserCode":"100236","sendUserName":"b"})");
    posts.seen.clear();
    engine::Node* layer = SlotFunction::seekNodeByName(slot, "Pel_user");
    const size_t before = layer->getChildren().size();
    wall->showAbsorbUserEffect(1000, {360, 640});
    ASSERT_EQ(layer->getChildren().size(), before + 2);
    auto* label = dynamic_cast<engine::UILabelParent*>(layer->getChildren().back());
    ASSERT_NE(label, nullptr);
    // The amount is divided among the other players: 1000 over two seats makes 500 on each label.
    EXPECT_EQ(dynamic_cast<engine::BitmapText*>(layer->getChildren().back())->getString(), "500");
    advance(1.75);
    EXPECT_TRUE(posts.seen.empty());
    advance(0.1);
    // Two flights, yet one post: the step must not be ended twice.
    EXPECT_EQ(posts.seen.size(), 1u);
    EXPECT_EQ(layer->getChildren().size(), before);
}

// The friend request opens at once because the wall is idle. The three envelopes arrive behind it
// and wait, and the last one in is the first one out.
TEST_F(SlotSeatsTest, RequestsShowNewestFirstOneAtATimeAndUnopenedOnesAreDropped) {
    ASSERT_NE(open(), nullptr);
    Count alive = std::make_shared<int>(0);
    std::vector<std::string> texts;
    SlotScreens::setFactory(SlotScreens::Screen::friendRequest, popup(alive, &texts));
    Count envelopes = std::make_shared<int>(0);
    std::vector<std::string> laisee;
    SlotScreens::setFactory(SlotScreens::Screen::LaiseeGet, popup(envelopes, &laisee));
    push("effects_AddFriends", "0001", R"({"touxiangCode":"4","sendUserName":"dee","sendUserCode":"100250"})");
    ASSERT_EQ(*alive, 1);
    EXPECT_EQ(texts, (std::vector<std::string>{"4", "dee", "100250"}));
    for (const char* code : {"g1", "g2", "g3"})
        push("effects_RedPage", "0001",
             std::string(R"({"sendUserCode":"100235","sendUserName":"ann","giftCode":")") + code + "\"}");
    EXPECT_EQ(*envelopes, 0);
    EXPECT_EQ(wall->getRequests().size(), 3u);
    // The popup goes: the next one comes a frame later, newest first.
    auto closeRequest = [this](int tag, int z) {
        for (engine::Node* c : slot->getChildren())
            if (c->getTag() == tag && c->getLocalZOrder() == z) {
                // Removing a child changes the list being walked, so the loop must not go on after
                // it.
                c->removeFromParent();
                return;
            }
    };
    // The friend request's node has no tag of its own, hence -1; its layer tells it from the other
    // children.
    closeRequest(-1, Slot::kRequestZ);
    EXPECT_EQ(*envelopes, 0);
    runFrames(1);
    ASSERT_EQ(*envelopes, 1);
    // The second text is the gift code, so this names the envelope pushed last.
    EXPECT_EQ(laisee[1], "g3");
    EXPECT_EQ(slot->getChildByTag(Slot::kLaiseeTag)->getLocalZOrder(), Slot::kRequestZ);
    // Those still waiting at the next poll tick are dropped.
    advance(60);
    // The tick empties the waiting list but leaves the open popup alone, which is why it is
    // removed by hand below.
    EXPECT_EQ(wall->getRequests().size(), 0u);
    slot->removeChildByTag(Slot::kLaiseeTag);
    runFrames(2);
    // Idle needs both: the popup gone and nothing left to open.
    EXPECT_TRUE(wall->getRequests().idle());
}

TEST_F(SlotSeatsTest, PollRequestsAndNullFactoriesLeaveTheWallIdle) {
    ASSERT_NE(open(), nullptr);
    // No popup opens: every request is dropped, the wall stays idle.
    for (SlotScreens::Screen s : {SlotScreens::Screen::friendRequest, SlotScreens::Screen::LaiseeGet,
                                  SlotScreens::Screen::getFreeSpin})
        SlotScreens::setFactory(s, [](const SlotScreens::Args&) -> engine::Node* { return nullptr; });
    push("effects_AddFriends", "0001", R"({"touxiangCode":"4","sendUserName":"dee","sendUserCode":"100250"})");
    push("effects_FreeTrun", "0001", R"({"touxiangCode":"4","sendUserName":"dee"})");
    push("effects_RedPage", "0001", R"({"sendUserCode":"100235","giftCode":"g1"})");
    // A factory that gives null must not leave the wall waiting for a popup to close, since no
    // close would ever be reported.
    EXPECT_TRUE(wall->getRequests().idle());
    EXPECT_TRUE(wall->getRequests().empty());
    Count alive = std::make_shared<int>(0);
    std::vector<std::string> texts;
    SlotScreens::setFactory(SlotScreens::Screen::friendRequest, popup(alive, &texts));
    // The poll delivers a request as an entry of type 10 with other key names than the push, but
    // the popup gets the same three texts in the same order.
    push("Refresh", "0001",
         R"({"texiaoStr":[{"texiaoType":10,"addTouxiangCode":"7","addUserName":"eve","sendUserCode":"100260"}]})");
    EXPECT_EQ(*alive, 1);
    EXPECT_EQ(texts, (std::vector<std::string>{"7", "eve", "100260"}));
    // Not idle while the popup is up, even though nothing else is waiting.
    EXPECT_FALSE(wall->getRequests().idle());
}

TEST_F(SlotSeatsTest, BannersSlideInOneAfterAnotherEightSecondsApart) {
    ASSERT_NE(open(), nullptr);
    std::vector<std::string> shown;
    SlotScreens::setFactory(SlotScreens::Screen::act_bannerTips, [&shown](const SlotScreens::Args& a) {
        shown.push_back(a.texts[0]);
        return engine::Node::create();
    });
    // Number 1 is built and other values give null, which makes the progress banner the one that
    // fails.
    SlotScreens::setFactory(SlotScreens::Screen::DailyTaskTips, [](const SlotScreens::Args& a) -> engine::Node* {
        return a.number == 1 ? engine::Node::create() : nullptr;  // progress banners cannot be made
    });
    for (const char* who : {"A", "B", "C"}) push("effects_Jackpot", "0001", std::string(R"({"userName":")") + who + "\"}");
    push("effects_TaskFinish", "0001", R"({"type":3,"taskname":"spin"})");
    EXPECT_EQ(shown, (std::vector<std::string>{"A"}));
    // 7.8 seconds and four frames stay under 8; the further 0.3 seconds carry the clock past it,
    // and B follows.
    advance(7.8);  // A arrived four frames ago
    EXPECT_EQ(shown.size(), 1u);
    advance(0.3);
    EXPECT_EQ(shown, (std::vector<std::string>{"A", "B"}));
    advance(8);
    EXPECT_EQ(shown, (std::vector<std::string>{"A", "B", "C"}));
    advance(8);
    // The progress banner could not be made: skipped, the queue is empty.
    EXPECT_TRUE(wall->getBanners().empty());
    ASSERT_FALSE(host->callsTo("appStatistics").empty());
    bool event34 = false;
    for (const auto& c : host->callsTo("appStatistics")) event34 |= c.text(1) == "3";
    // Other events are reported too, so one matching call anywhere in the list is enough. It is
    // expected even though the progress banner was never built.
    EXPECT_TRUE(event34);
}

TEST_F(SlotSeatsTest, ATaskRewardSetsTheBalanceWhenShownUnlessANewerOneCameIn) {
    ASSERT_NE(open(), nullptr);
    Posts posts{"N_SETPROPICONVISIT"};
    SlotScreens::setFactory(SlotScreens::Screen::act_bannerTips, [](const SlotScreens::Args&) { return engine::Node::create(); });
    SlotScreens::setFactory(SlotScreens::Screen::DailyTaskTips, [](const SlotScreens::Args&) { return engine::Node::create(); });
    ZQMData* data = ZQMData::getInstance();
    // This banner takes the place on screen for 8 seconds, so the reward behind it has to wait and
    // there is a gap between its receipt and its display.
    push("effects_Jackpot", "0001", R"({"userName":"A"})");
    push("effects_TaskReward", "0001", R"({"TotalMoney":200000,"rewardChips":5000,"gear":1,"rewardPropType":2})");
    EXPECT_EQ(posts.seen.size(), 1u);  // at receipt
    data->money = 130000;  // a spin answered meanwhile
    advance(8.1);
    // The reward came with 200000, but the balance changed while it waited, so the older total is
    // discarded when its banner shows.
    EXPECT_EQ(data->money, 130000);
    push("effects_TaskReward", "0001", R"({"TotalMoney":200000,"rewardChips":5000,"gear":1,"rewardPropType":-1})");
    EXPECT_EQ(data->money, 130000);  // behind the first reward's banner
    advance(8.1);
    // This time nothing touched the balance in between, so the waiting total is taken over on
    // display. A prop type of -1 posts no icon change, so the count stays at 1.
    EXPECT_EQ(data->money, 200000);
    EXPECT_EQ(posts.seen.size(), 1u);
}

// Starts a popup, a menu, a gift flight, a seat's gift and a like, then leaves the table while
// they are running.
TEST_F(SlotSeatsTest, LeavingAmidTheMenuARequestAndAGiftFlightFreesNothingTwice) {
    ASSERT_NE(open(), nullptr);
    Count alive = std::make_shared<int>(0);
    SlotScreens::setFactory(SlotScreens::Screen::friendRequest, popup(alive));
    push("effects_AddFriends", "0001", R"({"touxiangCode":"4","sendUserName":"dee","sendUserCode":"100250"})");
    ZQNotification::post("N_USERCLICK", seat(3));
    push("effects_Gifts", "0001", R"({"sendSeatSize":3,"requestSeatSize":4,"giftCode":"rose","prizeNumber":0})");
    seat(4)->setGift(engine::Node::create());
    push("effects_ClickLike", "0001", R"({"sendSeatSize":3,"requestSeatSize":1})");
    engine::InputSimulator::backKey();
    runFrames(2);
    // Longer than the gift's 180 seconds and the poll's 60, so a timer left behind by the table
    // would fire here.
    advance(200);
    // The popup went with the table; its destructor still posts its notification at that moment,
    // so this also covers a post during the tear-down.
    EXPECT_EQ(*alive, 0);
    EXPECT_EQ(wsController::getInstance()->clientCount(), 0u);
}

TEST_F(SlotSeatsTest, ARejoinedTableKeepsTheNewWallsRegistrations) {
    ASSERT_NE(open(), nullptr);
    // These references keep the old table and wall alive until the new ones have registered, which
    // forces the order of interest: the old destructor runs last.
    engine::RefPtr<Slot> old(slot);
    engine::RefPtr<Customs_Wall> oldWall(wall);
    socket->serverClose(conn);
    runFrames(1);
    engine::Node* dialog = slot->getChildByTag(Slot::kLeftTableTag);
    ASSERT_NE(dialog, nullptr);
    InputSimulator::tapAt(InputSimulator::centreOf(SlotFunction::seekNodeByName(dialog, "btn_ok")));
    runFrames(1);
    // The rejoin opened another socket. conn is moved to it so that the following pushes reach the
    // new table.
    conn = socket->count() - 1;
    socket->accept(conn);
    runFrames(1);
    std::string answer = roomState();
    push(answer);
    runFrames(2);
    auto* scene = dynamic_cast<SlotScene*>(root->getCurrentScreen());
    ASSERT_NE(scene, nullptr);
    Slot* fresh = scene->getSlot();
    // The old table is still held, so its address cannot have been reused and differing pointers
    // prove a new object.
    ASSERT_NE(fresh, old.get());
    ASSERT_NE(fresh->getWall(), nullptr);
    old.reset();
    oldWall.reset();  // the old wall goes: it removes only its own registrations
    runFrames(1);
    for (const std::string& name : WallPushes::names())
        EXPECT_TRUE(wsController::getInstance()->checkExists(name)) << name;
    // seat() reads this member, so it is pointed at the new wall before the push is checked.
    wall = fresh->getWall();
    push("effects_Enter", "0001", R"({"sendSeatSize":2,"sendUserCode":"100240","sendUserName":"cy"})");
    EXPECT_TRUE(seat(2)->isOccupied());
}

} // namespace
