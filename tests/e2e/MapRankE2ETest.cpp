// The adventure map and the rankings against the local test server over
// real HTTP: from the lobby's adventure tile to a Single table, and the
// rankings tab through its three kinds, a picture tap and a failure.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/input/InputSimulator.h"
#include "engine/widgets/ListView.h"
#include "engine/widgets/Text.h"
#include "game/framework/SlotFunction.h"
#include "game/lobby/CustomsScene.h"
#include "game/lobby/Customs_level.h"
#include "game/lobby/RankingList.h"
#include "game/lobby/singleItem.h"
#include "game/lobby/singleLevel.h"
#include "game/slot/Slot.h"
#include "game/social/UserInfo_Main.h"
#include "game/ui/csDialog.h"
#include "testserver/MapRankPages.h"
#include "tests/e2e/MapE2ESupport.h"
#include "tests/e2e/TableE2ESupport.h"

namespace {

using engine::InputSimulator;

// Drives the lobby with simulated taps and checks the map and the rankings against pages answered
// by the test server. The fixture keeps the handle of the installed pages, through which a test
// changes a reply or reads a request count. A test acts, then polls with pumpUntil, running one
// frame a turn, until the answer shows in the nodes. The lobby and the rankings are looked up
// again on each call, because a change of screen or tab replaces them. The two tests with a table
// of cases return to the rooms after each case, so that the next tap starts from the same state.
class MapRankE2ETest : public TableE2E {
protected:
    MapRankE2ETest() : TableE2E("e2e-map-rank") {}
    void installMore() override { pages = testserver::MapRankPages::install(server); }
    // Null whenever the current screen is of another type, so a poll may call it while screens
    // change.
    CustomsScene* lobby() const { return dynamic_cast<CustomsScene*>(root->getCurrentScreen()); }
    static std::string text(engine::Node* n, const std::string& name) {
        auto* t = dynamic_cast<engine::LabelWidget*>(SlotFunction::seekNodeByName(n, name));
        return t ? t->getString() : "<none>";
    }
    // Null both away from the lobby and while the content has no rankings child, which lets the
    // failure test poll it right after the tap.
    RankingList* ranks() const {
        return lobby() ? dynamic_cast<RankingList*>(lobby()->getContent()->getChildByTag(CustomsScene::kTagLeaders))
                       : nullptr;
    }
    std::shared_ptr<testserver::MapRankPages> pages;
};

// Follows one path through to the table: five tiles appear, three of them playable, and the tile
// at index 2 must join level 3.
TEST_F(MapRankE2ETest, TheAdventureTileOpensTheMapWhosePlayJoinsSingleLevelThree) {
    advance(1.0);
    ASSERT_TRUE(InputSimulator::tap("btn_adventure"));
    singleLevel* map = nullptr;
    ASSERT_TRUE(pumpUntil([&] {
        runFrames(1);
        // The assignment runs on every poll, so once the wait succeeds `map` is the very map whose
        // five tiles were counted.
        return e2e::hasTiles(map = e2e::shownMap(lobby()), 5);
    }, 10));
    EXPECT_EQ(e2e::openTiles(map), 3);
    advance(1.0);
    auto* third = dynamic_cast<singleItem*>(map->getList()->getItems()[2]);
    InputSimulator::tapAt(InputSimulator::centreOf(third->getPlayButton()));
    ASSERT_TRUE(pumpUntil([this] {
        runFrames(1);
        return table() != nullptr;
    }, 15));
    EXPECT_EQ(table()->getLevel(), 3);
    EXPECT_EQ(table()->getLevelType(), ZQMData::Single);
}

// Reloads the map once for each combination of progress, reply code and fault. The tiles follow
// the arrays in goldCardArray and the open ones follow the checkpoint: arrays a to c without a
// checkpoint give 3 tiles and 1 open, while arrays a to f with checkpoint 6 give 6 and 6. A
// checkpoint of 2 without goldCardArray gives no tile to open.
TEST_F(MapRankE2ETest, ProgressVariantsOverTheWire) {
    struct Case {
        const char* name;
        std::string progress;  // "" keeps the default
        std::string code;
        testserver::Fault fault;
        size_t tiles;
        int open;
        bool dialog;
    } cases[] = {
        {"no checkpoint: the first tile only", R"({"goldCardArray":{"a":[],"b":[],"c":[]}})", "0001", {}, 3, 1, false},
        {"no goldCardArray: no tiles", R"({"checkpoint":2})", "0001", {}, 0, 0, false},
        {"six levels, five pictures", R"({"checkpoint":6,"goldCardArray":{"a":[],"b":[],"c":[],"d":[],"e":[],)"
                                      R"("f":[{"cardLevel":1},{"level":2}]}})", "0001", {}, 6, 6, false},
        {"another code, applied anyway", "", "0003", {}, 5, 3, false},
        {"not JSON", "", "0001", testserver::Fault::of(testserver::Fault::Kind::NotJson), 0, 0, true},
        {"dropped", "", "0001", testserver::Fault::of(testserver::Fault::Kind::Close), 0, 0, true},
    };
    advance(1.0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        pages->setProgress(c.progress.empty() ? testserver::MapRankPages::kProgress : c.progress);
        pages->setProgressCode(c.code);
        server.setPageFault("singledata.asp", c.fault);
        // The server's count runs on from case to case, so each case measures its own request
        // against this value.
        const int before = server.count("singledata.asp");
        ASSERT_TRUE(InputSimulator::tap("btn_adventure"));
        singleLevel* map = nullptr;
        ASSERT_TRUE(pumpUntil([&] {
            runFrames(1);
            map = e2e::shownMap(lobby());
            // Some cases expect no tiles, and an empty list looks the same before and after the
            // reply. The wait is therefore on the request being counted and on the child tagged 2
            // being gone.
            return map && server.count("singledata.asp") == before + 1 && !map->getChildByTag(2);
        }, 10));
        runFrames(2);
        ASSERT_TRUE(e2e::hasTiles(map, c.tiles));
        EXPECT_EQ(e2e::openTiles(map), c.open);
        for (engine::Widget* w : map->getList()->getItems()) {
            auto* tile = dynamic_cast<singleItem*>(w);
            // Comparing the two conditions checks both directions at once: a tile with an index
            // below 5 must have a picture, and one from 5 up must have none.
            EXPECT_EQ(tile->getPicture() != nullptr, tile->getLevelIndex() < 5) << tile->getLevelIndex();
        }
        if (c.tiles == 6) {
            // The card without "cardLevel" is card 0, which has no slot.
            auto* last = dynamic_cast<singleItem*>(map->getList()->getItems()[5]);
            // The array f holds {"cardLevel":1} and {"level":2}, which come out as 1 and 0 in that
            // order.
            EXPECT_EQ(last->getCards(), (std::vector<int>{1, 0}));
        }
        csDialog* dialog = childOf<csDialog>(map);
        ASSERT_EQ(dialog != nullptr, c.dialog);
        if (dialog) {
            EXPECT_EQ(dialog->getType(), DialogConnectionLost);
            // The dialog's answer is handed to the map directly, without a tap on its button.
            map->onOK(dialog);
            runFrames(2);
            EXPECT_EQ(lobby()->getCurrentTab(), "btn_lobby");
        }
        // Back to the rooms for the next case.
        Customs_level::isInsingle = false;
        // The flag cleared above is static and would carry over into the next case. The panel then
        // goes back to its rooms, and the check below makes sure that the next poll cannot find
        // this case's map.
        lobby()->getRoomPanel()->SubToTotal();
        advance(1.0);
        ASSERT_EQ(e2e::shownMap(lobby()), nullptr);
    }
}

// Switches from the first ranking to the two others by calling the menu's touch handler, then
// opens a player's panel from the first row.
TEST_F(MapRankE2ETest, TheRankingsSwitchKindsAndAPictureOpensThatPlayersPanel) {
    advance(1.0);
    ASSERT_TRUE(InputSimulator::tap("btn_leaders"));
    ASSERT_TRUE(pumpUntil([this] {
        runFrames(1);
        // The list becoming visible is the sign that the first ranking has arrived; after a failed
        // request it stays hidden.
        return ranks() && ranks()->getList()->isVisible();
    }, 10));
    RankingList* l = ranks();
    EXPECT_EQ(text(l->getList()->getItems()[0], "lbl_name"), "rich 1");
    EXPECT_EQ(text(l->getList()->getItems()[0], "lbl_chips"), "9,800,000");
    EXPECT_EQ(text(SlotFunction::seekNodeByName(l->getLayout(), "Image_0"), "lbl_no"), "NO.57");
    engine::Node* frame = SlotFunction::seekNodeByName(l->getList()->getItems()[0], "img_frame");
    for (const char* kind : {"btn_popularity", "btn_gifts"}) {
        SCOPED_TRACE(kind);
        const int before = pages->rankingRequests();
        auto* b = dynamic_cast<engine::Widget*>(SlotFunction::seekNodeByName(l->getLayout(), kind));
        l->MenuBtnTouchEvent(b, engine::Widget::TouchEventType::Ended);
        // The first row's name differs for each kind, so seeing it change proves that the new
        // reply was applied before the request count is checked.
        const std::string want = std::string(kind) == "btn_gifts" ? "giver 1" : "liked 1";
        ASSERT_TRUE(pumpUntil([&] {
            runFrames(1);
            return text(l->getList()->getItems()[0], "lbl_name") == want;
        }, 10));
        EXPECT_EQ(pages->rankingRequests(), before + 1);
        // The first row keeps its frame node when the kind changes, which is why the pointer taken
        // before the loop can still be clicked after it.
        EXPECT_EQ(SlotFunction::seekNodeByName(l->getList()->getItems()[0], "img_frame"), frame);
    }
    // The long head code of the fourth row is downloaded.
    EXPECT_TRUE(pumpUntil([this] { return server.count("TXImag/100001.jpeg") >= 1; }, 10));
    // The gifts ranking was loaded last, so the same frame now stands for "giver1" and no longer
    // for the richest player.
    l->AvatarClick(frame);
    runFrames(2);
    UserInfo_Main* panel = childOf<UserInfo_Main>(lobby());
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->getSeeUserCode(), "giver1");
}

