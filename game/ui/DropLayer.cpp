/*
 * Slides a clipped panel down when the layer enters the stage and back up on close(). init()
 * builds the panel in its raised position, onEnter() starts the slide and the touch listener, and
 * onExit() undoes the listener and the touch timer. After the upward slide only closeCallback_ is
 * run, so removing the layer is up to its owner.
 */
#include "game/ui/DropLayer.h"

#include "engine/actions/CompositeActions.h"
#include "engine/actions/EaseActions.h"
#include "engine/actions/InstantActions.h"
#include "engine/actions/IntervalActions.h"
#include "engine/core/Director.h"
#include "engine/input/EventDispatcher.h"
#include "engine/input/EventListener.h"
#include "engine/input/Touch.h"
#include "engine/scene/ClippingNode.h"
#include "engine/scene/DrawNode.h"
#include "engine/widgets/LayoutLoader.h"
#include "engine/widgets/Widget.h"
#include "game/framework/SlotFunction.h"

namespace {
constexpr const char* kTouchKey = "drop_touch";
constexpr float kClipWidth = 720, kClipHeight = 1151;
}

const engine::Vec2 DropLayer::kRaised(0, 915);

DropLayer* DropLayer::create() {
    // The new object starts with one reference: a failed init() releases it at once, otherwise
    // autorelease() hands it over and the caller must retain or parent it.
    auto* layer = new DropLayer();
    if (!layer->init()) {
        layer->release();
        return nullptr;
    }
    layer->autorelease();
    return layer;
}

DropLayer::~DropLayer() { engine::Director::getInstance()->getEventDispatcher()->removeListenersForNode(this); }

bool DropLayer::init() {
    if (!Layer::init()) return false;
    content_ = engine::LayoutLoader::loadWidget("quorvel/Drop.ExportJson");
    if (!content_) return false;
    engine::DrawNode* stencil = engine::DrawNode::create();
    // The stencil's shape limits where the content is drawn, so the panel is cut at the clip edge
    // while it slides.
    stencil->drawPolygon({{0, 0}, {kClipWidth, 0}, {kClipWidth, kClipHeight}, {0, kClipHeight}},
                         engine::Color4F(1, 1, 1, 1), 0, engine::Color4F(1, 1, 1, 1));
    clip_ = engine::ClippingNode::create(stencil);
    addChild(clip_);
    content_->setPosition(kRaised);
    clip_->addChild(content_);
    if (auto* closeButton = dynamic_cast<engine::Widget*>(SlotFunction::seekNodeByName(content_, "btn_close"))) {
        closeButton->setTouchEnabled(true);
        closeButton->addClickEventListener([this](engine::Ref*) { close(); });
    }
    return true;
}

void DropLayer::onEnter() {
    Layer::onEnter();
    content_->runAction(engine::Ease::out(engine::Move::to(kMoveTime, {0, 0}), 2));
    auto* listener = engine::TouchListener::create();
    listener->onTouchBegan = [this](engine::Touch* t) { return onTouchBegan(t); };
    listener->onTouchEnded = [this](engine::Touch*) { onTouchOver(); };
    listener->onTouchCancelled = [this](engine::Touch*) { onTouchOver(); };
    engine::Director::getInstance()->getEventDispatcher()->addListenerWithSceneGraphPriority(listener, this);
}

void DropLayer::onExit() {
    // Pairs with onEnter(), which adds a new listener on each entry; left in place, they would
    // pile up.
    engine::Director::getInstance()->getEventDispatcher()->removeListenersForNode(this);
    unschedule(kTouchKey);
    touching_ = false;
    Layer::onExit();
}

void DropLayer::close() {
    if (closing_) return;
    closing_ = true;
    // Stops a downward slide still in progress, which would otherwise pull against the upward one.
    content_->stopAllActions();
    content_->runAction(engine::Sequence::create({engine::Move::to(kMoveTime, kRaised), engine::Call::create([this] {
        if (closeCallback_) closeCallback_();
    })}));
}

bool DropLayer::onTouchBegan(engine::Touch* touch) {
    // Touches at or above this height are not claimed, so no timer starts and no end callback
    // follows for them.
    if (touch->getLocation().y >= kTouchTop) return false;
    touching_ = true;
    touchTime_ = 0;
    // Counts fixed ticks, not the real time passed: three calls give 3 * kTouchTick even if frames
    // were late.
    schedule([this](float) { touchTime_ += kTouchTick; }, kTouchTick, kTouchKey);
    return true;
}

void DropLayer::onTouchOver() {
    touching_ = false;
    unschedule(kTouchKey);
}
