// The one-page player popup in the lobby, on a scripted HTTP transport: the
// record by place and field, the actions and their answers, and the friends
// screen below it.
#include <string>

#include "engine/scene/RadialProgress.h"
#include "engine/services/BoxedString.h"
#include "engine/widgets/ListView.h"
#include "engine/widgets/LoadingBar.h"
#include "game/framework/ZQNotification.h"
#include "game/framework/net/ZQNetWorking.h"
#include "game/social/FriendsLayer.h"
#include "game/social/UserDetail.h"
#include "tests/game/social/ScriptedSocialTest.h"

namespace {

// Opens the player popup for user 100235 over a scripted transport, answers the request it sends
// and reads back its labels, bars, buttons and dialogs. In the lobby the record comes from an HTTP
// answer; in a room the test hands it over through onLoadByJsonData, and both ways must end in the
// same display. The action tests then press the popup's handlers one after another, so a dialog or
// request left from one step would disturb the counts of the next.
constexpr const char* kAlice = "100235";

// One record, as the lobby's page sends it (texts) and as the room sends it (numbers).
const char* kTextRecord =
    R"({"userName":"Alice","level":"12","vipLevel":"2","totalmoney":"1234567","telphoneNum":"12",)"
    R"("empiricValue":"340","totalEmpiricValue":"1000","VIPExperience":"20","totalVIPExperience":"80",)"
    R"("likeNum":"7","isOnling":"1","ifFriend":"0","isJoin":"1","timeLimit":"0","surplusTime":"60"})";
const char* kNumberRecord =
    R"({"userName":"Alice","level":12,"vipLevel":2,"totalmoney":1234567,"telphoneNum":12,)"
    R"("empiricValue":340,"totalEmpiricValue":1000,"VIPExperience":20,"totalVIPExperience":80,)"
    R"("likeNum":7,"isOnling":1,"ifFriend":0,"isJoin":1,"timeLimit":0,"surplusTime":60})";

class UserDetailTest : public ScriptedSocialTest {
protected:
    // The level lives in the ZQMData singleton and outlasts a test. The first test leaves it at 1
    // and Multi, so it is put back to the lobby here before a popup is opened.
    void SetUp() override {
        ScriptedSocialTest::SetUp();
        ZQMData::getInstance()->setCurrentLevels(0, ZQMData::Main);
    }
    // Returns null when create fails, so callers assert on the result. Without a parent the popup
    // goes on the root; the friends test passes the friends screen instead, because the refresh
    // flag concerns the screen the popup sits on. One frame runs before the popup is handed back.
    UserDetail* open(engine::Node* parent = nullptr, bool refreshParent = false) {
        UserDetail* d = UserDetail::create(kAlice, refreshParent);
        if (!d) return nullptr;
        (parent ? parent : root)->addChild(d, 10);
        runFrames(1);
        return d;
    }
    static std::string text(engine::Node* n, const std::string& name) {
        auto* l = dynamic_cast<engine::LabelWidget*>(under(n, name));
        return l ? l->getString() : "<none>";
    }
    static engine::Widget* widget(engine::Node* n, const std::string& name) {
        return dynamic_cast<engine::Widget*>(under(n, name));
    }
    // A missing bar gives -1, which cannot be confused with the expected percentages.
    static float percent(engine::Node* n, const std::string& name) {
        auto* bar = dynamic_cast<engine::LoadingBar*>(under(n, name));
        return bar ? bar->getPercent() : -1;
    }
    static bool busy(UserDetail* d) { return d->getChildByTag(UserDetail::kBusyTag) != nullptr; }
    // Entries can stay in the pending list after they stop being live, so the flag is counted and
    // not the list's size. The list belongs to the networking singleton, so a live request of
    // another screen would count too.
    static size_t liveRequests() {
        size_t n = 0;
        for (const auto& r : ZQNetWorking::getInstance()->getPending()) n += r->live ? 1 : 0;
        return n;
    }
};

TEST_F(UserDetailTest, TheRecordByPlaceAndField) {
    struct Field {
        const char* label;
        std::string shown;
    };
    // One table serves both passes, so text and number records must format alike. The money is
    // grouped by thousands, and lbl_curlevelvalue joins two fields, empiricValue 340 and
    // totalEmpiricValue 1000, into "340/1000".
    const Field fields[] = {{"lbl_name", "Alice"},         {"lbl_curlevel", "12"},     {"lbl_vip_level", "2"},
                            {"lbl_money", "1,234,567"},    {"lbl_ship", "12"},         {"lbl_curlevelvalue", "340/1000"},
                            {"lbl_likeNum", "7"},
                            {"lbl_online_type", ZQMData::getInstance()->ReadXMl("ONLINE")}};
    for (bool level : {false, true}) {
        SCOPED_TRACE(level ? "level" : "lobby");
        UserDetail* d = nullptr;
        if (!level) {
            d = open();
            ASSERT_NE(d, nullptr);
            ASSERT_EQ(sent("friendInformation.asp").size(), 1u);
            // sent() gives positions in the transport's list of requests, and at() turns such a
            // position into the request itself.
            const auto& request = http->at(sent("friendInformation.asp")[0]).exchange;
            EXPECT_EQ(request.tag, "detail");
            // The body is compared as a whole string, so the order of the fields and the spelling
            // of AccessTpye are part of what is checked.
            EXPECT_EQ(request.body, "userCode=100234&AccessTpye=0&seeUserCode=100235&md5=" +
                                        ZQMData::getInstance()->md5key());
            EXPECT_TRUE(busy(d));
            answer("friendInformation.asp", envelope("0001", std::string("[") + kTextRecord + "]"));
            EXPECT_FALSE(busy(d));
        } else {
            // In a room the record is passed as a bare object with numeric fields, while the
            // lobby's answer wraps its record of strings in an array.
            ZQMData::getInstance()->setCurrentLevels(1, ZQMData::Multi);
            d = open();
            ASSERT_NE(d, nullptr);
            rapidjson::Document record;
            record.Parse(kNumberRecord);
            d->onLoadByJsonData(record);
        }
        ASSERT_TRUE(d->hasRecord());
        for (const Field& f : fields) EXPECT_EQ(text(d, f.label), f.shown) << f.label;
        // 340 of 1000 is 34 percent, and for the VIP bar 20 of 80 is 25.
        EXPECT_FLOAT_EQ(percent(d, "Progress_level"), 34);
        EXPECT_FLOAT_EQ(percent(d, "Progress_vip"), 25);
        EXPECT_TRUE(widget(d, "btn_join")->isEnabled());
        // ifFriend is 0 in the record, so adding is offered and removing is hidden.
        EXPECT_TRUE(widget(d, "btn_addfriend")->isVisible());
        EXPECT_FALSE(widget(d, "btn_remove")->isVisible());
        EXPECT_TRUE(widget(d, "btn_like")->isEnabled());
        d->removeFromParent();
        runFrames(1);
    }
}

// Where each action goes in the lobby, with its overlay; the answers' effects.
TEST_F(UserDetailTest, LobbyActionsAndTheirAnswers) {
    UserDetail* d = open();
    ASSERT_NE(d, nullptr);
    // The code set here comes back as tablesize=103 in the body of the like request.
    d->setRoomCode("103");
    // The opening request is answered before the loop, so that the overlay seen in each case
    // belongs to that case's own request.
    answer("friendInformation.asp", envelope("0001", std::string("[") + kTextRecord + "]"));
    const std::string sign = "&md5=" + ZQMData::getInstance()->md5key();
    struct Case {
        void (UserDetail::*action)(engine::Ref*);
        const char* page;
        const char* tag;
        std::string body;
    };
    // Adding, removing and joining share one page and differ by AccessTpye 1, 3 and 4. Like and
    // give share the other page with 0 and 1; the like also carries the room code, the gift a
    // chanel.
    const Case cases[] = {
        {&UserDetail::addFriend, "friendInformation.asp", "addfriend", "userCode=100234&AccessTpye=1&seeUserCode=100235" + sign},
        {&UserDetail::removeFriend, "friendInformation.asp", "remove", "userCode=100234&AccessTpye=3&seeUserCode=100235" + sign},
        {&UserDetail::likemenuCallback, "friendInteractive.asp", "like",
         "userCode=100234&AccessTpye=0&seeUserCode=100235&tablesize=103" + sign},
        {&UserDetail::givemenuCallback, "friendInteractive.asp", "give",
         "userCode=100234&AccessTpye=1&seeUserCode=100235&chanel=1" + sign},
        {&UserDetail::onJoinCallback, "friendInformation.asp", "join", "userCode=100234&AccessTpye=4&seeUserCode=100235" + sign},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tag);
        // The count before the action is also the index of the request it is about to send.
        // Answering by index picks exactly that one, although several cases use the same page.
        const size_t before = http->count();
        (d->*c.action)(nullptr);
        runFrames(1);
        ASSERT_EQ(http->count(), before + 1);
        const auto& request = http->at(before).exchange;
        EXPECT_NE(request.url.find(c.page), std::string::npos);
        EXPECT_EQ(request.tag, c.tag);
        EXPECT_EQ(request.body, c.body);
        EXPECT_TRUE(busy(d));
        EXPECT_EQ(d->getChildByTag(UserDetail::kBusyTag)->getLocalZOrder(), UserDetail::kBusyZ);
        http->respond(before, 200, envelope("0003", "[]", "Not now"));
        runFrames(2);
        EXPECT_FALSE(busy(d));
        // A refusal shows its "msg"; OK removes the dialog only.
        auto shown = dialogs(d);
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_EQ(shown[0]->getType(), DialogTips);
        EXPECT_EQ(dialogText(shown[0]), "Not now");
        // The dialog has to go before the next case, which again expects exactly one.
        d->onOK(shown[0]);
        EXPECT_TRUE(dialogs(d).empty());
    }
    // A like's cool-down: the button waits, its overlay half full.
    d->likemenuCallback(nullptr);
    // timeLimit is the time still to wait and surplusTime the whole span: 30 of 60 gives the
    // overlay its 50 percent. The opening record had timeLimit 0, which left the button enabled.
    answer("friendInteractive.asp", envelope("0001", R"([{"timeLimit":"30","surplusTime":"60","nowlikeNum":"8"}])"));
    EXPECT_FALSE(widget(d, "btn_like")->isEnabled());
    ASSERT_NE(d->getLikeOverlay(), nullptr);
    EXPECT_FLOAT_EQ(d->getLikeOverlay()->getPercentage(), 50);
    EXPECT_EQ(text(d, "lbl_likeNum"), "7");  // until the hearts reach the icon
    advance(1.6);
    EXPECT_EQ(text(d, "lbl_likeNum"), "8");
    // With the 1.6 s before, 31.6 s have passed, just beyond the 30 s wait.
    advance(30);
    EXPECT_TRUE(widget(d, "btn_like")->isEnabled());
    // An added friend dims both buttons and shows the message.
    d->addFriend(nullptr);
    answer("friendInformation.asp", envelope("0001", "[]", "Request sent"));
    EXPECT_FALSE(widget(d, "btn_addfriend")->isEnabled());
    EXPECT_FALSE(widget(d, "btn_remove")->isEnabled());
    EXPECT_EQ(host->countOf("showShareResultToast"), 1u);
}

