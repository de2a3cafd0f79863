/*
 * Checks that a new layer takes the window's size, 720 by 1280 here, and stays centred on the
 * window when scaled. Colour layers are checked for the colour, opacity and size they were given.
 */
#include <gtest/gtest.h>

#include "engine/scene/Layer.h"
#include "tests/support/EngineTest.h"

using namespace engine;

namespace {

using LayerTest = EngineTest;

TEST_F(LayerTest, WindowSizedAndScalesAboutTheWindowCentre) {
    struct Case {
        float scale;
        // The expected box shrinks or grows about (360, 640). At 0.5 it is 360 by 640, starting at
        // (720 - 360) / 2 = 180 and (1280 - 640) / 2 = 320.
        Rect box;
    } cases[] = {{1, {0, 0, 720, 1280}}, {0.5f, {180, 320, 360, 640}}, {2, {-360, -640, 1440, 2560}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.scale);
        Layer* layer = Layer::create();
        EXPECT_EQ(layer->getContentSize(), Size(720, 1280));
        EXPECT_TRUE(layer->isIgnoreAnchorPointForPosition());
        layer->setScale(c.scale);
        Rect box = layer->getBoundingBox();
        EXPECT_FLOAT_EQ(box.origin.x, c.box.origin.x);
        EXPECT_FLOAT_EQ(box.origin.y, c.box.origin.y);
        EXPECT_FLOAT_EQ(box.size.width, c.box.size.width);
        EXPECT_FLOAT_EQ(box.size.height, c.box.size.height);
        EXPECT_FLOAT_EQ(box.getMidX(), 360);
        EXPECT_FLOAT_EQ(box.getMidY(), 640);
    }
}

TEST_F(LayerTest, ColourLayerKeepsColourOpacityAndSize) {
    LayerColor* dim = LayerColor::create(Color4B(0, 0, 0, 128), 720, 1480);
    EXPECT_EQ(dim->getColor(), Color3B(0, 0, 0));
    EXPECT_EQ(dim->getOpacity(), 128);
    EXPECT_EQ(dim->getContentSize(), Size(720, 1480));
    // With no size given, a colour layer falls back to the window's.
    LayerColor* full = LayerColor::create(Color4B(10, 20, 30, 255));
    EXPECT_EQ(full->getContentSize(), Size(720, 1280));
    EXPECT_EQ(full->getColor(), Color3B(10, 20, 30));
}

} // namespace
