#pragma once
#include "engine/core/Director.h"
#include "engine/scene/Scene.h"
#include "engine/services/FileUtils.h"
#include "tests/support/EngineTest.h"

// A running scene and the widget fixtures on the search path.
class WidgetTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        engine::FileUtils::instance().addSearchPath(SLOT_TEST_DATA);
        scene = engine::Scene::create();
        engine::Director::getInstance()->runWithScene(scene);
    }
    engine::Scene* scene = nullptr;
};
