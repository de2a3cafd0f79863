// The level-up popup and the card panel end to end, over the room socket on
// loopback against the in-process server, whose scripted results change the
// account's collection: a level-up of every kind, a row that leaves for its
// level, collect hits flying to the current stage, and a completed stage paid
// out, owned and moved on; on "egypt" map pieces flying into the treasure map,
// a full map revealed and paid, and the map button's look at the map.
#include <algorithm>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "engine/input/InputSimulator.h"
#include "engine/scene/Sprite.h"
#include "engine/widgets/ListView.h"
#include "engine/widgets/Text.h"
#include "game/framework/SlotFunction.h"
#include "game/framework/ZQNotification.h"
#include "game/framework/net/wsController.h"
#include "game/slot/LeveUp.h"
#include "game/slot/Slot.h"
#include "game/slot/cardMap.h"
#include "game/slot/cs_Item.h"
#include "game/slot/cs_select_panel.h"
#include "game/slot/single_collect.h"
#include "testserver/CardProgress.h"
#include "testserver/SpinHandlers.h"
#include "tests/e2e/TableE2ESupport.h"

namespace {

using engine::InputSimulator;
using testserver::CardProgress;
using testserver::SpinHandlers;
using Kind = SpinHandlers::Result::Kind;

// Adds scripted spins and a card collection to the table fixture. Tests join a room, push a
// result, tap the spin button and pump frames until the table shows what the result should cause.
class CardsE2E : public TableE2E {
protected:
    CardsE2E() : TableE2E("e2e-cards") {}
    void installMore() override {
        spins = SpinHandlers::install(server);
        // One object is shared by the spin and room handlers, so what a spin result changes is
        // what a later join reports, and tests can also read or preset it directly.
        cards = std::make_shared<CardProgress>();
        spins->setCardProgress(cards);
        room->setCardProgress(cards);
    }
    void SetUp() override {
        TableE2E::SetUp();
        ZQNotification::add(probe.get(), [this](engine::Ref*) { ++stepEnds; }, "N_SLOTFINISHCALLBACK");
    }
    void TearDown() override {
        // The callbacks registered under the probe refer back to the test, so they are removed
        // before the base class takes the table down.
        ZQNotification::removeAll(probe.get());
        TableE2E::TearDown();
    }
    // Opens a room in Single mode and returns its table, or null when none appears within 10
    // seconds; callers assert on that before using it.
    Slot* joinSingle(int level) {
        root->swithToGameLoad(level, "-1", ZQMData::Single);
        if (!pumpUntil([this] { return table() != nullptr; }, 10)) return nullptr;
        advance(1.2);  // the entry move and the places' move
        return table();
    }
    // Queues one result, taps the button and returns once the server has counted the request. The
    // reels, effects and popups are still ahead then, so tests go on with pumpUntil or spinEnded.
    void spin(Slot* slot, Kind kind, bool fault = false) {
        SpinHandlers::Result r(kind);
        r.fault = fault;
        spins->push(r);
        // Taken before the tap, so that the wait below sees this spin's request and not an earlier
        // one.
        const int before = spins->spins();
        InputSimulator::tapAt(InputSimulator::centreOf(SlotFunction::seekNodeByName(slot, "btn_start")));
        runFrames(1);
        ASSERT_TRUE(pumpUntil([&] { return spins->spins() == before + 1; }, 10));
    }
    // Needs both signs of rest: the button can be tapped again and the effect queue has reached
    // its last entry. Either one alone could hold while the other part is still at work.
    bool spinEnded(Slot* slot, double seconds = 20) {
        return pumpUntil([&] { return slot->isSpinButtonEnabled() && slot->getQueue().current() == "TypeFinish"; },
                         seconds);
    }
    static std::string progress(Slot* slot, int node) {
        engine::Node* place = SlotFunction::seekNodeByName(slot, "sc_node_" + std::to_string(node));
        auto* t = place ? dynamic_cast<engine::Text*>(place->getChildByName("txt_schedule")) : nullptr;
        return t ? t->getString() : "<none>";
    }
    // Counts the hit flames in flight by name among the children of "Pel_user"; it falls back to 0
    // once they have landed.
    static size_t flames(Slot* slot) {
        size_t n = 0;
        for (engine::Node* c : SlotFunction::seekNodeByName(slot, "Pel_user")->getChildren())
            n += c->getName() == cs_select_panel::kFlameName;
        return n;
    }

