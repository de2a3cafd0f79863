/*
 * Steps particle systems through virtual time and compares their live and emitted counts exactly.
 * A system advances only while it is in the running scene, so tests add it to the fixture's scene
 * before the frames that matter. A frame is 0.025 s, which makes the emission rates used here
 * whole numbers of particles per frame.
 */
#include <gtest/gtest.h>

#include "engine/core/Director.h"
#include "engine/scene/ParticleSystem.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"
#include "tests/engine/scene/SceneTestSupport.h"

using namespace engine;

namespace {

class ParticleSystemTest : public SceneTest {
protected:
    void SetUp() override {
        SceneTest::SetUp();
        scene = Scene::create();
        Director::getInstance()->runWithScene(scene);
    }
    Scene* scene = nullptr;
};

TEST_F(ParticleSystemTest, ParametersComeFromThePlist) {
    ParticleSystem* p = ParticleSystem::create("particles/sparks.plist");
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->getTotalParticles(), 10);
    EXPECT_FLOAT_EQ(p->getDuration(), 0.5f);
    EXPECT_FLOAT_EQ(p->getLife(), 0.2f);
    // The rate is a value of its own, not the total divided by the life, which would be 10 / 0.2 =
    // 50.
    EXPECT_FLOAT_EQ(p->getEmissionRate(), 40);
    EXPECT_EQ(p->getBlendFunc(), BlendFunc::additive());
    EXPECT_EQ(p->getPositionType(), ParticleSystem::PositionType::Grouped);
    EXPECT_FLOAT_EQ(p->getParameters().at("speed").asFloat(), 120);
    ASSERT_NE(p->getTexture(), nullptr);
    EXPECT_EQ(p->getTexture()->getPixelsWide(), 48);

    LogCapture log;
    EXPECT_EQ(ParticleSystem::create("particles/missing.plist"), nullptr);
    EXPECT_EQ(lines(log), 1);
}

TEST_F(ParticleSystemTest, EmissionFollowsVirtualTime) {
    ParticleSystem* p = ParticleSystem::create("particles/sparks.plist");
    p->setAutoRemoveOnFinish(true);
    // The system removes itself from the scene when it finishes, and the checks after the loop
    // still read it, so the test keeps a reference.
    RefPtr<ParticleSystem> hold(p);
    runFrames(3);
    EXPECT_EQ(p->getEmittedCount(), 0);  // off stage: nothing runs
    scene->addChild(p);
    // 40 per second is one per frame; each lives 0.2 s (8 frames).
    struct Step {
        int frames;
        // A particle born in frame n is last counted in frame n + 7. Births and deaths therefore
        // balance at 8 until emission ends with frame 20; at frame 24 only those born in frames 17
        // to 20 remain, which is 4.
        int live;
        bool active;
    } steps[] = {{1, 1, true}, {7, 7, true}, {8, 8, true}, {19, 8, true}, {20, 8, false}, {24, 4, false}, {27, 1, false}, {28, 0, false}};
    int ran = 0;
    for (const Step& s : steps) {
        runFrames(s.frames - ran);
        ran = s.frames;
        SCOPED_TRACE(s.frames);
        EXPECT_EQ(p->getParticleCount(), s.live);
        // Active means still emitting: at frame 20 it is already false while 8 particles are
        // alive.
        EXPECT_EQ(p->isActive(), s.active);
    }
    EXPECT_EQ(p->getEmittedCount(), 20);  // 0.5 s of emission
    EXPECT_EQ(p->getParent(), nullptr);   // finished: removed itself
}

TEST_F(ParticleSystemTest, StopStartResetAndTheCap) {
    ParticleSystem* p = ParticleSystem::createWithTotalParticles(5);
    p->setLife(1);
    p->setEmissionRate(80);  // two per frame
    scene->addChild(p);
    runFrames(2);
    EXPECT_EQ(p->getParticleCount(), 4);
    // Two more frames would make 8 particles, but the total of 5 given at creation limits how many
    // live at once.
    runFrames(2);
    EXPECT_EQ(p->getParticleCount(), 5);  // capped
    p->stop();
    runFrames(2);
    EXPECT_EQ(p->getEmittedCount(), 5);
    p->start();
    // 40 frames are 1 s, a full particle life, so the early particles must have died and freed
    // their places.
    runFrames(40);  // the first ones die, new ones take their places
    EXPECT_EQ(p->getParticleCount(), 5);
    EXPECT_GT(p->getEmittedCount(), 5);
    // Reset drops the live particles and the elapsed time but leaves the system emitting.
    p->reset();
    EXPECT_EQ(p->getParticleCount(), 0);
    EXPECT_FLOAT_EQ(p->getElapsed(), 0);
    EXPECT_TRUE(p->isActive());
}

TEST_F(ParticleSystemTest, BatchNodeTakesOnlySystemsAndLendsItsTexture) {
    ParticleBatchNode* batch = ParticleBatchNode::create("other/pic_20x10.png", 500);
    ASSERT_NE(batch, nullptr);
    EXPECT_EQ(batch->getCapacity(), 500);
    ParticleSystem* p = ParticleSystem::create("particles/sparks.plist");
    batch->addChild(p, 0, 184);
    EXPECT_EQ(batch->getChildByTag(184), p);
    // Joining the batch replaces the texture that the system loaded from its plist.
    EXPECT_EQ(p->getTexture(), batch->getTexture());
    LogCapture log;
    batch->addChild(Sprite::create("pic_48x32.png"));
    EXPECT_EQ(batch->getChildrenCount(), 1u);
    EXPECT_EQ(lines(log), 1);
    EXPECT_EQ(ParticleBatchNode::create("missing.png"), nullptr);
}

} // namespace