// A refusal with a code and a message gives a tips dialog; a dropped connection and an unreadable
// body both give the connection-lost one.
TEST_F(MapRankE2ETest, ARankingRefusalOrFailureShowsItsDialogWhoseOkReturnsToTheRooms) {
    using testserver::Fault;
    struct Case {
        const char* name;
        Fault fault;
        csDialogType type;
    } cases[] = {
        {"refused", Fault::replyCode("0009", "Rankings are resting"), DialogTips},
        {"dropped", Fault::of(Fault::Kind::Close), DialogConnectionLost},
        {"not JSON", Fault::of(Fault::Kind::NotJson), DialogConnectionLost},
    };
    advance(1.0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        server.setPageFault("rankingList.asp", c.fault);
        ASSERT_TRUE(InputSimulator::tap("btn_leaders"));
        csDialog* dialog = nullptr;
        ASSERT_TRUE(pumpUntil([&] {
            runFrames(1);
            // The rankings may not exist yet on the first polls, so their null is handled before
            // the dialog is searched for.
            dialog = ranks() ? childOf<csDialog>(ranks()) : nullptr;
            return dialog != nullptr;
        }, 10));
        EXPECT_EQ(dialog->getType(), c.type);
        EXPECT_FALSE(ranks()->getList()->isVisible());  // the list as it was
        ranks()->onOK(dialog);
        runFrames(2);
        EXPECT_EQ(lobby()->getCurrentTab(), "btn_lobby");
        advance(1.0);
    }
}

} // namespace
