// The room ranking, the advertisement carousel and the ladder dialog in a
// lobby built from the test server's login, and the ranking on a multi-seat
// table joined over the socket, against the local test server.
#include <string>

#include <gtest/gtest.h>

#include "engine/input/InputSimulator.h"
#include "engine/scene/Sprite.h"
#include "engine/widgets/ListView.h"
#include "engine/widgets/Text.h"
#include "game/framework/SlotFunction.h"
#include "game/lobby/Act_ladder.h"
#include "game/lobby/CustomsScene.h"
#include "game/lobby/adPageView.h"
#include "game/lobby/customsRank.h"
#include "game/slot/Slot.h"
#include "game/slot/levelDownload.h"
#include "testserver/GamePages.h"
#include "tests/e2e/TableE2ESupport.h"

namespace {

using engine::InputSimulator;

class EventPanelsE2ETest : public TableE2E {
protected:
    EventPanelsE2ETest() : TableE2E("event-panels-e2e") {}
    void installMore() override {
        installTableWorld(pages);
    }
    CustomsScene* lobby() const { return dynamic_cast<CustomsScene*>(root->getCurrentScreen()); }
    static std::string text(engine::Node* n, const std::string& name) {
        auto* t = dynamic_cast<engine::LabelWidget*>(SlotFunction::seekNodeByName(n, name));
        return t ? t->getString() : "<none>";
    }
    // The server's places as the panel shows them.
    void expectServerPlaces(customsRank* panel) {
        engine::Node* own = SlotFunction::seekNodeByName(panel, "img_user");
        EXPECT_EQ(text(own, "lbl_number"), "7.");
        EXPECT_EQ(text(own, "lbl_name"), ZQMData::getInstance()->userName);
        EXPECT_EQ(text(own, "lbl_score"), "42000");
        EXPECT_EQ(text(own, "lbl_reward"), "20000");
        auto rows = panel->getList()->getItems();
        ASSERT_EQ(rows.size(), 6u);
        const char* names[] = {"Bob", "Ann", "Cid", "Dee", "Eve", "Fay"};
        for (size_t i = 0; i < rows.size(); ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(text(rows[i], "lbl_number"), std::to_string(i + 1) + ".");
            EXPECT_EQ(text(rows[i], "lbl_name"), names[i]);
            EXPECT_EQ(SlotFunction::seekNodeByName(rows[i], "img_cup") != nullptr, i < 3);
        }
        EXPECT_EQ(text(rows[0], "lbl_reward"), "1000000");
        EXPECT_EQ(text(rows[5], "lbl_score"), "53000");
    }
    static bool filled(customsRank* panel) { return panel->getList()->getItemCount() == 6; }

