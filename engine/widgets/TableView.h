#pragma once
#include <set>
#include <vector>

#include "engine/widgets/ScrollView.h"

namespace engine {

class TableView;

// One row (or column) of a table view; a plain node holding what the data
// source puts in it.
class TableViewCell : public Node {
public:
    static TableViewCell* create() { return createAutoreleased<TableViewCell>(); }
    long getIdx() const { return idx_; }
    void setIdx(long idx) { idx_ = idx; }
    // Called when the cell goes back to the free list.
    virtual void reset() { idx_ = -1; }

private:
    long idx_ = -1;
};

class TableViewDataSource {
public:
    virtual ~TableViewDataSource() = default;
    virtual Size tableCellSizeForIndex(TableView* table, long idx) {
        (void)idx;
        return cellSizeForTable(table);
    }
    virtual Size cellSizeForTable(TableView*) { return Size(); }
    virtual TableViewCell* tableCellAtIndex(TableView* table, long idx) = 0;
    virtual long numberOfCellsInTableView(TableView* table) = 0;
};

class TableViewDelegate {
public:
    virtual ~TableViewDelegate() = default;
    virtual void tableCellTouched(TableView*, TableViewCell*) {}
    virtual void tableCellWillRecycle(TableView*, TableViewCell*) {}
    virtual void scrollViewDidScroll(TableView*) {}
    virtual void scrollViewDidZoom(TableView*) {}
};

// A scroll view that asks a data source for only the cells in sight. Cells
// that leave the view are offered to the delegate's will-recycle hook, reset
// and kept on a free list, where dequeueCell() hands them out again.
//
// Cells go into a container node inside the scroll view's inner container
// (given to create, or a plain node). The content offset is the inner
// container's position. reloadData() recycles every cell in use through the
// protected recycleCellOnReload step, which a subclass may change.
class TableView : public ScrollView {
public:
    enum class VerticalFillOrder { TopDown = 0, BottomUp = 1 };

    static TableView* create(TableViewDataSource* source, const Size& viewSize, Node* container = nullptr);
    bool init() override;

    void setDataSource(TableViewDataSource* s) { source_ = s; }
    TableViewDataSource* getDataSource() const { return source_; }
    void setDelegate(TableViewDelegate* d) { delegate_ = d; }
    TableViewDelegate* getDelegate() const { return delegate_; }
    void setVerticalFillOrder(VerticalFillOrder order);
    VerticalFillOrder getVerticalFillOrder() const { return fillOrder_; }
    void setViewSize(const Size& size) { setContentSize(size); }
    const Size& getViewSize() const { return getContentSize(); }
    Node* getContainer() const { return container_; }

    void reloadData();
    // A recycled cell, or null.
    TableViewCell* dequeueCell();
    // The cell in use at `idx`, or null.
    TableViewCell* cellAtIndex(long idx) const;
    void updateCellAtIndex(long idx);
    const std::vector<TableViewCell*>& getUsedCells() const { return used_; }
    size_t getFreeCellCount() const { return freed_.size(); }

    void setContentOffset(const Vec2& offset, bool animated = false);
    Vec2 getContentOffset() const { return getInnerContainerPosition(); }
    Vec2 minContainerOffset() const { return getMinContainerPosition(); }
    Vec2 maxContainerOffset() const { return {0, 0}; }

    void onTouchEnded(Touch* touch) override;

protected:
    // One cell in use during reloadData: the base tells the delegate, resets
    // the cell, keeps it for reuse and takes it out of the container with
    // cleanup (its actions and schedules stop).
    virtual void recycleCellOnReload(TableViewCell* cell) { recycleCell(cell, true); }
    // Tells the delegate, resets the cell, keeps it for reuse and takes it out
    // of the container, with or without cleanup.
    void recycleCell(TableViewCell* cell, bool cleanup);
    void moveCellOutOfSight(TableViewCell* cell);
    void computeCellPositions();
    void updateContentSize();
    void refreshVisibleCells();
    long indexAtDistance(float d) const;
    Vec2 positionOfCell(long idx) const;
    void onContainerMoved() override { refreshVisibleCells(); }
    Widget* createCloneInstance() override { return nullptr; }

    TableViewDataSource* source_ = nullptr;
    TableViewDelegate* delegate_ = nullptr;
    VerticalFillOrder fillOrder_ = VerticalFillOrder::BottomUp;
    Node* container_ = nullptr;
    std::vector<float> positions_;  // n + 1 running offsets along the scroll axis
    std::vector<TableViewCell*> used_;
    std::set<long> usedIndices_;
    std::vector<RefPtr<TableViewCell>> freed_;
    bool refreshing_ = false;
};

} // namespace engine
