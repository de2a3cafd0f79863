// The table built from the room state: bet and line controls, the spin and
// stop buttons, leaving the level, the rejoin and the lifetime of a replaced
// table, on a scripted room socket.
#include <string>

#include <gtest/gtest.h>

#include "engine/core/Log.h"
#include "engine/input/InputSimulator.h"
#include "engine/scene/Animation.h"
#include "engine/scene/SpriteFrameCache.h"
#include "engine/scene/TextureCache.h"
#include "engine/services/BoxedBool.h"
#include "engine/widgets/Text.h"
#include "game/framework/SlotFunction.h"
#include "game/framework/ZQNotification.h"
#include "game/slot/LevData.h"
#include "game/slot/Slot.h"
#include "game/slot/ZQLine.h"
#include "game/slot/SlotScene.h"
#include "tests/game/slot/SlotTestSupport.h"

namespace {

using engine::InputSimulator;

class SlotTableTest : public SlotSceneTest {
protected:
    static std::string with(std::string text, const std::string& from, const std::string& to) {
        size_t at = text.find(from);
        // A missing `from` is a failure here, so a changed room state cannot quietly turn the test
        // into one of the default table. EXPECT is used because ASSERT needs a function returning
        // void.
        EXPECT_NE(at, std::string::npos) << from;
        if (at != std::string::npos) text.replace(at, from.size(), to);
        return text;
    }
    // The table of level `level` from `reply`, on stage as the root's screen,
    // with the room socket open as after a join.
    SlotScene* table(const std::string& reply, int level = 1, ZQMData::LevelType type = ZQMData::Multi) {
        EXPECT_TRUE(wsController::getInstance()->wsLogin("100234/1/-1/0/abc", nullptr));
        socket->accept(socket->count() - 1);
        rapidjson::Document doc = parse(reply);
        SlotScene* scene = SlotScene::create(level, doc, type);
        root->showScreen(scene, GameScene::ModeSlot, false);
        runFrames(1);
        return scene;
    }
    std::string text(engine::Node* under, const char* name) {
        auto* t = dynamic_cast<engine::Text*>(SlotFunction::seekNodeByName(under, name));
        return t ? t->getString() : "<none>";
    }
    // Both buttons hold a label named "lbl_nub", so the search for it starts inside the button.
    std::string betText(Slot* slot) { return text(SlotFunction::seekNodeByName(slot, "btn_bet"), "lbl_nub"); }
    std::string lineText(Slot* slot) { return text(SlotFunction::seekNodeByName(slot, "btn_line"), "lbl_nub"); }
    engine::Node* node(Slot* slot, const char* name) { return SlotFunction::seekNodeByName(slot, name); }
    size_t tagged(engine::Node* parent, int tag) {
        size_t n = 0;
        for (engine::Node* c : parent->getChildren())
            if (c->getTag() == tag) ++n;
        return n;
    }
    void tapIn(engine::Node* under, const char* name) {
        engine::Node* n = SlotFunction::seekNodeByName(under, name);
        ASSERT_NE(n, nullptr) << name;
        InputSimulator::tapAt(InputSimulator::centreOf(n));
        runFrames(1);
    }
};

TEST_F(SlotTableTest, BetAndLineButtonsFromTheRoomState) {
    SlotScene* scene = table(roomState());
    ASSERT_NE(scene, nullptr);
    Slot* slot = scene->getSlot();
    ASSERT_TRUE(slot->isRoomBound());
    EXPECT_EQ(betText(slot), "100");
    EXPECT_EQ(lineText(slot), "25");
    EXPECT_EQ(text(slot, "lbl_betNum"), "2,500");
    EXPECT_EQ(ZQMData::getInstance()->money, 125000);
    std::vector<std::string> bets;
    // The three bets cycle, so four taps from 100 give 200 and 500, then wrap to 100 and 200.
    for (int i = 0; i < 4; ++i) {
        tapIn(slot, "btn_bet");
        bets.push_back(betText(slot));
    }
    EXPECT_EQ(bets, (std::vector<std::string>{"200", "500", "100", "200"}));
    EXPECT_EQ(text(slot, "lbl_betNum"), "5,000");
    // The line count wraps from 25 to 1. The total is bet times lines, so it falls from 200 * 25
    // to 200 * 1 and rises to 200 * 2 with the next press.
    tapIn(slot, "btn_line");
    EXPECT_EQ(lineText(slot), "1");
    EXPECT_EQ(text(slot, "lbl_betNum"), "200");
    tapIn(slot, "btn_line");
    EXPECT_EQ(lineText(slot), "2");
    EXPECT_EQ(text(slot, "lbl_betNum"), "400");
    // Each press leaves one preview, of the line just added.
    size_t previews = 0;
    // Looking up a single child by tag would succeed even if the first press had left its preview
    // behind, hence the count.
    for (engine::Node* c : slot->getChildren())
        if (c->getTag() == Slot::kLinePreviewTag) ++previews;
    EXPECT_EQ(previews, 1u);
    auto* preview = dynamic_cast<ZQLine*>(slot->getChildByTag(Slot::kLinePreviewTag));
    ASSERT_NE(preview, nullptr);
    EXPECT_EQ(preview->getLineNo(), 2);
    EXPECT_EQ(preview->getLocalZOrder(), Slot::kLinePreviewZ);
    // "viewSet" and the other keys wait in the stored reply for their Parts.
    EXPECT_TRUE(slot->checkLevelData("tablesize"));
    EXPECT_FALSE(slot->checkLevelData("puzzleSum"));
    EXPECT_EQ(LevData::findCardLevById(5), 1);
}

TEST_F(SlotTableTest, FreeSpinsLeftQueueTheFinishStep) {
    int posts = 0;
    engine::RefPtr<engine::Node> watcher(engine::Node::create());
    // The watcher is registered before the table exists, because the notification is posted while
    // the table is built or in its first frame.
    ZQNotification::add(watcher.get(), [&posts](engine::Ref*) { ++posts; }, "N_SLOTFINISHCALLBACK");
    Slot* slot = table(with(roomState(), "\"freeCount\":0", "\"freeCount\":3"))->getSlot();
    EXPECT_EQ(slot->getShowQueue(), (std::vector<std::string>{"TypeFinish"}));
    EXPECT_EQ(posts, 1);
    // With freeCount 0 nothing is queued, and the count still standing at 1 shows that the second
    // table posted nothing.
    Slot* none = table(roomState())->getSlot();
    EXPECT_TRUE(none->getShowQueue().empty());
    EXPECT_EQ(posts, 1);
    // The callback holds a reference to the local `posts`, so it is removed before that goes out
    // of scope.
    ZQNotification::removeAll(watcher.get());
}

// Separates two kinds of bad join. A reply without param still gives a table, unbound and with bet
// 0, and opens no dialog. A reply whose bet list has no usable value opens the refusal dialog,
// blocks spinning and leaves for the lobby on OK.
TEST_F(SlotTableTest, UnboundAndRefusedRoomStates) {
    Slot* unbound = table(R"({"WebType":"gameOpen","code":"0001"})")->getSlot();
    ASSERT_NE(unbound, nullptr);
    EXPECT_FALSE(unbound->isRoomBound());
    EXPECT_EQ(betText(unbound), "0");
    EXPECT_EQ(unbound->getChildByName(Slot::kRefuseName), nullptr);

    for (const char* bets : {"[]", R"([{"x":1}])"}) {
        SCOPED_TRACE(bets);
        Slot* refused = table(roomState("", "gameOpen", bets))->getSlot();
        engine::Node* dialog = refused->getChildByName(Slot::kRefuseName);
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->getLocalZOrder(), Slot::kRefuseZ);
        EXPECT_EQ(text(dialog, "txt_content"), ZQMData::getInstance()->ReadXMl("joinerror"));
        EXPECT_FALSE(refused->isSpinAllowed());
        size_t before = lobbyEntries();
        tapIn(dialog, "btn_ok");
        EXPECT_EQ(lobbyEntries(), before + 1);
        EXPECT_EQ(wsController::getInstance()->getSocket(), nullptr);
    }
}

