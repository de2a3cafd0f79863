// Table views ask only for the cells in sight and recycle the others.
#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "engine/input/InputSimulator.h"
#include "engine/widgets/TableView.h"
#include "tests/engine/widgets/WidgetFixture.h"

using namespace engine;

namespace {

// 20 rows of 50 in a 100 x 200 view: four in sight at a time.
class Rows : public TableViewDataSource, public TableViewDelegate {
public:
    long numberOfCellsInTableView(TableView*) override { return count; }
    Size tableCellSizeForIndex(TableView*, long) override { return {100, 50}; }
    TableViewCell* tableCellAtIndex(TableView* table, long idx) override {
        TableViewCell* cell = table->dequeueCell();
        if (cell) ++reused;
        else {
            cell = TableViewCell::create();
            ++created;
        }
        cell->setTag(static_cast<int>(idx));
        return cell;
    }
    void tableCellWillRecycle(TableView*, TableViewCell* cell) override { recycled.push_back(cell->getIdx()); }
    void tableCellTouched(TableView*, TableViewCell* cell) override { touched.push_back(cell->getIdx()); }

    long count = 20;
    int created = 0, reused = 0;
    std::vector<long> recycled, touched;
};

std::set<long> usedIndices(TableView* t) {
    std::set<long> out;
    for (TableViewCell* c : t->getUsedCells()) out.insert(c->getIdx());
    return out;
}

// Takes reloaded cells out without cleanup, so what runs in them goes on.
class KeepRunningTable : public TableView {
public:
    static KeepRunningTable* make(TableViewDataSource* s, const Size& size) {
        auto* t = createAutoreleased<KeepRunningTable>();
        t->setDataSource(s);
        t->setContentSize(size);
        t->setVerticalFillOrder(TableView::VerticalFillOrder::TopDown);
        return t;
    }
    int reloadRecycles = 0;

protected:
    void recycleCellOnReload(TableViewCell* cell) override {
        ++reloadRecycles;
        recycleCell(cell, false);
    }
};

class TableViewTest : public WidgetTest {
protected:
    TableView* make() {
        TableView* t = TableView::create(&rows, {100, 200});
        t->setDelegate(&rows);
        t->setVerticalFillOrder(TableView::VerticalFillOrder::TopDown);
        t->setPosition(0, 0);
        scene->addChild(t);
        return t;
    }
    Rows rows;
};

TEST_F(TableViewTest, BuildsOnlyTheCellsInSight) {
    TableView* t = make();
    EXPECT_TRUE(t->getUsedCells().empty());  // nothing before the first reload
    t->reloadData();
    EXPECT_EQ(t->getInnerContainerSize(), Size(100, 1000));
    EXPECT_EQ(usedIndices(t), (std::set<long>{0, 1, 2, 3}));
    EXPECT_EQ(rows.created, 4);
    // Filled from the top: row 0 sits at the top of the content.
    EXPECT_FLOAT_EQ(t->cellAtIndex(0)->getPositionY(), 950);
}

TEST_F(TableViewTest, ScrollingRecyclesCellsAndCallsTheHook) {
    TableView* t = make();
    t->reloadData();
    Vec2 top = t->getContentOffset();
    t->setContentOffset(top + Vec2(0, 100));
    EXPECT_EQ(usedIndices(t), (std::set<long>{2, 3, 4, 5}));
    EXPECT_EQ(rows.recycled, (std::vector<long>{0, 1}));
    EXPECT_EQ(rows.reused, 2);
    EXPECT_EQ(rows.created, 4);

    // A drag through the whole table never needs more than one extra cell.
    scene->setPosition(0, 0);
    for (int i = 0; i < 5; ++i) InputSimulator::drag({50, 20}, {50, 190}, 10);
    EXPECT_EQ(t->getContentOffset().y, 0);  // the bottom end
    EXPECT_EQ(usedIndices(t), (std::set<long>{16, 17, 18, 19}));
    EXPECT_LE(rows.created, 5);
    EXPECT_GT(rows.reused, 10);
}

TEST_F(TableViewTest, TapOnACellTellsTheDelegate) {
    TableView* t = make();
    t->reloadData();
    InputSimulator::tapAt({50, 175});  // the top row of the view
    EXPECT_EQ(rows.touched, (std::vector<long>{0}));
    InputSimulator::drag({50, 20}, {50, 120}, 10);
    EXPECT_EQ(rows.touched.size(), 1u);  // a drag is no tap
}

TEST_F(TableViewTest, ReloadRecyclesEveryCellAndStopsWhatRunsInIt) {
    TableView* t = make();
    t->reloadData();
    TableViewCell* cell = t->cellAtIndex(1);
    cell->schedule([](float) {}, 1.0f, "tick");
    rows.recycled.clear();
    rows.count = 3;
    t->reloadData();
    EXPECT_EQ(rows.recycled.size(), 4u);
    EXPECT_FALSE(cell->isScheduled("tick"));
    EXPECT_EQ(usedIndices(t), (std::set<long>{0, 1, 2}));
    EXPECT_EQ(t->getInnerContainerSize(), Size(100, 200));  // never shorter than the view
}

TEST_F(TableViewTest, SubclassChangesTheReloadRecycleStep) {
    KeepRunningTable* t = KeepRunningTable::make(&rows, {100, 200});
    t->setDelegate(&rows);
    scene->addChild(t);
    t->reloadData();
    TableViewCell* cell = t->cellAtIndex(1);
    cell->schedule([](float) {}, 1.0f, "tick");
    t->reloadData();
    EXPECT_EQ(t->reloadRecycles, 4);
    EXPECT_TRUE(cell->isScheduled("tick"));
    EXPECT_EQ(rows.recycled.size(), 4u);
    EXPECT_EQ(usedIndices(t), (std::set<long>{0, 1, 2, 3}));  // built again from the free list
    EXPECT_EQ(rows.created, 4);
}

} // namespace
