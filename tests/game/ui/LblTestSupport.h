#pragma once
#include <string>

#include "engine/core/Director.h"
#include "engine/scene/Scene.h"
#include "tests/support/EngineTest.h"

namespace lbltest {

// A running plain scene: schedules and actions of nodes added to it run.
class SceneTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        scene = engine::Scene::create();
        engine::Director::getInstance()->runWithScene(scene);
    }
    engine::Scene* scene = nullptr;
};

} // namespace lbltest
