#include "game/ui/ZQLayer.h"

#include "game/framework/GameScene.h"

bool ZQLayer::allEnable_ = true;

ZQLayer::~ZQLayer() {
    if (GameScene* root = GameScene::getInstance()) root->removeKeyListener(this);
}

bool ZQLayer::init(LayerType type) {
    type_ = type;
    return Layer::init();
}

void ZQLayer::onEnter() {
    Layer::onEnter();
    GameScene* root = GameScene::getInstance();
    if (!root) return;
    root->AddKeyListener(this, [this] {
        engine::RefPtr<ZQLayer> hold(this);  // the handler may remove this layer
        OnReturnCallback();
    });
}

void ZQLayer::onExit() {
    Layer::onExit();
    if (GameScene* root = GameScene::getInstance()) root->removeKeyListener(this);
}
