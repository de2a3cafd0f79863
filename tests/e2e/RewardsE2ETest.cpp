// The lobby poll, its popup queue, the daily sign-in and the daily tasks end to
// end: guest login against the in-process test server over real HTTP on
// loopback, then the calendar, the polls on the rooms tab, task news and its
// banners, the task panel, and a login taken over elsewhere.
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/input/InputSimulator.h"
#include "engine/services/BoxedInt.h"
#include "engine/services/BoxedString.h"
#include "engine/services/KeyValueStore.h"
#include "engine/widgets/ListView.h"
#include "engine/widgets/Text.h"
#include "game/economy/DailyTaskLayer.h"
#include "game/economy/SignIn.h"
#include "game/framework/AppStatistics.h"
#include "game/framework/SlotFunction.h"
#include "game/framework/ZQNotification.h"
#include "game/lobby/CustomsScene.h"
#include "game/slot/levelDownload.h"
#include "game/ui/csDialog.h"
#include "testserver/LobbyPages.h"
#include "testserver/RewardPages.h"
#include "tests/e2e/TableE2ESupport.h"
#include "tests/support/TestHost.h"

namespace {

using engine::InputSimulator;
using testserver::LobbyPages;
using testserver::RewardPages;

// Shared set-up for the reward tests. The sign-in choice and the calendar are constructor
// arguments because installMore hands them to the server pages, and a test body would run too late
// to choose them.
class RewardsE2E : public TableE2E {
protected:
    RewardsE2E(const char* device, bool signInAtLogin, RewardPages::Calendar calendar = RewardPages::Calendar::Normal)
        : TableE2E(device), signInAtLogin_(signInAtLogin), calendar_(calendar) {}
    void installMore() override {
        host = std::make_unique<TestHost>();
        lobbyPages = LobbyPages::install(server);  // after the accounts: it takes over the login page
        lobbyPages->shareAccounts(accounts);
        LobbyPages::Overrides o;
        o.showSignIn = signInAtLogin_;
        // Decides whether the login reply asks for the calendar, so it has to be in place before
        // the guest logs in.
        lobbyPages->set(o);
        rewards = RewardPages::install(server);
        rewards->setCalendar(calendar_);
        probe = engine::Node::create();
        // Keeps the level numbers in the order they were posted; a payload that is not a boxed
        // integer is passed over.
        ZQNotification::add(probe.get(), [this](engine::Ref* o) {
            if (auto* n = dynamic_cast<engine::BoxedInt*>(o)) unlocked.push_back(n->getValue());
        }, "N_UNLOCKLEVEL");
    }
    void TearDown() override {
        // The observer writes into this fixture's list, so it is removed before anything else is
        // taken down.
        ZQNotification::removeAll(probe.get());
        host.reset();
        TableE2E::TearDown();
    }
    // Null whenever another screen is current. The calendar lookup then gives null too, so a
    // missing calendar alone does not prove that the lobby is still there.
    CustomsScene* lobby() const { return dynamic_cast<CustomsScene*>(root->getCurrentScreen()); }
    SignIn* calendar() const { return lobby() ? childOf<SignIn>(lobby()) : nullptr; }
    int polls() const { return server.count("scatterinfo.asp"); }
    // Runs the virtual clock `seconds` on, then waits for `n` polls in all.
    bool pollsReach(double seconds, int n) {
        // The count is the total since the test began and must match exactly, so one poll too many
        // fails as well. Passing the present total checks that no poll went out: the wait ends at
        // once and only the equality is left to decide.
        advance(seconds);
        return pumpUntil([&] { return polls() >= n; }, 5) && polls() == n;
    }
    // Counts the host calls whose first argument is the event's name and whose second is the
    // detail; calls that match only one of them are left out.
    size_t events(int type, const std::string& detail) const {
        size_t n = 0;
        for (const auto& c : host->callsTo("appStatistics"))
            n += c.text(0) == AppStatistics::eventName(type) && c.text(1) == detail;
        return n;
    }
    std::string user() const { return ZQMData::getInstance()->userCode; }

