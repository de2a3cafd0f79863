/*
 * Sets up nodes that draw in special ways and reads their state back through getters, without
 * comparing any pixels. The tests are independent of each other and share only the SceneTest
 * fixture. Where a call is expected to be refused, a LogCapture is created just before it, so that
 * the line count covers the refusals alone.
 */
#include <gtest/gtest.h>

#include "engine/core/Director.h"
#include "engine/scene/ClippingNode.h"
#include "engine/scene/DrawNode.h"
#include "engine/scene/NineSliceSprite.h"
#include "engine/scene/RadialProgress.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/SpriteBatchNode.h"
#include "engine/scene/SpriteFrameCache.h"
#include "tests/engine/scene/SceneTestSupport.h"

using namespace engine;

namespace {

using DrawingStateTest = SceneTest;

TEST_F(DrawingStateTest, ClippingStencilLivesWithItsNode) {
    Scene* scene = Scene::create();
    Director::getInstance()->runWithScene(scene);
    RefPtr<Sprite> stencil(Sprite::create("pic_48x32.png"));
    int ticks = 0;
    // An interval of 0 ticks once per frame, so the counter shows in which frames the stencil was
    // running.
    stencil->schedule([&](float) { ++ticks; }, 0, "tick");
    // This reference keeps the clipping node alive when it is removed from the scene, so that it
    // can be added again.
    RefPtr<ClippingNode> holdClip(ClippingNode::create(stencil.get()));
    ClippingNode* clip = holdClip.get();
    clip->setAlphaThreshold(0.1f);
    clip->setInverted(true);
    EXPECT_EQ(clip->getStencil(), stencil.get());
    EXPECT_FLOAT_EQ(clip->getAlphaThreshold(), 0.1f);
    EXPECT_TRUE(clip->isInverted());
    EXPECT_EQ(stencil->getParent(), nullptr);  // held, not a child

    runFrames(2);
    EXPECT_EQ(ticks, 0);  // off stage
    scene->addChild(clip);
    // The stencil has no parent, so it is the clipping node that must pass on entering and leaving
    // the stage.
    EXPECT_TRUE(stencil->isRunning());
    runFrames(2);
    EXPECT_EQ(ticks, 2);
    clip->removeFromParent();  // with cleanup: the stencil's schedules go too
    EXPECT_FALSE(stencil->isRunning());
    // Back on stage the count stays at 2, because the stencil's schedule was dropped by the
    // cleanup and is not restored.
    scene->addChild(clip);
    runFrames(2);
    EXPECT_EQ(ticks, 2);

    RefPtr<Sprite> next(Sprite::create("pic_48x32.png"));
    // Replacing the stencil on stage starts the new one and stops the old one at once, with no
    // frame needed in between.
    clip->setStencil(next.get());
    EXPECT_TRUE(next->isRunning());
    EXPECT_FALSE(stencil->isRunning());
    EXPECT_FLOAT_EQ(ClippingNode::create()->getAlphaThreshold(), 1);
}

TEST_F(DrawingStateTest, DrawNodeKeepsPrimitivesInOrder) {
    DrawNode* d = DrawNode::create();
    d->drawDot({5, 5}, 2, Color4F(1, 0, 0, 1));
    d->drawSegment({0, 0}, {100, 50}, 3, Color4F(0, 0, 1, 1));
    d->drawPolygon({{0, 0}, {10, 0}, {10, 10}}, Color4F(0, 1, 0, 0.5f), 1, Color4F(0, 0, 0, 1));
    // Two points enclose no area, so this call is ignored and four calls leave three primitives.
    d->drawPolygon({{0, 0}, {1, 1}}, Color4F(), 0, Color4F());  // not a polygon
    const auto& p = d->getPrimitives();
    ASSERT_EQ(p.size(), 3u);
    EXPECT_EQ(p[0].kind, DrawNode::Kind::Dot);
    EXPECT_EQ(p[1].kind, DrawNode::Kind::Segment);
    EXPECT_EQ(p[1].points, (std::vector<Vec2>{{0, 0}, {100, 50}}));
    EXPECT_FLOAT_EQ(p[1].radius, 3);
    EXPECT_EQ(p[2].kind, DrawNode::Kind::Polygon);
    EXPECT_EQ(p[2].points.size(), 3u);
    EXPECT_FLOAT_EQ(p[2].borderWidth, 1);
    d->clear();
    EXPECT_TRUE(d->getPrimitives().empty());
}

TEST_F(DrawingStateTest, NineSliceInsetsAndPreferredSize) {
    // The rectangle is the stretchable centre. In a 48 by 32 picture it leaves borders of 10 left
    // and right (48 - 10 - 28) and 8 above and below (32 - 8 - 16).
    NineSliceSprite* box = NineSliceSprite::create("pic_48x32.png", Rect(10, 8, 28, 16));
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->getOriginalSize(), Size(48, 32));
    EXPECT_EQ(box->getContentSize(), Size(48, 32));
    box->setPreferredSize({300, 200});
    EXPECT_EQ(box->getContentSize(), Size(300, 200));
    // The preferred size changes the content size only; the centre stays in the picture's own
    // coordinates.
    EXPECT_EQ(box->getEffectiveCenter(), Rect(10, 8, 28, 16));
    // An empty rectangle selects the default centre, the middle third each way: 48 / 3 = 16 across
    // and 32 / 3, about 10.67, down.
    box->setCapInsets(Rect());
    EXPECT_EQ(box->getEffectiveCenter(), Rect(16, 32.0f / 3, 16, 32.0f / 3));
    EXPECT_EQ(box->getOriginalSize(), Size(48, 32));

