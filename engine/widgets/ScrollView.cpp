/*
 * Slides one inner container under a clipped view and reports the movement through a single
 * callback. Touches, whether on the view itself or intercepted from a child, go through
 * handlePress, handleMove and handleRelease, which turn them into the drag hooks. Drags, jumps and
 * timed slides meet in moveContainerTo, which writes the position, runs onContainerMoved and fires
 * the events. Resizing and cloning write the position directly and so fire nothing themselves. A
 * listener can run any code in the middle of a move, so methods that go on working afterwards hold
 * a reference to the view.
 */
#include "engine/widgets/ScrollView.h"

#include <algorithm>

#include "engine/input/Touch.h"

namespace engine {
namespace {
// Tolerance for float positions: smaller differences count as no move, and a container this close
// to an edge counts as being at it.
constexpr float kEps = 1e-3f;
// Slides and bounces share this key, so one unschedule stops whichever is running.
const char* kAutoKey = "scrollview_auto";
} // namespace

ScrollView* ScrollView::create() { return createAutoreleased<ScrollView>(); }

bool ScrollView::init() {
    if (!Layout::init()) return false;
    clipping_ = true;
    inner_ = Layout::create();
    inner_->setAnchorPoint({0, 0});
    inner_->setPosition(0, 0);
    // Goes to the base class on purpose: the addChild overrides here forward to inner_ and would
    // add the container to itself.
    Layout::addChild(inner_, 1);
    setTouchEnabled(true);
    return true;
}

// --- children go to the container ---

void ScrollView::addChild(Node* child) { inner_->addChild(child); }
void ScrollView::addChild(Node* child, int z) { inner_->addChild(child, z); }
void ScrollView::addChild(Node* child, int z, int tag) { inner_->addChild(child, z, tag); }
void ScrollView::addChild(Node* child, int z, const std::string& name) { inner_->addChild(child, z, name); }
void ScrollView::removeChild(Node* child, bool cleanup) {
    // The container is not its own child, and the view cannot work without it, so a request to
    // remove it is ignored.
    if (child == inner_) return;
    inner_->removeChild(child, cleanup);
}
void ScrollView::removeAllChildrenWithCleanup(bool cleanup) { inner_->removeAllChildrenWithCleanup(cleanup); }

// --- geometry ---

void ScrollView::setContentSize(const Size& size) {
    Layout::setContentSize(size);
    // inner_ is null until init has made it. Afterwards a resize passes the old container size
    // through again, because a larger view may force the container to grow and the position limits
    // change with the view.
    if (inner_) setInnerContainerSize(inner_->getContentSize());
}

// Grows the requested size to at least the view, then shifts y by the change in height, since the
// origin is at the bottom. With a view 300 high and a container 500 high at y -200 (top in view),
// growing to 800 gives -200 + 500 - 800 = -500, which is again the top. The position is set
// directly, so neither onContainerMoved nor a Scrolling event follows.
void ScrollView::setInnerContainerSize(const Size& size) {
    const Size& view = getContentSize();
    Size s(std::max(size.width, view.width), std::max(size.height, view.height));
    Vec2 old = inner_->getPosition();
    Size oldSize = inner_->getContentSize();
    inner_->setContentSize(s);
    // Keep the same part of the top edge in view.
    Vec2 p(old.x, old.y + oldSize.height - s.height);
    inner_->setPosition(clampToBounds(p));
}

const Size& ScrollView::getInnerContainerSize() const {
    // The getter is const but the layout hook is not; a late layout may still change the size
    // about to be returned.
    const_cast<ScrollView*>(this)->ensureContentLayout();
    return inner_->getContentSize();
}

Vec2 ScrollView::getMinContainerPosition() const {
    const Size& view = getContentSize();
    const Size& in = inner_->getContentSize();
    // A view 300 high over a container 800 high gives -500. The cap at 0 keeps the lower limit
    // from passing the upper one, which std::clamp in clampToBounds requires.
    return {std::min(0.0f, view.width - in.width), std::min(0.0f, view.height - in.height)};
}

Vec2 ScrollView::clampToBounds(const Vec2& p) const {
    Vec2 mn = getMinContainerPosition();
    return {std::clamp(p.x, mn.x, 0.0f), std::clamp(p.y, mn.y, 0.0f)};
}

bool ScrollView::outOfBounds(const Vec2& p) const {
    Vec2 c = clampToBounds(p);
    return std::abs(c.x - p.x) > kEps || std::abs(c.y - p.y) > kEps;
}

void ScrollView::fire(EventType e) {
    if (!callback_) return;
    // The callback may drop the last outside reference to the view, or replace callback_ through
    // addEventListener; the hold and the local copy keep both alive until the call returns.
    RefPtr<ScrollView> hold(this);
    auto cb = callback_;
    cb(this, e);
}

// Moves the container and then notifies in a fixed order: the subclass hook, Scrolling, then the
// edge events. An edge event needs the old position to be short of the edge and the new one at or
// past it. With a minimum y of -500, going from -480 to -500 fires ScrolledToTop, while going on
// to -520 in a bounce does not repeat it.
void ScrollView::moveContainerTo(Vec2 p, bool allowOutside) {
    if (!allowOutside) p = clampToBounds(p);
    Vec2 old = inner_->getPosition();
    // A request for the current position ends here, so jumping to the top when already there fires
    // no event.
    if (std::abs(p.x - old.x) < kEps && std::abs(p.y - old.y) < kEps) return;
    RefPtr<ScrollView> hold(this);
    inner_->setPosition(p);
    onContainerMoved();
    fire(EventType::Scrolling);
    Vec2 mn = getMinContainerPosition();
    bool vertical = direction_ == Direction::Vertical || direction_ == Direction::Both;
    bool horizontal = direction_ == Direction::Horizontal || direction_ == Direction::Both;
    // With no room to scroll, top and bottom are the same position, so neither is reported.
    if (vertical && mn.y < 0) {
        if (p.y <= mn.y + kEps && old.y > mn.y + kEps) fire(EventType::ScrolledToTop);
        if (p.y >= -kEps && old.y < -kEps) fire(EventType::ScrolledToBottom);
    }
    if (horizontal && mn.x < 0) {
        if (p.x >= -kEps && old.x < -kEps) fire(EventType::ScrolledToLeft);
        if (p.x <= mn.x + kEps && old.x > mn.x + kEps) fire(EventType::ScrolledToRight);
    }
}

// Clamps to the edges but leaves a running slide going; jumpToDestination is the call that stops
// one first.
void ScrollView::setInnerContainerPosition(const Vec2& p) { moveContainerTo(p, false); }

// --- jumps and slides ---

void ScrollView::jumpToDestination(const Vec2& p) {
    ensureContentLayout();
    // Stop the slide before moving, or its next step would put the container back on the old path.
    // A slide cut short this way does not reach onAutoScrollEnded.
    autoScrolling_ = false;
    unschedule(kAutoKey);
    moveContainerTo(p, false);
}

void ScrollView::jumpToTop() {
    // The layout must be current before the arguments are worked out, since the minimum position
    // depends on the container size; the call inside jumpToDestination would come too late for
    // that.
    ensureContentLayout();
    jumpToDestination({getInnerContainerPosition().x, getMinContainerPosition().y});
}
void ScrollView::jumpToBottom() {
    ensureContentLayout();
    jumpToDestination({getInnerContainerPosition().x, 0});
}
void ScrollView::jumpToLeft() {
    ensureContentLayout();
    jumpToDestination({0, getInnerContainerPosition().y});
}
void ScrollView::jumpToRight() {
    ensureContentLayout();
    jumpToDestination({getMinContainerPosition().x, getInnerContainerPosition().y});
}
void ScrollView::jumpToTopLeft() {
    ensureContentLayout();
    jumpToDestination({0, getMinContainerPosition().y});
}
void ScrollView::jumpToPercentVertical(float percent) {
    ensureContentLayout();
    // The percentage runs from the top, where y is at its minimum, so it is inverted: with a
    // minimum of -500, 25 percent gives -500 * 0.75 = -375. Values outside 0 to 100 are clamped.
    float y = getMinContainerPosition().y * (1 - std::clamp(percent, 0.0f, 100.0f) / 100);
    jumpToDestination({getInnerContainerPosition().x, y});
}
void ScrollView::jumpToPercentHorizontal(float percent) {
    ensureContentLayout();
    // Not inverted as in the vertical case, because the left edge is at x = 0: with a minimum of
    // -400, 25 percent gives -100.
    float x = getMinContainerPosition().x * std::clamp(percent, 0.0f, 100.0f) / 100;
    jumpToDestination({x, getInnerContainerPosition().y});
}

void ScrollView::scrollToDestination(const Vec2& p, float seconds) {
    ensureContentLayout();
    startAutoScroll(clampToBounds(p), seconds, false);
}
// The unnamed flag is ignored here and in the other scrollTo methods; the slide is linear either
// way.
void ScrollView::scrollToTop(float s, bool) {
    ensureContentLayout();
    scrollToDestination({getInnerContainerPosition().x, getMinContainerPosition().y}, s);
}
void ScrollView::scrollToBottom(float s, bool) {
    ensureContentLayout();
    scrollToDestination({getInnerContainerPosition().x, 0}, s);
}
void ScrollView::scrollToLeft(float s, bool) {
    ensureContentLayout();
    scrollToDestination({0, getInnerContainerPosition().y}, s);
}
void ScrollView::scrollToRight(float s, bool) {
    ensureContentLayout();
    scrollToDestination({getMinContainerPosition().x, getInnerContainerPosition().y}, s);
}
void ScrollView::scrollToPercentVertical(float percent, float s, bool) {
    ensureContentLayout();
    float y = getMinContainerPosition().y * (1 - std::clamp(percent, 0.0f, 100.0f) / 100);
    scrollToDestination({getInnerContainerPosition().x, y}, s);
}
void ScrollView::scrollToPercentHorizontal(float percent, float s, bool) {
    ensureContentLayout();
    float x = getMinContainerPosition().x * std::clamp(percent, 0.0f, 100.0f) / 100;
    scrollToDestination({x, getInnerContainerPosition().y}, s);
}

// Starts from wherever the container is now, so calling it during a slide redirects that slide. A
// duration of zero or less runs one step at once, which reaches the target and calls
// onAutoScrollEnded before this returns.
void ScrollView::startAutoScroll(const Vec2& target, float seconds, bool bounceBack) {
    autoFrom_ = inner_->getPosition();
    autoTo_ = target;
    autoTime_ = seconds;
    autoElapsed_ = 0;
    autoIsBounce_ = bounceBack;
    autoScrolling_ = true;
    if (seconds <= 0) {
        stepAutoScroll(0);
        return;
    }
    schedule([this](float dt) { stepAutoScroll(dt); }, 0, kAutoKey);
}

// Interpolates from the stored start instead of adding to the current position, so errors do not
// build up. A bounce from y 20 to 0 over 0.3 seconds is at 10 after 0.15, and t is capped at 1 so
// a long frame cannot overshoot.
void ScrollView::stepAutoScroll(float dt) {
    if (!autoScrolling_) return;
    autoElapsed_ += dt;
    float t = autoTime_ > 0 ? std::min(1.0f, autoElapsed_ / autoTime_) : 1.0f;
    bool done = t >= 1.0f;
    if (done) {
        // Cleared before the final move, so a listener called by that move can start a new slide
        // without having it cancelled here.
        autoScrolling_ = false;
        unschedule(kAutoKey);
    }
    RefPtr<ScrollView> hold(this);
    // A bounce starts past the edge and must be allowed outside; clamping would snap it to the
    // edge on its first step.
    moveContainerTo(autoFrom_ + (autoTo_ - autoFrom_) * t, autoIsBounce_);
    if (done) onAutoScrollEnded();
}

// --- dragging ---

void ScrollView::handlePress(const Vec2& p) {
    if (autoScrolling_) {
        autoScrolling_ = false;
        unschedule(kAutoKey);
    }
    pressed_ = true;
    dragging_ = false;
    // pressPoint_ stays put to measure the drag threshold, while lastPoint_ follows the finger
    // once dragging has begun.
    pressPoint_ = lastPoint_ = p;
}

void ScrollView::handleMove(const Vec2& p) {
    if (!pressed_ || direction_ == Direction::None) return;
    if (!dragging_) {
        // lastPoint_ is left alone below the threshold, so the first drag step covers the whole
        // distance. Pressing at y 100 and moving to 106 does nothing; moving on to 112 starts the
        // drag with a delta of 12.
        if (p.distance(pressPoint_) <= kDragThreshold) return;
        dragging_ = true;
        onDragStart();
    }
    Vec2 delta = p - lastPoint_;
    lastPoint_ = p;
    onDragMove(delta);
}

void ScrollView::handleRelease() {
    // A second release for the same press, or one without a press, has no effect.
    if (!pressed_) return;
    pressed_ = false;
    bool was = dragging_;
    dragging_ = false;
    if (was) onDragRelease();
}

// Drops the movement on the locked axis, then lets the bounce setting decide whether the container
// may pass the edges.
void ScrollView::onDragMove(const Vec2& delta) {
    Vec2 d = delta;
    if (direction_ == Direction::Vertical) d.x = 0;
    if (direction_ == Direction::Horizontal) d.y = 0;
    moveContainerTo(inner_->getPosition() + d, bounce_);
}

// Tests one saved position, so past a corner both edges are reported before the slide back starts.
// With a minimum y of -500, a release at -530 fires BounceTop and then slides to -500.
void ScrollView::onDragRelease() {
    Vec2 p = inner_->getPosition();
    if (!outOfBounds(p)) return;
    Vec2 mn = getMinContainerPosition();
    RefPtr<ScrollView> hold(this);
    if (p.y < mn.y - kEps) fire(EventType::BounceTop);
    if (p.y > kEps) fire(EventType::BounceBottom);
    if (p.x > kEps) fire(EventType::BounceLeft);
    if (p.x < mn.x - kEps) fire(EventType::BounceRight);
    startAutoScroll(clampToBounds(p), kBounceTime, true);
}

bool ScrollView::onTouchBegan(Touch* touch) {
    if (!Widget::onTouchBegan(touch)) return false;
    handlePress(touch->getLocation());
    return true;
}

void ScrollView::onTouchMoved(Touch* touch) {
    RefPtr<ScrollView> hold(this);
    Widget::onTouchMoved(touch);
    handleMove(touch->getLocation());
}

void ScrollView::onTouchEnded(Touch* touch) {
    RefPtr<ScrollView> hold(this);
    Widget::onTouchEnded(touch);
    handleRelease();
}

void ScrollView::onTouchCancelled(Touch* touch) {
    RefPtr<ScrollView> hold(this);
    Widget::onTouchCancelled(touch);
    handleRelease();
}

// Sees touches that belong to a child widget and feeds them to the same press, move and release
// steps as the view's own touches.
void ScrollView::interceptTouchEvent(TouchEventType type, Widget* sender, Touch* touch) {
    if (!touchEnabled_) {
        Widget::interceptTouchEvent(type, sender, touch);
        return;
    }
    RefPtr<ScrollView> hold(this);
    switch (type) {
    case TouchEventType::Began: handlePress(touch->getLocation()); break;
    case TouchEventType::Moved: {
        bool was = dragging_;
        handleMove(touch->getLocation());
        // Cancel the child just once, on the move that turned the touch into a drag.
        if (!was && dragging_ && sender) sender->cancelTouch();
        break;
    }
    case TouchEventType::Ended:
    case TouchEventType::Cancelled: handleRelease(); break;
    }
}

// --- clone ---

void ScrollView::copySpecialProperties(Widget* model) {
    Layout::copySpecialProperties(model);
    auto* m = dynamic_cast<ScrollView*>(model);
    if (!m) return;
    direction_ = m->direction_;
    bounce_ = m->bounce_;
    inertia_ = m->inertia_;
    scrollBar_ = m->scrollBar_;
    callback_ = m->callback_;
    // Both values are written straight to the container, with no clamping and no events for the
    // copied callback_.
    inner_->setContentSize(m->inner_->getContentSize());
    inner_->setPosition(m->inner_->getPosition());
}

void ScrollView::copyClonedWidgetChildren(Widget* model) {
    auto* m = dynamic_cast<ScrollView*>(model);
    if (!m) return;
    // Reads the model's container, not its direct children, because init has already given the
    // clone a container of its own. Children that are not widgets are skipped.
    for (Node* c : m->inner_->getChildren())
        if (auto* w = dynamic_cast<Widget*>(c)) addChild(w->clone());
}

} // namespace engine
