// The themes' mechanics on a table over a scripted room socket: the pop and
// shift cascades, the sticky wilds, the lantern meter, the "GWTW" free-spin
// background, the blue fire, the win particles and "N_SETFREE".
#include <string>

#include <gtest/gtest.h>

#include "engine/audio/AudioEngine.h"
#include "engine/scene/ParticleSystem.h"
#include "engine/widgets/Timeline.h"
#include "engine/services/BoxedBool.h"
#include "engine/services/BoxedInt.h"
#include "engine/widgets/ImageView.h"
#include "engine/widgets/LoadingBar.h"
#include "engine/widgets/Text.h"
#include "game/framework/ZQNotification.h"
#include "game/framework/ZQSound.h"
#include "game/slot/Card.h"
#include "game/slot/SlotMachine.h"
#include "game/slot/SlotScreens.h"
#include "tests/game/slot/SlotSpinSupport.h"

namespace {

using namespace slottest;

// The param text is spliced in unquoted, so it must be a complete JSON object. The envelope
// carries no "code", unlike the gameEnd answers used further down.
std::string cascade(const std::string& param) {
    return R"({"WebType":"gameCalculation","msg":"","param":)" + param + "}";
}

// Each test assigns `slot` from table() first, because the helpers dereference it. A round is
// spin(), which leaves a request open, then answer() with the server's text, then frames run by
// hand until the expected state appears. Cells are numbered row * 5 + column with row 0 at the
// bottom, so cell 7 is column 2 of row 1.
class SlotThemeTest : public SlotSpinTest {
protected:
    // Starts a spin and waits for its request.
    void spin() {
        tapSpin();
        // The request leaves only after the reels have started, so an answer given straight after
        // the tap would come too early.
        advance(0.6);
    }
    // Compares where the card nodes stand with the model's cell centres, not with the codes they
    // show. Half a unit of tolerance absorbs rounding at the end of a move; one card further off
    // means the table is still moving.
    bool atRest() {
        SlotMachine* m = slot->getMachine();
        for (int p = 0; p < ReelModel::kCells; ++p) {
            const engine::Vec2 rest = m->model().cellCentre(ReelModel::columnOf(p), ReelModel::rowOf(p));
            if (m->getCardByPos(p)->getPosition().distance(rest) > 0.5f) return false;
        }
        return true;
    }
    // Null until the first sticky wild is placed; afterwards the layer stays, even with no
    // children.
    engine::Node* wilds() { return slot->getChildByTag(Slot::kWildLayerTag); }
    std::string text(const char* name) {
        auto* label = dynamic_cast<engine::LabelWidget*>(node(name));
        return label ? label->getString() : "<none>";
    }
};

TEST_F(SlotThemeTest, APopCascadePopsSharedCellsOnceDropsTheNewSymbolsAndAsksAsTheFallStarts) {
    slot = table(roomState(), 9);  // "vampire"
    spin();
    answer(cascade(R"({"totalMoney":122500,"getMoney":100,"viewSet":)" + view(20, 0) +
                   R"(,"viewLine":[{"lineNo":1,"areaArray":"5,6,7"},{"lineNo":2,"areaArray":"6,7,8"}],)" +
                   R"("newView":[{"Point":15,"value":9},{"Point":16,"value":9},{"Point":17,"value":9},)" +
                   R"({"Point":18,"value":9}]})"));
    SlotMachine* m = slot->getMachine();
    // The pointers are taken before the cascade runs, because getCardByPos() answers by the
    // current layout and would name other nodes after the drop.
    Card* popped[4] = {m->getCardByPos(5), m->getCardByPos(6), m->getCardByPos(7), m->getCardByPos(8)};
    // Cell 10 is column 0 of row 2, straight above the popped cell 5.
    Card* above = m->getCardByPos(10);
    size_t sent = requests().size();
    int pops = 0;
    // Runs one frame at a time and stops on the frame that sends the next request, so the checks
    // below see the very start of the fall. The limit of 400 keeps a cascade that never asks from
    // hanging the test.
    for (int i = 0; i < 400 && requests().size() == sent; ++i) {
        runFrames(1);
        int now = 0;
        for (Card* c : popped) now += c->isPop() ? 1 : 0;
        // Keeps the highest number of cards popping in the same frame; popping them one after
        // another would leave this below 4.
        pops = std::max(pops, now);
    }
    ASSERT_EQ(requests().size(), sent + 1);
    EXPECT_EQ(pops, 4);
    // The request goes out as the fall starts: the popped nodes are still above the reels.
    EXPECT_FALSE(atRest());
    // Column c lost its card in row 1 for c = 0 to 3, so the same node must now own row 3 of that
    // column, carry the new code and have its pop flag cleared for the next cascade.
    for (int c = 0; c < 4; ++c) {
        EXPECT_EQ(m->getCardByPos(c, 3), popped[c]) << c;
        EXPECT_EQ(popped[c]->getCode(), 9) << c;
        EXPECT_FALSE(popped[c]->isPop());
    }
    EXPECT_EQ(m->getCardByPos(0, 1), above);  // fell one row
    advance(0.7);
    EXPECT_TRUE(atRest());
    // Both lists must be used up by the drop; leftovers would pop or recode cells again on the
    // next answer.
    EXPECT_TRUE(slot->getSpin().newSymbols.empty());
    EXPECT_TRUE(slot->getSpin().winningCells.empty());
}

// Without "viewLine" and "newView" nothing can pop, yet the chain must still ask for its next
// step. The wait is measured from the answer to that request.
TEST_F(SlotThemeTest, ACascadeAnswerWithoutCellsWaitsTwoSecondsBeforeTheDrop) {
    slot = table(roomState(), 9);
    spin();
    answer(cascade(R"({"totalMoney":122500,"getMoney":0,"viewSet":)" + view(20, 0) + "}"));
    const size_t sent = requests().size();
    double waited = 0;
    while (requests().size() == sent && waited < 10) {
        runFrames(1);
        // Counts every frame as 0.025 s, so the loop gives up after about ten seconds.
        waited += 0.025;
    }
    ASSERT_EQ(requests().size(), sent + 1);
    // The landing and the queue's steps, then the pause without pops.
    EXPECT_GT(waited, 2.0);
    // The upper bound leaves 1.5 s for the landing and the queue, which catches a pause that is
    // run twice.
    EXPECT_LT(waited, 3.5);
    advance(1);
    EXPECT_TRUE(atRest());
}

// The new codes go to points 0, 5, 10 and 15, which is column 0 in rows 0 to 3. The nodes pushed
// out of column 4 come back there, so no card is created or lost.
TEST_F(SlotThemeTest, AShiftMovesEveryColumnRightAndWrapsColumnFourWithTheNewCodes) {
    slot = table(roomState(), 13);  // "Pirates"
    spin();
    answer(cascade(R"({"totalMoney":122500,"getMoney":100,"viewSet":)" + view(20, 0) +
                   R"(,"viewLine":[{"lineNo":1,"areaArray":"5,6,7"}],)" +
                   R"("newView":[{"Point":0,"value":11},{"Point":5,"value":11},{"Point":10,"value":11},)" +
                   R"({"Point":15,"value":11}]})"));
    SlotMachine* m = slot->getMachine();
    // Remembers nodes, not codes: identical codes could hide a shift that only rewrote the symbols
    // and left the nodes in place.
    Card* lastColumn[4];
    Card* firstColumn[4];
    for (int row = 0; row < 4; ++row) {
        lastColumn[row] = m->getCardByPos(4, row);
        firstColumn[row] = m->getCardByPos(0, row);
    }
    const size_t sent = requests().size();
    for (int i = 0; i < 400 && requests().size() == sent; ++i) runFrames(1);
    ASSERT_EQ(requests().size(), sent + 1);
    // Two more frames show that the end of the shift asks once and not again on the following
    // frames.
    runFrames(2);
    EXPECT_EQ(requests().size(), sent + 1);
    for (int row = 0; row < 4; ++row) {
        EXPECT_EQ(m->getCardByPos(0, row), lastColumn[row]) << row;
        EXPECT_EQ(m->getCardByPos(1, row), firstColumn[row]) << row;
        EXPECT_EQ(lastColumn[row]->getCode(), 11) << row;
        // The model's code must change together with the node's; row * 5 is the index of column 0
        // in that row.
        EXPECT_EQ(m->getCodeByindex(row * 5), 11) << row;
    }
    EXPECT_TRUE(atRest());
    // The wave is gone.
    for (engine::Node* c : m->getChildren()) EXPECT_EQ(dynamic_cast<engine::Sprite*>(c), nullptr);
}

TEST_F(SlotThemeTest, AStickyWildKeptThreeSpinsIsPlacedOnceAndLeavesOnTheFourth) {
    slot = table(roomState(), 14);  // "GWTW"
    // Plays one whole spin whose answer differs only in "wildSet". The caller still has to advance
    // the clock so that the reels land and the queue finishes before the next call.
    auto result = [&](const std::string& wilds) {
        spin();
        answer(gameEnd("0001", R"({"totalMoney":122500,"getMoney":0,"viewSet":)" + view(15, 0) +
                                   R"(,"wildSet":)" + wilds + "}"));
    };
    // Without wilds there is no layer, and the steps go on at once.
    result("[]");
    advance(3);
    EXPECT_EQ(wilds(), nullptr);
    EXPECT_TRUE(slot->isSpinButtonEnabled());

    // Cell 7 is listed twice on purpose; the layer must still get a single child.
    result(R"([{"point":7},{"point":7}])");
    for (int i = 0; i < 200 && !wilds(); ++i) runFrames(1);
    ASSERT_NE(wilds(), nullptr);
    ASSERT_EQ(wilds()->getChildren().size(), 1u);
    // Each wild is tagged with its cell index, which is how a later answer finds the one already
    // standing there.
    engine::Node* wild = wilds()->getChildByTag(7);
    ASSERT_NE(wild, nullptr);
    // The anchor 0.5, 0.5 asks for the middle of the cell; the wild rests 5 left of it and 5 above
    // it, slightly enlarged.
    const engine::Vec2 at = slot->getMachine()->getCardPosbyIndex(7, {0.5f, 0.5f});
    advance(3);
    EXPECT_TRUE(slot->isSpinButtonEnabled());
    EXPECT_NEAR(wild->getPositionX(), at.x - 5, 0.01);
    EXPECT_NEAR(wild->getPositionY(), at.y + 5, 0.01);
    EXPECT_FLOAT_EQ(wild->getScaleX(), 1.05f);
    // Two more spins with the same cell make three in all. The pointer check matters beyond the
    // count: removing the wild and adding a new one would also leave one child.
    for (int kept = 0; kept < 2; ++kept) {
        result(R"([{"point":7}])");
        advance(4);
        ASSERT_EQ(wilds()->getChildren().size(), 1u);
        EXPECT_EQ(wilds()->getChildByTag(7), wild);
    }
    // Point 99 is no cell of the table, so this list amounts to an empty one: the old wild goes
    // and no new one comes. The layer itself remains, which is why wilds() can be dereferenced.
    result(R"([{"point":99}])");
    advance(4);
    EXPECT_TRUE(wilds()->getChildren().empty());
    EXPECT_TRUE(slot->isSpinButtonEnabled());
}

TEST_F(SlotThemeTest, TheLanternMeterShowsTheRoomFillsAndEmptiesAfterTheSpinWhenFull) {
    // Taps on the jackpot panel go on to the free seat behind it; its invitation panel would take the next.
    SlotScreens::setFactory(SlotScreens::Screen::InviteFriends,
                            [](const SlotScreens::Args&) -> engine::Node* { return nullptr; });
    // The meter starts from the room's own numbers, before any spin: 7 of 10 gives the label
    // "7/10" and a bar at 70 percent.
    slot = table(roomState(R"(,"loongjackpotNum":7,"loongjackpotNumMax":10)"), 5);  // "dragon"
    EXPECT_EQ(text("dragon_jackpot_lbl"), "7/10");
    auto* bar = dynamic_cast<engine::LoadingBar*>(node("dragon_jackpot_progress"));
    ASSERT_NE(bar, nullptr);
    EXPECT_FLOAT_EQ(bar->getPercent(), 70);
    // The rule tip shows once at the start for five seconds; a tap toggles it.
    engine::Node* rule = node("jackpot_rule");
    EXPECT_TRUE(rule->isVisible());
    EXPECT_NE(text("txt_jackpot_rule").find("10"), std::string::npos);
    // Just past the five seconds, so the tip has closed by itself and the next tap must open it
    // again.
    advance(5.1);
    EXPECT_FALSE(rule->isVisible());
    ASSERT_TRUE(InputSimulator::tap("Jackpot_panel"));
    runFrames(1);
    EXPECT_TRUE(rule->isVisible());
    ASSERT_TRUE(InputSimulator::tap("Jackpot_panel"));
    runFrames(1);
    EXPECT_FALSE(rule->isVisible());

    // Puts a card with code 4000 into the view that the reels land on.
    std::string viewSet = with(view(15, 0), R"({"cardId":3})", R"({"cardId":4000})");
    spin();
    answer(gameEnd("0001", R"({"totalMoney":122500,"getMoney":0,"loongjackpotNum":10,"loongjackpotNumMax":10,)"
                           R"("viewSet":)" + viewSet + "}"));
    // The step is caught on its first frames, because the timings below are counted from its
    // start.
    for (int i = 0; i < 200 && slot->getQueue().current() != "TypeDragonJackpot"; ++i) runFrames(1);
    ASSERT_EQ(slot->getQueue().current(), "TypeDragonJackpot");
    EXPECT_NE(slot->getChildByTag(Slot::kLanternFireTag), nullptr);
    // The answer already said 10, but the label must keep the old count until the lanterns have
    // had their time; 1.45 s into the step it shows the new one.
    EXPECT_EQ(text("dragon_jackpot_lbl"), "7/10");
    advance(1.45);
    EXPECT_EQ(text("dragon_jackpot_lbl"), "10/10");
    EXPECT_FLOAT_EQ(bar->getPercent(), 100);
    // The step ends 2.0 s after its start, the pause after it.
    advance(0.5);
    // 1.45 + 0.5 = 1.95 s, still inside the step; the next 0.15 s brings it to 2.1 s, past the
    // end.
    EXPECT_EQ(slot->getQueue().current(), "TypeDragonJackpot");
    advance(0.15);
    EXPECT_NE(slot->getQueue().current(), "TypeDragonJackpot");
    advance(2);
    // Full until "TypeFinish", which empties and redraws it.
    EXPECT_TRUE(slot->isSpinButtonEnabled());
    // Only the count is emptied, the maximum stays: 10/10 becomes 0/10 and the bar follows.
    EXPECT_EQ(text("dragon_jackpot_lbl"), "0/10");
    EXPECT_FLOAT_EQ(bar->getPercent(), 0);
    EXPECT_TRUE(slot->getSpin().lanternPositions.empty());
}

// A maximum of 0 must not be used as a divisor. It must not count as reached either, although 3 is
// above 0: a full meter would be emptied after the spin and the label would turn to "0/0". The
// answer carries no lantern numbers, so the room's values have to survive it.
TEST_F(SlotThemeTest, ALanternMaximumOfZeroShowsNoPercentAndIsNeverFull) {
    slot = table(roomState(R"(,"loongjackpotNum":3,"loongjackpotNumMax":0)"), 5);
    EXPECT_EQ(text("dragon_jackpot_lbl"), "3/0");
    EXPECT_FLOAT_EQ(dynamic_cast<engine::LoadingBar*>(node("dragon_jackpot_progress"))->getPercent(), 0);
    spin();
    answer(gameEnd("0001", R"({"totalMoney":122500,"getMoney":0,"viewSet":)" + view(15, 0) + "}"));
    advance(3);
    EXPECT_EQ(text("dragon_jackpot_lbl"), "3/0");
}

// Calls ShowFreeEffect() directly, without a spin, to look at its two edges: switching on what is
// on, and off what is on.
TEST_F(SlotThemeTest, TheGwtwBackgroundComesAndGoesOnlyOnAChange) {
    slot = table(roomState(), 14);
    engine::Node* panel = node("effect_panel");
    ASSERT_NE(panel, nullptr);
    slot->ShowFreeEffect(true);
    ASSERT_EQ(panel->getChildren().size(), 2u);
    auto* back = dynamic_cast<engine::Sprite*>(panel->getChildren().front());
    ASSERT_NE(back, nullptr);
    // The picture starts with a texture rectangle of width 0 and is unrolled to 720, so its
    // opacity alone would not show whether the opening has run.
    EXPECT_FLOAT_EQ(back->getTextureRect().size.width, 0);
    advance(1.6);
    EXPECT_FLOAT_EQ(back->getTextureRect().size.width, 720);
    EXPECT_EQ(back->getOpacity(), 255);
    slot->ShowFreeEffect(true);
    // The same node must still be in front. A rebuilt background would restart the unrolling in
    // the middle of the free spins.
    EXPECT_EQ(panel->getChildren().front(), back);
    slot->ShowFreeEffect(false);
    // The two nodes are removed after the closing has run, not in the call itself.
    advance(1.1);
    EXPECT_TRUE(panel->getChildren().empty());
    // Other themes have no such background.
    slot = table();
    slot->ShowFreeEffect(true);
    // The flag must stay off too, or the table would believe it has a background to take away
    // later.
    EXPECT_FALSE(slot->isFreeEffectOn());
}

TEST_F(SlotThemeTest, BlueFireWinParticlesAndTheFreeCountFromOutside) {
    slot = table();
    engine::Node* panel = slot->getSlotPanel();
    ZQNotification::post("N_SLOTPANELFIRE");
    // One fire per column, 0.4 s apart, tagged 1 to 5 from the left. Checking that tag t + 1 is
    // absent proves that they start in turn.
    for (int t = 1; t <= 5; ++t) {
        engine::Node* fire = panel->getChildByTag(t);
        ASSERT_NE(fire, nullptr) << t;
        EXPECT_EQ(fire->getLocalZOrder(), 5);
        // The middle of column t: on a panel 500 wide the fires stand at 50, 150, 250, 350 and
        // 450.
        EXPECT_FLOAT_EQ(fire->getPositionX(), panel->getContentSize().width / 5 * (t - 0.5f));
        EXPECT_FLOAT_EQ(fire->getPositionY(), panel->getContentSize().height / 2 - 10);
        EXPECT_EQ(panel->getChildByTag(t + 1), nullptr);
        advance(0.4);
    }
    advance(0.5);
    EXPECT_EQ(panel->getChildByTag(5), nullptr);

    auto* particles = dynamic_cast<engine::ParticleSystem*>(node("win_particle"));
    ASSERT_NE(particles, nullptr);
    ZQNotification::post("N_SLOTJACKPOTEFFECT", engine::BoxedBool::create(false));
    EXPECT_FALSE(particles->isActive());
    // The payload's type counts, not just its value: a boxed integer 1 is not taken for true.
    ZQNotification::post("N_SLOTJACKPOTEFFECT", engine::BoxedInt::create(1));
    EXPECT_FALSE(particles->isActive());
    ZQNotification::post("N_SLOTJACKPOTEFFECT", engine::BoxedBool::create(true));
    EXPECT_TRUE(particles->isActive());

    // An integer sets both the free count and the current one. The boolean sent afterwards has the
    // wrong type and must leave the 5 alone.
    ZQNotification::post("N_SETFREE", engine::BoxedInt::create(5));
    EXPECT_EQ(slot->getSpin().freeCount, 5);
    EXPECT_EQ(slot->getSpin().currentFree, 5);
    ZQNotification::post("N_SETFREE", engine::BoxedBool::create(true));
    EXPECT_EQ(slot->getSpin().freeCount, 5);
}

// The fixtures have to be written before table() builds the cannons from them. The sound calls are
// recorded by the audio engine, so a volley is counted by its effect and not by what is drawn.
TEST_F(SlotThemeTest, CannonsRestWhenBuiltAndFireThreeVolleysOnlyInPirates) {
    // The cannon timelines (they ship with the seats): 41 frames each.
    const std::string cannon = R"({"root":{"type":"node","name":"cannon"},"timeline":{"duration":41,"tracks":[]}})";
    for (const char* f : {"LevelPirates/Connon_ani_B.csb", "LevelPirates/Connon_ani_P.csb", "LevelPirates/Connon_ani_O.csb"})
        writeFixture(f, cannon);
    ZQSound::getInstance()->LoadRecMusic();
    ZQMData::getInstance()->SetEfficIsPlay(true);
    // Counts over the whole record since the engine was created or cleared, so the checks compare
    // with a number taken beforehand and not with zero.
    auto volleys = [] {
        size_t n = 0;
        for (const auto& c : engine::AudioEngine::instance().callsTo("playEffect"))
            if (c.file.find("effic_28") != std::string::npos) ++n;
        return n;
    };
    slot = table(roomState(), 13);
    engine::Node* panel = node("Panel_cannon");
    ASSERT_NE(panel, nullptr);
    ASSERT_EQ(panel->getChildren().size(), 4u);
    EXPECT_EQ(panel->getParent(), slot->getLayoutRoot());
    ZQSound::getInstance()->preloadMusic(13, ZQMData::Multi);
    // Taken after the table is built and its sounds are preloaded, so nothing played on entry is
    // counted as a volley.
    const size_t atRest = volleys();
    for (engine::Node* c : panel->getChildren()) {
        // The timeline is attached from the start but stands at frame 0, so a cannon shows its
        // rest pose until a volley plays it.
        auto* t = dynamic_cast<engine::Timeline*>(c->getActionByTag(Slot::kCannonTag));
        ASSERT_NE(t, nullptr);
        EXPECT_FALSE(t->isPlaying());
        EXPECT_EQ(t->getCurrentFrame(), 0);
    }
    ZQNotification::post("N_SLOTUSEREFFECT", engine::BoxedInt::create(3));
    runFrames(1);
    // The first volley comes within a frame of the notification; the other two follow inside the
    // next 3.5 s.
    EXPECT_EQ(volleys(), atRest + 1);
    auto* t = dynamic_cast<engine::Timeline*>(panel->getChildren().front()->getActionByTag(Slot::kCannonTag));
    ASSERT_NE(t, nullptr);
    EXPECT_TRUE(t->isPlaying());
    // 41 frames are numbered 0 to 40, so the last one is 40.
    EXPECT_EQ(t->getEndFrame(), 40);
    advance(3.5);
    EXPECT_EQ(volleys(), atRest + 3);
    // A new call stops the volleys still to come.
    ZQNotification::post("N_SLOTUSEREFFECT", engine::BoxedInt::create(2));
    runFrames(1);
    ZQNotification::post("N_SLOTUSEREFFECT", engine::BoxedInt::create(0));
    advance(3);
    EXPECT_EQ(volleys(), atRest + 5);

    slot = table(roomState(), 9);
    // Earlier volleys are still in the record, so the second table needs its own starting number.
    const size_t before = volleys();
    ZQNotification::post("N_SLOTUSEREFFECT", engine::BoxedInt::create(3));
    advance(3.5);
    EXPECT_EQ(volleys(), before);
}

TEST_F(SlotThemeTest, ChristmasLightsBlinkWithNeighboursAlternating) {
    // "christmas" plays on the normal table, with its "pel_light" row.
    slot = table(roomState(), 11);
    engine::Node* panel = node("pel_light");
    ASSERT_NE(panel, nullptr);
    advance(0.5);  // the entry ends and the blinking starts
    // Writes the row as one digit per light in child order, so a whole pattern can be compared at
    // once and a wrong light shows in the failure text.
    auto shown = [&] {
        std::string out;
        for (engine::Node* light : panel->getChildren()) out += light->isVisible() ? "1" : "0";
        return out;
    };
    auto* image = dynamic_cast<engine::ImageView*>(panel->getChildren().front());
    ASSERT_NE(image, nullptr);
    // The blend is set on the sprite inside the image widget, so the test has to reach through the
    // widget to see it.
    engine::Sprite* first = image->getSprite();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->getBlendFunc().src, engine::BlendFactor::DstColor);
    EXPECT_EQ(first->getBlendFunc().dst, engine::BlendFactor::One);
    const std::string a1 = shown();
    advance(1.0);
    const std::string a2 = shown();
    // Two changes of 1.0 s bring the first pattern back, so the blink has a period of two seconds.
    advance(1.0);
    EXPECT_EQ(a1, "101010101010");
    EXPECT_EQ(a2, "010101010101");
    EXPECT_EQ(shown(), a1);
}

} // namespace
