/*
 * Checks the SlotFunction helpers that work on live engine nodes, plus its file reader. Trees are
 * built with named(), which attaches a node to its parent, while detached roots are held in a
 * RefPtr so they stay alive through the test. The pause test alone runs a scene, since its actions
 * and schedule move as advance() steps time.
 */
#include <string>

#include "engine/actions/Action.h"
#include "engine/core/Director.h"
#include "engine/core/Log.h"
#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"
#include "game/framework/SlotFunction.h"
#include "tests/support/EngineTest.h"

namespace {

using engine::Node;
using engine::Size;
using engine::Vec2;

// Moves its target right by 100 points per second, for ten seconds.
class Drift : public engine::ActionInterval {
public:
    static Drift* create() { return engine::createAutoreleased<Drift>(); }
    bool init() { return initWithDuration(10.0f); }
    // A fresh instance is enough: startX_ is taken when the action starts, so there is no state to
    // copy.
    Drift* clone() const override { return create(); }
    // The base call has to stay, because update() relies on target_ and nothing in this class sets
    // it.
    void startWithTarget(Node* target) override {
        ActionInterval::startWithTarget(target);
        startX_ = target->getPositionX();
    }
    // t is the finished fraction of the duration, from 0 to 1. After half a second t is 0.05, so
    // the node stands 50 points right of startX_. The position is computed from the start, so step
    // sizes do not add up errors.
    void update(float t) override { target_->setPositionX(startX_ + 1000.0f * t); }

private:
    float startX_ = 0;
};

// Returns a borrowed pointer. A given parent keeps the node; with a null parent the caller has to
// hold the result, as the tests do with a RefPtr.
Node* named(const std::string& name, Node* parent, int z = 0) {
    Node* n = Node::create();
    n->setName(name);
    if (parent) parent->addChild(n, z);
    return n;
}

class SlotFunctionNodeTest : public EngineTest {};

TEST_F(SlotFunctionNodeTest, SeekNodeByNameIsBreadthFirstInChildOrder) {
    engine::RefPtr<Node> root(named("root", nullptr));
    Node* c1 = named("c1", root.get());
    Node* c2 = named("c2", root.get());
    Node* g1 = named("g1", c1);
    Node* deep = named("target", g1);     // great-grandchild, under the first child
    Node* shallow = named("target", c2);  // grandchild, under the second child
    // The target two levels down wins over the one three levels down; a depth-first walk would
    // enter c1 first and return deep.
    EXPECT_EQ(SlotFunction::seekNodeByName(root.get(), "target"), shallow);
    EXPECT_EQ(SlotFunction::seekNodeByName(g1, "target"), deep);
    // The start node takes part in the search, names compare case-sensitively, and a miss or a
    // null start gives nullptr.
    EXPECT_EQ(SlotFunction::seekNodeByName(root.get(), "root"), root.get());
    EXPECT_EQ(SlotFunction::seekNodeByName(root.get(), "Target"), nullptr);
    EXPECT_EQ(SlotFunction::seekNodeByName(root.get(), "none"), nullptr);
    EXPECT_EQ(SlotFunction::seekNodeByName(nullptr, "root"), nullptr);

    // Child order is z-order, then arrival.
    Node* late = named("dup", c1, 1);
    Node* lowZ = named("dup", c1, 0);
    Node* lowZSecond = named("dup", c1, 0);
    // late was added first but has z 1, so both z 0 nodes sort before it, and of those the earlier
    // one wins. Removing the winner each time exposes the next in order.
    EXPECT_EQ(SlotFunction::seekNodeByName(c1, "dup"), lowZ);
    lowZ->removeFromParent();
    EXPECT_EQ(SlotFunction::seekNodeByName(c1, "dup"), lowZSecond);
    lowZSecond->removeFromParent();
    EXPECT_EQ(SlotFunction::seekNodeByName(c1, "dup"), late);
}

TEST_F(SlotFunctionNodeTest, FractionPointConversions) {
    engine::RefPtr<Node> parent(Node::create());
    parent->setPosition(10, 20);
    Node* n = Node::create();
    parent->addChild(n);
    n->setContentSize({200, 100});
    n->setPosition(50, 60);
    n->setAnchorPoint({0.5f, 0.5f});
    n->setScale(2, 3);

    struct Case {
        Vec2 f;
        // content is measured inside the node, the other two in the parent's space: parentScaled
        // applies the node's scale of (2, 3), parentUnscaled leaves it out.
        Vec2 content, parentScaled, parentUnscaled;
    };
    // Parent points are position + (f - anchor) * size, times the scale where it counts. For f =
    // (0, 0) that is 50 - 0.5 * 200 * 2 = -150 and 60 - 0.5 * 100 * 3 = -90 scaled, or 50 - 100 =
    // -50 and 60 - 50 = 10 unscaled.
    const Case cases[] = {
        {{0, 0}, {0, 0}, {-150, -90}, {-50, 10}},
        {{1, 1}, {200, 100}, {250, 210}, {150, 110}},
        {{0.5f, 0.5f}, {100, 50}, {50, 60}, {50, 60}},
        {{0.25f, 1}, {50, 100}, {-50, 210}, {0, 110}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "f=(" << c.f.x << "," << c.f.y << ")");
        EXPECT_EQ(SlotFunction::getContentPoint(n, c.f), c.content);
        EXPECT_EQ(SlotFunction::convertParentByPoint(n, c.f), c.parentScaled);
        EXPECT_EQ(SlotFunction::convertByPoint(n, c.f), c.parentUnscaled);
        // The parent sits at (10, 20), unscaled, so the world point is the scaled parent point moved by it.
        Vec2 world = SlotFunction::convertWorldByPoint(n, c.f);
        EXPECT_NEAR(world.x, c.parentScaled.x + 10, 1e-3);
        EXPECT_NEAR(world.y, c.parentScaled.y + 20, 1e-3);
    }

    // A node placed by its lower-left corner reduces the fraction by the anchor.
    n->setIgnoreAnchorPointForPosition(true);
    // The fraction (1, 1) less the anchor (0.5, 0.5) leaves (0.5, 0.5), which is (100, 50) of the
    // 200 x 100 content.
    EXPECT_EQ(SlotFunction::getContentPoint(n, {1, 1}), Vec2(100, 50));
    EXPECT_EQ(SlotFunction::getContentPoint(n, {0.5f, 0.5f}), Vec2(0, 0));

    EXPECT_EQ(SlotFunction::getScaleSize(n), Size(400, 300));
    // A null node yields the origin instead of a crash.
    EXPECT_EQ(SlotFunction::getContentPoint(nullptr, {1, 1}), Vec2(0, 0));
}

TEST_F(SlotFunctionNodeTest, ScalingToASize) {
    engine::RefPtr<Node> n(Node::create());
    n->setContentSize({200, 100});
    // Each axis gets its own factor, 100 / 200 and 300 / 100, so the aspect ratio is not kept.
    SlotFunction::ScaleBySize(n.get(), {100, 300});
    EXPECT_FLOAT_EQ(n->getScaleX(), 0.5f);
    EXPECT_FLOAT_EQ(n->getScaleY(), 3.0f);

    // One factor serves both axes, and the content's own shape picks the side: 50 / 200 = 0.25, 20
    // / 200 = 0.1, 20 / 100 = 0.2. The target is thus no upper bound for both sides: 200 x 100 at
    // 0.25 is 25 high against 20. The node is reused, so the factor must come from the unscaled
    // content size.
    const std::pair<Size, float> holds[] = {
        {{200, 100}, 0.25f}, // wider: the width decides
        {{100, 200}, 0.1f},  // taller: the height
        {{100, 100}, 0.2f},  // square: the height
    };
    for (const auto& [content, scale] : holds) {
        n->setContentSize(content);
        SlotFunction::ScaleBySizeHold(n.get(), {50, 20});
        EXPECT_FLOAT_EQ(n->getScaleX(), scale) << content.width << "x" << content.height;
        EXPECT_FLOAT_EQ(n->getScaleY(), scale);
    }
}

TEST_F(SlotFunctionNodeTest, PauseAllChildActionStopsTheWholeSubtree) {
    engine::Scene* scene = engine::Scene::create();
    engine::Director::getInstance()->runWithScene(scene);
    Node* top = named("top", scene);
    Node* child = named("child", top);
    Node* grandchild = named("grandchild", child);
    int ticks = 0;
    grandchild->schedule([&](float) { ++ticks; }, 0.1f, "tick");
    top->runAction(Drift::create());
    grandchild->runAction(Drift::create());
    advance(0.5);
    // Proves that the schedule and both actions were running; otherwise the equality checks after
    // the pause would also pass on a tree that never moved.
    ASSERT_GT(ticks, 0);
    ASSERT_GT(top->getPositionX(), 0);
    ASSERT_GT(grandchild->getPositionX(), 0);

    SlotFunction::pauseAllChildAction(top);
    const int ticksBefore = ticks;
    const float topX = top->getPositionX(), grandX = grandchild->getPositionX();
    advance(2.0);
    EXPECT_EQ(ticks, ticksBefore);
    EXPECT_EQ(top->getPositionX(), topX);
    EXPECT_EQ(grandchild->getPositionX(), grandX);
    // Beyond standing still, the grandchild must report no running action at all.
    EXPECT_EQ(grandchild->getNumberOfRunningActions(), 0u);
    EXPECT_TRUE(child->isRunning()); // still on stage
}

TEST_F(SlotFunctionNodeTest, OpacityCascadeReachesDescendantsOnly) {
    engine::RefPtr<Node> root(named("root", nullptr));
    Node* a = named("a", root.get());
    Node* b = named("b", root.get());
    Node* aa = named("aa", a);
    Node* aaa = named("aaa", aa);
    SlotFunction::setAllOpacityEnabled(root.get(), true);
    EXPECT_FALSE(root->isCascadeOpacityEnabled());
    for (Node* n : {a, b, aa, aaa}) EXPECT_TRUE(n->isCascadeOpacityEnabled()) << n->getName();
    // The root now holds the opposite of the value passed next, so a helper that wrote to the root
    // as well would be caught.
    root->setCascadeOpacityEnabled(true);
    SlotFunction::setAllOpacityEnabled(root.get(), false);
    EXPECT_TRUE(root->isCascadeOpacityEnabled());
    for (Node* n : {a, b, aa, aaa}) EXPECT_FALSE(n->isCascadeOpacityEnabled()) << n->getName();
}

TEST_F(SlotFunctionNodeTest, ReadByFileThroughTheSearchPaths) {
    engine::LogCapture log;
    EXPECT_EQ(SlotFunction::readByFile("no/such/file.json"), "");
    // A missing file gives empty text and logs nothing, so callers have to test the result
    // themselves.
    EXPECT_EQ(log.text(), "");
    EXPECT_NE(SlotFunction::readByFile("chines.xml").find("<key>loseNetWork</key>"), std::string::npos);
}

} // namespace
