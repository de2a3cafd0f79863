/*
 * Shows a long list with few nodes by fetching cells from the data source as they come into view
 * and reusing those that leave. computeCellPositions turns the cell sizes into running offsets,
 * updateContentSize sizes the container from them, and refreshVisibleCells maps the scroll
 * position back to a range of indices. That refresh runs on each container move and at the end of
 * reloadData. create only measures, so the first cells arrive with one of those two. After the
 * count, the sizes or the direction change, reloadData must run to rebuild the offsets.
 */
#include "engine/widgets/TableView.h"

#include <algorithm>

#include "engine/input/Touch.h"

namespace engine {

TableView* TableView::create(TableViewDataSource* source, const Size& viewSize, Node* container) {
    auto* t = new TableView();
    if (container) {
        // Must be set before init, which makes a plain node when container_ is still null.
        t->container_ = container;
        container->retain();  // handed to init, which adds it
    }
    if (!t->init()) {
        if (container) container->release();
        t->release();
        return nullptr;
    }
    if (container) container->release();
    t->autorelease();
    // Kept as a raw pointer, like the delegate, so the source must outlive the table or be
    // replaced first.
    t->source_ = source;
    t->setContentSize(viewSize);
    t->computeCellPositions();
    t->updateContentSize();
    return t;
}

bool TableView::init() {
    if (!ScrollView::init()) return false;
    // positions_ holds at least this leading 0, so back() is valid even for an empty table and the
    // cell count is its size minus one.
    positions_.assign(1, 0);
    if (!container_) container_ = Node::create();
    container_->setAnchorPoint({0, 0});
    container_->setPosition(0, 0);
    inner_->addChild(container_);
    return true;
}

void TableView::setVerticalFillOrder(VerticalFillOrder order) {
    if (fillOrder_ == order) return;
    fillOrder_ = order;
    if (!used_.empty()) reloadData();
}

// Cells 40, 60 and 50 high give the offsets 0, 40, 100, 150: cell i spans entries i to i + 1, and
// the last entry is the total length.
void TableView::computeCellPositions() {
    positions_.assign(1, 0);
    if (!source_) return;
    long n = source_->numberOfCellsInTableView(this);
    bool horizontal = direction_ == Direction::Horizontal;
    for (long i = 0; i < n; ++i) {
        Size s = source_->tableCellSizeForIndex(this, i);
        positions_.push_back(positions_.back() + (horizontal ? s.width : s.height));
    }
}

void TableView::updateContentSize() {
    const Size view = getContentSize();
    float total = positions_.back();
    Size size = direction_ == Direction::Horizontal ? Size(total, view.height) : Size(view.width, total);
    setInnerContainerSize(size);
    // Read back from inner_, because the size may have been raised to fill the view.
    container_->setContentSize(inner_->getContentSize());
    // A new content starts at its beginning: the left, or the top.
    if (direction_ == Direction::Horizontal) inner_->setPosition(0, 0);
    else inner_->setPosition(0, getMinContainerPosition().y);
}

// Returns the cell's lower-left corner, so top-down order subtracts the cell's far end. With
// offsets 0, 40, 100, 150 in a container 300 high, cell 1 sits at 300 - 100 = 200 top-down and at
// 40 bottom-up. The index must be in range.
Vec2 TableView::positionOfCell(long idx) const {
    if (direction_ == Direction::Horizontal) return {positions_[idx], 0};
    if (fillOrder_ == VerticalFillOrder::TopDown)
        return {0, inner_->getContentSize().height - positions_[idx + 1]};
    return {0, positions_[idx]};
}

long TableView::indexAtDistance(float d) const {
    long n = static_cast<long>(positions_.size()) - 1;
    if (n <= 0) return -1;
    // Finds the first offset beyond d and steps back one. With offsets 0, 40, 100, 150, a distance
    // of 40 belongs to cell 1, -5 is clamped to cell 0 and 170 to cell 2.
    auto it = std::upper_bound(positions_.begin(), positions_.end(), d);
    long i = static_cast<long>(it - positions_.begin()) - 1;
    return std::clamp(i, 0L, n - 1);
}

void TableView::refreshVisibleCells() {
    // The flag stops a nested refresh when the source or delegate moves the container from inside
    // this one.
    if (!source_ || refreshing_) return;
    long n = source_->numberOfCellsInTableView(this);
    // A count that no longer matches the measured offsets means the data changed, so nothing is
    // fetched until reloadData.
    if (n <= 0 || static_cast<long>(positions_.size()) != n + 1) return;
    refreshing_ = true;
    RefPtr<TableView> hold(this);
    const Size view = getContentSize();
    const Size in = inner_->getContentSize();
    Vec2 off = inner_->getPosition();
    float from, to;
    if (direction_ == Direction::Horizontal) {
        from = -off.x;
        to = -off.x + view.width;
    } else if (fillOrder_ == VerticalFillOrder::TopDown) {
        // Turns the range into distances from the top. In a container 1000 high with a view of 300
        // at offset -700, it runs from 1000 - (700 + 300) = 0 to 300.
        from = in.height - (-off.y + view.height);
        to = in.height - (-off.y);
    } else {
        from = -off.y;
        to = -off.y + view.height;
    }
    long first = indexAtDistance(from);
    // A cell that only touches the far edge is out of sight.
    long last = indexAtDistance(std::max(from, to - 0.001f));
    // Recycling erases from used_, so the loop walks a copy. It runs before the fetch so that the
    // source can dequeue the cells just freed.
    std::vector<TableViewCell*> copy = used_;
    for (TableViewCell* c : copy)
        if (c->getIdx() < first || c->getIdx() > last) moveCellOutOfSight(c);
    for (long i = first; i <= last; ++i)
        if (!usedIndices_.count(i)) updateCellAtIndex(i);
    refreshing_ = false;
    // Called after the flag is cleared, so a delegate that scrolls from here gets a full refresh.
    if (delegate_) delegate_->scrollViewDidScroll(this);
}

void TableView::updateCellAtIndex(long idx) {
    if (!source_ || idx < 0 || idx >= static_cast<long>(positions_.size()) - 1) return;
    if (TableViewCell* old = cellAtIndex(idx)) moveCellOutOfSight(old);
    TableViewCell* cell = source_->tableCellAtIndex(this, idx);
    // The index stays unused, so the next refresh asks the source for it again.
    if (!cell) return;
    cell->setIdx(idx);
    cell->setAnchorPoint({0, 0});
    cell->setPosition(positionOfCell(idx));
    if (!cell->getParent()) container_->addChild(cell);
    used_.push_back(cell);
    usedIndices_.insert(idx);
}

TableViewCell* TableView::cellAtIndex(long idx) const {
    for (TableViewCell* c : used_)
        if (c->getIdx() == idx) return c;
    return nullptr;
}

void TableView::moveCellOutOfSight(TableViewCell* cell) { recycleCell(cell, true); }

void TableView::recycleCell(TableViewCell* cell, bool cleanup) {
    RefPtr<TableViewCell> hold(cell);
    // The delegate is told while the cell still has its index and its parent.
    if (delegate_) delegate_->tableCellWillRecycle(this, cell);
    freed_.emplace_back(cell);
    used_.erase(std::remove(used_.begin(), used_.end(), cell), used_.end());
    // Must come before reset, which sets the index to -1.
    usedIndices_.erase(cell->getIdx());
    cell->reset();
    if (cell->getParent() == container_) container_->removeChild(cell, cleanup);
}

void TableView::reloadData() {
    RefPtr<TableView> hold(this);
    std::vector<TableViewCell*> copy = used_;
    // used_ holds raw pointers; these references keep the old cells alive until the reload is
    // done, whatever a subclass does in recycleCellOnReload.
    for (TableViewCell* c : copy) c->retain();
    for (TableViewCell* c : copy) recycleCellOnReload(c);
    used_.clear();
    usedIndices_.clear();
    computeCellPositions();
    updateContentSize();
    if (source_ && source_->numberOfCellsInTableView(this) > 0) refreshVisibleCells();
    for (TableViewCell* c : copy) c->release();
}

TableViewCell* TableView::dequeueCell() {
    if (freed_.empty()) return nullptr;
    RefPtr<TableViewCell> cell = freed_.front();
    freed_.erase(freed_.begin());
    // The free list has given up its reference, so the autorelease keeps the cell alive just long
    // enough for the caller to add or retain it.
    cell->retain();
    cell->autorelease();
    return cell.get();
}

void TableView::setContentOffset(const Vec2& offset, bool animated) {
    if (animated) scrollToDestination(offset, 0.15f);
    else moveContainerTo(offset, false);
}

void TableView::onTouchEnded(Touch* touch) {
    RefPtr<TableView> hold(this);
    // Read before the base call, which clears it on release; a touch that ended a drag is not a
    // tap.
    bool dragged = dragging_;
    ScrollView::onTouchEnded(touch);
    if (dragged || !delegate_ || !hitTest(touch->getLocation())) return;
    Vec2 p = container_->convertToNodeSpace(touch->getLocation());
    for (TableViewCell* c : used_) {
        long idx = c->getIdx();
        if (idx < 0 || idx + 1 >= static_cast<long>(positions_.size())) continue;
        Size s = source_->tableCellSizeForIndex(this, idx);
        // Uses the size reported by the source, not the cell node's own size, so a cell that never
        // set one can still be tapped.
        if (Rect(c->getPosition(), s).containsPoint(p)) {
            delegate_->tableCellTouched(this, c);
            // Stop here, since the delegate may have reloaded the table and changed used_.
            return;
        }
    }
}

} // namespace engine
