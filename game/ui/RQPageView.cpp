/*
 * Keeps the shown page as a container offset of minus index times page width, and brings turns by
 * finger, timer or caller together in scrollToPage. That call picks target_; current_ follows when
 * onAutoScrollEnded runs, which tells the callback and then the delegate. An accepted touch stops
 * the timer, and settle starts it again when the touch ends or is cancelled.
 */
#include "game/ui/RQPageView.h"

#include <algorithm>
#include <cmath>

namespace {
constexpr const char* kAutoKey = "rq_auto_turn";
}

const engine::Size RQPageView::kContentSize(720, 150);

RQPageView* RQPageView::create(const engine::Size& viewSize, RQPageViewDelegate* delegate) {
    return engine::createAutoreleased<RQPageView>(viewSize, delegate);
}

bool RQPageView::init(const engine::Size& viewSize, RQPageViewDelegate* delegate) {
    if (!delegate || !ScrollView::init()) return false;
    delegate_ = delegate;
    pageSize_ = delegate->sizeForPerPage();
    // onDragRelease divides by this width, so a size of zero or less fails here.
    if (pageSize_.width <= 0 || pageSize_.height <= 0) return false;
    setDirection(Direction::Horizontal);
    setBounceEnabled(false);
    setInertiaScrollEnabled(false);
    setScrollBarEnabled(false);
    setContentSize(viewSize);
    setInnerContainerSize(kContentSize);
    return true;
}

void RQPageView::addPage(engine::Node* page) {
    if (!page) return;
    const int index = pageCount_++;
    page->setPosition(pageSize_.width * (static_cast<float>(index) + 0.5f), pageSize_.height / 2);
    addChild(page, 0, kPageTagBase + index);
    // The container holds every page; it may not be narrower than its first size.
    setInnerContainerSize(engine::Size(std::max(kContentSize.width, pageSize_.width * static_cast<float>(pageCount_)),
                                       std::max(kContentSize.height, pageSize_.height)));
    jumpToDestination(engine::Vec2(-pageSize_.width * static_cast<float>(current_), 0));
}

engine::Node* RQPageView::getPageAtIndex(int index) const {
    if (index < 0 || index >= pageCount_) return nullptr;
    return getChildByTag(kPageTagBase + index);
}

void RQPageView::scrollToPage(int index, float seconds) {
    // With no pages the upper bound stays 0, since std::clamp needs low <= high; with four pages,
    // index 9 becomes 3.
    target_ = std::clamp(index, 0, std::max(0, pageCount_ - 1));
    const engine::Vec2 to(clampToBounds(engine::Vec2(-pageSize_.width * static_cast<float>(target_), 0)));
    // Nothing to slide: the end is reported by hand, before this call returns, even when the page
    // stays the same.
    if (seconds <= 0 || to.distance(getInnerContainerPosition()) < 1e-3f) {
        jumpToDestination(to);
        onAutoScrollEnded();
        return;
    }
    scrollToDestination(to, seconds);
}

void RQPageView::onDragRelease() {
    dragReleased_ = true;
    const float distance = lastPoint_.x - pressPoint_.x;
    int to = current_;
    if (std::fabs(distance) >= kTurnDistance) {
        // With 720-wide pages a drag of 60 turns 1 + 0 pages and one of 800 turns 1 + 1;
        // scrollToPage clamps the result.
        const int pages = 1 + static_cast<int>(std::fabs(distance) / pageSize_.width);
        // Dragging to the left brings the next pages in.
        to = distance < 0 ? current_ + pages : current_ - pages;
    }
    scrollToPage(to, kSnapTime);
}

void RQPageView::onAutoScrollEnded() {
    current_ = target_;
    engine::RefPtr<RQPageView> hold(this);
    if (pageCallback_) {
        // A copy runs, so a callback that replaces pageCallback_ does not destroy the function
        // being executed; hold keeps the view alive for the delegate call after it.
        PageCallback callback = pageCallback_;
        callback(this, current_);
    }
    delegate_->pageViewDidScroll(this);
}

void RQPageView::armAutoTurn() {
    unschedule(kAutoKey);
    schedule([this](float) { autoTurn(); }, kAutoInterval, kAutoKey);
}

void RQPageView::autoTurn() {
    if (pressed_ || pageCount_ < 2) return;
    // From page 2 the turns go to 1, 0, 1, 0.
    scrollToPage(current_ == 0 ? 1 : current_ - 1, kAutoTime);
}

void RQPageView::onEnter() {
    ScrollView::onEnter();
    armAutoTurn();
}

void RQPageView::onExit() {
    unschedule(kAutoKey);
    ScrollView::onExit();
}

bool RQPageView::onTouchBegan(engine::Touch* touch) {
    if (!ScrollView::onTouchBegan(touch)) return false;
    unschedule(kAutoKey);
    return true;
}

void RQPageView::onTouchEnded(engine::Touch* touch) {
    // Cleared before the base call, because settle reads whether onDragRelease set it during that
    // call.
    dragReleased_ = false;
    ScrollView::onTouchEnded(touch);
    settle();
}

void RQPageView::onTouchCancelled(engine::Touch* touch) {
    dragReleased_ = false;
    ScrollView::onTouchCancelled(touch);
    settle();
}

void RQPageView::settle() {
    // A press that stopped a slide without dragging leaves the pages between two: finish the slide.
    if (!dragReleased_ && !autoScrolling_) {
        const engine::Vec2 at = clampToBounds(engine::Vec2(-pageSize_.width * static_cast<float>(target_), 0));
        if (at.distance(getInnerContainerPosition()) > 1e-3f) scrollToPage(target_, kSnapTime);
    }
    armAutoTurn();
}
