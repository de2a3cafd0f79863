/*
 * Checks which listeners hear a simulated touch or key press, and in what order. The fixture
 * starts a scene, `layer` hangs nodes with touch listeners on it, and InputSimulator sends input
 * that the Director's dispatcher hands to those listeners. Callbacks append to one shared `log`
 * string, so a single comparison proves both the order of the calls and the absence of unwanted
 * ones. Listeners have to be registered before the input is sent, because each test reads the log
 * straight afterwards.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/core/Director.h"
#include "engine/input/EventDispatcher.h"
#include "engine/input/InputSimulator.h"
#include "engine/scene/Scene.h"
#include "tests/support/EngineTest.h"

using namespace engine;

namespace {

class InputTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        scene = Scene::create();
        Director::getInstance()->runWithScene(scene);
    }
    // A full-screen node with a listener that claims touches inside its content
    // and appends its name to `log` for each phase.
    Node* layer(const std::string& name, int z, bool swallow) {
        Node* n = Node::create();
        n->setName(name);
        n->setContentSize({720, 1280});
        scene->addChild(n, z);
        auto* l = TouchListener::create();
        l->setSwallowTouches(swallow);
        l->onTouchBegan = [this, name, n](Touch* t) {
            Vec2 p = n->convertToNodeSpace(t->getLocation());
            // The size is read at touch time, so a test may shrink the node after `layer` returns
            // and the claimed area shrinks with it.
            if (!Rect(0, 0, n->getContentSize().width, n->getContentSize().height).containsPoint(p)) return false;
            log += name + ":began ";
            return true;
        };
        l->onTouchEnded = [this, name](Touch*) { log += name + ":ended "; };
        Director::getInstance()->getEventDispatcher()->addListenerWithSceneGraphPriority(l, n);
        return n;
    }
    Scene* scene = nullptr;
    std::string log;
};

// The tap at (50, 50) lies inside the 100x100 button too, so it is the popup's swallowing, not a
// missed hit, that keeps "button" out of the log.
TEST_F(InputTest, SwallowingPopupHidesTheButtonBelow) {
    Node* button = layer("button", 0, true);
    button->setContentSize({100, 100});
    layer("popup", 5, true);
    InputSimulator::tapAt({50, 50});
    EXPECT_EQ(log, "popup:began popup:ended ");
}

TEST_F(InputTest, NonSwallowingListenerAboveLetsBothSeeTheTouch) {
    layer("below", 0, true);
    layer("above", 1, false);
    InputSimulator::tapAt({10, 10});
    EXPECT_EQ(log, "above:began below:began above:ended below:ended ");
}

TEST_F(InputTest, OrderFollowsDrawingOrderAcrossNestedTrees) {
    Node* back = layer("back", 1, false);
    Node* child = Node::create();
    child->setName("inner");
    child->setContentSize({720, 1280});
    back->addChild(child, 0);
    auto* l = TouchListener::create();
    l->onTouchBegan = [this](Touch*) {
        log += "inner:began ";
        // Returning false declines the touch, which the dispatcher then offers to the next
        // listener, here "back".
        return false;
    };
    Director::getInstance()->getEventDispatcher()->addListenerWithSceneGraphPriority(l, child);
    layer("front", 2, false);
    // A press without a release, so no "ended" entries appear although front and back claim the
    // touch.
    InputSimulator::press({5, 5});
    // front (z 2) is drawn last, then back's child, then back itself.
    EXPECT_EQ(log, "front:began inner:began back:began ");
}

TEST_F(InputTest, FixedPrioritiesBracketTheSceneGraph) {
    layer("graph", 0, false);
    auto fixed = [this](const std::string& name, int priority) {
        auto* l = TouchListener::create();
        l->onTouchBegan = [this, name](Touch*) {
            log += name + " ";
            return false;
        };
        Director::getInstance()->getEventDispatcher()->addListenerWithFixedPriority(l, priority);
    };
    // Registered before "early" on purpose: the expected order can then come from the priorities
    // alone, with -5 ahead of the scene graph and 5 behind it.
    fixed("late", 5);
    fixed("early", -5);
    InputSimulator::press({1, 1});
    EXPECT_EQ(log, "early graph:began late ");
}

TEST_F(InputTest, ListenerRemovedDuringDispatchIsNotCalled) {
    Node* below = layer("below", 0, false);
    auto* l = TouchListener::create();
    l->onTouchBegan = [this, below](Touch*) {
        // The remover sits at z 9 and so runs first, while `below` is still waiting its turn in
        // the same dispatch.
        Director::getInstance()->getEventDispatcher()->removeListenersForNode(below);
        log += "remover ";
        return false;
    };
    Node* top = Node::create();
    scene->addChild(top, 9);
    Director::getInstance()->getEventDispatcher()->addListenerWithSceneGraphPriority(l, top);
    InputSimulator::tapAt({3, 3});
    EXPECT_EQ(log, "remover ");
}

TEST_F(InputTest, OffStageNodesGetNoTouchesAndBackKeyIsCodeSix) {
    Node* n = layer("n", 0, true);
    // Our own reference keeps the node alive once its parent lets go; the release below balances
    // it.
    n->retain();
    n->removeFromParentAndCleanup(false);
    InputSimulator::tapAt({5, 5});
    EXPECT_EQ(log, "");
    n->release();

    std::string keys;
    auto* k = KeyboardListener::create();
    k->onKeyPressed = [&](KeyCode c) { keys += "p" + std::to_string(static_cast<int>(c)); };
    k->onKeyReleased = [&](KeyCode c) { keys += "r" + std::to_string(static_cast<int>(c)); };
    Director::getInstance()->getEventDispatcher()->addListenerWithSceneGraphPriority(k, scene);
    InputSimulator::backKey();
    EXPECT_EQ(keys, "p6r6");
}

} // namespace