TEST_F(UserDetailTest, FailuresShowTheConnectionLostDialogAndTheGoneRequestIsCancelled) {
    UserDetail* d = open();
    ASSERT_NE(d, nullptr);
    fail("friendInformation.asp");
    EXPECT_FALSE(busy(d));
    ASSERT_EQ(dialogs(d).size(), 1u);
    EXPECT_EQ(dialogs(d)[0]->getType(), DialogConnectionLost);
    EXPECT_EQ(events("UserDetail"), 1u);
    // Clearing the first dialog lets the next size check count only the one raised by the
    // unreadable answer.
    d->onOK(dialogs(d)[0]);
    d->removeFriend(nullptr);
    answer("friendInformation.asp", "not json");
    ASSERT_EQ(dialogs(d).size(), 1u);
    // The count stays at 1: the failed request added an event, the answer that did not parse shows
    // the same kind of dialog without adding another.
    EXPECT_EQ(events("UserDetail"), 1u);
    // Gone with a request out: the request goes with it.
    d->givemenuCallback(nullptr);
    runFrames(1);
    EXPECT_EQ(liveRequests(), 1u);
    d->removeFromParent();
    // Checked without running a frame after the removal, so the request must be cancelled as part
    // of the removal itself and not on a later update.
    EXPECT_EQ(liveRequests(), 0u);
}

