// The free-chips popups end to end: a guest lobby against the in-process test
// server over real HTTP on loopback, then the older sign-in's take and the
// gift-code dialog.
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "engine/input/InputSimulator.h"
#include "engine/widgets/Button.h"
#include "engine/widgets/Text.h"
#include "engine/widgets/TextField.h"
#include "engine/services/Settings.h"
#include "engine/widgets/ListView.h"
#include "engine/widgets/Menu.h"
#include "game/economy/DayRewardsLayer.h"
#include "game/economy/InfoGift.h"
#include "game/economy/everyDay.h"
#include "game/framework/SlotFunction.h"
#include "game/framework/ZQMData.h"
#include "game/framework/net/ZQNetWorking.h"
#include "game/lobby/CustomsScene.h"
#include "game/slot/ZQAnimation.h"
#include "game/ui/ZQDialog.h"
#include "game/ui/csDialog.h"
#include "testserver/EconomyPages.h"
#include "testserver/FreeChipsPages.h"
#include "testserver/LogoPages.h"
#include "tests/e2e/TableE2ESupport.h"
#include "tests/support/TestHost.h"

namespace {

using engine::InputSimulator;
using testserver::FreeChipsPages;

// Reads the "txt_content" of the csDialog under parent. No parent dialog, no such node or a node
// that is not a Text gives an empty string, so the tests can poll until the text is non-empty to
// learn that a reply's dialog is up.
std::string dialogText(engine::Node* parent) {
    csDialog* d = childOf<csDialog>(parent);
    auto* t = d ? dynamic_cast<engine::Text*>(SlotFunction::seekNodeByName(d->getBackground(), "txt_content")) : nullptr;
    return t ? t->getString() : "";
}

// Adds the free-chips pages to the table fixture's server. The tests open a popup on the current
// screen, tap it and pump frames until the reply has taken effect, then compare the server's
// balance with the client's money.
class FreeChipsE2E : public TableE2E {
protected:
    FreeChipsE2E() : TableE2E("e2e-freechips") {}
    void installMore() override {
        host = std::make_unique<TestHost>();
        // The economy pages come first because the free-chips pages are installed with them as an
        // argument.
        economy = testserver::EconomyPages::install(server);
        freeChips = FreeChipsPages::install(server, economy);
        testserver::LogoPages::install(server);  // "share.asp"
    }
    // The host is dropped before the base class tears down. Left to the member's destructor it
    // would outlive that, since the fixture is destroyed after TearDown().
    void TearDown() override {
        host.reset();
        TableE2E::TearDown();
    }
    engine::Node* lobby() const { return root->getCurrentScreen(); }
    std::string user() const { return ZQMData::getInstance()->userCode; }
    // The tap goes in at the node's centre on the screen, and one frame then lets it take effect.
    // A null node is recorded as a fatal failure, but the assertion leaves just this helper: the
    // calling test goes on.
    void tap(engine::Node* n) {
        ASSERT_NE(n, nullptr);
        InputSimulator::tapAt(InputSimulator::centreOf(n));
        runFrames(1);
    }

    // Opens the list and waits for its rows.
    DayRewardsLayer* openList() {
        // The reference is held in the fixture, so the list can still be used after it has been
        // removed from the lobby. Opening a second list replaces it.
        list = DayRewardsLayer::create();
        lobby()->addChild(list.get(), 10);
        // The wait looks at requests and not at rows, so a test that depends on a row has to check
        // for it itself. Null is returned when the requests are still out after the limit.
        if (!pumpUntil([&] { return !waiting(list.get()); }, 10)) return nullptr;
        advance(1.0);  // the fade in
        return list.get();
    }
    // Requests of other owners, and those no longer live, are passed over, so the lobby's own
    // traffic does not hold up the wait for the list.
    static bool waiting(engine::Ref* owner) {
        for (const auto& r : ZQNetWorking::getInstance()->getPending())
            if (r->live && r->owner == owner) return true;
        return false;
    }
    // Presses a row button and waits for the reply's dialog; returns its text and closes it with its OK.
    std::string take(const char* button) {
        engine::Widget* b = list->getButton(button);
        // Failures come back as text in angle brackets. The caller's comparison with the expected
        // message then fails and prints the reason, and no null button is tapped.
        if (!b) return "<no " + std::string(button) + ">";
        tap(b);
        if (!pumpUntil([&] { return childOf<ZQDialog>(list.get()) != nullptr; }, 10)) return "<no reply>";
        ZQDialog* d = childOf<ZQDialog>(list.get());
        // The text is copied before OK is pressed, because the dialog need not exist afterwards.
        std::string text = d->getLabel() ? d->getLabel()->getString() : "";
        // The dialog has to go before the next take(): that call would otherwise find this one at
        // once and return its old text without waiting for the new reply.
        d->getButton(BtnOK)->activate();
        runFrames(1);
        return text;
    }
    // Compares the item names of the list as it is now, so the answer changes once a take has
    // removed its row. openList() must have run before.
    bool inList(const char* row) const {
        for (engine::Widget* item : list->getList()->getItems())
            if (item->getName() == row) return true;
        return false;
    }

