#pragma once
#include "engine/widgets/TableView.h"

// The engine's table view, except that a reload takes the used cells out of
// the container without cleanup: actions and schedules of a cell's contents
// keep running when the cell is handed out again.
class MTableView : public engine::TableView {
public:
    static MTableView* create(engine::TableViewDataSource* source, const engine::Size& viewSize,
                              engine::Node* container = nullptr);
    // Hides the engine's one; call it on the MTableView itself.
    void reloadData() { engine::TableView::reloadData(); }

protected:
    ~MTableView() override = default;
    void recycleCellOnReload(engine::TableViewCell* cell) override { recycleCell(cell, false); }
};