TEST_F(UserDetailTest, WithTheRefreshFlagAnAddRebuildsTheFriendsStripBelow) {
    const char* added = R"([{"myFriend":[{"userCode":"100299","userName":"Zed","touxiangCode":"1","vipLevel":"0"}]}])";
    for (bool flag : {true, false}) {
        SCOPED_TRACE(flag);
        FriendsLayer* screen = FriendsLayer::create(0);
        root->addChild(screen);
        runFrames(1);
        // The screen's own request is answered with no friends, so whatever appears in the strip
        // beyond the add tile comes from the popup's answer.
        answer("onlinePeople.asp", envelope("0001", R"([{"peopleNum":[],"myFriend":[]}])"));
        engine::RefPtr<engine::Node> probe(engine::Node::create());
        int posts = 0;
        // The probe is an observer outside the scene, and its callback holds posts by reference.
        // It must be unregistered before both go out of scope at the end of the pass.
        ZQNotification::add(probe.get(), [&posts](engine::Ref*) { ++posts; }, "N_FRIENDREFRESH");
        UserDetail* d = open(screen, flag);
        ASSERT_NE(d, nullptr);
        answer("friendInformation.asp", envelope("0001", std::string("[") + kTextRecord + "]"));
        d->addFriend(nullptr);
        answer("friendInformation.asp", envelope("0001", added));
        // The strip holds the add tile first and then the one friend from the answer, whose value
        // slot carries the user code.
        ASSERT_EQ(screen->getStrip()->getItems().size(), 2u);
        EXPECT_EQ(screen->getStrip()->getItem(0)->getName(), "pel_add");
        EXPECT_EQ(screen->getStrip()->getItem(1)->getValueSlot().asString(), "100299");
        // With the flag the screen below is rebuilt directly; without, it is told.
        EXPECT_EQ(posts, flag ? 0 : 1);
        ZQNotification::removeAll(probe.get());
        // The popup is a child of the screen and leaves with it, so the second pass starts afresh.
        screen->removeFromParent();
        runFrames(1);
    }
}

} // namespace