    ASSERT_TRUE(SpriteFrameCache::instance().addSpriteFramesWithFile("sheets/cards.plist"));
    NineSliceSprite* framed = NineSliceSprite::createWithSpriteFrameName("card_3.png");
    ASSERT_NE(framed, nullptr);
    // The texture rectangle is the named frame's place within the sheet, not the whole sheet.
    EXPECT_EQ(framed->getTextureRect(), Rect(48, 0, 16, 24));
    LogCapture log;
    EXPECT_EQ(NineSliceSprite::create("missing.png"), nullptr);
    EXPECT_EQ(NineSliceSprite::createWithSpriteFrameName("nope.png"), nullptr);
    EXPECT_EQ(lines(log), 2);
}

TEST_F(DrawingStateTest, RadialProgressClampsItsPercentage) {
    RadialProgress* p = RadialProgress::create(Sprite::create("pic_48x32.png"));
    EXPECT_EQ(p->getContentSize(), Size(48, 32));
    // Each pair is the value set and the value read back: out-of-range input goes to the nearer
    // end, so -5 gives 0 and 250 gives 100.
    const std::pair<float, float> cases[] = {{-5, 0}, {0, 0}, {37.5f, 37.5f}, {100, 100}, {250, 100}};
    for (auto [in, out] : cases) {
        p->setPercentage(in);
        EXPECT_FLOAT_EQ(p->getPercentage(), out) << in;
    }
    EXPECT_FALSE(p->isReverseDirection());
    p->setReverseDirection(true);
    EXPECT_TRUE(p->isReverseDirection());
}

TEST_F(DrawingStateTest, SpriteBatchTakesSpritesOfItsTextureOnly) {
    SpriteBatchNode* batch = SpriteBatchNode::create("pic_48x32.png", 10);
    ASSERT_NE(batch, nullptr);
    // Made from the batch's own texture, which is what admits it; the 8 by 8 region does not
    // matter.
    batch->addChild(Sprite::createWithTexture(batch->getTexture(), Rect(0, 0, 8, 8)), 1, 7);
    EXPECT_NE(batch->getChildByTag(7), nullptr);
    LogCapture log;
    // A sprite with another texture and a plain node are both refused, with one log line each, so
    // the child count stays at 1.
    batch->addChild(Sprite::create("other/pic_20x10.png"));
    batch->addChild(Node::create());
    EXPECT_EQ(batch->getChildrenCount(), 1u);
    EXPECT_EQ(lines(log), 2);
}

} // namespace
