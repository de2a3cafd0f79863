/*
 * Shows one product over the running scene and sells it, with the kind choosing both the layout
 * and the product code. create builds the popup and starts its slide-in; the buttons then lead to
 * buy, ShowMore or close, and buy leaves the popup open. It goes away through close with a slide
 * or through MSG_Close at once, and the destructor tells the level's queue in either case.
 */
#include "game/economy/Moneyless.h"

#include "engine/actions/CompositeActions.h"
#include "engine/actions/EaseActions.h"
#include "engine/actions/InstantActions.h"
#include "engine/actions/IntervalActions.h"
#include "engine/core/Director.h"
#include "engine/input/EventDispatcher.h"
#include "engine/scene/Sprite.h"
#include "engine/services/BoxedString.h"
#include "engine/widgets/Layout.h"
#include "engine/widgets/LayoutLoader.h"
#include "engine/widgets/Widget.h"
#include "game/framework/GameScene.h"
#include "game/framework/SlotFunction.h"
#include "game/framework/ZQMData.h"
#include "game/framework/ZQNotification.h"

Moneyless* Moneyless::create(int kind) {
    auto* node = new Moneyless();
    if (!node->init(kind)) {
        // The destructor runs here with built_ still false, so an offer that failed to build posts
        // no "N_SLOTFINISHCALLBACK".
        node->release();
        return nullptr;
    }
    node->autorelease();
    return node;
}

std::string Moneyless::layoutFile(int kind) {
    // Kind 1 alone has the first file; 0 and other values share the second, and productCode splits
    // the kinds the same way.
    return kind == 1 ? "Moneyless/Limited_package.json" : "Moneyless/Moneyless0.json";
}

Moneyless::~Moneyless() {
    ZQNotification::removeAll(this);
    if (built_ && inLevel_ && kind_ == 1) ZQNotification::post("N_SLOTFINISHCALLBACK");
}

bool Moneyless::init(int kind) {
    if (!Node::init()) return false;
    kind_ = kind;
    engine::Widget* layout = engine::LayoutLoader::loadWidget(layoutFile(kind));
    if (!layout) return false;
    layout_ = layout;
    addChild(layout);
    auto bind = [layout](const char* name, auto handler) {
        if (auto* w = dynamic_cast<engine::Widget*>(SlotFunction::seekNodeByName(layout, name))) {
            w->setTouchEnabled(true);
            w->addClickEventListener(handler);
        }
    };
    bind("btn_close", [this](engine::Ref* s) { close(s); });
    bind("btn_getit", [this](engine::Ref* s) { buy(s); });
    bind("btn_more", [this](engine::Ref* s) { ShowMore(s); });
    ZQNotification::add(this, &Moneyless::MSG_Close, "N_PAYFINISHED");

    // The layout starts 1280 units up and takes 0.7 seconds to reach 0, gaining speed on the way.
    layout->setPosition(0, kTop);
    layout->runAction(engine::Ease::in(engine::Move::to(kSlideIn, {0, 0}), 2));
    // The backdrop stays in place while the layout slides.
    if (auto* panel = dynamic_cast<engine::Layout*>(layout)) panel->setBackGroundColorOpacity(0);
    if (engine::Sprite* back = engine::Sprite::create("dialog_bg.jpg")) {
        back->setAnchorPoint({0, 0});
        addChild(back, -1);
    }
    built_ = true;
    return true;
}

void Moneyless::onEnter() {
    // Nothing below the offer takes a touch while it is up.
    auto* touches = engine::TouchListener::create();
    touches->setSwallowTouches(true);
    touches->onTouchBegan = [](engine::Touch*) { return true; };
    engine::Director::getInstance()->getEventDispatcher()->addListenerWithSceneGraphPriority(touches, this);
    Node::onEnter();
}

void Moneyless::onExit() {
    // onEnter adds a new listener each time, so the old one goes here; otherwise they would pile
    // up on re-entry.
    engine::Director::getInstance()->getEventDispatcher()->removeListenersForNode(this);
    Node::onExit();
}

std::string Moneyless::productCode() const {
    ZQMData* data = ZQMData::getInstance();
    return kind_ == 1 ? data->discountProductCode : data->noMoneyProductCode;
}

void Moneyless::buy(engine::Ref*) {
    if (GameScene* root = GameScene::getInstance()) root->GamePay(productCode(), 2, "&AdProp=-1");
}

void Moneyless::ShowMore(engine::Ref*) {
    if (inLevel_) {
        // Leaving the level takes this popup with it; the lobby opens its shop tab.
        if (GameScene* root = GameScene::getInstance()) root->switchToMain(1);
        return;
    }
    // The listeners of "N_JUMPTO" may take this popup down; hold keeps it valid for the removal
    // that follows.
    engine::RefPtr<Moneyless> hold(this);
    ZQNotification::post("N_JUMPTO", engine::BoxedString::create("btn_sale"));
    removeFromParent();
}

void Moneyless::close(engine::Ref*) {
    // A second tap during the slide-out would start the move and the delayed removal again.
    if (closing_) return;
    closing_ = true;
    if (layout_) {
        // A tap within the first 0.7 seconds finds the slide-in still running, and two moves would
        // then fight over the position.
        layout_->stopAllActions();
        layout_->runAction(engine::Move::to(kSlideOut, {0, kTop}));
    }
    // The wait runs on this node and lasts as long as the layout's slide: after 0.4 seconds the
    // whole popup is detached, backdrop included.
    runAction(engine::Sequence::create({engine::Delay::create(kSlideOut), engine::Detach::create()}));
}

void Moneyless::MSG_Close(engine::Ref*) {
    // Unlike close, this does not look at closing_, so it also ends a popup that is already
    // sliding out.
    engine::RefPtr<Moneyless> hold(this);
    removeFromParent();
}