TEST_F(SlotTableTest, TableWithoutItsLayoutFailsAndSoDoesTheScene) {
    // The level number indexes the "Multi" array directly, so the null fills place 0. Level 1
    // names a layout file that cannot be found.
    writeFixture("CustomsData.json", R"({"Multi":[null,{"Tag":"normal","studio":"Nowhere/SlotTable.csb"},
        {"Tag":"normal","studio":"LevelDownload/Download_level.csb"}]})");
    rapidjson::Document doc = parse(roomState());
    EXPECT_EQ(Slot::create(1, doc, ZQMData::Multi), nullptr);
    EXPECT_EQ(SlotScene::create(1, doc, ZQMData::Multi), nullptr);
    // A layout without the reel area.
    EXPECT_EQ(SlotScene::create(2, doc, ZQMData::Multi), nullptr);
    runFrames(1);
    EXPECT_EQ(wsController::getInstance()->clientCount(), 0u) << "a failed table leaves no client behind";
}

TEST_F(SlotTableTest, SpinAndStopButtons) {
    Slot* slot = table(roomState())->getSlot();
    engine::Node* start = node(slot, "btn_start");
    engine::Node* stop = node(slot, "btn_stop");
    // The argument is true for the start button and false for the stop button. The list ends on
    // false because the free-mode check below has to tap a visible stop button.
    for (bool showStart : {false, true, false}) {
        slot->setStopBtnAuto(showStart);
        EXPECT_NE(start->isVisible(), stop->isVisible());
        EXPECT_EQ(slot->isAutoBtn(), stop->isVisible());
        EXPECT_EQ(start->isVisible(), showStart);
    }
    // Free mode: the stop button cannot end the spins.
    slot->setFreeBtnEnable(false);
    tapIn(slot, "btn_stop");
    EXPECT_TRUE(slot->isAutoBtn());
    slot->setFreeBtnEnable(true);
    tapIn(slot, "btn_stop");
    EXPECT_FALSE(slot->isAutoBtn());

    // A count of "3" swaps the normal picture for the free-spin panel, and "0" swaps it back. Both
    // buttons are checked although one of them is hidden, since either may be shown next.
    slot->setBtnFreeCount("3");
    for (engine::Node* b : {start, stop}) {
        EXPECT_FALSE(SlotFunction::seekNodeByName(b, "img_normal")->isVisible());
        EXPECT_TRUE(SlotFunction::seekNodeByName(b, "pel_free")->isVisible());
        EXPECT_EQ(text(b, "lbl_free_count"), "3");
    }
    slot->setBtnFreeCount("0");
    for (engine::Node* b : {start, stop}) {
        EXPECT_TRUE(SlotFunction::seekNodeByName(b, "img_normal")->isVisible());
        EXPECT_FALSE(SlotFunction::seekNodeByName(b, "pel_free")->isVisible());
    }

    auto* guess = dynamic_cast<engine::Widget*>(node(slot, "Btn_guess"));
    EXPECT_FALSE(guess->isVisible());
    // The request to show is dropped while double-up is not allowed; after setGuessAllowed(true)
    // the same call takes effect. Hiding the button also disables it.
    slot->ShowSguesee_Btn(true);
    EXPECT_FALSE(guess->isVisible()) << "no double-up without isGuess";
    slot->setGuessAllowed(true);
    slot->ShowSguesee_Btn(true);
    EXPECT_TRUE(guess->isVisible());
    EXPECT_TRUE(guess->isEnabled());
    slot->ShowSguesee_Btn(false);
    EXPECT_FALSE(guess->isVisible());
    EXPECT_FALSE(guess->isEnabled());

    ZQNotification::post("N_FREEROLLENABLE", engine::BoxedBool::create(true));
    EXPECT_TRUE(slot->isAutoBtn());
    ZQNotification::post("N_FREEROLLENABLE", engine::BoxedBool::create(false));
    EXPECT_FALSE(slot->isAutoBtn());
}

