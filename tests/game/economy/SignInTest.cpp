// The sign-in calendar on the virtual clock, with scripted "signed.asp" replies.
#include <algorithm>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "engine/core/Director.h"
#include "engine/input/InputSimulator.h"
#include "engine/net/HttpClient.h"
#include "engine/net/ScriptedHttpTransport.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/SpriteFrameCache.h"
#include "engine/services/BoxedInt.h"
#include "engine/widgets/ListView.h"
#include "engine/widgets/Text.h"
#include "game/economy/SignIn.h"
#include "game/framework/GameScene.h"
#include "game/framework/SlotFunction.h"
#include "game/framework/ZQMData.h"
#include "game/framework/ZQNotification.h"
#include "game/slot/ZQAnimation.h"
#include "game/ui/csDialog.h"
#include "testserver/RewardPages.h"
#include "tests/game/economy/EconomyTestSupport.h"

namespace {

using engine::InputSimulator;
using Calendar = testserver::RewardPages::Calendar;

// Builds a calendar reply by hand. `today` and `canTake` are put in quotes, while `rewards` goes
// in as raw JSON and must be a complete array.
std::string calendar(const std::string& today, const std::string& canTake, const std::string& rewards) {
    return R"({"code":"0001","msg":"","param":[{"signNum":")" + today + R"(","isCanReceive":")" + canTake +
           R"(","signedReward_Array":)" + rewards + "}]}";
}
// Takes the rewards from the test server's shapes and picks a matching today. With codes 1 to 7
// that is "3", otherwise "2"; in the normal shape the codes start at 0, so both point to the third
// row.
std::string calendar(Calendar shape = Calendar::Normal, const std::string& canTake = "1") {
    return calendar(shape == Calendar::CodesOneToSeven ? "3" : "2", canTake,
                    testserver::RewardPages::calendarRewards(shape));
}

class SignInTest : public economytest::PopupTest {
protected:
    // Adds a listener node to the base fixture that records unlocked levels and list callbacks.
    // The counters are reset here because one test calls TearDown and SetUp by hand on the same
    // fixture object, where the member initialisers do not run again.
    void SetUp() override {
        economytest::PopupTest::SetUp();
        listCallbacks = 0;
        unlocked.clear();
        probe = engine::Node::create();
        ZQNotification::add(probe.get(), [this](engine::Ref* o) {
            // A notice without a BoxedInt is skipped, so `unlocked` holds level numbers and
            // nothing else.
            if (auto* n = dynamic_cast<engine::BoxedInt*>(o)) unlocked.push_back(n->getValue());
        }, "N_UNLOCKLEVEL");
        ZQNotification::add(probe.get(), [this](engine::Ref*) { ++listCallbacks; }, "N_LISTCALLBACK");
    }
    void TearDown() override {
        // The callbacks capture `this`, so they are removed before the base fixture takes the
        // scene down. Otherwise a late notice could reach a finished test.
        ZQNotification::removeAll(probe.get());
        economytest::PopupTest::TearDown();
    }
    // Opens the calendar and answers its request with `body`.
    SignIn* open(const std::string& body) {
        popup = SignIn::create();
        root->addChild(popup.get(), 4);
        runFrames(1);
        // Opening must send exactly one request. It has index 0 in the transport, so a take sent
        // later has index 1.
        EXPECT_EQ(transport->count(), 1u);
        transport->respond(0, 200, body);
        runFrames(2);
        return popup.get();
    }
    // The day's card inside list item `i`, or null when the index is outside the list. After a
    // take the day's card is moved to the popup and is reached through getLiftedCard() instead.
    engine::Node* card(int i) const {
        auto items = popup->getList()->getItems();
        if (i < 0 || static_cast<size_t>(i) >= items.size()) return nullptr;
        return items[static_cast<size_t>(i)]->getChildByName("csNodeDayItem");
    }
    // True when the card's frame holds the "taken" picture. A missing card or frame counts as not
    // marked.
    static bool takenMark(engine::Node* card) {
        engine::Node* frame = card ? SlotFunction::seekNodeByName(card, "Sign_frame") : nullptr;
        return frame && frame->getChildByName("Sign_getit");
    }
    engine::Widget* widget(const char* name) const { return dynamic_cast<engine::Widget*>(InputSimulator::find(name)); }
    // Runs frame by frame until `done`, at most `seconds`.
    bool runUntilFrame(const std::function<bool()>& done, double seconds) {
        for (double t = 0; t < seconds; t += kFrame) {
            if (done()) return true;
            runFrames(1);
        }
        return done();
    }
    // Runs the clock until `done`, at most `seconds`.
    bool runUntil(const std::function<bool()>& done, double seconds) {
        for (double t = 0; t < seconds; t += 0.1) {
            if (done()) return true;
            advance(0.1);
        }
        return done();
    }

