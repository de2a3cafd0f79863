/*
 * Creates a table view in a fixed order: the container is set before init, the data source and
 * view size follow, and only then are cell positions and content size computed.
 */
#include "game/ui/MTableView.h"

MTableView* MTableView::create(engine::TableViewDataSource* source, const engine::Size& viewSize,
                               engine::Node* container) {
    auto* t = new MTableView();
    // init adds the container; hold it until then.
    engine::RefPtr<engine::Node> hold(container);
    t->container_ = container;
    if (!t->init()) {
        t->release();
        return nullptr;
    }
    t->autorelease();
    t->setDataSource(source);
    t->setContentSize(viewSize);
    t->computeCellPositions();
    t->updateContentSize();
    return t;
}
