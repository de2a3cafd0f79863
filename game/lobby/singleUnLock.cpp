/*
 * Dims the screen, spins a light behind one locked level tile and plays that tile's unlocking on
 * entry. The tile enables its own play button during the animation, and from then on click() can
 * start the level; a touch that stays off the tile closes the overlay.
 */
#include "game/lobby/singleUnLock.h"

#include "engine/actions/CompositeActions.h"
#include "engine/actions/IntervalActions.h"
#include "engine/core/Director.h"
#include "engine/input/Touch.h"
#include "engine/scene/Layer.h"
#include "engine/scene/Sprite.h"
#include "game/framework/GameScene.h"
#include "game/framework/ZQMData.h"
#include "game/framework/ZQNotification.h"
#include "game/lobby/singleItem.h"

singleUnLock::singleUnLock() {
    setIntoActionByType(ActionNoneIn);
    setOutActionByType(ActionNoneOut);
}

singleUnLock* singleUnLock::create(int level) { return engine::createAutoreleased<singleUnLock>(level); }

// Posted from the destructor, so it goes out whichever way the overlay is released.
singleUnLock::~singleUnLock() { ZQNotification::post("N_SLOTFINISHCALLBACK"); }

bool singleUnLock::init(int level) {
    if (!ZQShowLayer::init()) return false;
    level_ = level;
    const engine::Size win = engine::Director::getInstance()->getWinSize();
    addChild(engine::LayerColor::create({0, 0, 0, 128}, win.width, win.height));
    if (engine::Sprite* light = engine::Sprite::create(kLight)) {
        light->setPosition(win.width / 2, win.height / 2);
        light->runAction(engine::Loop::create(engine::Rotate::by(1.0f, kLightTurn)));
        addChild(light);
    }
    tile_ = singleItem::create();
    if (tile_) {
        tile_->setAnchorPoint({0.5f, 0.5f});
        tile_->setPosition(win.width / 2, win.height / 2);
        // A finished level number equals the next level's tile index: after level 3, index 3 is
        // shown and click() loads level 4. It starts locked so that unlock() has chains to play.
        tile_->setLevel(level_, true);
        tile_->setPlayCallBack([this](engine::Ref* sender) { click(sender); });
        addChild(tile_, kTileZ);
    }
    _LoadScene();
    return true;
}

void singleUnLock::onEnter() {
    ZQShowLayer::onEnter();
    if (tile_) tile_->unlock();
}

void singleUnLock::onShowTouchEnd(engine::Touch* touch) {
    if (!touch) return;
    if (tile_) {
        // The box is in this layer's space, as the tile is its direct child. A drag that starts or
        // ends on the tile doesn't close the overlay.
        const engine::Rect box = tile_->getBoundingBox();
        if (box.containsPoint(convertToNodeSpace(touch->getStartLocation())) ||
            box.containsPoint(convertToNodeSpace(touch->getLocation())))
            return;
    }
    onClose(this);
}

void singleUnLock::click(engine::Ref*) {
    if (GameScene* root = GameScene::getInstance()) root->swithToGameLoad(level_ + 1, "-1", ZQMData::Single);
}
