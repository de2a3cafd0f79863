/*
 * Runs action kinds on a node and compares snapshots of its state with expected ones. Table rows
 * hold a factory and the expected looks; a loop sets the start look, runs the action, steps frames
 * and compares, then does the same with the reverse if there is one. Forty frames make one second,
 * so the frame counts follow from the durations. Separate tests cover actions that overlap, change
 * pace, never end or cannot be built, and flips on a real sprite.
 */
#include <functional>
#include <string>
#include <vector>

#include "engine/scene/Sprite.h"
#include "tests/engine/actions/ActionTestSupport.h"

namespace {

using namespace engine;
using actiontest::ActionTest;
using actiontest::Mirror;

// Everything an action can change on a node.
struct Look {
    // The defaults double as the common start state. They sit away from zero and from the limits,
    // so that relative and absolute forms give different results and a change in either direction
    // shows.
    float x = 10, y = 20, scaleX = 1, scaleY = 1, rotation = 0;
    int opacity = 200, r = 100, g = 150, b = 200;
    bool visible = true, flippedX = false, flippedY = false;
};

Look lookOf(const Mirror* n) {
    Look l;
    l.x = n->getPositionX();
    l.y = n->getPositionY();
    l.scaleX = n->getScaleX();
    l.scaleY = n->getScaleY();
    l.rotation = n->getRotation();
    l.opacity = n->getOpacity();
    l.r = n->getColor().r;
    l.g = n->getColor().g;
    l.b = n->getColor().b;
    l.visible = n->isVisible();
    l.flippedX = n->flippedX;
    l.flippedY = n->flippedY;
    return l;
}

void applyLook(Mirror* n, const Look& l) {
    n->setPosition(l.x, l.y);
    n->setScale(l.scaleX, l.scaleY);
    n->setRotation(l.rotation);
    // Look keeps channels as int, so values must lie in 0 to 255 or this cast would wrap them.
    n->setOpacity(static_cast<uint8_t>(l.opacity));
    n->setColor(Color3B(static_cast<uint8_t>(l.r), static_cast<uint8_t>(l.g), static_cast<uint8_t>(l.b)));
    n->setVisible(l.visible);
    n->flippedX = l.flippedX;
    n->flippedY = l.flippedY;
}

void expectLook(const Look& got, const Look& want, const std::string& when) {
    SCOPED_TRACE(when);
    // Positions, scales and angles come from summed float steps and get a tolerance; the integer
    // channels and flags below must match exactly.
    EXPECT_NEAR(got.x, want.x, 1e-3f);
    EXPECT_NEAR(got.y, want.y, 1e-3f);
    EXPECT_NEAR(got.scaleX, want.scaleX, 1e-4f);
    EXPECT_NEAR(got.scaleY, want.scaleY, 1e-4f);
    EXPECT_NEAR(got.rotation, want.rotation, 1e-3f);
    EXPECT_EQ(got.opacity, want.opacity);
    EXPECT_EQ(got.r, want.r);
    EXPECT_EQ(got.g, want.g);
    EXPECT_EQ(got.b, want.b);
    EXPECT_EQ(got.visible, want.visible);
    EXPECT_EQ(got.flippedX, want.flippedX);
    EXPECT_EQ(got.flippedY, want.flippedY);
}

// Starts from the default look, so a row names just the fields that differ and the comparison
// still proves that the other fields stayed untouched.
Look with(std::function<void(Look&)> change) {
    Look l;
    change(l);
    return l;
}

class ActionKindsTest : public ActionTest {};

// Every interval kind over one second from the same start: half way, at the end,
// a clone on a second node, and the reverse (where there is one) run afterwards.
TEST_F(ActionKindsTest, IntervalKindsReachTheirPointsAndReverse) {
    struct Case {
        const char* name;
        // A factory instead of a finished action, so that the loop creates the action right before
        // it takes hold of it.
        std::function<ActionInterval*()> make;
        // Half is the state after 20 frames, or 0.5 s. The jump adds its full height there: 20 +
        // 40 = 60. The cubic curve weighs its points 1/8, 3/8, 3/8, 1/8, so "bezier by" gives x =
        // 10 + 37.5 + 12.5 = 60 and y = 20 + 37.5 + 37.5 = 95. Ease-in at rate 2 has covered 0.5
        // squared, a quarter of the way: 10 + 25 = 35.
        Look half, end;
        bool reversible;
        // Read only when reversible is true; rows without a reverse leave it at the defaults.
        Look afterReverse;
    };
    const Look start;
    // Fades begin at the current opacity, not at an extreme: "fade in" goes from 200 to 255, and
    // its midpoint 227.5 is expected as 228. Its reverse is a fade to 0, so it does not bring back
    // the 200. By forms undo their own offset and return to the start, while to forms do not know
    // where they began and give no reverse. "Repeat" has finished two of its four runs at half
    // time: 10 + 2 * 25 = 60.
    const Case cases[] = {
        {"move to", [] { return Move::to(1, {110, 70}); }, with([](Look& l) { l.x = 60; l.y = 45; }),
         with([](Look& l) { l.x = 110; l.y = 70; }), false, {}},
        {"move by", [] { return Move::by(1, {100, -20}); }, with([](Look& l) { l.x = 60; l.y = 10; }),
         with([](Look& l) { l.x = 110; l.y = 0; }), true, start},
        {"scale to", [] { return Scale::to(1, 3, 5); }, with([](Look& l) { l.scaleX = 2; l.scaleY = 3; }),
         with([](Look& l) { l.scaleX = 3; l.scaleY = 5; }), false, {}},
        {"scale by", [] { return Scale::by(1, 3); }, with([](Look& l) { l.scaleX = l.scaleY = 2; }),
         with([](Look& l) { l.scaleX = l.scaleY = 3; }), true, start},
        {"rotate by", [] { return Rotate::by(1, 90); }, with([](Look& l) { l.rotation = 45; }),
         with([](Look& l) { l.rotation = 90; }), true, start},
        {"fade in", [] { return Fade::in(1); }, with([](Look& l) { l.opacity = 228; }),
         with([](Look& l) { l.opacity = 255; }), true, with([](Look& l) { l.opacity = 0; })},
        {"fade out", [] { return Fade::out(1); }, with([](Look& l) { l.opacity = 100; }),
         with([](Look& l) { l.opacity = 0; }), true, with([](Look& l) { l.opacity = 255; })},
        {"fade to", [] { return Fade::to(1, 100); }, with([](Look& l) { l.opacity = 150; }),
         with([](Look& l) { l.opacity = 100; }), false, {}},
        {"tint to", [] { return Tint::to(1, Color3B(0, 50, 255)); },
         with([](Look& l) { l.r = 50; l.g = 100; l.b = 228; }), with([](Look& l) { l.r = 0; l.g = 50; l.b = 255; }),
         false, {}},
        // blue clamps at 255 on the way out, so the way back ends 5 short
        {"tint by", [] { return Tint::by(1, -100, 100, 60); }, with([](Look& l) { l.r = 50; l.g = 200; l.b = 230; }),
         with([](Look& l) { l.r = 0; l.g = 250; l.b = 255; }), true, with([](Look& l) { l.b = 195; })},
        {"jump by", [] { return Jump::by(1, {100, 0}, 40, 1); }, with([](Look& l) { l.x = 60; l.y = 60; }),
         with([](Look& l) { l.x = 110; }), true, start},
        {"jump to", [] { return Jump::to(1, {110, 20}, 40, 1); }, with([](Look& l) { l.x = 60; l.y = 60; }),
         with([](Look& l) { l.x = 110; }), false, {}},
        {"two jumps land half way", [] { return Jump::by(1, {100, 0}, 40, 2); }, with([](Look& l) { l.x = 60; }),
         with([](Look& l) { l.x = 110; }), true, start},
        {"bezier by", [] { return Bezier::by(1, {0, 100}, {100, 100}, {100, 0}); },
         with([](Look& l) { l.x = 60; l.y = 95; }), with([](Look& l) { l.x = 110; }), true, start},
        {"bezier to", [] { return Bezier::to(1, {10, 120}, {110, 120}, {110, 20}); },
         with([](Look& l) { l.x = 60; l.y = 95; }), with([](Look& l) { l.x = 110; }), false, {}},
        {"delay", [] { return Delay::create(1); }, start, start, true, start},
        {"sequence of by forms",
         [] { return Sequence::create({Move::by(0.5f, {100, 0}), Rotate::by(0.5f, 90)}); },
         with([](Look& l) { l.x = 110; }), with([](Look& l) { l.x = 110; l.rotation = 90; }), true, start},
        {"parallel of by forms",
         [] { return Parallel::create({Move::by(1, {100, 0}), Rotate::by(0.5f, 90)}); },
         with([](Look& l) { l.x = 60; l.rotation = 90; }), with([](Look& l) { l.x = 110; l.rotation = 90; }), true,
         start},
        {"repeat", [] { return Repeat::create(Move::by(0.25f, {25, 0}), 4); }, with([](Look& l) { l.x = 60; }),
         with([](Look& l) { l.x = 110; }), true, start},
        {"eased", [] { return Ease::in(Move::by(1, {100, 0}), 2); }, with([](Look& l) { l.x = 35; }),
         with([](Look& l) { l.x = 110; }), true, start},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The twin runs a clone at the same time as the original. If the two shared progress or a
        // target, one of the nodes would miss its end look.
        Mirror* twin = Mirror::create();
        scene->addChild(twin);
        // The node is reused from row to row, so its state must be reset here, or the previous
        // row's end would become this row's start.
        applyLook(node, start);
        applyLook(twin, start);
        RefPtr<ActionInterval> action(c.make());  // outlives its run, for the reverse
        node->runAction(action.get());
        twin->runAction(action->clone());
        runFrames(20);
        expectLook(lookOf(node), c.half, "half way");
        runFrames(20);
        expectLook(lookOf(node), c.end, "end");
        expectLook(lookOf(twin), c.end, "clone");
        EXPECT_EQ(node->getNumberOfRunningActions(), 0u);

        // Asked for after the run is over, so the reverse must depend on the action's settings and
        // not on a run still being in progress.
        ActionInterval* back = action->reverse();
        EXPECT_EQ(back != nullptr, c.reversible);
        if (back) {
            // The node still stands at the end look, and that is where the reverse sets out from.
            node->runAction(back);
            runFrames(40);
            expectLook(lookOf(node), c.afterReverse, "after reverse");
        }
        // Takes the twin off the stage so that twins do not pile up in the scene over the rows.
        twin->removeFromParent();
    }
}

TEST_F(ActionKindsTest, InstantKindsTakeEffectOnTheirFirstFrame) {
    struct Case {
        const char* name;
        std::function<ActionInstant*()> make;
        Look before, after;
        bool reversible;
        Look afterReverse;
    };
    // A default Look is visible and not flipped, so it serves both as the start of most rows and
    // as what their reverses restore.
    const Look shown;
    const Look hidden = with([](Look& l) { l.visible = false; });
    const Case cases[] = {
        {"show", [] { return Visibility::show(); }, hidden, shown, true, hidden},
        {"hide", [] { return Visibility::hide(); }, shown, hidden, true, shown},
        {"toggle", [] { return Visibility::toggle(); }, shown, hidden, true, shown},
        {"place", [] { return Place::at({5, 6}); }, shown, with([](Look& l) { l.x = 5; l.y = 6; }), false, {}},
        {"flip x", [] { return Flip::x(true); }, shown, with([](Look& l) { l.flippedX = true; }), true, shown},
        {"flip y", [] { return Flip::y(true); }, shown, with([](Look& l) { l.flippedY = true; }), true, shown},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        applyLook(node, c.before);
        RefPtr<ActionInstant> action(c.make());
        node->runAction(action.get());
        // runAction alone must not touch the node; the change comes with the next frame's update.
        expectLook(lookOf(node), c.before, "before the frame");
        runFrames(1);
        expectLook(lookOf(node), c.after, "after one frame");
        EXPECT_EQ(node->getNumberOfRunningActions(), 0u);
        // Place gives null here because it does not keep the old position. Toggle undoes itself by
        // toggling once more.
        ActionInstant* back = action->reverse();
        EXPECT_EQ(back != nullptr, c.reversible);
        if (back) {
            node->runAction(back);
            runFrames(1);
            expectLook(lookOf(node), c.afterReverse, "after reverse");
        }
    }
}

// Relative moves have to add their own step to the current position. If each wrote its start plus
// its offset, the last one to run would wipe out the others.
TEST_F(ActionKindsTest, RelativeMovesRunningTogetherAddUp) {
    node->setPosition(0, 0);
    node->runAction(Move::by(1, {100, 0}));
    node->runAction(Move::by(1, {0, 40}));
    node->runAction(Jump::by(1, {20, 0}, 30, 1));
    runFrames(20);
    // Half of 100 from the move plus half of 20 from the jump.
    EXPECT_NEAR(node->getPositionX(), 60.0f, 1e-3f);
    EXPECT_NEAR(node->getPositionY(), 50.0f, 1e-3f);  // 20 of the move, 30 of the hop
    runFrames(20);
    EXPECT_NEAR(node->getPositionX(), 120.0f, 1e-3f);
    // The hop is back at height zero, which leaves the 40 of the second move.
    EXPECT_NEAR(node->getPositionY(), 40.0f, 1e-3f);
}

TEST_F(ActionKindsTest, TimeScaleChangesPaceWhileRunning) {
    node->setPosition(0, 0);
    // The raw pointer is used again below while the action runs; the node's running action keeps
    // the object alive until then.
    auto* fast = TimeScale::create(Move::to(1, {100, 0}), 2);
    node->runAction(fast);
    // Ten frames are 0.25 s, and at factor 2 that is 0.5 s of the move.
    runFrames(10);
    EXPECT_NEAR(node->getPositionX(), 50.0f, 1e-3f);
    // The new factor applies from here on and leaves the progress so far alone: 20 frames at 0.5
    // add 0.25 s, so x goes from 50 to 75.
    fast->setFactor(0.5f);
    runFrames(20);
    EXPECT_NEAR(node->getPositionX(), 75.0f, 1e-3f);
    // The remaining 0.25 s of the move takes 0.5 s at this pace, or 20 frames. The action must
    // still be running after 19 and be gone after one more.
    runFrames(19);
    EXPECT_EQ(node->getNumberOfRunningActions(), 1u);
    runFrames(1);
    EXPECT_EQ(node->getNumberOfRunningActions(), 0u);
    EXPECT_EQ(node->getPositionX(), 100.0f);
}

TEST_F(ActionKindsTest, LoopNeverEndsAndRestartsFromWhereItIs) {
    node->setPosition(0, 0);
    node->runAction(Loop::create(Move::by(0.5f, {10, 0})));
    // 100 frames are 2.5 s, five runs of 0.5 s with 10 units each. Each run starts from where the
    // last one ended, so the distance grows instead of jumping back to 0.
    runFrames(100);
    EXPECT_NEAR(node->getPositionX(), 50.0f, 1e-2f);
    EXPECT_EQ(node->getNumberOfRunningActions(), 1u);
}

// Factories answer unusable input with null, so callers can test the result. A list holding only
// null entries counts as empty.
TEST_F(ActionKindsTest, BadArgumentsGiveNoAction) {
    EXPECT_EQ(Sequence::create({nullptr, nullptr}), nullptr);
    EXPECT_EQ(Parallel::create(std::vector<FiniteTimeAction*>{}), nullptr);
    EXPECT_EQ(Repeat::create(nullptr, 2), nullptr);
    EXPECT_EQ(Loop::create(nullptr), nullptr);
    EXPECT_EQ(TimeScale::create(nullptr, 2), nullptr);
    EXPECT_EQ(Ease::in(nullptr, 2), nullptr);
    EXPECT_EQ(Call::create(nullptr), nullptr);
    // Undoing a scale by 0 would need a factor of 1/0, so there is no reverse.
    EXPECT_EQ(Scale::by(1, 0)->reverse(), nullptr);
    // A move, a call and a place in one sequence: the place has no reverse, so neither has the whole.
    EXPECT_EQ(Sequence::create({Move::by(1, {1, 1}), Call::create([] {}), Place::at({0, 0})})->reverse(), nullptr);
}

} // namespace

namespace {

class FlipOnSpriteTest : public actiontest::ActionTest {};

TEST_F(FlipOnSpriteTest, FlipReachesASprite) {
    engine::Sprite* sprite = engine::Sprite::create();
    scene->addChild(sprite);
    // The second flip comes after 0.1 s, which is frame 4. After one frame only x may be flipped;
    // three more frames reach the y flip.
    sprite->runAction(engine::Sequence::create({engine::Flip::x(true), engine::Delay::create(0.1f), engine::Flip::y(true)}));
    runFrames(1);
    EXPECT_TRUE(sprite->isFlippedX());
    EXPECT_FALSE(sprite->isFlippedY());
    runFrames(3);
    EXPECT_TRUE(sprite->isFlippedY());
}

} // namespace
