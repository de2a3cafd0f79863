// The decorative reels: grid geometry without a scene, then the spin cycle in
// virtual time.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/Clock.h"
#include "engine/core/Director.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/SpriteFrame.h"
#include "game/lobby/LobbyScreens.h"
#include "game/lobby/smallSlot.h"
#include "tests/support/EngineTest.h"

namespace {

// Index i sits in column i % 5 and row i / 5. x is the middle of its column and y the top edge of
// its row, counted from the bottom. With 40 by 50 cells, index 19 is column 4, row 3, so x = 4 *
// 40 + 20 = 180 and y = 4 * 50 = 200.
TEST(SmallSlotGridTest, IndicesFillFiveColumnsBottomRowFirst) {
    const engine::Size cell(40, 50);
    struct Case {
        int index;
        float x, y;
    } cases[] = {{0, 20, 50}, {4, 180, 50}, {5, 20, 100}, {19, 180, 200}};
    for (const Case& c : cases) {
        engine::Vec2 p = smallSlot::gridPosition(c.index, cell);
        EXPECT_FLOAT_EQ(p.x, c.x) << c.index;
        EXPECT_FLOAT_EQ(p.y, c.y) << c.index;
    }
}

class SmallSlotTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        scene = engine::Scene::create();
        engine::Director::getInstance()->runWithScene(scene);
        runFrames(1);
    }
    // Returns nullptr when the factory gives no smallSlot, so callers assert before use. The size
    // is set before the node joins the scene; 200 by 160 gives cells 40 wide and 160 / 3 high, so
    // three of the four rows fill the height.
    smallSlot* open() {
        auto* reels = dynamic_cast<smallSlot*>(LobbyScreens::create(LobbyScreens::Screen::smallSlot));
        if (!reels) return nullptr;
        reels->setContentSize({200, 160});
        scene->addChild(reels);
        return reels;
    }
    // Sprite k of column c belongs at grid index c + 5k. The comparison is exact on purpose: a
    // column that merely drifted close to its cells does not count as snapped.
    static bool onGrid(const smallSlot* reels, int c) {
        const auto& sprites = reels->column(c).sprites;
        for (size_t k = 0; k < sprites.size(); ++k) {
            engine::Vec2 want = reels->getPosByIndex(c + 5 * static_cast<int>(k));
            if (sprites[k]->getPositionX() != want.x || sprites[k]->getPositionY() != want.y) return false;
        }
        return true;
    }
    // Identifies each symbol by the x origin of its frame within the texture and joins them in
    // child order. Children that are no sprites, or sprites without a frame, are skipped.
    static std::string symbols(const smallSlot* reels) {
        std::string out;
        for (engine::Node* child : reels->getChildren())
            if (auto* s = dynamic_cast<engine::Sprite*>(child); s && s->getSpriteFrame())
                out += std::to_string(static_cast<int>(s->getSpriteFrame()->getRect().origin.x)) + " ";
        return out;
    }
    engine::Scene* scene = nullptr;
};

TEST_F(SmallSlotTest, TwentyTaggedSpritesOfOneTextureStartOnTheGrid) {
    smallSlot* reels = open();
    ASSERT_NE(reels, nullptr);
    ASSERT_EQ(reels->getChildrenCount(), 20u);
    EXPECT_FLOAT_EQ(reels->cellSize().width, 40);
    EXPECT_FLOAT_EQ(reels->cellSize().height, 160.0f / 3);
    for (int i = 0; i < 20; ++i) {
        auto* s = dynamic_cast<engine::Sprite*>(reels->getChildByTag(i));
        ASSERT_NE(s, nullptr) << i;
        EXPECT_EQ(s->getTexture(), reels->getTexture());
        EXPECT_EQ(s->getAnchorPoint().y, 1.0f);
    }
    // The first sprite of a column is its bottom one, whose tag equals the column number because
    // row 0 holds tags 0 to 4.
    for (int c = 0; c < 5; ++c) {
        ASSERT_EQ(reels->column(c).sprites.size(), 4u);
        EXPECT_EQ(reels->column(c).sprites[0]->getTag(), c);
    }
}

TEST_F(SmallSlotTest, ColumnsStartAFifthApartRunASecondSnapThenRestASecond) {
    smallSlot* reels = open();
    ASSERT_NE(reels, nullptr);
    // Column c spins from 0.2c s; it stops in the frame after its second is spent.
    advance(0.1);
    // Each column's spin is scheduled under its number as text. At 0.1 s column 0 has left the
    // grid, while column 1 waits for 0.2 s.
    EXPECT_TRUE(reels->isScheduled("0"));
    EXPECT_FALSE(reels->isScheduled("1"));
    EXPECT_FALSE(onGrid(reels, 0));
    advance(0.15);
    EXPECT_TRUE(reels->isScheduled("1"));
    advance(0.8);  // 1.05 s
    EXPECT_FALSE(reels->isScheduled("0"));
    EXPECT_TRUE(onGrid(reels, 0));
    // Column 1 began at 0.2 s, so its second lasts until 1.2 s.
    EXPECT_TRUE(reels->isScheduled("1"));
    advance(0.65);  // 1.70 s: column 4 started at 0.8 and still runs
    EXPECT_TRUE(reels->isScheduled("4"));
    advance(0.25);  // 1.95 s: every column has stopped on the grid
    for (int c = 0; c < 5; ++c) {
        EXPECT_FALSE(reels->isScheduled(std::to_string(c))) << c;
        EXPECT_TRUE(onGrid(reels, c)) << c;
    }
    advance(0.8);  // 2.75 s: still resting
    EXPECT_FALSE(reels->isScheduled("0"));
    EXPECT_TRUE(onGrid(reels, 0));
    advance(0.25);  // 3.0 s: the next spin began a second after column 4 stopped
    EXPECT_TRUE(reels->isScheduled("0"));
    EXPECT_FALSE(onGrid(reels, 0));
}

TEST_F(SmallSlotTest, SymbolsComeFromTheClockSeed) {
    smallSlot* first = open();
    ASSERT_NE(first, nullptr);
    const std::string a = symbols(first);
    first->removeFromParent();
    // Moves the clock on so that the second set of reels draws from another seed. All the symbols
    // are compared as one string, since single cells may well match under two seeds.
    engine::Clock::advance(1000);
    smallSlot* second = open();
    ASSERT_NE(second, nullptr);
    EXPECT_NE(symbols(second), a);
}

} // namespace