    std::shared_ptr<SpinHandlers> spins;
    std::shared_ptr<CardProgress> cards;
    // Serves as the key under which a test's notification callbacks are registered, so that all of
    // them can be removed in one call.
    engine::RefPtr<engine::Node> probe{engine::Node::create()};
    int stepEnds = 0;
};

TEST_F(CardsE2E, ALevelUpOfEveryKindClosesItselfAndAnUnlockRowJoinsThatLevel) {
    Slot* slot = join(2);
    ASSERT_NE(slot, nullptr);
    spin(slot, Kind::LevelUp);
    ASSERT_TRUE(pumpUntil([&] { return slot->getChildByName(Slot::kLevelUpName) != nullptr; }, 10));
    auto* popup = dynamic_cast<LeveUp*>(slot->getChildByName(Slot::kLevelUpName));
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(popup->getList()->getItems().size(), 6u);
    EXPECT_EQ(ZQMData::getInstance()->level, 11);
    // Nothing taps the popup here, so reaching the end of the spin proves that it closes by
    // itself.
    ASSERT_TRUE(spinEnded(slot, 30));
    EXPECT_EQ(slot->getChildByName(Slot::kLevelUpName), nullptr);

    spin(slot, Kind::LevelUp);
    ASSERT_TRUE(pumpUntil([&] { return slot->getChildByName(Slot::kLevelUpName) != nullptr; }, 10));
    popup = dynamic_cast<LeveUp*>(slot->getChildByName(Slot::kLevelUpName));
    // The fourth of the six rows is the unlock row, whose tap leads to room 6.
    engine::Node* unlock = popup->getList()->getItems()[3];
    // The tap below replaces the table, so the pointer is dropped here and the new table is
    // fetched through table().
    slot = nullptr;
    // Its left edge: the row reaches past the list's visible width.
    InputSimulator::tapAt(unlock->convertToWorldSpace({10, unlock->getContentSize().height / 2}));
    runFrames(2);
    // The old room's socket must be gone within two frames of the tap, before the next room has
    // been loaded.
    EXPECT_EQ(wsController::getInstance()->getSocket(), nullptr);
    ASSERT_TRUE(pumpUntil([this] { return table() != nullptr; }, 10));
    EXPECT_EQ(table()->getLevel(), 6);
    EXPECT_EQ(table()->getLevelType(), ZQMData::Multi);
}

TEST_F(CardsE2E, CollectHitsAndACompletedStageOnASingleLevel) {
    // Marks the first-card tip as not yet shown, so that the completed stage below has to show it
    // and set the flag to 1.
    ZQMData::getInstance()->setFirstGetCardLevTip(0);
    Slot* slot = joinSingle(1);
    ASSERT_NE(slot, nullptr);
    ASSERT_NE(slot->getCardPanel(), nullptr);
    EXPECT_EQ(progress(slot, 0), "4 / 10");

    spin(slot, Kind::CardHits);
    // One flame flies for each hit, and the label moves when they land: 4 / 10 with two hits
    // becomes 6 / 10.
    ASSERT_TRUE(pumpUntil([&] { return flames(slot) == 2; }, 10));
    ASSERT_TRUE(pumpUntil([&] { return flames(slot) == 0; }, 5));
    EXPECT_EQ(progress(slot, 0), "6 / 10");
    ASSERT_TRUE(spinEnded(slot));

    const long long before = ZQMData::getInstance()->money;
    spin(slot, Kind::CardStage);
    ASSERT_TRUE(pumpUntil([&] { return slot->getChildByName(Slot::kCollectName) != nullptr; }, 10));
    auto* popup = dynamic_cast<single_collect*>(slot->getChildByName(Slot::kCollectName));
    ASSERT_NE(popup, nullptr);
    bool tip = false;
    ASSERT_TRUE(pumpUntil([&] {
        // The tip comes and goes while the popup is open, so it is looked for on every poll and
        // remembered.
        tip |= SlotFunction::seekNodeByName(slot, "Panel_1") != nullptr;
        return slot->getChildByName(Slot::kCollectName) == nullptr;
    }, 60));
    EXPECT_TRUE(tip);
    EXPECT_EQ(ZQMData::getInstance()->getFirstGetCardLevTip(), 1);
    ASSERT_TRUE(spinEnded(slot));
    // 200,000 is the stage's reward and 2,500 the bet. A lower bound is used since the spin may
    // also win something itself.
    EXPECT_GE(ZQMData::getInstance()->money, before + 200000 - 2500);
    // The panel has moved on to stage 2, whose node "sc_node_1" now stands at full size, while
    // stage 1's card is unlocked and its label stays at 10 / 10.
    EXPECT_EQ(slot->getCardPanel()->getWaitValue(), 2);
    EXPECT_FLOAT_EQ(SlotFunction::seekNodeByName(slot, "sc_node_1")->getScale(), 1.0f);
    EXPECT_TRUE(slot->getCardPanel()->getItemByLevel(1)->isUnlocked());
    EXPECT_EQ(progress(slot, 0), "10 / 10");

    // A rejoin shows what the results sent: stage 2, stage 1's card owned.
    const CardProgress::State kept = cards->get(ZQMData::getInstance()->userCode, "1");
    EXPECT_EQ(kept.stage, 2);
    ASSERT_EQ(kept.owned.size(), 1u);
    EXPECT_EQ(kept.owned[0], 5);
}

// What a spin's treasure map step showed, sampled every frame.
struct MapSeen {
    bool flight = false;          // the won symbol's picture on the table
    // Set when the picture was in flight before any sample had found a map, which proves the order
    // of the two.
    bool flightBeforeMap = false;
    bool map = false;
    bool newPiece = false;
    int piecesShown = 0;
    // Whether the map could be closed by a touch in the last sample before it disappeared.
    bool closableBeforeClose = false;
    std::string coins;            // the banner's "txt_coins"; empty without a banner
    // The width starts at -1 and the cut at 0, so the two cannot compare equal when the finished
    // picture was never seen.
    float revealed = 0, fullWidth = -1;  // "map_complete"'s cut at its widest, its picture's width
};

TEST_F(CardsE2E, MapPiecesFlyIntoTheEgyptMapAndAFullOneIsRevealedAndPaid) {
    Slot* slot = join(6);
    ASSERT_NE(slot, nullptr);
    int moneyPosts = 0, partialPosts = -1;  // a spin's posts without a full map
    ZQNotification::add(probe.get(), [&](engine::Ref*) { ++moneyPosts; }, "N_SETMONEY");
    const std::string user = ZQMData::getInstance()->userCode;
    // The room starts with three pieces, so three spins bring the sum to 4, 5 and 6, and the sixth
    // completes the map.
    for (int sum = 4; sum <= 6; ++sum) {
        SCOPED_TRACE(sum);
        const long long before = server.balance(user);
        const int postsBefore = moneyPosts;
        MapSeen seen;
        bool closable = false;
        // Runs on each poll because the flight, the map and the reveal are all brief. The flight
        // is looked at before the map, so a frame that first shows both still counts as flight
        // first.
        auto watch = [&] {
            for (engine::Node* c : slot->getChildren())
                if (dynamic_cast<engine::Sprite*>(c) && c->getLocalZOrder() == Slot::kPuzzleFlightZ) {
                    seen.flight = true;
                    seen.flightBeforeMap |= !seen.map;
                }
            auto* map = dynamic_cast<cardMap*>(slot->getChildByTag(Slot::kMapTag));
            if (map) {
                seen.map = true;
                seen.newPiece = map->getPlan().newPiece;
                seen.piecesShown = map->getPlan().piecesShown;
                closable = map->isClosable();
                if (auto* coins = dynamic_cast<engine::Text*>(SlotFunction::seekNodeByName(map, "txt_coins")))
                    seen.coins = coins->getString();
                if (auto* done = dynamic_cast<engine::Sprite*>(SlotFunction::seekNodeByName(map, "map_complete"));
                    done && done->isVisible()) {
                    // The cut widens during the reveal, so the largest value seen is kept and
                    // compared with the picture's full width.
                    seen.revealed = std::max(seen.revealed, done->getTextureRect().size.width);
                    seen.fullWidth = done->getContentSize().width;
                }
            } else if (seen.map) {
                // The map is gone in this sample, so `closable` still holds what the previous one
                // read from it.
                seen.closableBeforeClose |= closable;
            }
        };
        spin(slot, Kind::MapPiece);
        ASSERT_TRUE(pumpUntil([&] {
            watch();
            return seen.map && !slot->getChildByTag(Slot::kMapTag);
        }, 20));
        ASSERT_TRUE(spinEnded(slot));
        EXPECT_TRUE(seen.flight);
        EXPECT_TRUE(seen.flightBeforeMap);
        EXPECT_TRUE(seen.newPiece);
        EXPECT_EQ(seen.piecesShown, sum);
        EXPECT_TRUE(seen.closableBeforeClose);
        EXPECT_EQ(slot->getSpin().puzzleSum, sum);
        EXPECT_EQ(slot->getSpin().puzzlePoint, -1);
        // Adding the 2,500 bet back leaves what the spin paid: 0 for a partial map and the map's
        // coins for a full one.
        const long long paid = server.balance(user) - before + 2500;  // 25 lines at 100 were bet
        if (sum < 6) {
            EXPECT_EQ(paid, 0);
            EXPECT_EQ(seen.coins, "");  // a partial map has won nothing
            EXPECT_EQ(seen.revealed, 0);
            // The first partial map sets the baseline of money posts. The second must match it,
            // and the full map must add exactly one.
            if (sum == 4) partialPosts = moneyPosts - postsBefore;
            EXPECT_EQ(moneyPosts - postsBefore, partialPosts);
        } else {
            EXPECT_EQ(paid, CardProgress::kMapCoins);
            EXPECT_EQ(seen.coins, std::to_string(CardProgress::kMapCoins));
            EXPECT_GT(seen.fullWidth, 0);
            EXPECT_FLOAT_EQ(seen.revealed, seen.fullWidth);  // no sliver left uncut
            EXPECT_EQ(moneyPosts - postsBefore, partialPosts + 1);  // the table's own, and the map's one
        }
    }
    const CardProgress::State next = cards->get(user, "6");
    // A full map moves the account on to map 2 with no pieces, which the next join would report.
    EXPECT_EQ(next.puzzleLevel, 2);
    EXPECT_EQ(next.puzzleSum, 0);
}

TEST_F(CardsE2E, TheMapButtonOpensTheMapToLookAtAndATouchClosesIt) {
    Slot* slot = join(6);
    ASSERT_NE(slot, nullptr);
    ASSERT_NE(slot->getMapButton(), nullptr);
    // Taken before the map opens, so the check at the end can show that closing it did not post
    // the signal that ends a spin's step.
    const int endsBefore = stepEnds;
    InputSimulator::tapAt(InputSimulator::centreOf(slot->getMapButton()));
    runFrames(1);
    auto* map = dynamic_cast<cardMap*>(slot->getChildByTag(Slot::kMapTag));
    ASSERT_NE(map, nullptr);
    EXPECT_FALSE(map->getPlan().newPiece);
    EXPECT_EQ(map->getPlan().piecesShown, 3);  // the room's "puzzleSum"
    // A map opened by the button can be closed at once; it has no flight or new piece to wait for.
    EXPECT_TRUE(map->isClosable());
    EXPECT_EQ(cardMap::getCurrent(), map);
    advance(0.5);  // the scale-in
    ASSERT_EQ(slot->getChildByTag(Slot::kMapTag), map);
    InputSimulator::tapAt({100, 100});
    runFrames(1);
    // The touch marks the map as closed right away, while its node stays on the table until the
    // scale-out has finished.
    EXPECT_FALSE(map->isOpen());
    advance(0.6);  // the scale-out, well before the 5 s close
    EXPECT_EQ(slot->getChildByTag(Slot::kMapTag), nullptr);
    EXPECT_FALSE(cardMap::isLife());
    EXPECT_EQ(stepEnds, endsBefore);  // looking at the map ends no step
    EXPECT_TRUE(slot->isSpinButtonEnabled());
}

TEST_F(CardsE2E, ARoomWithTwoStageMaximaStillCollects) {
    CardProgress::State state;
    state.stage = 3;
    state.count = 0;
    state.stagesSent = 2;
    // Stored before the join, because the room's answer is built from this state. The account is
    // on stage 3, but maxima are sent for two stages only.
    cards->set(ZQMData::getInstance()->userCode, "3", state);
    Slot* slot = joinSingle(3);
    ASSERT_NE(slot, nullptr);
    ASSERT_NE(slot->getCardPanel(), nullptr);
    // A stage without a maximum reads as 0, and the label then shows "0 / 0" instead of going
    // missing.
    EXPECT_EQ(slot->getCardPanel()->getMaxByLevel(3), 0);
    EXPECT_EQ(progress(slot, 2), "0 / 0");
    spin(slot, Kind::CardHits);
    ASSERT_TRUE(pumpUntil([&] { return flames(slot) == 2; }, 10));
    ASSERT_TRUE(spinEnded(slot));
    // Hits still count with a maximum of 0: two flames take the label from 0 to 2, and the spin
    // ends normally.
    EXPECT_EQ(progress(slot, 2), "2 / 0");
}

TEST_F(CardsE2E, FaultyCollectionResultsStillEndTheSpin) {
    Slot* slot = joinSingle(2);
    ASSERT_NE(slot, nullptr);
    struct Case {
        const char* what;
        Kind kind;
        size_t flames;  // the stage-0 answer's hit still flies to the current stage
    } cases[] = {
        {"levelUpStr not an array", Kind::LevelUp, 0},
        {"hits outside the reels", Kind::CardHits, 0},
        {"a stage of 0", Kind::CardStage, 1},
    };
    // All cases run on the same table, so a spin that left the button or the queue stuck would
    // also stop the next case.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        size_t most = 0;
        spin(slot, c.kind, true);
        ASSERT_TRUE(pumpUntil([&] {
            // Flames vanish once they land, so the highest count over all polls is kept; the count
            // at the end would be 0 in any case.
            most = std::max(most, flames(slot));
            return slot->isSpinButtonEnabled() && slot->getQueue().current() == "TypeFinish" &&
                   !slot->getChildByName(Slot::kCollectName);
        }, 60));
        EXPECT_EQ(most, c.flames);
        // The malformed level-up must leave no popup behind, just as the wait above requires the
        // collect popup to be gone.
        EXPECT_EQ(slot->getChildByName(Slot::kLevelUpName), nullptr);
    }
}

} // namespace
