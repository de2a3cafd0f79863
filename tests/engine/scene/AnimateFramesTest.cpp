/*
 * Plays frame animations on a sprite in virtual time and reads back which card picture it shows.
 * The fixture loads a card sheet and puts a sprite showing card 9 into a running scene. Tests
 * build an Animation from card numbers, wrap it in an AnimateFrames action, and step the clock in
 * frames of 0.025 s to look just before and at each change.
 */
#include <gtest/gtest.h>

#include "engine/core/Director.h"
#include "engine/scene/AnimateFrames.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/SpriteFrameCache.h"
#include "tests/engine/scene/SceneTestSupport.h"

using namespace engine;

namespace {

class AnimateFramesTest : public SceneTest {
protected:
    void SetUp() override {
        SceneTest::SetUp();
        // The sheet has to be loaded before the sprite is made, because card_9.png is looked up by
        // name in this cache.
        ASSERT_TRUE(SpriteFrameCache::instance().addSpriteFramesWithFile("sheets/cards.plist"));
        scene = Scene::create();
        Director::getInstance()->runWithScene(scene);
        sprite = Sprite::createWithSpriteFrameName("card_9.png");
        scene->addChild(sprite);
    }
    Animation* animation(std::vector<int> cards, float delay, unsigned loops) {
        std::vector<SpriteFrame*> frames;
        for (int c : cards)
            frames.push_back(SpriteFrameCache::instance().getSpriteFrameByName("card_" + std::to_string(c) + ".png"));
        return Animation::create(frames, delay, loops);
    }
    // Which card the sprite shows.
    int shown() const {
        // Tries cards 0 to 9 in turn and returns the first whose frame is on display, or -1 if
        // none matches.
        for (int c = 0; c < 10; ++c)
            if (sprite->isFrameDisplayed(SpriteFrameCache::instance().getSpriteFrameByName("card_" + std::to_string(c) + ".png")))
                return c;
        return -1;
    }
    Scene* scene = nullptr;
    Sprite* sprite = nullptr;
};

TEST_F(AnimateFramesTest, FramesChangeAtTheirVirtualTimes) {
    // Cards 1, 2, 3 at 0.1 s each, twice: 0.6 s in all.
    AnimateFrames* play = AnimateFrames::create(animation({1, 2, 3}, 0.1f, 2));
    ASSERT_NE(play, nullptr);
    EXPECT_FLOAT_EQ(play->getDuration(), 0.6f);
    sprite->runAction(play);
    // A card lasts 0.1 s, or 4 frames, so changes fall on frames 4, 8, 12, 16 and 20; frame 12
    // starts the second loop with card 1. Frames 3, 7 and 11 check that nothing changes early.
    struct Step {
        int frames;  // of 0.025 s, counted from the start
        int card;
    } steps[] = {{1, 1}, {3, 1}, {4, 2}, {7, 2}, {8, 3}, {11, 3}, {12, 1}, {16, 2}, {20, 3}, {23, 3}};
    int ran = 0;
    for (const Step& s : steps) {
        // Step counts run from the start, so only the difference is played: going from 4 to 7 runs
        // 3 frames.
        runFrames(s.frames - ran);
        ran = s.frames;
        EXPECT_EQ(shown(), s.card) << "at " << s.frames * 0.025 << " s";
    }
    EXPECT_EQ(sprite->getNumberOfRunningActions(), 1u);
    runFrames(1);  // 0.6 s: done, the last frame stays
    EXPECT_EQ(sprite->getNumberOfRunningActions(), 0u);
    EXPECT_EQ(shown(), 3);
}

TEST_F(AnimateFramesTest, UnevenDelaysRestoreAndReverse) {
    Animation* a = Animation::create();
    // The last argument is a number of delay units. At 0.05 s a unit, card 4 lasts 0.05 s and card
    // 5 lasts 0.15 s, 0.2 s together.
    a->addSpriteFrame(SpriteFrameCache::instance().getSpriteFrameByName("card_4.png"), 1);
    a->addSpriteFrame(SpriteFrameCache::instance().getSpriteFrameByName("card_5.png"), 3);
    a->setDelayPerUnit(0.05f);
    a->setRestoreOriginalFrame(true);
    EXPECT_FLOAT_EQ(a->getDuration(), 0.2f);
    sprite->runAction(AnimateFrames::create(a));
    runFrames(1);
    EXPECT_EQ(shown(), 4);
    runFrames(1);  // 0.05 s: the second frame's share begins
    EXPECT_EQ(shown(), 5);
    runFrames(6);  // done: the original frame comes back
    EXPECT_EQ(sprite->getNumberOfRunningActions(), 0u);
    EXPECT_EQ(shown(), 9);

    RefPtr<AnimateFrames> backwards(AnimateFrames::create(animation({1, 2, 3}, 0.1f, 1))->reverse());
    sprite->runAction(backwards.get());
    runFrames(1);
    EXPECT_EQ(shown(), 3);
    // With the frame before, this makes 12 frames or 0.3 s, the whole run. The reversed animation
    // ends on card 1 and stays there.
    runFrames(11);
    EXPECT_EQ(shown(), 1);
}

TEST_F(AnimateFramesTest, AnimationCacheByName) {
    AnimationCache& cache = AnimationCache::instance();
    cache.addAnimation(animation({0, 1}, 0.07f, 1), "card_Pop");
    // Running a frame lets the autorelease pool drop its reference, so the lookup below succeeds
    // only if the cache keeps the animation itself.
    runFrames(1);
    ASSERT_NE(cache.getAnimation("card_Pop"), nullptr);
    EXPECT_EQ(cache.getAnimation("card_Pop")->getFrames().size(), 2u);
    EXPECT_EQ(cache.getAnimation("other"), nullptr);
    cache.removeAnimation("card_Pop");
    EXPECT_EQ(cache.getAnimation("card_Pop"), nullptr);
    EXPECT_EQ(AnimateFrames::create(nullptr), nullptr);
}

} // namespace
