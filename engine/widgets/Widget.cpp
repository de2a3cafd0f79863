/*
 * Turns touches into presses, clicks and looks, and holds what widgets share: sizes, renderers,
 * lookup and cloning. The listener made by updateListener leads a touch through onTouchBegan,
 * onTouchMoved and then onTouchEnded or onTouchCancelled. These update the highlight, tell the
 * ancestor widgets and run an event method, which calls the callbacks. After cancelTouch the
 * widget only passes the touch upwards. Cloning makes a new instance, copies the shared properties
 * and leaves a subclass's own fields to copySpecialProperties.
 */
#include "engine/widgets/Widget.h"

#include <algorithm>

#include "engine/core/Director.h"
#include "engine/input/EventDispatcher.h"
#include "engine/input/Touch.h"

namespace engine {

Widget::Widget() = default;

// The listener's functions hold a bare this, so it must be removed before the widget is gone.
Widget::~Widget() {
    if (listener_) {
        Director::getInstance()->getEventDispatcher()->removeListener(listener_);
        listener_->release();
        listener_ = nullptr;
    }
}

Widget* Widget::create() { return createAutoreleased<Widget>(); }

bool Widget::init() {
    if (!Node::init()) return false;
    setAnchorPoint({0.5f, 0.5f});
    // Renderers do not exist yet; each widget shows its normal look in its own init.
    brightStyle_ = BrightStyle::Normal;
    return true;
}

void Widget::onEnter() { Node::onEnter(); }
void Widget::onExit() {
    // A widget that leaves mid-touch must not stay pressed.
    if (inTouch_) {
        inTouch_ = false;
        setHighlighted(false);
        applyPressedScale(false);
    }
    Node::onExit();
}

// --- touch ---

void Widget::setTouchEnabled(bool on) {
    if (on == touchEnabled_) return;
    touchEnabled_ = on;
    updateListener();
}

// Drops the old listener and, when touch is on, builds a new one with the present swallow setting.
// listener_ owns one reference, given back here or in the destructor.
void Widget::updateListener() {
    EventDispatcher* d = Director::getInstance()->getEventDispatcher();
    if (listener_) {
        d->removeListener(listener_);
        listener_->release();
        listener_ = nullptr;
    }
    if (!touchEnabled_) return;
    listener_ = TouchListener::create();
    listener_->retain();
    listener_->setSwallowTouches(swallow_);
    listener_->onTouchBegan = [this](Touch* t) { return onTouchBegan(t); };
    listener_->onTouchMoved = [this](Touch* t) { onTouchMoved(t); };
    listener_->onTouchEnded = [this](Touch* t) { onTouchEnded(t); };
    listener_->onTouchCancelled = [this](Touch* t) { onTouchCancelled(t); };
    d->addListenerWithSceneGraphPriority(listener_, this);
}

void Widget::setSwallowTouches(bool on) {
    swallow_ = on;
    if (listener_) listener_->setSwallowTouches(on);
}

bool Widget::hitTest(const Vec2& worldPoint) const {
    // Testing in the widget's own space takes scale and rotation into account: under a scale of 2,
    // a point 150 units right of the left edge of a 100 wide widget becomes x = 75, inside.
    Vec2 p = convertToNodeSpace(worldPoint);
    const Size& s = getContentSize();
    return Rect(0, 0, s.width, s.height).containsPoint(p);
}

// Keeps the part of a widget that a clipping ancestor hides from taking touches. Ancestors that
// are not widgets or do not clip are passed over.
bool Widget::isClippingParentContainsPoint(const Vec2& worldPoint) const {
    for (Node* n = getParent(); n; n = n->getParent()) {
        auto* w = dynamic_cast<Widget*>(n);
        if (w && w->clipsChildren() && !w->hitTest(worldPoint)) return false;
    }
    return true;
}

Widget* Widget::parentWidget() const {
    for (Node* n = getParent(); n; n = n->getParent())
        if (auto* w = dynamic_cast<Widget*>(n)) return w;
    return nullptr;
}

void Widget::propagateToParent(TouchEventType type, Touch* touch) {
    if (!propagate_) return;
    if (Widget* p = parentWidget()) p->interceptTouchEvent(type, this, touch);
}

// Passes the touch on up with the first sender unchanged; a widget with propagate_ off ends the
// chain.
void Widget::interceptTouchEvent(TouchEventType type, Widget* sender, Touch* touch) {
    if (!propagate_) return;
    if (Widget* p = parentWidget()) p->interceptTouchEvent(type, sender, touch);
}

bool Widget::onTouchBegan(Touch* touch) {
    if (!touchEnabled_ || !enabled_) return false;
    for (const Node* n = this; n; n = n->getParent())
        if (!n->isVisible()) return false;
    Vec2 p = touch->getLocation();
    if (!hitTest(p) || !isClippingParentContainsPoint(p)) return false;
    RefPtr<Widget> hold(this);
    touchBegan_ = touchMove_ = p;
    inTouch_ = true;
    touchCancelledByOwner_ = false;
    setHighlighted(true);
    propagateToParent(TouchEventType::Began, touch);
    // An ancestor may have taken the touch while being told of it. The result is still true, as
    // that ancestor follows the finger through this widget's later moves.
    if (inTouch_ && !touchCancelledByOwner_) pushDownEvent();
    return true;
}

void Widget::onTouchMoved(Touch* touch) {
    if (!inTouch_) return;
    RefPtr<Widget> hold(this);
    if (touchCancelledByOwner_) {
        // Taken away: the ancestor that took it still follows the finger.
        propagateToParent(TouchEventType::Moved, touch);
        return;
    }
    touchMove_ = touch->getLocation();
    setHighlighted(hitTest(touchMove_) && isClippingParentContainsPoint(touchMove_));
    propagateToParent(TouchEventType::Moved, touch);
    if (inTouch_ && !touchCancelledByOwner_) moveEvent();
}

void Widget::onTouchEnded(Touch* touch) {
    if (!inTouch_) return;
    // Cleared before the ancestors are told, so a cancelTouch from one of them does nothing now
    // and cannot add a second ending.
    inTouch_ = false;
    RefPtr<Widget> hold(this);
    // cancelTouch has already reported the cancel, so only the ancestors hear of the end.
    if (touchCancelledByOwner_) {
        touchCancelledByOwner_ = false;
        propagateToParent(TouchEventType::Ended, touch);
        return;
    }
    touchEnd_ = touch->getLocation();
    // Decided before the ancestors hear of the end, as they may move this widget.
    bool inside = hitTest(touchEnd_) && isClippingParentContainsPoint(touchEnd_);
    propagateToParent(TouchEventType::Ended, touch);
    setHighlighted(false);
    if (inside) releaseUpEvent();
    else cancelUpEvent();
}

void Widget::onTouchCancelled(Touch* touch) {
    if (!inTouch_) return;
    inTouch_ = false;
    RefPtr<Widget> hold(this);
    if (touchCancelledByOwner_) {
        touchCancelledByOwner_ = false;
        propagateToParent(TouchEventType::Cancelled, touch);
        return;
    }
    touchEnd_ = touch->getLocation();
    propagateToParent(TouchEventType::Cancelled, touch);
    setHighlighted(false);
    cancelUpEvent();
}

// inTouch_ stays set so that later moves still reach the ancestor; the flag makes a second call do
// nothing, so Cancelled is sent once.
void Widget::cancelTouch() {
    if (!inTouch_ || touchCancelledByOwner_) return;
    RefPtr<Widget> hold(this);
    touchCancelledByOwner_ = true;
    setHighlighted(false);
    cancelUpEvent();
}

void Widget::pushDownEvent() {
    applyPressedScale(true);
    if (touchCallback_) {
        auto cb = touchCallback_;
        cb(this, TouchEventType::Began);
    }
}

void Widget::moveEvent() {
    if (touchCallback_) {
        auto cb = touchCallback_;
        cb(this, TouchEventType::Moved);
    }
}

void Widget::releaseUpEvent() {
    // The press scale is undone before the callbacks run, and Ended comes before the click.
    applyPressedScale(false);
    if (touchCallback_) {
        auto cb = touchCallback_;
        cb(this, TouchEventType::Ended);
    }
    if (clickCallback_) {
        auto cb = clickCallback_;
        cb(this);
    }
}

void Widget::cancelUpEvent() {
    applyPressedScale(false);
    if (touchCallback_) {
        auto cb = touchCallback_;
        cb(this, TouchEventType::Cancelled);
    }
}

void Widget::applyPressedScale(bool pressed) {
    if (pressed) {
        // A second press while scaled must not save the enlarged scale. With zoom_ at 0.1 a scale
        // of 2 becomes 2.2, and the release puts back the saved 2.
        if (!pressedAction_ || scaledForPress_) return;
        pressScaleX_ = getScaleX();
        pressScaleY_ = getScaleY();
        scaledForPress_ = true;
        setScale(pressScaleX_ * (1 + zoom_), pressScaleY_ * (1 + zoom_));
    } else if (scaledForPress_) {
        scaledForPress_ = false;
        setScale(pressScaleX_, pressScaleY_);
    }
}

// --- states ---

void Widget::setBrightStyle(BrightStyle style) {
    if (brightStyle_ == style) return;
    brightStyle_ = style;
    if (style == BrightStyle::Highlight) onPressStateChangedToPressed();
    else onPressStateChangedToNormal();
}

void Widget::setEnabled(bool on) {
    enabled_ = on;
    if (!on) {
        brightStyle_ = BrightStyle::None;
        onPressStateChangedToDisabled();
    } else if (bright_) {
        // None differs from either wanted style, so setBrightStyle does not return early and the
        // look is applied afresh.
        brightStyle_ = BrightStyle::None;
        setBrightStyle(highlighted_ ? BrightStyle::Highlight : BrightStyle::Normal);
    }
}

// Changes the look only: onTouchBegan checks enabled_, not bright_, so a widget that is not bright
// can still take touches.
void Widget::setBright(bool on) {
    bright_ = on;
    if (on) {
        brightStyle_ = BrightStyle::None;
        setBrightStyle(highlighted_ ? BrightStyle::Highlight : BrightStyle::Normal);
    } else {
        brightStyle_ = BrightStyle::None;
        onPressStateChangedToDisabled();
    }
}

void Widget::setHighlighted(bool on) {
    if (on == highlighted_) return;
    // Kept even when it is not shown, so that setEnabled and setBright can pick the right look
    // later.
    highlighted_ = on;
    if (bright_ && enabled_) setBrightStyle(on ? BrightStyle::Highlight : BrightStyle::Normal);
}

// --- size ---

void Widget::ignoreContentAdaptWithSize(bool ignore) {
    ignoreSize_ = ignore;
    Node::setContentSize(ignore ? getVirtualRendererSize() : customSize_);
    onSizeChanged();
}

void Widget::setContentSize(const Size& size) {
    // Remembered even while the renderer sets the size: with ignoreSize_ on and an 80 x 20
    // renderer, asking for 200 x 50 leaves 80 x 20, and ignoreContentAdaptWithSize(false) then
    // brings 200 x 50.
    customSize_ = size;
    Node::setContentSize(ignoreSize_ ? getVirtualRendererSize() : size);
    onSizeChanged();
}

// --- renderers ---

void Widget::addRenderer(Node* renderer) {
    if (!renderer) return;
    // visit walks this same list through rendererWalk_, so the walker is told before the list
    // changes.
    rendererWalk_.beforeEdit(renderers_);
    renderers_.emplace_back(renderer);
}

void Widget::removeRenderer(Node* renderer) {
    rendererWalk_.beforeEdit(renderers_);
    renderers_.erase(std::remove_if(renderers_.begin(), renderers_.end(),
                                    [&](const RefPtr<Node>& r) { return r.get() == renderer; }),
                     renderers_.end());
}

void Widget::visit() {
    // Renderers are visited before the node and its children, so the children come out on top of
    // them.
    rendererWalk_.walk(renderers_, [](Node* r) { r->visit(); });
    Node::visit();
}

// --- lookup ---

Widget* Widget::getChildWidgetByName(const std::string& name) const {
    for (Node* c : getChildren())
        if (c->getName() == name)
            if (auto* w = dynamic_cast<Widget*>(c)) return w;
    return nullptr;
}

Widget* Widget::seekByName(const std::string& name) {
    // The filter lets only widgets through, which makes the static_cast valid; no match gives
    // null.
    return static_cast<Widget*>(
        Node::findByName(this, name, [](Node* n) { return dynamic_cast<Widget*>(n) != nullptr; }));
}

// --- clone ---

Widget* Widget::createCloneInstance() { return Widget::create(); }

void Widget::copySpecialProperties(Widget*) {}

// Clones the children that are widgets, each with its own widget children in turn; plain nodes are
// not copied.
void Widget::copyClonedWidgetChildren(Widget* model) {
    for (Node* c : model->getChildren())
        if (auto* w = dynamic_cast<Widget*>(c)) addChild(w->clone());
}

void Widget::copyProperties(Widget* model) {
    setName(model->getName());
    setTag(model->getTag());
    setLocalZOrder(model->getLocalZOrder());
    setAnchorPoint(model->getAnchorPoint());
    setIgnoreAnchorPointForPosition(model->isIgnoreAnchorPointForPosition());
    setPosition(model->getPosition());
    // A model cloned while pressed gives its saved scale, not the enlarged one.
    setScaleX(model->scaledForPress_ ? model->pressScaleX_ : model->getScaleX());
    setScaleY(model->scaledForPress_ ? model->pressScaleY_ : model->getScaleY());
    setRotation(model->getRotation());
    setVisible(model->isVisible());
    setCascadeOpacityEnabled(model->isCascadeOpacityEnabled());
    setCascadeColorEnabled(model->isCascadeColorEnabled());
    setOpacity(model->getOpacity());
    setColor(model->getColor());
    setValueSlot(model->getValueSlot());
    swallow_ = model->swallow_;
    propagate_ = model->propagate_;
    setTouchEnabled(model->touchEnabled_);
    setEnabled(model->enabled_);
    setBright(model->bright_);
    pressedAction_ = model->pressedAction_;
    zoom_ = model->zoom_;
    touchCallback_ = model->touchCallback_;
    clickCallback_ = model->clickCallback_;
    // Runs before the sizes are set, because a subclass may resize the widget here, as a text
    // field's refresh does; the model's sizes then win.
    copySpecialProperties(model);
    customSize_ = model->customSize_;
    ignoreSize_ = model->ignoreSize_;
    Node::setContentSize(model->getContentSize());
    onSizeChanged();
    copyClonedWidgetChildren(model);
}

Widget* Widget::clone() {
    Widget* w = createCloneInstance();
    if (w) w->copyProperties(this);
    return w;
}

} // namespace engine
