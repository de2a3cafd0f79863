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
    // The root scene holds the entry's owner while it calls the handler, so the
    // layer may remove itself from inside OnReturnCallback.
    root->AddKeyListener(this, [this] { OnReturnCallback(); });
}

void ZQLayer::onExit() {
    Layer::onExit();
    if (GameScene* root = GameScene::getInstance()) root->removeKeyListener(this);
}
