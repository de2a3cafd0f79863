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
#include "game/economy/InfoGift.h"
#include "game/economy/everyDay.h"
#include "game/framework/SlotFunction.h"
#include "game/framework/ZQMData.h"
#include "game/lobby/CustomsScene.h"
#include "game/slot/ZQAnimation.h"
#include "game/ui/csDialog.h"
#include "testserver/EconomyPages.h"
#include "testserver/FreeChipsPages.h"
#include "testserver/LogoPages.h"
#include "tests/e2e/TableE2ESupport.h"
#include "tests/support/TestHost.h"

namespace {

using engine::InputSimulator;
using testserver::FreeChipsPages;

std::string dialogText(engine::Node* parent) {
    csDialog* d = childOf<csDialog>(parent);
    auto* t = d ? dynamic_cast<engine::Text*>(SlotFunction::seekNodeByName(d->getBackground(), "txt_content")) : nullptr;
    return t ? t->getString() : "";
}

class FreeChipsE2E : public TableE2E {
protected:
    FreeChipsE2E() : TableE2E("e2e-freechips") {}
    void installMore() override {
        host = std::make_unique<TestHost>();
        economy = testserver::EconomyPages::install(server);
        freeChips = FreeChipsPages::install(server, economy);
        testserver::LogoPages::install(server);  // "share.asp"
    }
    void TearDown() override {
        host.reset();
        TableE2E::TearDown();
    }
    engine::Node* lobby() const { return root->getCurrentScreen(); }
    std::string user() const { return ZQMData::getInstance()->userCode; }
    void tap(engine::Node* n) {
        ASSERT_NE(n, nullptr);
        InputSimulator::tapAt(InputSimulator::centreOf(n));
        runFrames(1);
    }

    std::unique_ptr<TestHost> host;
    std::shared_ptr<testserver::EconomyPages> economy;
    std::shared_ptr<FreeChipsPages> freeChips;
};

TEST_F(FreeChipsE2E, TheOlderSignInTakesTodayOnceAndFliesItToTheChipCounter) {
    FreeChipsPages::Options o;
    o.continuousDays = 2;  // a chips day
    freeChips->set(o);
    const long long before = server.balance(user());
    engine::RefPtr<everyDay> day(everyDay::create(1));
    lobby()->addChild(day.get(), 10);
    ASSERT_TRUE(pumpUntil([&] { return day->getDays().size() == 7; }, 10));
    engine::Button* today = day->getTodayButton();
    ASSERT_NE(today, nullptr);
    EXPECT_EQ(day->getTodayPrize(), "3000");
    tap(today);
    ASSERT_TRUE(pumpUntil([&] { return day->isTaken(); }, 10));
    EXPECT_EQ(server.balance(user()), before + 3000);
    EXPECT_EQ(ZQMData::getInstance()->money, before + 3000);
    ASSERT_TRUE(pumpUntil([&] { return day->getLanding().has_value(); }, 10));
    EXPECT_NEAR(day->getLanding()->x, CustomsScene::Point_Money.x, 0.5);
    EXPECT_NEAR(day->getLanding()->y, CustomsScene::Point_Money.y, 0.5);
    EXPECT_EQ(server.count("SignIn.asp"), 2);

    // Opened again the same day: today is dim and cannot be taken.
    day->removeFromParent();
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
    tap(day->getTodayButton());
    ASSERT_TRUE(pumpUntil([&] { return !dialogText(day.get()).empty(); }, 10));
    EXPECT_EQ(dialogText(day.get()), "Already received today");
    EXPECT_FALSE(day->isTaken());
    EXPECT_EQ(childOf<ZQAnimation>(day.get()), nullptr);
    EXPECT_EQ(server.balance(user()), before);
    day->removeFromParent();

    server.setPageFault("SignIn.asp", testserver::Fault::of(testserver::Fault::Kind::Close));
    engine::RefPtr<everyDay> closed(everyDay::create(1));
    int leaves = 0;
    closed->setLeaveCallback([&] { ++leaves; });
    lobby()->addChild(closed.get(), 10);
    ASSERT_TRUE(pumpUntil([&] { return closed->getParent() == nullptr; }, 10));
    EXPECT_EQ(leaves, 1);
}

TEST_F(FreeChipsE2E, AGiftCodeIsRedeemedOnceAndTypedTextArrivesIntact) {
    const long long before = server.balance(user());
    engine::RefPtr<InfoGift> gift(InfoGift::create());
    lobby()->addChild(gift.get(), 10);
    runFrames(1);
    auto redeem = [&](const std::string& code) {
        while (csDialog* d = childOf<csDialog>(gift.get())) d->removeFromParent();
        gift->getField()->setString(code);
        tap(SlotFunction::seekNodeByName(gift.get(), "btn_ok"));
        return pumpUntil([&] { return !dialogText(gift.get()).empty(); }, 10);
    };
    ASSERT_TRUE(redeem("WELCOME1"));
    EXPECT_EQ(dialogText(gift.get()), "Gift received: 10,000 chips");
    EXPECT_EQ(server.balance(user()), before + FreeChipsPages::kGiftPrize);
    ASSERT_TRUE(redeem("WELCOME1"));
    EXPECT_EQ(dialogText(gift.get()), "This gift code was used");
    ASSERT_TRUE(redeem("a b&c"));
    EXPECT_EQ(dialogText(gift.get()), "Unknown gift code");
    EXPECT_EQ(server.balance(user()), before + FreeChipsPages::kGiftPrize);
    std::string last;
    for (const auto& r : server.requests())
        if (r.route == "getGift.asp")
            for (const auto& p : r.form)
                if (p.key == "giftCode") last = p.value;
    EXPECT_EQ(last, "a b&c");
    EXPECT_EQ(freeChips->giftsOf(user()), std::set<std::string>{"WELCOME1"});
}

} // namespace
