/*
 * Draws nodes into render textures and checks the draw records kept by the target texture, in
 * place of pixels. Drawing counts between begin() or beginWithClear() and end(); there, visit()
 * walks a node's subtree and adds records in drawing order. The records belong to the texture, so
 * they outlive the RenderTexture, and they add up over several passes until the target is cleared.
 */
#include <gtest/gtest.h>

#include "engine/scene/ClippingNode.h"
#include "engine/scene/DrawNode.h"
#include "engine/scene/Layer.h"
#include "engine/scene/RenderTexture.h"
#include "engine/scene/ShaderProgram.h"
#include "engine/scene/Sprite.h"
#include "tests/engine/scene/SceneTestSupport.h"

using namespace engine;

namespace {

class RenderTextureTest : public SceneTest {
protected:
    // The name matters because it is how a draw record identifies the node it came from.
    Sprite* sprite(const char* file, const char* name, Vec2 at) {
        Sprite* s = Sprite::create(file);
        s->setName(name);
        s->setPosition(at);
        return s;
    }
    static std::vector<std::string> names(const Texture2D* t) {
        std::vector<std::string> out;
        for (const DrawRecord& r : t->getDrawRecords()) out.push_back(r.nodeName);
        return out;
    }
};

// The masking recipe: the mask with (one, zero), then the picture with
// (destination alpha, zero), both centred in a target of the picture's size.
TEST_F(RenderTextureTest, RecordsDrawsInOrderWithTheirBlendFunctions) {
    // One and Zero write the mask over whatever the target held. DstAlpha and Zero then multiply
    // the picture by the alpha the mask left there, so the mask has to be drawn first.
    const BlendFunc maskBlend{BlendFactor::One, BlendFactor::Zero};
    const BlendFunc picBlend{BlendFactor::DstAlpha, BlendFactor::Zero};
    RefPtr<Texture2D> result;
    {
        RenderTexture* rt = RenderTexture::create(48, 32);
        ASSERT_NE(rt, nullptr);
        Sprite* mask = sprite("other/pic_20x10.png", "mask", {24, 16});
        // The factors are 2.4 and 3.2, which stretch the 20 by 10 mask to exactly 48 by 32.
        mask->setScale(48.0f / 20, 32.0f / 10);
        mask->setBlendFunc(maskBlend);
        Sprite* pic = sprite("pic_48x32.png", "pic", {24, 16});
        pic->setBlendFunc(picBlend);

        rt->begin();
        mask->visit();
        pic->visit();
        rt->end();
        pic->visit();  // after end: not recorded
        // The texture needs a reference of its own here, before the next frame releases the render
        // texture that made it.
        result.reset(rt->getTexture());
        runFrames(1);  // the render texture and the sprites go with the pool
    }
    // Only the test's reference is left, so the records read below cannot depend on the render
    // texture or the sprites.
    ASSERT_EQ(result->getReferenceCount(), 1u);
    EXPECT_TRUE(result->isRenderTarget());
    EXPECT_TRUE(result->isFlippedVertically());
    EXPECT_EQ(result->getContentSize(), Size(48, 32));
    const auto& r = result->getDrawRecords();
    ASSERT_EQ(r.size(), 2u);
    EXPECT_EQ(r[0].nodeName, "mask");
    EXPECT_EQ(r[0].blend, maskBlend);
    // The recorded size is the sprite's own, before scaling, while the bounds are where it lands
    // in the target.
    EXPECT_EQ(r[0].size, Size(20, 10));
    EXPECT_EQ(r[0].bounds, Rect(0, 0, 48, 32));  // scaled to cover the target
    EXPECT_EQ(r[0].texture, FileUtils::instance().fullPath("other/pic_20x10.png"));
    EXPECT_EQ(r[1].nodeName, "pic");
    EXPECT_EQ(r[1].blend, picBlend);
    EXPECT_EQ(r[1].bounds, Rect(0, 0, 48, 32));
}

TEST_F(RenderTextureTest, VisitDrawsTheVisibleSubtreeInDrawingOrder) {
    RenderTexture* rt = RenderTexture::create(100, 100);
    Node* root = Node::create();
    Sprite* parent = sprite("pic_48x32.png", "parent", {50, 50});
    root->addChild(parent);
    // Children with a negative order draw before their parent and the others after it, hence
    // below, parent, above.
    parent->addChild(sprite("pic_48x32.png", "above", {0, 0}), 1);
    parent->addChild(sprite("pic_48x32.png", "below", {0, 0}), -1);
    Sprite* hidden = sprite("pic_48x32.png", "hidden", {0, 0});
    hidden->setVisible(false);
    // This sprite is itself visible, but an invisible ancestor cuts off its whole subtree.
    hidden->addChild(sprite("pic_48x32.png", "under_hidden", {0, 0}));
    parent->addChild(hidden, 2);
    DrawNode* lines = DrawNode::create();
    lines->setName("lines");
    lines->drawSegment({0, 0}, {10, 10}, 3, Color4F(1, 0, 0, 1));
    root->addChild(lines, 5);
    root->addChild(DrawNode::create(), 6);  // nothing drawn: no record

    rt->beginWithClear(Color4F(0, 0, 0, 0));
    root->visit();
    rt->end();
    // The root is a plain node that draws nothing, so it leaves no record either.
    EXPECT_EQ(names(rt->getTexture()), (std::vector<std::string>{"below", "parent", "above", "lines"}));
    EXPECT_EQ(rt->getTexture()->getDrawRecords()[3].kind, "primitives");

    // Visiting the same node twice draws it twice; clearing empties the record.
    rt->begin();
    // begin() does not clear, so the four earlier records stay and this visit adds three for
    // parent and its two visible children, seven in all.
    parent->visit();
    rt->end();
    EXPECT_EQ(rt->getTexture()->getDrawRecords().size(), 7u);
    rt->clear(Color4F(1, 1, 1, 1));
    EXPECT_TRUE(rt->getTexture()->getDrawRecords().empty());
}

TEST_F(RenderTextureTest, StencilIsNotDrawnAndProgramsAreRecorded) {
    RenderTexture* rt = RenderTexture::create(64, 64);
    Sprite* stencil = sprite("pic_48x32.png", "stencil", {0, 0});
    ClippingNode* clip = ClippingNode::create(stencil);
    Sprite* inside = sprite("pic_48x32.png", "inside", {0, 0});
    // The program is set before the visit, since the record takes the kind in use when the node is
    // drawn.
    ASSERT_TRUE(setNodeProgram(inside, ShaderProgramCache::instance().getProgram("grey")));
    clip->addChild(inside);
    rt->begin();
    clip->visit();
    rt->end();
    // Neither the clipping node nor its stencil shows up, only the clipped child.
    ASSERT_EQ(names(rt->getTexture()), std::vector<std::string>{"inside"});
    EXPECT_EQ(rt->getTexture()->getDrawRecords()[0].program, ProgramKind::Grey);
}

TEST_F(RenderTextureTest, ShowingTheResultUprightFlipsTheSprite) {
    RenderTexture* rt = RenderTexture::create(30, 20);
    Sprite* shown = Sprite::createWithTexture(rt->getTexture());
    ASSERT_NE(shown, nullptr);
    // A render target reports itself as vertically flipped, so a sprite that shows it takes over
    // the flag to appear upright.
    shown->setFlippedY(rt->getTexture()->isFlippedVertically());
    EXPECT_EQ(shown->getContentSize(), Size(30, 20));
    EXPECT_TRUE(shown->isFlippedY());
    // A target with no width is refused with null.
    EXPECT_EQ(RenderTexture::create(0, 20), nullptr);
}

} // namespace
