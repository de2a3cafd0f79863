/*
 * Runs SpriteTexRectActionBy on a sprite in a live scene and checks the texture rectangle after
 * stepping virtual time. The action changes the size by a given amount over its duration and keeps
 * the origin. Several actions, and changes made by others in between, have to add up.
 */
#include "engine/core/Director.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"
#include "game/ui/SpriteTexRectActionBy.h"
#include "tests/support/EngineTest.h"

namespace {

using engine::Rect;
using engine::Size;

class SpriteTexRectActionByTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        engine::Scene* scene = engine::Scene::create();
        engine::Director::getInstance()->runWithScene(scene);
        // The width starts at 0, so the final width is simply the sum of all growth, while the
        // height of 50 shows whether it is left alone.
        sprite = engine::Sprite::create("head/head_1.png", Rect(10, 20, 0, 50));
        ASSERT_NE(sprite, nullptr);
        scene->addChild(sprite);
    }
    engine::Sprite* sprite = nullptr;
};

TEST_F(SpriteTexRectActionByTest, GrowsFromTheSameOriginOverItsDuration) {
    sprite->runAction(SpriteTexRectActionBy::create(1.0f, Size(200, 0)));
    advance(0.5);
    // One frame of 0.025 s adds 200 x 0.025 = 5 to the width, so 5.1 tolerates being a single
    // frame off the halfway value of 100.
    EXPECT_NEAR(sprite->getTextureRect().size.width, 100, 5.1);
    advance(0.5);
    // Extra frames let the action finish even if the summed frame times fall slightly short of the
    // duration.
    runFrames(2);
    EXPECT_EQ(sprite->getTextureRect(), Rect(10, 20, 200, 50));
    EXPECT_EQ(sprite->getContentSize(), Size(200, 50));
    EXPECT_EQ(sprite->getNumberOfRunningActions(), 0u);
}

// If each action wrote its own start plus progress, the width would end at 100. Reaching 200
// requires adding to the current rectangle.
TEST_F(SpriteTexRectActionByTest, TwoActionsTogetherAddUp) {
    sprite->runAction(SpriteTexRectActionBy::create(1.0f, Size(100, 0)));
    sprite->runAction(SpriteTexRectActionBy::create(1.0f, Size(100, 0)));
    advance(1.0);
    runFrames(2);
    EXPECT_EQ(sprite->getTextureRect(), Rect(10, 20, 200, 50));
}

TEST_F(SpriteTexRectActionByTest, StaggeredActionsAndAResizeMeanwhileAddUp) {
    sprite->runAction(SpriteTexRectActionBy::create(1.0f, Size(100, 10)));
    advance(0.5);
    // Starts when the first action is halfway, at about width 50 and height 55, and ends half a
    // second after it.
    sprite->runAction(SpriteTexRectActionBy::create(1.0f, Size(100, 0)));
    // Someone else widens the rectangle half way: that change is kept too.
    Rect r = sprite->getTextureRect();
    sprite->setTextureRect(Rect(r.origin, Size(r.size.width + 30, r.size.height)));
    advance(1.0);
    runFrames(2);
    const Rect& end = sprite->getTextureRect();
    EXPECT_EQ(end.origin, engine::Vec2(10, 20));
    // 100 from each action and 30 from the outside resize make 230; the height is 50 + 10 = 60.
    // The tolerance covers float rounding over many small steps.
    EXPECT_NEAR(end.size.width, 230, 1e-3);
    EXPECT_NEAR(end.size.height, 60, 1e-3);
}

TEST_F(SpriteTexRectActionByTest, ReverseShrinksBackAndCloneRepeats) {
    auto* grow = SpriteTexRectActionBy::create(1.0f, Size(200, 0));
    // Both are made before grow runs and held by RefPtr, because they must survive the frames that
    // pass before their turn.
    engine::RefPtr<SpriteTexRectActionBy> back(grow->reverse());
    engine::RefPtr<SpriteTexRectActionBy> again(grow->clone());
    EXPECT_FLOAT_EQ(back->getDuration(), 1.0f);
    sprite->runAction(grow);
    advance(1.0);
    runFrames(1);
    ASSERT_EQ(sprite->getTextureRect().size, Size(200, 50));
    sprite->runAction(back.get());
    advance(1.0);
    runFrames(1);
    EXPECT_EQ(sprite->getTextureRect(), Rect(10, 20, 0, 50));
    sprite->runAction(again.get());
    advance(1.0);
    runFrames(1);
    EXPECT_EQ(sprite->getTextureRect(), Rect(10, 20, 200, 50));
}

// The target is no Sprite, and time runs to twice the duration, so the start, the steps and the
// end of the action must all leave it alone.
TEST_F(SpriteTexRectActionByTest, OnANodeThatIsNoSpriteItDoesNothing) {
    engine::Node* plain = engine::Node::create();
    plain->setContentSize(Size(5, 5));
    sprite->getParent()->addChild(plain);
    plain->runAction(SpriteTexRectActionBy::create(0.5f, Size(100, 0)));
    advance(1.0);
    EXPECT_EQ(plain->getContentSize(), Size(5, 5));
}

} // namespace