// Runs each way of leaving on a new table and expects the same end state: one lobby entry, no
// socket, client or key listener, and the level's sheets, animation and texture gone from the
// caches.
TEST_F(SlotTableTest, EachWayOutLeavesOnceAndReleasesTheLevel) {
    struct Case {
        const char* name;
        std::function<void(Slot*)> leave;
    };
    const Case cases[] = {
        {"back key", [](Slot*) { InputSimulator::backKey(); }},
        {"N_TOCUSTOMS", [](Slot*) { ZQNotification::post("N_TOCUSTOMS", engine::BoxedBool::create(true)); }},
        {"N_TOCUSTOMS from a node",
         [](Slot*) {
             // The holder gives the sender a parent, so the check can tell whether the leave took
             // the sender out of the tree.
             engine::RefPtr<engine::Node> holder(engine::Node::create());
             engine::Node* sender = engine::Node::create();
             holder->addChild(sender);
             ZQNotification::post("N_TOCUSTOMS", sender);
             EXPECT_EQ(sender->getParent(), holder.get());  // only a dialog sender is removed
         }},
        {"leave button",
         [this](Slot* slot) {
             socket->serverClose(socket->count() - 1);
             runFrames(1);
             ASSERT_EQ(tagged(slot, Slot::kLeftTableTag), 1u);
             tapIn(slot->getChildByTag(Slot::kLeftTableTag), "btn_no");
         }},
        {"two leaves in one frame",
         [](Slot* slot) {
             // Without this hold the direct call below could run on a destroyed table. It is
             // dropped when the lambda returns, so the cache checks after it see the table's
             // release.
             engine::RefPtr<Slot> keep(slot);  // as a dispatcher would while its callback runs
             ZQNotification::post("N_TOCUSTOMS");
             slot->MSG_ToCustoms(nullptr);
             InputSimulator::backKey();
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Loaded again for each case: the previous one emptied the caches, and an entry that was
        // not there beforehand would make the checks below pass for nothing.
        engine::SpriteFrameCache::instance().addSpriteFramesWithFile("effect/common_effect.plist");
        engine::TextureCache::instance().addImage("LevelNormal/bg_table.jpg");
        Slot* slot = table(roomState())->getSlot();
        ASSERT_TRUE(engine::AnimationCache::instance().getAnimation("card_Pop"));
        size_t before = lobbyEntries();
        c.leave(slot);
        runFrames(2);
        EXPECT_EQ(lobbyEntries(), before + 1);
        EXPECT_EQ(wsController::getInstance()->getSocket(), nullptr);
        EXPECT_EQ(wsController::getInstance()->clientCount(), 0u);
        EXPECT_EQ(root->getKeyListenerCount(), 0u);
        EXPECT_FALSE(engine::SpriteFrameCache::instance().isSheetLoaded("effect/common_effect.plist"));
        EXPECT_FALSE(engine::SpriteFrameCache::instance().isSheetLoaded("effect/card_Pop.plist"));
        EXPECT_EQ(engine::AnimationCache::instance().getAnimation("card_Pop"), nullptr);
        EXPECT_EQ(engine::TextureCache::instance().getTextureForKey("LevelNormal/bg_table.jpg"), nullptr);
        newSocketTransport();
    }
}

// Covers a table that lost its socket. OK in the left-table dialog opens a new connection, and the
// outcome depends on what comes back: a room state replaces the table, silence reopens the dialog,
// and a refusing code closes the socket and offers the way out.
class RejoinTest : public SlotTableTest {
protected:
    // The table with its left-table dialog open after the server closed the socket.
    Slot* lostTable(SlotScene*& scene) {
        // The scene goes back through the reference because it outlives a replaced table, and the
        // tests ask it for the new one.
        scene = table(roomState());
        socket->serverClose(socket->count() - 1);
        runFrames(1);
        return scene->getSlot();
    }
};

TEST_F(RejoinTest, OkRejoinsAndTheNewTableReplacesTheOld) {
    engine::LogCapture log;
    SlotScene* scene = nullptr;
    Slot* old = lostTable(scene);
    ASSERT_EQ(tagged(old, Slot::kLeftTableTag), 1u);
    EXPECT_EQ(old->getChildByTag(Slot::kLeftTableTag)->getLocalZOrder(), Slot::kLeftTableZ);
    // The count before the tap is also the index of the connection that the tap opens.
    size_t before = socket->count();
    tapIn(old->getChildByTag(Slot::kLeftTableTag), "btn_ok");
    ASSERT_EQ(socket->count(), before + 1);
    const std::string sig = ZQMData::getInstance()->md5key();
    EXPECT_NE(socket->at(before).url.target.find("/100234/1/-1/0/" + sig), std::string::npos);
    socket->accept(before);
    runFrames(1);

    bool oldGone = false;
    {
        // The end of the block drops this hold, so the old table is released at a known point:
        // after the new one is in place and before the gold card checks.
        engine::RefPtr<Slot> keep(old);  // the old table outlives its removal here
        // Cards 8 and 9 in place of 5 let the checks tell the two tables' card data apart.
        std::string answer =
            with(roomState(), R"("goldCards":[{"cardId":5}])", R"("goldCards":[{"cardId":8},{"cardId":9}])");
        socket->message(before, answer);
        socket->message(before, answer);  // two frames back to back build one table
        runFrames(2);
        Slot* fresh = scene->getSlot();
        ASSERT_NE(fresh, nullptr);
        EXPECT_NE(fresh, old);
        EXPECT_EQ(scene->getChildrenCount(), 1u);
        EXPECT_EQ(old->getParent(), nullptr);

        // Nothing reaches the old table any more.
        size_t lobby = lobbyEntries();
        // A refusing code opens the failure dialog on a table that still waits for its rejoin
        // answer, so a missing dialog shows that the old table no longer listens.
        socket->message(before, R"({"WebType":"gameOpen","code":"0009","msg":"x"})");
        runFrames(1);
        EXPECT_EQ(scene->getSlot(), fresh);
        EXPECT_EQ(old->getChildByName(Slot::kRejoinFailName), nullptr);
        // Sixteen seconds outlast the wait for a rejoin answer, so a timer still running in the
        // old table would reopen its dialog here.
        advance(16);
        EXPECT_EQ(tagged(old, Slot::kLeftTableTag), 0u);
        EXPECT_EQ(lobbyEntries(), lobby);
        oldGone = true;
    }
    runFrames(1);
    ASSERT_TRUE(oldGone);
    // The old table's release did not take the new table's gold cards.
    EXPECT_EQ(LevData::findCardLevById(8), 1);
    EXPECT_EQ(LevData::findCardLevById(9), 1);
    EXPECT_EQ(LevData::findCardLevById(5), 0);
    ASSERT_NE(LevData::getInstance(), nullptr);
    // The card data sits in one shared instance that records its owner. Once the new table has
    // taken it over, the release of the old table must leave it alone.
    EXPECT_EQ(LevData::getInstance()->owner(), scene->getSlot());

    size_t lobby = lobbyEntries();
    // The post reaches whoever observes the name; two lobby entries would mean that the old table
    // was still registered.
    ZQNotification::post("N_TOCUSTOMS");
    runFrames(1);
    EXPECT_EQ(lobbyEntries(), lobby + 1) << "only the new table leaves";
    EXPECT_FALSE(log.contains(sig)) << "the rejoin path holds the signature";
}

TEST_F(RejoinTest, SilenceAndUnstartableSocketsReopenTheDialog) {
    SlotScene* scene = nullptr;
    Slot* slot = lostTable(scene);
    tapIn(slot->getChildByTag(Slot::kLeftTableTag), "btn_ok");
    engine::RefPtr<engine::Node> first(slot->getChildByTag(Slot::kLeftTableTag));  // kept: no address reuse
    // The wait for an answer ends between 14 and 15.5 seconds. Until then the tapped dialog stays
    // in place; afterwards a new one replaces it, so the count remains 1.
    advance(14);
    EXPECT_EQ(slot->getChildByTag(Slot::kLeftTableTag), first.get());
    advance(1.5);
    EXPECT_EQ(tagged(slot, Slot::kLeftTableTag), 1u);
    EXPECT_NE(slot->getChildByTag(Slot::kLeftTableTag), first.get());

    // A socket that cannot start: the dialog again at once, no connection.
    ZQMData::getInstance()->userCode = "bad/code";
    // A slash inside the user code clashes with the slashes that separate the parts of the
    // connection path, so the tap must not add a connection.
    size_t before = socket->count();
    engine::RefPtr<engine::Node> second(slot->getChildByTag(Slot::kLeftTableTag));
    tapIn(second.get(), "btn_ok");
    EXPECT_EQ(socket->count(), before);
    EXPECT_EQ(tagged(slot, Slot::kLeftTableTag), 1u);
    EXPECT_NE(slot->getChildByTag(Slot::kLeftTableTag), second.get());
}

TEST_F(RejoinTest, OtherCodeClosesAndOkLeaves) {
    SlotScene* scene = nullptr;
    Slot* slot = lostTable(scene);
    tapIn(slot->getChildByTag(Slot::kLeftTableTag), "btn_ok");
    size_t at = socket->count() - 1;
    socket->accept(at);
    runFrames(1);
    socket->message(at, R"({"WebType":"gameOpen","code":"0007","msg":"Room closed","param":{}})");
    runFrames(1);
    EXPECT_EQ(tagged(slot, Slot::kLeftTableTag), 0u);
    EXPECT_EQ(wsController::getInstance()->getSocket(), nullptr);
    engine::Node* dialog = slot->getChildByName(Slot::kRejoinFailName);
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(text(dialog, "txt_content"), "Room closed");
    EXPECT_EQ(scene->getSlot(), slot) << "no table replaces this one";
    size_t lobby = lobbyEntries();
    // OK leaves the level here, while the button of the same name in the left-table dialog starts
    // a rejoin.
    tapIn(dialog, "btn_ok");
    EXPECT_EQ(lobbyEntries(), lobby + 1);
}

} // namespace
