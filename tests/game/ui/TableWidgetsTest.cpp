// NodeRow layout, MTableView's reload keeping cell actions, uiListView's jump.
#include <gtest/gtest.h>

#include <vector>

#include "engine/actions/IntervalActions.h"
#include "engine/widgets/ListView.h"
#include "game/ui/MTableView.h"
#include "game/ui/NodeRow.h"
#include "game/ui/uiListView.h"
#include "tests/game/ui/LblTestSupport.h"

using engine::Node;
using engine::Size;
using engine::Vec2;

namespace {

using TableWidgets = lbltest::SceneTest;

// The size is given unscaled, so a row has to apply the scale itself: {30, 50} at scale 2 takes up
// 60 x 100.
Node* box(Size size, Vec2 anchor, float scale = 1) {
    Node* n = Node::create();
    n->setContentSize(size);
    n->setAnchorPoint(anchor);
    n->setScale(scale);
    return n;
}

TEST_F(TableWidgets, RowCentresEachChildOnItsMiddle) {
    NodeRow* row = NodeRow::create();
    Node* icon = box({40, 40}, {0.5f, 0.5f});
    Node* label = box({100, 20}, {0, 0.5f});
    row->PushChild(icon);
    row->PushChild(label);
    // Widths add up, 40 + 100 = 140, and the taller child sets the height, 40, so the middle is at
    // 20.
    EXPECT_EQ(row->getContentSize(), Size(140, 40));
    EXPECT_EQ(icon->getPosition(), Vec2(20, 20));
    // The anchor decides the x: the icon's 0.5 puts it at half its width, while the label's 0 puts
    // it at the left edge of its slot, 40.
    EXPECT_EQ(label->getPosition(), Vec2(40, 20));
    EXPECT_EQ(row->getChildByIndex(0), icon);
    EXPECT_EQ(row->getChildByIndex(1), label);
    EXPECT_EQ(row->getChildByIndex(2), nullptr);
    EXPECT_EQ(row->getChildByIndex(-1), nullptr);

    // A scaled, bottom-anchored child grows the row and moves the others to the new middle.
    Node* tall = box({30, 50}, {0, 0}, 2);
    row->PushChild(tall);
    // 140 + 30 * 2 = 200 wide and 50 * 2 = 100 high. The new middle is 50, and a bottom anchor
    // needs y = 50 - 50 = 0.
    EXPECT_EQ(row->getContentSize(), Size(200, 100));
    EXPECT_EQ(icon->getPosition(), Vec2(20, 50));
    EXPECT_EQ(tall->getPosition(), Vec2(140, 0));
}

TEST_F(TableWidgets, EmptyRowIsZeroSized) {
    NodeRow* row = NodeRow::create();
    row->refresh();
    EXPECT_EQ(row->getContentSize(), Size(0, 0));
    EXPECT_EQ(row->getChildByIndex(0), nullptr);
}

// Cells of 100 x 50, each built once with a slow move on its content.
class MovingCells : public engine::TableViewDataSource {
public:
    Size cellSizeForTable(engine::TableView*) override { return {100, 50}; }
    long numberOfCellsInTableView(engine::TableView*) override { return 3; }
    // The move starts when a cell is built and is not started again on reuse, so a table that
    // stops actions on reload leaves the content standing still.
    engine::TableViewCell* tableCellAtIndex(engine::TableView* table, long) override {
        engine::TableViewCell* cell = table->dequeueCell();
        if (!cell) {
            cell = engine::TableViewCell::create();
            Node* mover = Node::create();
            mover->setName("mover");
            mover->runAction(engine::Move::by(100, Vec2(1000, 0)));
            cell->addChild(mover);
            ++built;
        }
        return cell;
    }
    int built = 0;
};

// A row without a cell gives null, which the tests assert on before using the node.
Node* moverOf(engine::TableView* table, long idx) {
    engine::TableViewCell* cell = table->cellAtIndex(idx);
    return cell ? cell->getChildByName("mover") : nullptr;
}

TEST_F(TableWidgets, ReusedCellKeepsItsMoveAfterAReload) {
    MovingCells source;
    MTableView* table = MTableView::create(&source, {100, 200});
    scene->addChild(table);
    table->reloadData();
    // Three cells of 50 need 150 of the 200 height, so the whole set is built on the first load.
    ASSERT_EQ(source.built, 3);
    runFrames(4);
    Node* mover = moverOf(table, 0);
    ASSERT_NE(mover, nullptr);
    const float before = mover->getPositionX();
    ASSERT_GT(before, 0);

    table->reloadData();
    EXPECT_EQ(source.built, 3) << "the cells were reused";
    Node* again = moverOf(table, 0);
    ASSERT_NE(again, nullptr);
    // One action means the reload neither stopped the move nor added a second one.
    EXPECT_EQ(again->getNumberOfRunningActions(), 1u);
    // A paused action would still be counted as running, so the position has to advance as well.
    runFrames(4);
    EXPECT_GT(again->getPositionX(), before);
}

// The control case: the same source and steps on the plain table end with no running action, which
// shows that the difference comes from MTableView.
TEST_F(TableWidgets, EngineTableStopsThemForComparison) {
    MovingCells source;
    engine::TableView* table = engine::TableView::create(&source, {100, 200});
    scene->addChild(table);
    table->reloadData();
    runFrames(4);
    table->reloadData();
    Node* again = moverOf(table, 0);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->getNumberOfRunningActions(), 0u);
}

TEST_F(TableWidgets, ListJumpActsInTheSameFrame) {
    engine::ListView* list = engine::ListView::create();
    list->setContentSize({200, 300});
    for (int i = 0; i < 5; ++i) {
        engine::Widget* item = engine::Widget::create();
        item->setContentSize({200, 100});
        list->pushBackCustomItem(item);
    }
    scene->addChild(list);
    uiListView::jumpToDestination(list, Vec2(0, -100));
    // No frame runs between the jump and these checks, so the call itself has to lay out the five
    // items, 5 * 100 = 500 high, and move the container.
    EXPECT_EQ(list->getInnerContainerPosition(), Vec2(0, -100));
    EXPECT_FLOAT_EQ(list->getInnerContainerSize().height, 500);
    uiListView::jumpToDestination(nullptr, Vec2());  // harmless
}

} // namespace
