/*
 * Keeps an ordered page list next to the scroll container's children and shows a page by moving
 * the container to minus its index times the view width. A released drag picks a target,
 * scrollToPage() starts the slide, and onAutoScrollEnded() reports it. current_ is already the
 * target while the slide runs.
 */
#include "engine/widgets/PageView.h"

#include <algorithm>
#include <cmath>

namespace engine {

PageView* PageView::create() { return createAutoreleased<PageView>(); }

bool PageView::init() {
    if (!ScrollView::init()) return false;
    direction_ = Direction::Horizontal;
    return true;
}

// Drops pages that were taken out of the container without going through this class. Const getters
// call it too, hence the mutable list; indices after a dropped page shift down.
void PageView::prune() const {
    pages_.erase(std::remove_if(pages_.begin(), pages_.end(),
                                [&](const RefPtr<Widget>& w) { return w->getParent() != inner_; }),
                 pages_.end());
}

void PageView::addPage(Widget* page) {
    prune();
    insertPage(page, static_cast<int>(pages_.size()));
}

void PageView::insertPage(Widget* page, int index) {
    if (!page || page->getParent()) return;
    prune();
    index = std::clamp(index, 0, static_cast<int>(pages_.size()));
    // The list takes the page before it has a parent, so prune() must not run between these two
    // lines or it would drop the page again.
    pages_.insert(pages_.begin() + index, RefPtr<Widget>(page));
    inner_->addChild(page);
    requestDoLayout();
}

void PageView::removePage(Widget* page) {
    prune();
    for (size_t i = 0; i < pages_.size(); ++i)
        if (pages_[i].get() == page) {
            removePageAtIndex(static_cast<long>(i));
            return;
        }
}

void PageView::removePageAtIndex(long index) {
    Widget* page = getItem(index);
    if (!page) return;
    // Erasing the list entry gives up its reference; this one keeps the page valid for
    // removeChild().
    RefPtr<Widget> hold(page);
    pages_.erase(pages_.begin() + index);
    inner_->removeChild(page, true);
    // With three pages and current_ 2, a removal gives 1. The inner max keeps the upper bound at 0
    // for an empty list, as std::clamp needs ordered bounds.
    current_ = std::clamp(current_, 0L, std::max(0L, static_cast<long>(pages_.size()) - 1));
    requestDoLayout();
}

void PageView::removeAllPages() {
    prune();
    std::vector<RefPtr<Widget>> gone;
    gone.swap(pages_);
    for (auto& p : gone) inner_->removeChild(p.get(), true);
    current_ = 0;
    requestDoLayout();
}

std::vector<Widget*> PageView::getPages() const {
    prune();
    std::vector<Widget*> out;
    for (auto& p : pages_) out.push_back(p.get());
    return out;
}

Widget* PageView::getItem(long index) const {
    prune();
    if (index < 0 || index >= static_cast<long>(pages_.size())) return nullptr;
    return pages_[index].get();
}

void PageView::ensureContentLayout() {
    if (layoutDirty_) forceDoLayout();
}

void PageView::doLayout() {
    prune();
    Size view = getContentSize();
    for (size_t i = 0; i < pages_.size(); ++i) {
        Widget* p = pages_[i].get();
        p->setContentSize(view);
        Vec2 a = p->getAnchorPoint();
        // The anchor offset puts the page's lower-left corner at i times the width: page 2 in a
        // 300 wide view with anchor 0.5 gets x = 600 + 150 = 750.
        p->setPosition(i * view.width + a.x * view.width, a.y * view.height);
    }
    Vec2 keep(-current_ * view.width, 0);
    setInnerContainerSize(Size(pages_.size() * view.width, view.height));
    // A drag or a running slide owns the container's position, so a layout in the middle of one
    // leaves it alone.
    if (!autoScrolling_ && !dragging_) inner_->setPosition(clampToBounds(keep));
}

void PageView::setCurrentPageIndex(long index) {
    ensureContentLayout();
    prune();
    if (pages_.empty()) return;
    current_ = std::clamp(index, 0L, static_cast<long>(pages_.size()) - 1);
    jumpToDestination({-current_ * getContentSize().width, 0});
}

void PageView::scrollToPage(long index, float seconds) {
    ensureContentLayout();
    prune();
    if (pages_.empty()) return;
    current_ = std::clamp(index, 0L, static_cast<long>(pages_.size()) - 1);
    // Marks this scroll as a page turn, also when it only slides back to the same page.
    turning_ = true;
    startAutoScroll(clampToBounds({-current_ * getContentSize().width, 0}), seconds, false);
}

void PageView::onDragRelease() {
    float width = getContentSize().width;
    float dx = lastPoint_.x - pressPoint_.x;
    long target = current_;
    // Dragging left goes forward. At width 300 the threshold is 45: -60 turns to the next page,
    // -40 slides back. A target past either end is clamped by scrollToPage().
    if (width > 0 && std::abs(dx) > width * kTurnRatio) target += dx < 0 ? 1 : -1;
    scrollToPage(target);
}

void PageView::onAutoScrollEnded() {
    if (!turning_) return;
    // Cleared before the callback, so the callback can start another turn.
    turning_ = false;
    if (pageCallback_) {
        RefPtr<PageView> hold(this);
        auto cb = pageCallback_;
        cb(this, EventType::Turning);
    }
}

void PageView::copySpecialProperties(Widget* model) {
    ScrollView::copySpecialProperties(model);
    if (auto* m = dynamic_cast<PageView*>(model)) {
        // Copied without a clamp; addPage() leaves it alone while the pages are cloned.
        current_ = m->current_;
        pageCallback_ = m->pageCallback_;
    }
}

void PageView::copyClonedWidgetChildren(Widget* model) {
    auto* m = dynamic_cast<PageView*>(model);
    if (!m) return;
    for (Widget* w : m->getPages()) addPage(w->clone());
}

} // namespace engine
