// The drop-down panel: it drops in, jumps back up before its callback, and
// leaves touches high on the screen to others.
#include <gtest/gtest.h>

#include "engine/core/Director.h"
#include "engine/input/InputSimulator.h"
#include "engine/scene/ClippingNode.h"
#include "engine/scene/Scene.h"
#include "engine/widgets/Widget.h"
#include "game/framework/SlotFunction.h"
#include "game/ui/DropLayer.h"
#include "tests/game/ui/UiTestSupport.h"

namespace {

using engine::InputSimulator;

// Steps time and simulates touches to follow a DropLayer from its drop to its close. The fixture
// registers a callback that counts closings before the layer joins the scene, so a test can tell
// when the callback ran and that it ran once. Tests first advance 0.35 s to let the drop finish.
class DropLayerTest : public uitest::BareSceneTest {
protected:
    void SetUp() override {
        BareSceneTest::SetUp();
        drop = DropLayer::create();
        ASSERT_NE(drop, nullptr);
        drop->setCloseCallback([this] { ++closed; });
        scene->addChild(drop);
    }
    DropLayer* drop = nullptr;
    int closed = 0;
};

TEST_F(DropLayerTest, TheContentDropsInsideItsClipAndJumpsBackUpBeforeTheCallback) {
    EXPECT_EQ(drop->getContent()->getParent(), drop->getClip());
    EXPECT_EQ(drop->getContent()->getPosition().y, 915);
    advance(0.35);
    EXPECT_EQ(drop->getContent()->getPosition(), engine::Vec2(0, 0));
    auto* button = SlotFunction::seekNodeByName(drop->getContent(), "btn_close");
    ASSERT_NE(button, nullptr);
    InputSimulator::tapAt(InputSimulator::centreOf(button));
    // After 0.2 s the content is on its way up but the callback has not run; the next 0.15 s
    // complete the jump, and only then does the count become 1.
    advance(0.2);
    EXPECT_EQ(closed, 0);
    EXPECT_GT(drop->getContent()->getPosition().y, 0);
    advance(0.15);
    EXPECT_EQ(closed, 1);
    EXPECT_EQ(drop->getContent()->getPosition(), DropLayer::kRaised);
    drop->close();  // closes once
    advance(0.5);
    EXPECT_EQ(closed, 1);
}

TEST_F(DropLayerTest, OnlyTouchesBeginningBelow333AreTimed) {
    advance(0.35);
    InputSimulator::press({100, 333});
    EXPECT_FALSE(drop->isTouching());
    InputSimulator::release({100, 333});
    // One unit below the limit is enough: 333 is ignored and 332 starts the timing.
    InputSimulator::press({100, 332});
    EXPECT_TRUE(drop->isTouching());
    advance(0.2);
    EXPECT_NEAR(drop->getTouchTime(), 0.2f, 0.026f);
    InputSimulator::release({100, 332});
    EXPECT_FALSE(drop->isTouching());
    // The measured time must survive the release and stand still, so it can still be read
    // afterwards.
    const float lasted = drop->getTouchTime();
    advance(0.2);
    EXPECT_EQ(drop->getTouchTime(), lasted);
}

} // namespace
