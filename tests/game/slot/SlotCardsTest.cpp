// The table's level-up and card-panel steps on a scripted room socket: the
// places of a Single level, the flames of collect hits, a completed stage's
// payout and reload, the level-up popup's links, and leaving while any of
// them runs.
#include <algorithm>
#include <functional>
#include <string>

#include <gtest/gtest.h>

#include "engine/scene/SpriteFrameCache.h"
#include "engine/widgets/ListView.h"
#include "engine/widgets/Text.h"
#include "game/framework/ZQNotification.h"
#include "game/lobby/singleItem.h"
#include "game/lobby/singleUnLock.h"
#include "game/slot/levelDownload.h"
#include "game/slot/LeveUp.h"
#include "game/slot/cs_Item.h"
#include "game/slot/cs_select_panel.h"
#include "tests/game/slot/SlotSpinSupport.h"

namespace {

using namespace slottest;

// Starts with a comma because it is spliced into the room state after other keys. The room is at
// stage 1 with 4 of 10 cards and owns none yet; the answers below complete that stage with
// singleCardId 5, the value of card1 here.
constexpr const char* kCards =
    R"(,"cardNum":4,"cardLevel":1,"cardNumMax":[{"NumMax":10},{"NumMax":20},{"NumMax":30}],)"
    R"("singleGoldCards":{"card1":5,"card2":7,"card3":9},"singleHaveGoldCards":[])";

// Adds Single tables to the spin fixture, with helpers that read the card places and step the
// table frame by frame. A probe node counts the step-end notifications, which shows whether a step
// ended once, twice or not at all.
class SlotCardsTest : public SlotSpinTest {
protected:
    // The base sets up first. The probe is a bare node that serves as the observer's key, so the
    // count does not depend on any table and goes on after a table is destroyed.
    void SetUp() override {
        SlotSpinTest::SetUp();
        engine::SpriteFrameCache::instance().addSpriteFramesWithFile("effect/card_collect.plist");
        engine::SpriteFrameCache::instance().addSpriteFramesWithFile("MainSelect/lobby_frames.plist");
        probe = engine::Node::create();
        ZQNotification::add(probe.get(), [this](engine::Ref*) { ++ends; }, "N_SLOTFINISHCALLBACK");
    }
    // The observer captures this fixture, so it is removed before the base tears down; a step-end
    // posted during that teardown would otherwise still reach it.
    void TearDown() override {
        ZQNotification::removeAll(probe.get());
        SlotSpinTest::TearDown();
    }
    // Each call logs in anew and answers on the newest connection, hence count() - 1. The returned
    // table belongs to the screen shown on root, so the pointer is dead once another screen
    // replaces it; tests that leave set slot to null for that reason.
    Slot* singleTable(int level = 1, const std::string& cards = kCards) {
        EXPECT_TRUE(wsController::getInstance()->wsLogin("100234/1/-1/0/abc", nullptr));
        conn = socket->count() - 1;
        socket->accept(conn);
        rapidjson::Document doc = parse(roomState(cards, "gameOpenSingle"));
        SlotScene* scene = SlotScene::create(level, doc, ZQMData::Single);
        root->showScreen(scene, GameScene::ModeSlot, false);
        runFrames(2);
        return scene->getSlot();
    }
    std::string progress(int node) {
        engine::Node* place = SlotFunction::seekNodeByName(slot, "sc_node_" + std::to_string(node));
        auto* t = place ? dynamic_cast<engine::Text*>(place->getChildByName("txt_schedule")) : nullptr;
        return t ? t->getString() : "<none>";
    }
    // Counts the direct children of Pel_user that carry the flame name, each match adding 1. It
    // needs a table whose Pel_user is still in the tree.
    size_t flames() {
        size_t n = 0;
        for (engine::Node* c : SlotFunction::seekNodeByName(slot, "Pel_user")->getChildren())
            n += c->getName() == cs_select_panel::kFlameName;
        return n;
    }
    // extra is appended inside the param object and so brings its own leading comma. The type must
    // suit the table: a Multi table takes "gameEnd". The call returns as soon as the answer is in,
    // with the reels still turning, so callers wait for what they want to see.
    void spin(const std::string& extra, const std::string& type = "gameEndSingle") {
        tapSpin();
        advance(0.6);
        answer(gameEnd("0001", R"({"totalMoney":122500,"getMoney":0,"viewSet":)" + view(15, 0) + extra + "}", type));
    }
    // Frame by frame until `done` (at most `seconds`).
    bool until(const std::function<bool()>& done, double seconds = 6) {
        // The condition is tested before each frame, so nothing runs if it already holds, and the
        // time stops on the very frame where it comes true. It is evaluated once more for the
        // result, so it must have no side effects.
        for (int i = 0; i < static_cast<int>(seconds / kFrame) && !done(); ++i) runFrames(1);
        return done();
    }
    // Looks at the queue after each frame, up to 6 seconds, and leaves the table at the start of
    // the step. The waits that follow are measured from there.
    bool step(const char* name) {
        return until([this, name] { return slot->getQueue().current() == name; });
    }
    engine::RefPtr<engine::Node> probe;
    // Grows for the whole test, and the queue's own start posts one too. Set it to 0 or remember
    // its value just before the part under test.
    int ends = 0;
};

TEST_F(SlotCardsTest, TheJoinLaysThePlacesOutForTheRoomsStage) {
    slot = singleTable();
    cs_select_panel* panel = slot->getCardPanel();
    ASSERT_NE(panel, nullptr);
    // The panel's wait value is the room's cardLevel, counted from 1.
    EXPECT_EQ(panel->getWaitValue(), 1);
    advance(1.2);  // the places' move
    // Stage 1 is current: its place is the main one, with the count, the glow and the tip.
    engine::Node* first = SlotFunction::seekNodeByName(slot, "sc_node_0");
    EXPECT_EQ(progress(0), "4 / 10");
    EXPECT_TRUE(first->getChildByName("txt_schedule")->isVisible());
    EXPECT_NE(first->getChildByTag(cs_select_panel::kTipTag), nullptr);
    EXPECT_FLOAT_EQ(first->getScale(), 1.0f);
    // The scale marks the current place: 1.0 for it and 0.8 for the others. Stage 2 has collected
    // nothing yet and shows its own maximum from the second NumMax.
    EXPECT_FLOAT_EQ(SlotFunction::seekNodeByName(slot, "sc_node_1")->getScale(), 0.8f);
    EXPECT_EQ(progress(1), "0 / 20");

    // A Multi table has no card panel, though its layout has the places.
    slot->removeFromParent();
    runFrames(1);
    // The same card data goes in again, so the missing panel is down to the table's type and not
    // to a lack of cards.
    rapidjson::Document doc = parse(roomState(kCards));
    SlotScene* scene = SlotScene::create(1, doc, ZQMData::Multi);
    root->showScreen(scene, GameScene::ModeSlot, false);
    runFrames(2);
    EXPECT_EQ(scene->getSlot()->getCardPanel(), nullptr);
}

TEST_F(SlotCardsTest, EgyptJarsStayWhereTheLayoutPutThem) {
    slot = singleTable(4);
    ASSERT_NE(slot->getCardPanel(), nullptr);
    engine::Node* jar = SlotFunction::seekNodeByName(slot, "sc_node_1");
    // A copy, not a reference, so that it still holds the layout's position after the time in
    // which the places of other levels move.
    const engine::Vec2 at = jar->getPosition();
    advance(1.2);
    EXPECT_FLOAT_EQ(jar->getPositionX(), at.x);
    EXPECT_FLOAT_EQ(jar->getPositionY(), at.y);
    // The current jar shows its label; the others stay closed.
    EXPECT_TRUE(SlotFunction::seekNodeByName(slot, "sc_node_0")->getChildByName("Egypt_Trea_lbl_bg")->isVisible());
    EXPECT_FALSE(jar->getChildByName("Egypt_Trea_lbl_bg")->isVisible());
    EXPECT_TRUE(jar->getChildByName("Egypt_Trea_cover_0")->isVisible());
    spin(R"(,"isGetCard":1,"cardNum":0,"cardLevel":2,"singlePoint":[{"cardPoint":6}],"sWMoney":300,"singleCardId":5)");
    // The wait value turns 2 when the reload takes the answer's cardLevel. The flame and the
    // payout popup come before that, which is why the limit is 40 seconds.
    ASSERT_TRUE(until([this] { return slot->getCardPanel()->getWaitValue() == 2; }, 40));
    // Allows a move the time it would need, so an unchanged position afterwards shows that the
    // jars stay put on a stage change as well as on joining.
    advance(1.2);
    EXPECT_FLOAT_EQ(jar->getPositionX(), at.x);
    // Stage 1 was paid: its jar is open.
    engine::Node* first = SlotFunction::seekNodeByName(slot, "sc_node_0");
    EXPECT_FALSE(first->getChildByName("Egypt_Trea_cover_0")->isVisible());
    EXPECT_TRUE(first->getChildByName("Egypt_Trea_cover_1")->isVisible());
    EXPECT_EQ(progress(0), "<none>");  // its text sits on the label background
}

TEST_F(SlotCardsTest, CollectHitsFlyFlamesAndEndTheStepOnceAtTheLastArrival) {
    slot = singleTable();
    advance(1.2);
    // cardNum is the new total, not an amount to add: three hits take the count from 4 to 6, not
    // to 7.
    spin(R"(,"isGetCard":1,"cardNum":6,"cardLevel":1,"singlePoint":[{"cardPoint":6},{"cardPoint":8},{"cardPoint":3}])");
    ASSERT_TRUE(step("TypeSingleCard"));
    EXPECT_EQ(flames(), 3u);
    // Clears the end posted when the queue started, so that what follows counts the collect step
    // alone.
    ends = 0;
    // At 1.3 seconds the flames are still in the air, so neither the count nor the step may have
    // moved. By 1.6 all three have landed, giving one end rather than one for each flame.
    advance(1.3);
    EXPECT_EQ(ends, 0);
    EXPECT_EQ(progress(0), "4 / 10");
    advance(0.3);
    EXPECT_EQ(ends, 1);
    EXPECT_EQ(flames(), 0u);
    EXPECT_EQ(progress(0), "6 / 10");
    advance(2);
    EXPECT_TRUE(slot->isSpinButtonEnabled());
    EXPECT_EQ(slot->getQueue().current(), "TypeFinish");

    // The next answer without hits flies nothing: the first one's cells are gone.
    spin("");
    // This is expected to time out, so it watches each frame of the 3 seconds; a single check at
    // the end could miss flames that came and went.
    EXPECT_FALSE(until([this] { return flames() > 0; }, 3));
    EXPECT_TRUE(slot->isSpinButtonEnabled());
}

TEST_F(SlotCardsTest, ACompletedStagePaysOutThenThePlacesMoveOn) {
    ZQMData::getInstance()->setFirstGetCardLevTip(1);
    slot = singleTable();
    advance(1.2);
    spin(R"(,"isGetCard":1,"cardNum":0,"cardLevel":2,"singlePoint":[{"cardPoint":6}],)"
         R"("sWMoney":200000,"sWVipNum":5,"singleCardId":5)");
    ASSERT_TRUE(step("TypeSingleCard"));
    // The queue is taken from its back, so the last entry runs next: the payout first, then the
    // reload. The copy keeps this state while the table goes on, and the size check guards the two
    // indexes.
    const std::vector<std::string> left = slot->getShowQueue();
    ASSERT_GE(left.size(), 3u);
    EXPECT_EQ(left[left.size() - 1], "TypeSingleCardGet");
    EXPECT_EQ(left[left.size() - 2], "TypeSingleReload");
    advance(1.7);  // the flame lands
    EXPECT_EQ(slot->getQueue().current(), "TypeSingleCardGet");
    EXPECT_NE(slot->getChildByName(Slot::kCollectName), nullptr);
    // The popup has already taken the pending amount, so it reads 0 while the popup is still open
    // and can't be paid a second time from here.
    EXPECT_EQ(slot->getCardPanel()->getWaitMoeny(), 0);
    // stage() counts from 0, while getItemByLevel() further down counts from 1; both calls mean
    // the first stage. It became owned through singleCardId 5, its card's number.
    EXPECT_TRUE(slot->getCardPanel()->getStages().stage(0).owned);
    ASSERT_TRUE(until([this] { return !slot->getChildByName(Slot::kCollectName); }, 30));
    EXPECT_EQ(slot->getChildByName(Slot::kCollectName), nullptr);
    // The reload step, whose next step comes 2 s later.
    ASSERT_TRUE(until([this] { return slot->getCardPanel()->getWaitValue() == 2; }, 1));
    // The queue's length shows whether the next step was taken. It must be unchanged after 1.7
    // seconds, and the further 0.5 carries the time past the 2 second delay.
    const size_t queued = slot->getShowQueue().size();
    advance(1.7);
    EXPECT_EQ(slot->getShowQueue().size(), queued);
    advance(0.5);
    // Stage 2 is in the main place now; stage 1 shows its card collected.
    EXPECT_EQ(slot->getCardPanel()->getWaitValue(), 2);
    EXPECT_FLOAT_EQ(SlotFunction::seekNodeByName(slot, "sc_node_1")->getScale(), 1.0f);
    EXPECT_FLOAT_EQ(SlotFunction::seekNodeByName(slot, "sc_node_0")->getScale(), 0.8f);
    // The finished stage shows its maximum, although the answer's cardNum is 0; that 0 is the
    // start of stage 2.
    EXPECT_EQ(progress(0), "10 / 10");
    EXPECT_TRUE(slot->getCardPanel()->getItemByLevel(1)->isUnlocked());
    advance(1);
    EXPECT_TRUE(slot->isSpinButtonEnabled());
    EXPECT_EQ(slot->getQueue().current(), "TypeFinish");
}

TEST_F(SlotCardsTest, NoCurrentPlaceOrShortInputsStillEndTheStepOnce) {
    // A room stage of 0 has no place to fly to; two maxima and one card leave the third stage empty.
    slot = singleTable(1, R"(,"cardNum":0,"cardLevel":0,"cardNumMax":[{"NumMax":10},{"NumMax":20}],)"
                          R"("singleGoldCards":{"card1":5},"singleHaveGoldCards":[])");
    ASSERT_NE(slot->getCardPanel(), nullptr);
    // A stage without an entry in cardNumMax reads as 0 instead of running past the two that were
    // sent.
    EXPECT_EQ(slot->getCardPanel()->getMaxByLevel(3), 0);
    advance(1.2);
    ends = 0;
    spin(R"(,"isGetCard":1,"cardNum":1,"cardLevel":0,"singlePoint":[{"cardPoint":2},{"cardPoint":40}])");
    // First makes sure that the collect step is queued at all. Otherwise the missing flames and
    // the number of ends could simply come from a step that was skipped.
    ASSERT_TRUE(until([this] {
        const auto& q = slot->getShowQueue();
        return std::find(q.begin(), q.end(), "TypeSingleCard") != q.end();
    }));
    ASSERT_TRUE(step("TypeFinish"));
    EXPECT_EQ(flames(), 0u);
    EXPECT_EQ(ends, 2);  // the queue's start and the collect step's one end
    advance(1);
    EXPECT_TRUE(slot->isSpinButtonEnabled());
    EXPECT_EQ(slot->getQueue().current(), "TypeFinish");
}

TEST_F(SlotCardsTest, LevelUpOpensFromTheAnswerAndItsUnlockRowLeavesForThatLevel) {
    // A Multi table this time, so the answers below pass "gameEnd" in place of the default type.
    slot = table();
    spin(R"(,"level":6,"levelUpStr":[{"type":0,"num":50000},{"type":3,"num":5}])", "gameEnd");
    // Allows up to 5 seconds in steps of 0.5 and stops at the first sight of the popup, so that
    // little of its life has passed before the checks.
    for (int i = 0; i < 10 && !slot->getChildByName(Slot::kLevelUpName); ++i) advance(0.5);
    auto* popup = dynamic_cast<LeveUp*>(slot->getChildByName(Slot::kLevelUpName));
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(popup->getLocalZOrder(), Slot::kCardPopupZ);
    EXPECT_FALSE(slot->isSpinButtonEnabled());
    // It closes itself and the spin ends.
    advance(0.7 + 85 / 60.0 + 8.2);
    EXPECT_EQ(slot->getChildByName(Slot::kLevelUpName), nullptr);
    advance(1);
    EXPECT_TRUE(slot->isSpinButtonEnabled());

    // A second one: its unlock row goes to level 5 from inside its own click.
    spin(R"(,"level":7,"levelUpStr":[{"type":3,"num":5}])", "gameEnd");
    for (int i = 0; i < 10 && !slot->getChildByName(Slot::kLevelUpName); ++i) advance(0.5);
    popup = dynamic_cast<LeveUp*>(slot->getChildByName(Slot::kLevelUpName));
    ASSERT_NE(popup, nullptr);
    ASSERT_EQ(popup->getList()->getItems().size(), 1u);
    const std::vector<std::string> queued = slot->getShowQueue();
    // Both row and popup belong to the table, which the tap destroys while the click is still
    // being handled. The tap point is worked out before that, and neither pointer may be used
    // afterwards.
    engine::Node* row = popup->getList()->getItems()[0];
    slot = nullptr;
    InputSimulator::tapAt(InputSimulator::centreOf(row));
    runFrames(2);
    EXPECT_EQ(root->getScreenMode(), GameScene::ModeLevelLoader);
    EXPECT_EQ(SlotFunction::seekNodeByName(root, "LevelUp"), nullptr);
    // Lets time run on with the table gone, so that a delayed action still holding on to it would
    // show up here.
    advance(2);
}

// Leaves at three moments: with flames in the air, during the payout and with the level-up popup
// open. Each leaves timers or moves under way that must not outlive the table.
TEST_F(SlotCardsTest, LeavingWhilePopupsOrFlamesRunReachesNoOldTable) {
    struct Case {
        const char* what;
        std::string extra;
        double wait;  // after the reels land
    } cases[] = {
        {"flames", R"(,"isGetCard":1,"cardNum":6,"cardLevel":1,"singlePoint":[{"cardPoint":6}])", 0.5},
        {"reward", R"(,"isGetCard":1,"cardNum":0,"cardLevel":2,"singlePoint":[{"cardPoint":6}],"sWMoney":300,"singleCardId":5)", 2.5},
        {"level-up", R"(,"level":6,"levelUpStr":[{"type":0,"num":50}])", 0.5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        slot = singleTable();
        advance(1.2);
        spin(c.extra);
        advance(1.2 + c.wait);
        const size_t before = lobbyEntries();
        ends = 0;
        // Destroys the table within the next frames, so slot is cleared at once. The lobby must be
        // entered exactly once, whatever was still queued.
        slot->MSG_ToCustoms(nullptr);
        slot = nullptr;
        runFrames(2);
        EXPECT_EQ(lobbyEntries(), before + 1);
        EXPECT_EQ(SlotFunction::seekNodeByName(root, "Pel_user"), nullptr);
        // 12 seconds outlasts the level-up popup, which closes itself after about 10.3, so the
        // callbacks it would have had fall due inside this test.
        advance(12);
        // The next case logs in again and needs a fresh transport to do so.
        newSocketTransport();
    }
}

TEST_F(SlotCardsTest, TheLevelsLastStageUnchainsTheNextTileWhichATapOutsideCloses) {
    ZQMData::getInstance()->setFirstGetCardLevTip(1);
    // Completes stage 1 like the payout test above; isCantoNext is what adds the unlock popup at
    // the end.
    constexpr const char* kLast = R"(,"isGetCard":1,"cardNum":0,"cardLevel":2,"singlePoint":[{"cardPoint":6}],)"
                                  R"("sWMoney":200000,"sWVipNum":5,"singleCardId":5,"isCantoNext":1)";
    for (bool play : {false, true}) {
        SCOPED_TRACE(play ? "play" : "tap outside");
        slot = singleTable(2);
        advance(1.2);
        spin(kLast);
        // The flame, the payout and the reload run first, so the popup may take many seconds to
        // appear.
        ASSERT_TRUE(until([this] { return slot->getChildByName(Slot::kUnlockName) != nullptr; }, 40));
        auto* unlock = dynamic_cast<singleUnLock*>(slot->getChildByName(Slot::kUnlockName));
        ASSERT_NE(unlock, nullptr);
        EXPECT_EQ(unlock->getLocalZOrder(), 7);
        singleItem* tile = unlock->getTile();
        ASSERT_NE(tile, nullptr);
        // Level 2 just finished: level 3's tile, chained, then opening.
        EXPECT_EQ(tile->getLevelIndex(), 2);
        EXPECT_TRUE(tile->getLockPanel()->isVisible());
        EXPECT_FALSE(tile->getPlayButton()->isEnabled());
        // The chain opens within these 2 seconds. The button is disabled until then, so a tap
        // before this would not start the level.
        advance(2);
        EXPECT_FALSE(tile->getLockPanel()->isVisible());
        EXPECT_TRUE(tile->getPlayButton()->isEnabled());
        // Earlier steps have already posted their ends, so the checks compare against this value
        // instead of resetting the counter.
        const int before = ends;
        if (play) {
            InputSimulator::tapAt(InputSimulator::centreOf(tile->getPlayButton()));
            runFrames(2);
            ASSERT_EQ(root->getScreenMode(), GameScene::ModeLevelLoader);
            auto* loader = dynamic_cast<levelDownload*>(root->getCurrentScreen());
            ASSERT_NE(loader, nullptr);
            EXPECT_EQ(loader->getLevel(), 3);
            EXPECT_EQ(loader->getLevelType(), ZQMData::Single);
            // Destroyed with its table: it still ends its step once.
            EXPECT_EQ(ends, before + 1);
            // The loader has replaced the table's screen, so the old pointer is dropped before any
            // more frames run.
            slot = nullptr;
            advance(2);
            newSocketTransport();
            continue;
        }
        // Inside the tile (away from the button) it stays.
        InputSimulator::tapAt(InputSimulator::centreOf(tile->getLockPanel()));
        runFrames(2);
        EXPECT_NE(slot->getChildByName(Slot::kUnlockName), nullptr);
        EXPECT_EQ(ends, before);
        // A point near the corner of the screen and outside the tile. It closes the popup and ends
        // the step once, without leaving the table.
        InputSimulator::tapAt({20, 20});
        runFrames(2);
        EXPECT_EQ(slot->getChildByName(Slot::kUnlockName), nullptr);
        EXPECT_EQ(ends, before + 1);
        ASSERT_TRUE(step("TypeFinish"));
        // A second end from a late timer would show up in this time, after the queue has reached
        // its last step.
        advance(2);
        EXPECT_EQ(ends, before + 1);
        slot->MSG_ToCustoms(nullptr);
        slot = nullptr;
        runFrames(2);
        advance(2);
        newSocketTransport();
    }
}

} // namespace