    testserver::GamePages pages;
};

TEST_F(EventPanelsE2ETest, TheRoomRankingFetchesItsPlacesInTheLobby) {
    ZQMData::getInstance()->setCurrentLevels(4, ZQMData::Multi);
    customsRank* panel = customsRank::create(true);
    ASSERT_NE(panel, nullptr);
    lobby()->addChild(panel, 4);
    ASSERT_TRUE(pumpUntil([panel] { return filled(panel); }, 10));
    expectServerPlaces(panel);
    EXPECT_EQ(server.count("getLimitActRank.asp"), 1u);
}

TEST_F(EventPanelsE2ETest, TheRoomRankingFetchesItsPlacesAtAMultiSeatTable) {
    Slot* slot = join(4);
    ASSERT_NE(slot, nullptr);
    const size_t before = server.count("getLimitActRank.asp");
    customsRank* panel = customsRank::create(true);
    ASSERT_NE(panel, nullptr);
    slot->addChild(panel, 7);
    ASSERT_TRUE(pumpUntil([panel] { return filled(panel); }, 10));
    expectServerPlaces(panel);
    EXPECT_GT(server.count("getLimitActRank.asp"), before);

    // Leaving the level with a second panel's request out cancels it with the table.
    customsRank* second = customsRank::create(true);
    slot->addChild(second, 7);
    slot->MSG_ToCustoms(nullptr);
    ASSERT_TRUE(pumpUntil([this] { return inLobby(); }, 10));
    advance(1.0);
}

TEST_F(EventPanelsE2ETest, TheRoomRankingDialogClosesOnItsButton) {
    customsRank* panel = customsRank::create(false);
    ASSERT_NE(panel, nullptr);
    lobby()->addChild(panel, 4);
    runFrames(1);
    const std::string tab = lobby()->getCurrentTab();
    // It swallows what would reach the lobby's tab bar.
    ASSERT_TRUE(InputSimulator::tap("btn_friends"));
    runFrames(1);
    EXPECT_EQ(lobby()->getCurrentTab(), tab);
    ASSERT_TRUE(InputSimulator::tap("btn_close"));
    runFrames(1);
    EXPECT_EQ(childOf<customsRank>(lobby()), nullptr);
}

TEST_F(EventPanelsE2ETest, TheCarouselOpensTheShopOrTheRoomOfItsPage) {
    adPageView* ads = adPageView::create();
    ASSERT_NE(ads, nullptr);
    lobby()->addChild(ads, 4);
    runFrames(1);
    RQPageView* view = ads->getPageView();
    auto dotOn = [ads](int i) { return ads->getDot(i)->getTexture()->getPath().find("dian1.png") != std::string::npos; };
    EXPECT_TRUE(dotOn(0));
    EXPECT_FALSE(dotOn(1));
    ASSERT_NE(lobby()->getCurrentTab(), "btn_sale");

    // A touch ending outside the square around its start opens nothing (it turns the page).
    InputSimulator::drag({400, 300}, {340, 300}, 6);
    advance(0.2);
    EXPECT_NE(lobby()->getCurrentTab(), "btn_sale");
    EXPECT_EQ(view->getCurrentPage(), 1);
    EXPECT_TRUE(dotOn(1));
    EXPECT_FALSE(dotOn(0));
    view->scrollToPage(0, 0);
    EXPECT_TRUE(dotOn(0));
    // Pages shrink with their distance from the middle of the view (page 0 is 17.5 off it).
    EXPECT_FLOAT_EQ(view->getPageAtIndex(0)->getScale(), 1.0f - 0.2f * 17.5f / 755.0f);
    EXPECT_LT(view->getPageAtIndex(1)->getScale(), view->getPageAtIndex(0)->getScale());

    // Moved 40 pixels: still inside the square, a tap on the first page opens the shop.
    InputSimulator::drag({400, 300}, {440, 300}, 4);
    runFrames(1);
    EXPECT_EQ(lobby()->getCurrentTab(), "btn_sale");
    advance(0.2);

    view->scrollToPage(1, 0);
    InputSimulator::tapAt({400, 300});
    runFrames(1);
    auto* loader = dynamic_cast<levelDownload*>(root->getCurrentScreen());
    ASSERT_NE(loader, nullptr);
    EXPECT_EQ(loader->getLevel(), 10);
    EXPECT_EQ(loader->getTableCode(), "-1");
}

TEST_F(EventPanelsE2ETest, TheLadderDialogShowsItsNumbersAndFadesOutOnItsButton) {
    Act_ladder* ladder = Act_ladder::create();
    ASSERT_NE(ladder, nullptr);
    lobby()->addChild(ladder, 4);
    ladder->setPrize(5000);
    ladder->setRew(-3);
    EXPECT_EQ(text(ladder, "txt_prize"), "5000");
    EXPECT_EQ(text(ladder, "txt_rew"), "-3");
    advance(1.0);  // the timeline has played
    engine::RefPtr<Act_ladder> held(ladder);
    ASSERT_TRUE(InputSimulator::tap("ladder_btn_bg"));
    EXPECT_FALSE(ladder->getButton()->isEnabled());
    advance(0.25);
    EXPECT_GT(ladder->getOpacity(), 0);
    EXPECT_LT(ladder->getOpacity(), 255);
    EXPECT_EQ(ladder->getParent(), lobby());
    advance(0.3);
    EXPECT_EQ(ladder->getParent(), nullptr);
}

} // namespace
