// Joining a slot level end to end: guest login, the joining screen, the room
// socket over the Beast client against the in-process test server, the table
// built from the server's room state, leaving back to the lobby and the rejoin
// after the server closes the socket.
#include <fstream>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "engine/core/Director.h"
#include "engine/input/InputSimulator.h"
#include "engine/scene/Animation.h"
#include "engine/scene/SpriteFrameCache.h"
#include "engine/services/Settings.h"
#include "engine/widgets/Text.h"
#include "game/framework/GameScene.h"
#include "game/framework/SlotFunction.h"
#include "game/framework/ZQMData.h"
#include "game/framework/net/wsController.h"
#include "game/slot/LevData.h"
#include "game/slot/Slot.h"
#include "game/slot/SlotScene.h"
#include "game/slot/levelDownload.h"
#include "testserver/AccountPages.h"
#include "testserver/Server.h"
#include "testserver/SlotRoom.h"
#include "tests/e2e/TableE2ESupport.h"

namespace {

using testserver::SlotRoom;

// Takes a player from the lobby to a slot table and back through the real client classes, with the
// server running in the same process. A test asks the root scene for a level, waits for the table,
// then compares what the server recorded about the join with what the table and the shared player
// data hold. Server state such as a balance, a refusal or the gold cards has to be set before the
// join that should show it. The login count has to be read before leaving, because the lobby check
// expects exactly one more.
class SlotJoinE2E : public TableE2E {
protected:
    SlotJoinE2E() : TableE2E("e2e-device") {}
    // A room tap: the lobby calls this for the level.
    Slot* join(int level, ZQMData::LevelType type) {
        root->swithToGameLoad(level, "-1", type);
        // Checked before any frame is pumped: the joining screen must be up as soon as the switch
        // returns, while the table follows later. A timeout below gives the caller null, which it
        // has to assert itself, as ASSERT cannot be used in a function that returns a value.
        EXPECT_NE(dynamic_cast<levelDownload*>(root->getCurrentScreen()), nullptr);
        EXPECT_TRUE(pumpUntil([this] { return table() != nullptr; }, 10));
        return table();
    }
    std::string label(engine::Node* under, const char* name) {
        auto* t = dynamic_cast<engine::Text*>(SlotFunction::seekNodeByName(under, name));
        return t ? t->getString() : "<none>";
    }
    // The ASSERT leaves only this helper, so after a missing node the test itself carries on to
    // its next line.
    void tapIn(engine::Node* under, const char* name) {
        engine::Node* n = SlotFunction::seekNodeByName(under, name);
        ASSERT_NE(n, nullptr) << name;
        engine::InputSimulator::tapAt(engine::InputSimulator::centreOf(n));
        runFrames(1);
    }
    // Back in the lobby: a fresh login, socket closed, registry empty.
    void expectLobby(int loginsBefore) {
        // `loginsBefore` must be counted before the action that leaves. Taken later it could
        // include the new login already, and the wait for one more would time out.
        EXPECT_TRUE(pumpUntil([&] { return server.count("userender.asp") == loginsBefore + 1 && inLobby(); }));
        EXPECT_EQ(wsController::getInstance()->getSocket(), nullptr);
        EXPECT_EQ(wsController::getInstance()->clientCount(), 0u);
        EXPECT_TRUE(pumpUntil([this] { return server.openSockets() == 0; }));
        EXPECT_FALSE(engine::SpriteFrameCache::instance().isSheetLoaded("effect/common_effect.plist"));
        EXPECT_EQ(engine::AnimationCache::instance().getAnimation("card_Pop"), nullptr);
    }

};

TEST_F(SlotJoinE2E, MultiAndSingleTablesFromTheRoomStateAndBack) {
    struct Case {
        int level;
        ZQMData::LevelType type;
        const char* kind;
    };
    for (const Case& c : {Case{1, ZQMData::Multi, "0"}, Case{1, ZQMData::Single, "1"}}) {
        SCOPED_TRACE(c.kind);
        // Must come before the join, since the money is compared with this figure as soon as the
        // table is up.
        server.setBalance(ZQMData::getInstance()->userCode, 777000);
        Slot* slot = join(c.level, c.type);
        ASSERT_NE(slot, nullptr);
        EXPECT_EQ(server.joins().back().kind, c.kind);
        EXPECT_TRUE(slot->isRoomBound());
        EXPECT_EQ(ZQMData::getInstance()->money, 777000);
        EXPECT_EQ(slot->getBets(), (std::vector<int>{100, 200, 500}));
        EXPECT_EQ(slot->getMaxLines(), SlotRoom::kLines);
        EXPECT_EQ(label(SlotFunction::seekNodeByName(slot, "btn_line"), "lbl_nub"), "25");
        // Compares two truths: a Multi table must have seat data and a Single table must have
        // none.
        EXPECT_EQ(c.type == ZQMData::Multi, !slot->getSeatData().empty());
        EXPECT_EQ(LevData::findCardLevById(5), 1);
        int logins = server.count("userender.asp");
        engine::InputSimulator::backKey();
        runFrames(1);
        expectLobby(logins);
    }
}

TEST_F(SlotJoinE2E, RefusedTableThenOkJoins) {
    // One refusal is queued, so the first join fails with it and the retry goes through. `join` is
    // not used here because it would wait for a table while the retry dialog waits for a tap.
    room->push({SlotRoom::Join::Kind::Code, "0014", "The table is full"});
    root->swithToGameLoad(1, "-1", ZQMData::Multi);
    auto* screen = dynamic_cast<levelDownload*>(root->getCurrentScreen());
    ASSERT_NE(screen, nullptr);
    ASSERT_TRUE(pumpUntil([&] { return screen->getChildByName(levelDownload::kRetryName) != nullptr; }, 10));
    tapIn(screen->getChildByName(levelDownload::kRetryName), "btn_ok");
    ASSERT_TRUE(pumpUntil([this] { return table() != nullptr; }, 10));
    EXPECT_EQ(server.joins().size(), 2u);
    EXPECT_EQ(server.joins()[0].level, server.joins()[1].level);
}

TEST_F(SlotJoinE2E, ServerCloseThenRejoinReplacesTheTable) {
    Slot* first = join(1, ZQMData::Multi);
    ASSERT_NE(first, nullptr);
    // Changed while the old table is still up. Card 8 giving level 1 and card 5 giving 0
    // afterwards shows that the rejoin read the room state again and replaced the old list instead
    // of adding to it.
    room->setGoldCards({8});
    server.closeSockets();
    ASSERT_TRUE(pumpUntil([&] { return first->getChildByTag(Slot::kLeftTableTag) != nullptr; }));
    tapIn(first->getChildByTag(Slot::kLeftTableTag), "btn_ok");
    // The old table may still be the current one just after the tap, so a table alone would not
    // prove the rejoin.
    ASSERT_TRUE(pumpUntil([&] { return table() != nullptr && table() != first; }, 10));
    EXPECT_EQ(server.joins().back().table, "-1");
    EXPECT_EQ(server.joins().back().kind, "0");
    runFrames(2);
    EXPECT_EQ(LevData::findCardLevById(8), 1);
    EXPECT_EQ(LevData::findCardLevById(5), 0);

    // Lost again; this time the other button leaves.
    Slot* second = table();
    server.closeSockets();
    ASSERT_TRUE(pumpUntil([&] { return second->getChildByTag(Slot::kLeftTableTag) != nullptr; }));
    int logins = server.count("userender.asp");
    tapIn(second->getChildByTag(Slot::kLeftTableTag), "btn_no");
    expectLobby(logins);
}

} // namespace