    std::unique_ptr<TestHost> host;
    std::shared_ptr<LobbyPages> lobbyPages;
    std::shared_ptr<RewardPages> rewards;
    engine::RefPtr<engine::Node> probe;
    std::vector<int> unlocked;

private:
    bool signInAtLogin_;
    RewardPages::Calendar calendar_;
};

class SignInE2E : public RewardsE2E {
protected:
    SignInE2E() : RewardsE2E("e2e-signin", true) {}
};

// Today's reward is free spins here, so taking it leads out of the lobby.
class FreeSpinSignInE2E : public RewardsE2E {
protected:
    FreeSpinSignInE2E() : RewardsE2E("e2e-signin-free", true, RewardPages::Calendar::TodayFreeSpins) {}
};

// No calendar is asked for at login, which leaves the polls to be watched by themselves.
class PollE2E : public RewardsE2E {
protected:
    PollE2E() : RewardsE2E("e2e-poll", false) {}
};

TEST_F(SignInE2E, TheStartUpCalendarTakesTodaysRewardOnceAndTheQueueMovesOn) {
    // The server has no ads: the queue moves past them to the calendar.
    ASSERT_TRUE(pumpUntil([this] { return calendar() && calendar()->getList() &&
                                          calendar()->getList()->getItemCount() == 7; }, 10));
    SignIn* popup = calendar();
    EXPECT_EQ(popup->getLocalZOrder(), 4);
    EXPECT_EQ(lobby()->getQueueNames(), (std::vector<std::string>{"signin"}));
    // The index counts from zero, so today is the third of the seven cards.
    EXPECT_EQ(popup->getTodayIndex(), 2);
    EXPECT_FALSE(popup->isTaken());
    auto card = [popup](int i) { return popup->getList()->getItems()[static_cast<size_t>(i)]; };
    for (int i = 0; i < 7; ++i) {
        engine::Node* frame = SlotFunction::seekNodeByName(card(i), "Sign_frame");
        // Only the two days before today carry the stamp; today's card has none until its reward
        // is taken. A card without a frame counts as unstamped, so it fails the test only for the
        // first two.
        EXPECT_EQ(frame && frame->getChildByName("Sign_getit"), i < 2) << i;
    }
    EXPECT_TRUE(SlotFunction::seekNodeByName(card(2), "Sign_DayTip"));
    // Today's card sits in the middle of the view: with a width of 660 and cards of 200, its left
    // edge belongs at 230, and the two cards before it take up 400, so the container stands at
    // -170.
    EXPECT_FLOAT_EQ(popup->getList()->getInnerContainer()->getPositionX(), (660 - 200) / 2.0f - 2 * 200);

    // Read before the tap, since the claim changes the balance.
    const long long before = server.balance(user());
    ASSERT_TRUE(InputSimulator::tap("Sign_btn"));
    ASSERT_TRUE(pumpUntil([&] { return !unlocked.empty(); }, 10));
    EXPECT_EQ(unlocked, (std::vector<int>{3}));  // posted when the card lifts
    ASSERT_TRUE(popup->getLiftedCard());
    const long long after = before + RewardPages::kTodayChips;
    // Waits for the client's total to arrive at the new sum, which need not happen as soon as the
    // card lifts.
    ASSERT_TRUE(pumpUntil([&] { return ZQMData::getInstance()->money == after; }, 20));
    EXPECT_EQ(server.balance(user()), after);  // one credit
    // From here the popup pointer must not be used, as the calendar has left the lobby.
    ASSERT_TRUE(pumpUntil([this] { return !calendar(); }, 10));
    ASSERT_TRUE(pumpUntil([this] { return lobby()->getQueueNames().empty(); }, 5));
    EXPECT_TRUE(rewards->taken(user()));
    const auto taken = server.requests();
    int takes = 0;
    for (const auto& r : taken)
        if (r.route == "signed.asp") {
            // The same page answers other calendar requests too, so only those with this access
            // type count as takes. The signature is checked on all of them.
            takes += r.body.find("accessType=1") != std::string::npos;
            EXPECT_NE(r.body.find("&md5=" + server.signatureFor(user())), std::string::npos);
        }
    EXPECT_EQ(takes, 1);
}

TEST_F(FreeSpinSignInE2E, ADayWithFreeSpinsEndsInItsLevel) {
    ASSERT_TRUE(pumpUntil([this] { return calendar() && calendar()->getList() &&
                                          calendar()->getList()->getItemCount() == 7; }, 10));
    ASSERT_TRUE(InputSimulator::tap("Sign_btn"));
    // Wait for the screen mode before casting: until the loader is the current screen, the cast
    // would give null.
    ASSERT_TRUE(pumpUntil([this] { return root->getScreenMode() == GameScene::ModeLevelLoader; }, 20));
    auto* loader = dynamic_cast<levelDownload*>(root->getCurrentScreen());
    ASSERT_TRUE(loader);
    EXPECT_EQ(loader->getLevel(), 2);
}

TEST_F(PollE2E, PollsGoOutOnTheRoomsTabOnlyAndTaskNewsSlidesInItsBanners) {
    ASSERT_TRUE(pumpUntil([this] { return polls() == 1; }, 5));  // tick 0
    const auto first = server.requests();
    for (const auto& r : first) {
        if (r.route != "scatterinfo.asp") continue;
        // The whole body is compared, so an added field or a changed order fails too. Requests to
        // other pages are skipped.
        EXPECT_EQ(r.body, "userCode=" + user() + "&md5=" + server.signatureFor(user()));
    }
    // Each stretch of 29 seconds brings just one more poll, taking the total from 1 to 2 and then
    // to 3.
    ASSERT_TRUE(pollsReach(29.0, 2));
    ASSERT_TRUE(pollsReach(29.0, 3));
    ZQNotification::post("N_JUMPTO", engine::BoxedString::create("btn_sale"));
    // At the pace seen above, a minute would bring further polls; away from the rooms tab the
    // total has to stay at 3.
    ASSERT_TRUE(pollsReach(60.0, 3));
    ZQNotification::post("N_JUMPTO", engine::BoxedString::create("btn_lobby"));
    // The poll held back in the meantime goes out about a second after the return, not after
    // another full wait.
    ASSERT_TRUE(pollsReach(1.05, 4));  // the first tick back

    // Queued ahead of the wait, so that the fifth poll is the one that carries the news.
    lobbyPages->queuePoll(LobbyPages::Poll::TaskNews);
    ASSERT_TRUE(pollsReach(29.0, 5));
    ASSERT_TRUE(pumpUntil([this] { return lobby()->getChildByName("DailyTaskTips") != nullptr; }, 5));
    EXPECT_EQ(ZQMData::getInstance()->money, server.balance(user()));  // "totalMoney" at once
    EXPECT_EQ(events(34, "2"), 1u);
    engine::Node* banner = lobby()->getChildByName("DailyTaskTips");
    EXPECT_EQ(banner->getLocalZOrder(), 4);
    // One second is enough for the banner to slide to x = 0, and seven more see it gone. The
    // second banner is looked for only after that, because the two are shown one after the other.
    advance(1.0);
    EXPECT_FLOAT_EQ(banner->getPositionX(), 0);
    advance(7.0);
    EXPECT_FALSE(lobby()->getChildByName("DailyTaskTips"));
    advance(0.1);
    ASSERT_TRUE(lobby()->getChildByName("BannerTips"));
    ASSERT_TRUE(InputSimulator::tap("bannerTips_btn"));
    auto* tasks = dynamic_cast<DailyTaskLayer*>(lobby()->getChildByTag(CustomsScene::kTagDailyTask));
    ASSERT_TRUE(tasks);
    EXPECT_EQ(tasks->getLocalZOrder(), 2);
    // The tier reads -1 until the panel has something to show, so the checks below must wait for
    // it.
    ASSERT_TRUE(pumpUntil([tasks] { return tasks->getShownTier() != -1; }, 5));
    EXPECT_EQ(tasks->getShownTier(), 1);  // bronze's reward received
    EXPECT_EQ(tasks->getCountdown(), RewardPages::kTaskTime + 5);
    // One virtual second takes exactly one off the countdown, so no other time may be run between
    // the two readings.
    advance(1.0);
    EXPECT_EQ(tasks->getCountdown(), RewardPages::kTaskTime + 4);
}

TEST_F(PollE2E, ALoginTakenOverStopsThePollsAndOkReturnsToTheLogo) {
    ASSERT_TRUE(pumpUntil([this] { return polls() == 1; }, 5));
    lobbyPages->queuePoll(LobbyPages::Poll::TakenOver);
    ASSERT_TRUE(pollsReach(29.0, 2));
    ASSERT_TRUE(pumpUntil([this] { return childOf<csDialog>(lobby()) != nullptr; }, 5));
    csDialog* dialog = childOf<csDialog>(lobby());
    EXPECT_EQ(dialog->getLocalZOrder(), 4);
    auto* text = dynamic_cast<engine::Text*>(SlotFunction::seekNodeByName(dialog, "txt_content"));
    ASSERT_TRUE(text);
    EXPECT_EQ(text->getString(), LobbyPages::kTakenOverMsg);
    // Coming back to the rooms tab normally brings a poll within about a second. Leaving and
    // returning here shows that a login taken over stops them for good, with the total still 2
    // after a minute.
    ZQNotification::post("N_JUMPTO", engine::BoxedString::create("btn_sale"));
    ZQNotification::post("N_JUMPTO", engine::BoxedString::create("btn_lobby"));
    ASSERT_TRUE(pollsReach(60.0, 2));
    // A value is stored first, so the check after OK proves that it was cleared. A key that was
    // missing altogether would read as "unset" and fail.
    engine::KeyValueStore::instance().setString("pPWD", "secret");
    ASSERT_TRUE(InputSimulator::tap("btn_ok"));
    // The lobby is replaced by the logo screen, so the dialog and text pointers taken above are
    // not used after this.
    ASSERT_TRUE(pumpUntil([this] { return root->getScreenMode() == GameScene::ModeLogo; }, 5));
    EXPECT_EQ(engine::KeyValueStore::instance().getString("pPWD", "unset"), "");
    EXPECT_FALSE(lobby());
}

} // namespace