    // Holds a reference of its own, so a test can still ask a closed popup for its parent or its
    // free level.
    engine::RefPtr<SignIn> popup;
    engine::RefPtr<engine::Node> probe;
    std::vector<int> unlocked;
    int listCallbacks = 0;
};

TEST_F(SignInTest, TheDefaultCycleMarksTheDaysBeforeTodayShowsTodaysTipAndCentresItsRow) {
    open(calendar());
    ASSERT_EQ(popup->getList()->getItemCount(), 7u);
    EXPECT_EQ(popup->getTodayIndex(), 2);
    const std::string body = transport->at(0).exchange.body;
    // "accessType=0" asks for the calendar; the take sends 1. The digest ends the body, and the
    // whole text is compared, so the order of the fields counts.
    EXPECT_EQ(body, "userCode=100234&accessType=0&md5=" + ZQMData::getInstance()->md5key());
    for (int i = 0; i < 7; ++i) EXPECT_EQ(takenMark(card(i)), i < 2) << i;
    EXPECT_TRUE(widget("Sign_btn")->isVisible());
    EXPECT_TRUE(widget("Sign_btn")->isEnabled());
    EXPECT_FALSE(widget("Sign_btn_close")->isVisible());
    for (int i = 0; i < 7; ++i) {
        auto* bg = dynamic_cast<engine::Widget*>(SlotFunction::seekNodeByName(card(i), "btn_bg"));
        ASSERT_TRUE(bg);
        // Just today's card accepts a tap on its background, though the earlier days are marked
        // and the later ones are shown.
        EXPECT_EQ(bg->isEnabled(), i == 2) << i;
    }
    engine::Node* tip = SlotFunction::seekNodeByName(card(2), "Sign_DayTip");
    ASSERT_TRUE(tip);
    auto* text = dynamic_cast<engine::Text*>(SlotFunction::seekNodeByName(tip, "txt_tip"));
    ASSERT_TRUE(text);
    EXPECT_EQ(text->getString(), "Get 5000 Chips.and Unlock " + SignIn::names().level(3) + ".");
    // Rows of 200 in a list of 660: row 2 centred.
    EXPECT_FLOAT_EQ(popup->getList()->getInnerContainer()->getPositionX(), (660 - 200) / 2.0f - 2 * 200);
    // A tap on another day's card moves the tip there.
    ASSERT_TRUE(InputSimulator::tap("shownode"));
}

TEST_F(SignInTest, CodesFromOneScrollToTodaysRowNotToItsCode) {
    open(calendar(Calendar::CodesOneToSeven));
    ASSERT_EQ(popup->getList()->getItemCount(), 7u);
    EXPECT_EQ(popup->getTodayIndex(), 2);  // code "3" is the third row
    // Row 2 gives 230 - 400 = -170. Using the code 3 as the row would give 230 - 600 = -370.
    EXPECT_FLOAT_EQ(popup->getList()->getInnerContainer()->getPositionX(), (660 - 200) / 2.0f - 2 * 200);
    for (int i = 0; i < 7; ++i) EXPECT_EQ(takenMark(card(i)), i < 2) << i;
    auto* last = dynamic_cast<engine::Sprite*>(SlotFunction::seekNodeByName(card(6), "Sign_day"));
    ASSERT_TRUE(last);
    // The day picture's number is the code plus one: the last card has code 7 and shows picture 8.
    EXPECT_EQ(last->getSpriteFrame(), engine::SpriteFrameCache::instance().getSpriteFrameByName("Sign_day_8.png"));
}

