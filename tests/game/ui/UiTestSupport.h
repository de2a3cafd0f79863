#pragma once
#include <memory>
#include <string>

#include "engine/core/Director.h"
#include "engine/scene/Scene.h"
#include "engine/widgets/Widget.h"
#include "game/framework/GameScene.h"
#include "tests/support/EngineTest.h"

namespace uitest {

// Counts what happened to a widget or screen; shared so it outlives the object.
struct Probe {
    int clicks = 0;
    int loads = 0;
    int entered = 0;  // ActionCallBack
    int showTouches = 0;
    int closed = 0;   // close callback
    int returns = 0;  // OnReturnCallback
    const void* closedWith = nullptr;
    bool destroyed = false;
};
using ProbePtr = std::shared_ptr<Probe>;
inline ProbePtr probe() { return std::make_shared<Probe>(); }

// A touchable rectangle that counts its clicks.
inline engine::Widget* makeButton(const std::string& name, const engine::Vec2& lowerLeft, const engine::Size& size,
                                  ProbePtr p) {
    engine::Widget* w = engine::Widget::create();
    w->setName(name);
    w->setAnchorPoint({0, 0});
    w->setContentSize(size);
    w->setPosition(lowerLeft);
    w->setTouchEnabled(true);
    w->addClickEventListener([p](engine::Ref*) { ++p->clicks; });
    return w;
}

// A bare scene running, for widgets that need no root scene.
class BareSceneTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        scene = engine::Scene::create();
        engine::Director::getInstance()->runWithScene(scene);
        runFrames(1);
    }
    engine::Scene* scene = nullptr;
};

// The root scene running, as in the game.
class UiTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        root = GameScene::create();
        engine::Director::getInstance()->runWithScene(root);
    }
    GameScene* root = nullptr;
};

} // namespace uitest
