#pragma once
#include <cstdint>
#include <vector>

#include "engine/actions/Actions.h"
#include "engine/core/Director.h"
#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"
#include "tests/support/EngineTest.h"

namespace actiontest {

// A node that remembers being mirrored (a plain node ignores it).
class Mirror : public engine::Node {
public:
    static Mirror* create() { return engine::createAutoreleased<Mirror>(); }
    void setFlippedX(bool f) override { flippedX = f; }
    void setFlippedY(bool f) override { flippedY = f; }
    bool flippedX = false, flippedY = false;
};

// A node that reports its destruction.
class Probe : public engine::Node {
public:
    static Probe* create(bool* destroyed) {
        auto* p = new Probe();
        p->destroyed_ = destroyed;
        p->init();
        p->autorelease();
        return p;
    }
    ~Probe() override { *destroyed_ = true; }

private:
    bool* destroyed_ = nullptr;
};

// Each test: a running scene holding one node, `node`.
class ActionTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        scene = engine::Scene::create();
        engine::Director::getInstance()->runWithScene(scene);
        node = Mirror::create();
        scene->addChild(node);
    }
    static uint64_t frame() { return engine::Director::getInstance()->getFrameCount(); }

    engine::Scene* scene = nullptr;
    Mirror* node = nullptr;
};

} // namespace actiontest
