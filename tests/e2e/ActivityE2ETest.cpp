// The tournaments against the local test server over real sockets: the lobby
// popup's live list, room picture, prizes and claims; the table's sidebar
// from the wall's poll to the result request and the stored result flag.
#include <string>

#include <gtest/gtest.h>

#include "engine/input/InputSimulator.h"
#include "engine/widgets/ListView.h"
#include "engine/widgets/Text.h"
#include "game/framework/SlotFunction.h"
#include "game/framework/net/wsController.h"
#include "game/slot/Slot.h"
#include "game/lobby/CustomsScene.h"
#include "game/lobby/activityRank.h"
#include "game/lobby/leftRank.h"
#include "game/slot/levelDownload.h"
#include "game/ui/csDialog.h"
#include "testserver/ActivityPages.h"
#include "testserver/GamePages.h"
#include "tests/e2e/TableE2ESupport.h"

namespace {

class ActivityE2ETest : public TableE2E {
protected:
    ActivityE2ETest() : TableE2E("activity-e2e") {}
    void installMore() override {
        installTableWorld(pages);
        pages.mail = testserver::MailPages::install(server);
        activity = pages.activity;
        activity->setMail(pages.mail);
        activity->setRunning(4, 3600, 1800);
    }
    activityRank* openPopup() {
        auto* popup = dynamic_cast<activityRank*>(LobbyScreens::create(LobbyScreens::Screen::activityRank));
        if (!popup) return nullptr;
        root->getCurrentScreen()->addChild(popup, 4);
        if (!pumpUntil([popup] { return popup->getLiveList()->getItemCount() > 0; }, 10)) return nullptr;
        return popup;
    }
    static std::string text(engine::Node* n, const std::string& name) {
        auto* t = dynamic_cast<engine::LabelWidget*>(SlotFunction::seekNodeByName(n, name));
        return t ? t->getString() : "<none>";
    }
    leftRank* sidebar() const { return table() ? childOf<leftRank>(table()) : nullptr; }
    int resultFrames() const {
        int n = 0;
        for (const auto& f : server.frames()) n += f.text.find("\"TTReward\"") != std::string::npos;
        return n;
    }

    testserver::GamePages pages;
    std::shared_ptr<testserver::ActivityPages> activity;
};

TEST_F(ActivityE2ETest, LiveListCountsDownAndARoomPictureEntersTheRoom) {
    activityRank* p = openPopup();
    ASSERT_NE(p, nullptr);
    auto rows = p->getLiveList()->getItems();
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(text(rows[0], "_check_name"), "Lucky Seven");
    advance(1.0);
    EXPECT_EQ(text(rows[0], "lbl_time"), "29:59");
    engine::Node* picture = SlotFunction::seekNodeByName(rows[0], "level_picture");
    ASSERT_NE(picture, nullptr);
    engine::InputSimulator::tapAt(engine::InputSimulator::centreOf(picture));
    runFrames(1);
    auto* loader = dynamic_cast<levelDownload*>(root->getCurrentScreen());
    ASSERT_NE(loader, nullptr);
    EXPECT_EQ(loader->getLevel(), 4);
    EXPECT_EQ(loader->getTableCode(), "-1");
}

TEST_F(ActivityE2ETest, PrizesAreCollectedOnceAndARefusalShowsItsMessage) {
    const size_t lobbyKeys = root->getKeyListenerCount();
    activityRank* p = openPopup();
    ASSERT_NE(p, nullptr);
    p->_link();
    ASSERT_TRUE(pumpUntil([p] { return p->getPrizeList()->getItemCount() == 2; }, 10));
    auto rows = p->getPrizeList()->getItems();
    auto* collect = dynamic_cast<engine::Widget*>(SlotFunction::seekNodeByName(rows[1], "_get_money"));
    auto* dealt = dynamic_cast<engine::Widget*>(SlotFunction::seekNodeByName(rows[0], "_get_money"));
    ASSERT_NE(collect, nullptr);
    ASSERT_NE(dealt, nullptr);
    EXPECT_EQ(text(rows[1], "_rank_money"), "150,000");
    ASSERT_TRUE(collect->isVisible());
    EXPECT_FALSE(dealt->isVisible());  // "880" was collected before
    const long long before = ZQMData::getInstance()->money;
    p->getRewardMoney(collect, "881");
    ASSERT_TRUE(pumpUntil([collect] { return !collect->isVisible(); }, 10));
    EXPECT_EQ(ZQMData::getInstance()->money, before + testserver::ActivityPages::kPrize);
    p->getRewardMoney(dealt, "881");
    csDialog* refused = nullptr;
    ASSERT_TRUE(pumpUntil([&] { return (refused = childOf<csDialog>(p)) != nullptr; }, 10));
    auto* msg = dynamic_cast<engine::LabelWidget*>(refused->safeGetChildByName("txt_content"));
    ASSERT_NE(msg, nullptr);
    EXPECT_EQ(msg->getString(), "Already received");
    EXPECT_EQ(ZQMData::getInstance()->money, before + testserver::ActivityPages::kPrize);
    refused->okTouchcallback(refused, engine::Widget::TouchEventType::Ended);
    runFrames(1);
    EXPECT_EQ(childOf<csDialog>(p), nullptr);
    ASSERT_EQ(childOf<activityRank>(root->getCurrentScreen()), p);  // only the dialog went
    ASSERT_TRUE(engine::InputSimulator::tap("btn_close"));
    runFrames(1);
    EXPECT_EQ(childOf<activityRank>(root->getCurrentScreen()), nullptr);
    EXPECT_EQ(root->getKeyListenerCount(), lobbyKeys);
}

TEST_F(ActivityE2ETest, SidebarFollowsTheTournamentToItsResult) {
    ZQMData::getInstance()->setActivityWinShow(false);
    ASSERT_NE(join(4), nullptr);
    leftRank* r = sidebar();
    ASSERT_NE(r, nullptr);
    ASSERT_TRUE(pumpUntil([r] { return r->isVisible(); }, 10));
    EXPECT_TRUE(ZQMData::getInstance()->getActivityWinShow());
    EXPECT_TRUE(r->isOpen());  // the wall's poll slid it out
    advance(6.0);
    EXPECT_FALSE(r->isOpen());
    const int before = server.count("getLimitActRank.asp");
    activity->setOver(4, true);
    advance(12.0);
    ASSERT_TRUE(pumpUntil([r] { return !r->isVisible(); }, 10));
    EXPECT_GT(server.count("getLimitActRank.asp"), before);
    EXPECT_EQ(resultFrames(), 0);
    advance(10.5);
    ASSERT_TRUE(pumpUntil([this] { return resultFrames() >= 1; }, 10));
    ASSERT_TRUE(pumpUntil([] { return !ZQMData::getInstance()->getActivityWinShow(); }, 10));
    EXPECT_EQ(resultFrames(), 1);
    bool exact = false;
    for (const auto& f : server.frames()) exact |= f.text == R"({"WebType":"TTReward"})";
    EXPECT_TRUE(exact);
}

TEST_F(ActivityE2ETest, ARoomWithoutATournamentKeepsTheSidebarHidden) {
    ASSERT_NE(join(1), nullptr);
    leftRank* r = sidebar();
    ASSERT_NE(r, nullptr);
    const int polls = server.count("getLimitActRank.asp");
    advance(13.0);
    ASSERT_TRUE(pumpUntil([&] { return server.count("getLimitActRank.asp") > polls; }, 10));
    runFrames(5);
    EXPECT_FALSE(r->isVisible());
}

} // namespace