    std::unique_ptr<TestHost> host;
    // The list opened last. take() and inList() work on it, so they need a successful openList()
    // first.
    engine::RefPtr<DayRewardsLayer> list;
    std::shared_ptr<testserver::EconomyPages> economy;
    // Sets what the pages answer, through its options, and tells what the server has kept for a
    // user, such as redeemed codes and the nickname.
    std::shared_ptr<FreeChipsPages> freeChips;
};

TEST_F(FreeChipsE2E, TheOlderSignInTakesTodayOnceAndFliesItToTheChipCounter) {
    FreeChipsPages::Options o;
    o.continuousDays = 2;  // a chips day
    freeChips->set(o);
    const long long before = server.balance(user());
    engine::RefPtr<everyDay> day(everyDay::create(1));
    lobby()->addChild(day.get(), 10);
    // The seven days are there once the opening reply has been laid out. Before that there is no
    // today button to ask for.
    ASSERT_TRUE(pumpUntil([&] { return day->getDays().size() == 7; }, 10));
    engine::Button* today = day->getTodayButton();
    ASSERT_NE(today, nullptr);
    EXPECT_EQ(day->getTodayPrize(), "3000");
    tap(today);
    ASSERT_TRUE(pumpUntil([&] { return day->isTaken(); }, 10));
    EXPECT_EQ(server.balance(user()), before + 3000);
    EXPECT_EQ(ZQMData::getInstance()->money, before + 3000);
    // The landing point has no value until the chips have arrived, so the flight is waited for
    // separately from the take. Its position is then compared to within half a unit.
    ASSERT_TRUE(pumpUntil([&] { return day->getLanding().has_value(); }, 10));
    EXPECT_NEAR(day->getLanding()->x, CustomsScene::Point_Money.x, 0.5);
    EXPECT_NEAR(day->getLanding()->y, CustomsScene::Point_Money.y, 0.5);
    // One request opened the popup and one made the take, as the same page serves both. The check
    // stands before the second opening, which asks the page again.
    EXPECT_EQ(server.count("SignIn.asp"), 2);

    // Opened again the same day: today is dim and cannot be taken.
    day->removeFromParent();
    // A new object is used, so the taken state cannot be left over from the first popup.
    engine::RefPtr<everyDay> again(everyDay::create(1));
    lobby()->addChild(again.get(), 10);
    ASSERT_TRUE(pumpUntil([&] { return again->getDays().size() == 7; }, 10));
    EXPECT_TRUE(again->isTaken());
    EXPECT_FALSE(again->getTodayButton()->isEnabled());
    EXPECT_FALSE(again->getTodayButton()->isBright());
}

TEST_F(FreeChipsE2E, ARefusedTakeShowsTheServersMsgAndAClosedPageRemovesThePopup) {
    const long long before = server.balance(user());
    engine::RefPtr<everyDay> day(everyDay::create(1));
    lobby()->addChild(day.get(), 10);
    ASSERT_TRUE(pumpUntil([&] { return day->getTodayButton() != nullptr; }, 10));
    // Someone took today meanwhile (another device): the server refuses this take.
    server.setPageFault("SignIn.asp", testserver::Fault::replyCode("0005", "Already received today"));
    // The refusal is set after the popup has opened, because opening and taking ask the same page.
    // Set earlier, it would have hit the opening and there would be no button to tap.
    tap(day->getTodayButton());
    ASSERT_TRUE(pumpUntil([&] { return !dialogText(day.get()).empty(); }, 10));
    EXPECT_EQ(dialogText(day.get()), "Already received today");
    // A refused take must leave things as they were: today is still open, no animation was started
    // and the balance has not moved.
    EXPECT_FALSE(day->isTaken());
    EXPECT_EQ(childOf<ZQAnimation>(day.get()), nullptr);
    EXPECT_EQ(server.balance(user()), before);
    day->removeFromParent();

    // This time the fault is in place before the popup is created, so it is the opening request
    // that loses its connection.
    server.setPageFault("SignIn.asp", testserver::Fault::of(testserver::Fault::Kind::Close));
    // The reference keeps the popup alive after it has taken itself out of the lobby, so its
    // parent can still be read below.
    engine::RefPtr<everyDay> closed(everyDay::create(1));
    int leaves = 0;
    closed->setLeaveCallback([&] { ++leaves; });
    lobby()->addChild(closed.get(), 10);
    ASSERT_TRUE(pumpUntil([&] { return closed->getParent() == nullptr; }, 10));
    // Counts the calls, so that both a missing and a repeated leave callback would fail the test.
    EXPECT_EQ(leaves, 1);
}

TEST_F(FreeChipsE2E, AGiftCodeIsRedeemedOnceAndTypedTextArrivesIntact) {
    const long long before = server.balance(user());
    engine::RefPtr<InfoGift> gift(InfoGift::create());
    lobby()->addChild(gift.get(), 10);
    runFrames(1);
    // Sends one code and waits for its answer. Dialogs of earlier answers are removed first, or
    // the wait would end at once on the old text.
    auto redeem = [&](const std::string& code) {
        while (csDialog* d = childOf<csDialog>(gift.get())) d->removeFromParent();
        gift->getField()->setString(code);
        tap(SlotFunction::seekNodeByName(gift.get(), "btn_ok"));
        return pumpUntil([&] { return !dialogText(gift.get()).empty(); }, 10);
    };
    ASSERT_TRUE(redeem("WELCOME1"));
    EXPECT_EQ(dialogText(gift.get()), "Gift received: 10,000 chips");
    EXPECT_EQ(server.balance(user()), before + FreeChipsPages::kGiftPrize);
    // The same code again must be refused. The balance check at the end then covers three attempts
    // of which one was paid.
    ASSERT_TRUE(redeem("WELCOME1"));
    EXPECT_EQ(dialogText(gift.get()), "This gift code was used");
    // The space and the "&" have a meaning of their own in a form body. Sent without escaping, the
    // "&" would end the value and the server would read "a b".
    ASSERT_TRUE(redeem("a b&c"));
    EXPECT_EQ(dialogText(gift.get()), "Unknown gift code");
    EXPECT_EQ(server.balance(user()), before + FreeChipsPages::kGiftPrize);
    // Each matching request overwrites the value, so after the loop it holds the code of the last
    // attempt.
    std::string last;
    for (const auto& r : server.requests())
        if (r.route == "getGift.asp")
            for (const auto& p : r.form)
                if (p.key == "giftCode") last = p.value;
    EXPECT_EQ(last, "a b&c");
    // The server keeps accepted codes: the second "WELCOME1" adds nothing to the set and the
    // unknown code is not in it.
    EXPECT_EQ(freeChips->giftsOf(user()), std::set<std::string>{"WELCOME1"});
}

TEST_F(FreeChipsE2E, TheListsTakesArePaidOnceEachAndTheirRowsGo) {
    FreeChipsPages::Options o;
    o.userNameType = "0";
    o.shareType = "0";
    freeChips->set(o);
    // The expected balance, raised by each prize in the loop below and compared after each take,
    // so a prize paid twice or not at all shows up at its own button.
    long long balance = server.balance(user());
    ASSERT_NE(openList(), nullptr);
    // The rows have to be there at the start. Without this check, the later ones that they are
    // gone would pass even if they had never been shown.
    ASSERT_TRUE(inList("nickname") && inList("supply") && inList("dailyshare"));
    // One line for each take: the button, the row that must vanish with it, the prize and the
    // dialog's text. The week button has a null row, as no row is expected to go with it.
    const struct {
        const char* button;
        const char* row;
        long long prize;
        const char* shown;
    } takes[] = {
        {"btn_supply", "supply", FreeChipsPages::kReliefPrize, "Relief chips received"},
        {"btn_share", "dailyshare", FreeChipsPages::kSharePrize, "Share prize received"},
        {"btn_week", nullptr, FreeChipsPages::kWeekPrize, "Week prize received"},
        {"btn_name", "nickname", FreeChipsPages::kNicknamePrize, "Nickname prize received"},
    };
    for (const auto& t : takes) {
        SCOPED_TRACE(t.button);
        EXPECT_EQ(take(t.button), t.shown);
        balance += t.prize;
        EXPECT_EQ(server.balance(user()), balance);
        EXPECT_EQ(ZQMData::getInstance()->money, balance);
        // The null row must not reach inList(), which compares it as a string.
        if (t.row) {
            EXPECT_FALSE(inList(t.row));
        }
    }
    EXPECT_EQ(freeChips->nameOf(user()), ZQMData::getInstance()->userName);
    // The week button is spent; tapping it asks for nothing more.
    EXPECT_FALSE(list->getButton("btn_week")->isEnabled());
    tap(list->getButton("btn_week"));
    // Leaves time for a request to go out, if the tap did cause one. The count of 1 is the take
    // made in the loop.
    advance(0.5);
    EXPECT_EQ(server.count("getWeekPrize.asp"), 1);
    // Opened again the same day, the taken rows are gone at once.
    list->removeFromParent();
    ASSERT_NE(openList(), nullptr);
    // The three rows found at the start have been taken, so the new list is empty.
    EXPECT_EQ(list->getList()->getItemCount(), 0u);
}

TEST_F(FreeChipsE2E, AShareFirstThenItsPrizeAndTheSupportContactIsCopied) {
    // Clears the client's share flag, so that the button starts as an action to do and not as a
    // prize to collect.
    ZQMData::getInstance()->SetIsShare(false);
    const long long before = server.balance(user());
    ASSERT_NE(openList(), nullptr);
    ASSERT_EQ(DayRewardsLayer::stateOf(list->getButton("btn_share")), DayRewardsLayer::StateAction);
    // The returned text is not compared; the call is made for its press and for closing the
    // dialog, without which the second take() would read this answer.
    take("btn_share");  // "share.asp": the share itself is rewarded, and the prize is ready
    EXPECT_EQ(server.count("share.asp"), 1);
    EXPECT_EQ(DayRewardsLayer::stateOf(list->getButton("btn_share")), DayRewardsLayer::StateReady);
    EXPECT_EQ(take("btn_share"), "Share prize received");
    // Two separate payments add up here: the reward for sharing and then the prize from the list.
    EXPECT_EQ(server.balance(user()), before + testserver::LogoPages::kShareReward + FreeChipsPages::kSharePrize);
    tap(list->getButton("btn_qq"));
    ASSERT_EQ(host->countOf("copy"), 1u);
    EXPECT_EQ(host->callsTo("copy")[0].text(0), engine::Settings::get().supportContact());
}

TEST_F(FreeChipsE2E, TheDailyButtonOpensTheSignInWhoseTakeFliesToTheChipCounter) {
    FreeChipsPages::Options o;
    o.continuousDays = 2;  // a chips day
    freeChips->set(o);
    const long long before = server.balance(user());
    ASSERT_NE(openList(), nullptr);
    tap(list->getButton("btn_daily"));
    // This pointer does not own the popup, and the close button below removes it. That is why the
    // end of the test searches the list again and does not ask the popup.
    everyDay* day = childOf<everyDay>(list.get());
    ASSERT_NE(day, nullptr);
    // The list is hidden, not removed, while the sign-in is open, and is shown again when that
    // closes.
    EXPECT_FALSE(list->getList()->isVisible());
    ASSERT_TRUE(pumpUntil([&] { return day->getTodayButton() != nullptr; }, 10));
    tap(day->getTodayButton());
    ASSERT_TRUE(pumpUntil([&] { return day->getLanding().has_value(); }, 10));
    EXPECT_NEAR(day->getLanding()->x, CustomsScene::Point_Money.x, 0.5);
    EXPECT_NEAR(day->getLanding()->y, CustomsScene::Point_Money.y, 0.5);
    EXPECT_EQ(server.balance(user()), before + 3000);
    EXPECT_EQ(ZQMData::getInstance()->money, before + 3000);
    tap(SlotFunction::seekNodeByName(day, "btn_close"));
    EXPECT_EQ(childOf<everyDay>(list.get()), nullptr);
    EXPECT_TRUE(list->getList()->isVisible());
}

} // namespace