// A calendar without a take and a reply that cannot be used end in the same state: it counts as
// taken, the take button is off and the close button is the way out.
TEST_F(SignInTest, ACalendarThatAllowsNoTakeShowsTheCloseButtonAndIgnoresTheTakeControls) {
    struct Case {
        const char* what;
        std::string body;
        // True where the calendar is readable but today's reward is gone, so that today's card is
        // marked as well.
        bool todayMarked;
    };
    const Case cases[] = {
        {"cannot receive", calendar(Calendar::Normal, "0"), true},
        {"no code", R"({"msg":"","param":[]})", false},
        {"param an object", R"({"code":"0001","param":{"signNum":"2"}})", false},
        {"no day is today", calendar("9", "1", testserver::RewardPages::calendarRewards(Calendar::Normal)), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Restarts the fixture for this case, so the transport and the callback count begin again
        // at zero. The last case is cleaned up by the test framework's own TearDown.
        TearDown();
        SetUp();
        open(c.body);
        EXPECT_TRUE(popup->isTaken());
        EXPECT_FALSE(widget("Sign_btn")->isEnabled());
        EXPECT_TRUE(widget("Sign_btn_close")->isVisible());
        EXPECT_TRUE(widget("Sign_btn_close")->isEnabled());
        if (c.todayMarked) {
            EXPECT_TRUE(takenMark(card(2)));
        }
        // Calls the handler directly, since the button is disabled. The handler has to refuse by
        // itself, and the count of one request proves that it did.
        popup->GetReward(nullptr);
        runFrames(2);
        EXPECT_EQ(transport->count(), 1u);
        ASSERT_TRUE(InputSimulator::tap("Sign_btn_close"));
        runFrames(1);
        EXPECT_FALSE(popup->getParent());
        // Closing without a reward still tells the popup list once, so whatever is next in line
        // can go on.
        EXPECT_EQ(listCallbacks, 1);
    }
}

TEST_F(SignInTest, TakingChipsWithAnUnlockUnlocksFirstThenCountsUpAndCloses) {
    open(calendar());
    ASSERT_TRUE(InputSimulator::tap("Sign_btn"));
    runFrames(1);
    ASSERT_EQ(transport->count(), 2u);
    EXPECT_EQ(transport->at(1).exchange.body, "userCode=100234&accessType=1&md5=" + ZQMData::getInstance()->md5key());
    EXPECT_TRUE(popup->getChildByTag(SignIn::kBusyTag));
    transport->respond(1, 200, R"({"code":"0001","msg":"","param":[{"totalMoney":"130000"}]})");
    runFrames(1);
    EXPECT_FALSE(popup->getChildByTag(SignIn::kBusyTag));
    // The unlock is announced as soon as the reply is read, not when its animation ends.
    EXPECT_EQ(unlocked, (std::vector<int>{3}));
    engine::Node* lifted = popup->getLiftedCard();
    ASSERT_TRUE(lifted);
    // The card has left the list and hangs under the popup, so it can move above the other days.
    EXPECT_EQ(lifted->getParent(), popup.get());
    EXPECT_EQ(lifted->getLocalZOrder(), 3);
    advance(0.6);
    // The unlock (the last reward) plays first; the chips wait for it.
    EXPECT_EQ(ZQMData::getInstance()->money, 125000);
    for (engine::Node* c : popup->getChildren()) EXPECT_FALSE(dynamic_cast<ZQAnimation*>(c));
    EXPECT_TRUE(SlotFunction::seekNodeByName(lifted, "LockLock"));
    ASSERT_TRUE(runUntil([this] { return ZQMData::getInstance()->money == 130000; }, 20));
    // The popup is still open at the moment the balance is reached. It closes about a second
    // later, and the list callback comes with it.
    EXPECT_EQ(popup->getParent(), root);
    advance(1.1);
    EXPECT_FALSE(popup->getParent());
    EXPECT_EQ(listCallbacks, 1);
    // The test's reference keeps the popup alive after it closed. Its sprite frames leave the
    // cache only after this last reference is gone.
    popup.reset();
    runFrames(2);
    EXPECT_FALSE(engine::SpriteFrameCache::instance().getSpriteFrameByName("Sign_day_1.png"));
}

TEST_F(SignInTest, TicketsGoOnAtOnceAndAPropPulsesTwiceBeforeTheClose) {
    open(calendar("2", "1", R"([{"rewardCode":"2","rewardType":"4","rewardNumber":"5","rewardOther":"1"},
        {"rewardCode":"2","rewardType":"3","rewardNumber":"2"}])"));
    // The reply has a single day, code 2, so today is row 0.
    ASSERT_EQ(popup->getTodayIndex(), 0);
    ASSERT_TRUE(InputSimulator::tap("Sign_btn"));
    runFrames(1);
    transport->respond(1, 200, R"({"code":"0001","msg":"","param":[{"totalMoney":"125000"}]})");
    // The lift takes 0.5 s; then the tickets (the last reward) go on at once to the prop.
    engine::Node* pulse = nullptr;
    // The limit of 1 s is longer than the 0.5 s lift but leaves no room for a wait on the tickets.
    // `pulse` is set inside the condition and stays usable, since `popup` keeps the card's tree
    // alive past the close.
    ASSERT_TRUE(runUntilFrame([&] {
        pulse = popup->getLiftedCard() ? SlotFunction::seekNodeByName(popup->getLiftedCard(), "PropPulse") : nullptr;
        return pulse != nullptr;
    }, 1.0));
    // Two pulses of 0.8 s each: count the peaks.
    std::vector<float> scales;
    for (int f = 0; f < 72; ++f) {
        scales.push_back(pulse->getScale());
        runFrames(1);
    }
    const auto [lo, hi] = std::minmax_element(scales.begin(), scales.end());
    // Compares the largest with the smallest scale, so the check does not depend on the size at
    // which the icon starts.
    EXPECT_NEAR(*hi / *lo, 1.2f, 0.02f);
    int peaks = 0;
    // A peak is not below the sample before it and is above the one after it, so two equal samples
    // at the top count once. It must also exceed 1.15 times the lowest scale, which leaves out
    // small ripples. The first and last samples have no neighbour on one side and are skipped.
    for (size_t i = 1; i + 1 < scales.size(); ++i)
        peaks += scales[i] >= scales[i - 1] && scales[i] > scales[i + 1] && scales[i] > *lo * 1.15f;
    EXPECT_EQ(peaks, 2) << ::testing::PrintToString(scales);
    EXPECT_FALSE(popup->getParent());  // closed 1 s after the prop's 0.5 s
}

TEST_F(SignInTest, ADayWithFreeSpinsEndsInItsLevel) {
    open(calendar(Calendar::TodayFreeSpins));
    ASSERT_TRUE(InputSimulator::tap("Sign_btn"));
    runFrames(1);
    transport->respond(1, 200, R"({"code":"0001","msg":"","param":[{"totalMoney":"130000"}]})");
    // The free spins lead out of the popup into the level loader. The level itself, 2, is read
    // from the popup afterwards through the fixture's reference.
    EXPECT_TRUE(runUntil([this] { return root->getScreenMode() == GameScene::ModeLevelLoader; }, 20));
    EXPECT_EQ(popup->getFreeLevel(), 2);
}

TEST_F(SignInTest, ARefusedTakeKeepsTheCalendarAndAllowsAnother) {
    open(calendar());
    ASSERT_TRUE(InputSimulator::tap("Sign_btn"));
    runFrames(1);
    transport->respond(1, 200, R"({"code":"0005","msg":"Try later","param":[]})");
    runFrames(1);
    csDialog* dialog = nullptr;
    for (engine::Node* c : popup->getChildren())
        if (auto* d = dynamic_cast<csDialog*>(c)) dialog = d;
    ASSERT_TRUE(dialog);
    EXPECT_EQ(dialog->getLocalZOrder(), SignIn::kDialogZ);
    ASSERT_TRUE(InputSimulator::tap("btn_ok"));
    runFrames(1);
    EXPECT_EQ(popup->getParent(), root);
    // A refusal must not mark the day as taken, or the second tap would be ignored.
    EXPECT_FALSE(popup->isTaken());
    ASSERT_TRUE(InputSimulator::tap("Sign_btn"));
    runFrames(1);
    // The calendar, the refused take and the new take.
    EXPECT_EQ(transport->count(), 3u);
}

TEST_F(SignInTest, UnsafeOrUnknownRewardsShowNothingAndWideValuesFit) {
    const std::string rewards = R"([{"rewardCode":"0","rewardType":"4","rewardNumber":"../x","rewardOther":"1"},
        {"rewardCode":"1","rewardType":"1","rewardNumber":"11","rewardOther":"10"},
        {"rewardCode":"2","rewardType":"1","rewardNumber":"99","rewardOther":"10"},
        {"rewardCode":"3","rewardType":"0","rewardNumber":"5000000000000"}])";
    // Today is code 3, the last of four days. The three before it need no valid picture for the
    // calendar to open.
    open(calendar("3", "1", rewards));
    ASSERT_EQ(popup->getList()->getItemCount(), 4u);
    engine::Node* prop = SlotFunction::seekNodeByName(card(0), "Prop_Icon");
    ASSERT_TRUE(prop);
    // "Prop_Icon" is the holder on the card and is expected; "PropIcon" would be the picture
    // inside it. The type "../x" is no integer, so no file name is built and the holder stays
    // empty.
    EXPECT_EQ(prop->getChildrenCount(), 0u);
    EXPECT_FALSE(SlotFunction::seekNodeByName(card(0), "PropIcon"));
    // Level 11 has no picture, level 99 no entry: a clip without a picture, no crash.
    for (int i : {1, 2}) {
        EXPECT_TRUE(SlotFunction::seekNodeByName(card(i), "ClipingNode")) << i;
        EXPECT_FALSE(SlotFunction::seekNodeByName(card(i), "LevelImg")) << i;
    }
    auto* value = dynamic_cast<engine::Text*>(SlotFunction::seekNodeByName(card(3), "txt_value"));
    engine::Node* row = SlotFunction::seekNodeByName(card(3), "Sign_row");
    ASSERT_TRUE(value && row);
    // Five million million is beyond 32 bits and too wide for the row at full size. The text is
    // scaled down until it fills three quarters of the row's width.
    EXPECT_LT(value->getScale(), 1.0f);
    EXPECT_NEAR(value->getContentSize().width * value->getScale(), row->getContentSize().width * 0.75f, 0.01);
}

} // namespace
