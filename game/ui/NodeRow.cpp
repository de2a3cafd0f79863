/*
 * Keeps a row of nodes packed by their scaled sizes. PushChild adds a node, remembers it for
 * lookup by index and lays the row out again; after resizing or removing a child, call refresh
 * yourself.
 */
#include "game/ui/NodeRow.h"

#include <algorithm>

NodeRow* NodeRow::create() { return engine::createAutoreleased<NodeRow>(); }

bool NodeRow::init() { return Node::init(); }

void NodeRow::PushChild(engine::Node* node) {
    if (!node) return;
    addChild(node);
    // Retained here as well, so the index still finds a node that has left the row.
    pushed_.emplace_back(node);
    refresh();
}

engine::Node* NodeRow::getChildByIndex(int i) const {
    if (i < 0 || static_cast<size_t>(i) >= pushed_.size()) return nullptr;
    return pushed_[static_cast<size_t>(i)].get();
}

void NodeRow::refresh() {
    float height = 0;
    for (engine::Node* child : getChildren())
        height = std::max(height, child->getContentSize().height * child->getScaleY());
    float x = 0;
    for (engine::Node* child : getChildren()) {
        const engine::Size s = child->getContentSize();
        const engine::Vec2 a = child->getAnchorPoint();
        const float sx = child->getScaleX(), sy = child->getScaleY();
        // The anchor offset is undone so that any anchor gives the same place: in a row 100 high,
        // a child 40 high with anchor y 0 gets y 30 and spans 30 to 70.
        child->setPosition(x + s.width * a.x * sx, height / 2 - (0.5f - a.y) * s.height * sy);
        x += s.width * sx;
    }
    setContentSize({x, height});
}
