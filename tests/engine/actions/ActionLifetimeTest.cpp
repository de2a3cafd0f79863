#include <functional>
#include <string>

#include "tests/engine/actions/ActionTestSupport.h"

namespace {

using namespace engine;
using actiontest::ActionTest;
using actiontest::Probe;

class ActionLifetimeTest : public ActionTest {};

// The node's own action removes it (or its parent) at 0.1 s. The node lives through
// the call, is gone when the frame's actions are done, and nothing later runs.
TEST_F(ActionLifetimeTest, ActionThatRemovesItsNodeOrParent) {
    enum class How { CallRemovesNode, CallRemovesParent, DetachPart };
    for (How how : {How::CallRemovesNode, How::CallRemovesParent, How::DetachPart}) {
        SCOPED_TRACE(static_cast<int>(how));
        bool destroyed = false, parentDestroyed = false, later = false, aliveInCall = false;
        Probe* parent = Probe::create(&parentDestroyed);
        Probe* victim = Probe::create(&destroyed);
        scene->addChild(parent);
        parent->addChild(victim);
        // A second action on the same node, and one on a sibling that outlives it.
        victim->runAction(Loop::create(Rotate::by(1, 360)));
        Node* sibling = Node::create();
        scene->addChild(sibling);
        sibling->runAction(Move::by(1, {100, 0}));

        FiniteTimeAction* remove = nullptr;
        if (how == How::DetachPart) {
            remove = Detach::create();
        } else {
            Node* gone = how == How::CallRemovesNode ? static_cast<Node*>(victim) : parent;
            remove = Call::create([&, gone] {
                gone->removeFromParent();
                aliveInCall = !destroyed;
            });
        }
        victim->runAction(Sequence::create({Delay::create(0.1f), remove, Delay::create(0.1f),
                                            Call::create([&] { later = true; })}));
        runFrames(3);
        EXPECT_FALSE(destroyed);
        runFrames(1);
        EXPECT_TRUE(destroyed);
        if (how != How::DetachPart) {
            EXPECT_TRUE(aliveInCall);
        }
        EXPECT_EQ(parentDestroyed, how == How::CallRemovesParent);
        runFrames(10);
        EXPECT_FALSE(later);
        EXPECT_NEAR(sibling->getPositionX(), 35.0f, 1e-3f);
        if (!parentDestroyed) parent->removeFromParent();
        sibling->removeFromParent();
    }
}

// The same from inside a loop, a repeat and an ease: the wrappers hold nothing dead.
TEST_F(ActionLifetimeTest, RemovalFromInsideWrappedSequences) {
    using Wrap = std::function<Action*(ActionInterval*)>;
    const Wrap wraps[] = {
        [](ActionInterval* a) { return Loop::create(a); },
        [](ActionInterval* a) { return Repeat::create(a, 5); },
        [](ActionInterval* a) { return Ease::bounceOut(a); },
        [](ActionInterval* a) { return TimeScale::create(a, 2); },
    };
    for (const Wrap& wrap : wraps) {
        bool destroyed = false;
        Probe* victim = Probe::create(&destroyed);
        scene->addChild(victim);
        victim->runAction(wrap(Sequence::create({Delay::create(0.5f), Detach::create(), Move::by(0.5f, {1, 1})})));
        runFrames(40);
        EXPECT_TRUE(destroyed);
    }
}

TEST_F(ActionLifetimeTest, ActionsDieWithCleanupAndWaitWithoutIt) {
    RefPtr<Node> held(node);
    RefPtr<Action> loop(Loop::create(Move::by(1, {40, 0})));
    node->setPosition(0, 0);
    node->runAction(loop.get());
    runFrames(10);

    // Without clean-up: kept, paused while off stage, resumed on return.
    node->removeFromParentAndCleanup(false);
    runFrames(10);
    EXPECT_NEAR(node->getPositionX(), 10.0f, 1e-3f);
    EXPECT_EQ(node->getNumberOfRunningActions(), 1u);
    scene->addChild(node);
    runFrames(10);
    EXPECT_NEAR(node->getPositionX(), 20.0f, 1e-3f);

    // With clean-up: gone at once, and the manager lets go of it.
    node->removeFromParentAndCleanup(true);
    EXPECT_EQ(node->getNumberOfRunningActions(), 0u);
    runFrames(1);
    EXPECT_EQ(loop->getReferenceCount(), 1u);
    scene->addChild(node);
    runFrames(10);
    EXPECT_NEAR(node->getPositionX(), 20.0f, 1e-3f);
}

TEST_F(ActionLifetimeTest, TagsPickActionsAmongSeveralOnOneNode) {
    node->setPosition(0, 0);
    Action* move = Move::to(1, {100, 0});
    move->setTag(1);
    Action* turn = Rotate::by(1, 90);
    turn->setTag(2);
    Action* fade = Fade::out(1);
    fade->setTag(2);
    node->runAction(move);
    node->runAction(turn);
    node->runAction(fade);
    node->runAction(Scale::to(1, 2));
    EXPECT_EQ(node->getActionByTag(1), move);
    EXPECT_EQ(node->getActionByTag(2), turn);
    EXPECT_EQ(node->getActionByTag(3), nullptr);
    EXPECT_EQ(node->getNumberOfRunningActions(), 4u);

    runFrames(20);
    node->stopActionByTag(1);
    node->stopActionByTag(2);  // the first with the tag only
    EXPECT_EQ(node->getActionByTag(1), nullptr);
    EXPECT_EQ(node->getActionByTag(2), fade);
    runFrames(20);
    EXPECT_NEAR(node->getPositionX(), 50.0f, 1e-3f);
    EXPECT_NEAR(node->getRotation(), 45.0f, 1e-3f);
    EXPECT_EQ(node->getOpacity(), 0);
    EXPECT_EQ(node->getScale(), 2.0f);
    EXPECT_EQ(node->getActionByTag(2), nullptr);  // finished actions leave too
    EXPECT_EQ(node->getNumberOfRunningActions(), 0u);
}

// A node made and given actions off stage: they wait until it enters.
TEST_F(ActionLifetimeTest, ActionsOfANodeOffStageWaitForIt) {
    RefPtr<Node> later(Node::create());
    later->runAction(Move::by(1, {100, 0}));
    runFrames(20);
    EXPECT_EQ(later->getPositionX(), 0.0f);
    scene->addChild(later.get());
    runFrames(20);
    EXPECT_NEAR(later->getPositionX(), 50.0f, 1e-3f);
}

} // namespace
