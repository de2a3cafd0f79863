/*
 * Keeps an ordered list of widgets beside the children of the scroll container and places them
 * along one axis. items_ holds the order, while being a child of inner_ decides whether a widget
 * still counts, so readers and editors of the list call prune() to bring the two into line.
 * Changes to items, margin or gravity request a layout; doLayout() then sizes the container first
 * and positions the items inside it.
 */
#include "engine/widgets/ListView.h"

#include <algorithm>

namespace engine {

ListView* ListView::create() { return createAutoreleased<ListView>(); }

bool ListView::init() {
    if (!ScrollView::init()) return false;
    direction_ = Direction::Vertical;
    return true;
}

// Const getters call this too, which is why items_ is mutable. It can shift indexes, so range
// checks come after it.
void ListView::prune() const {
    // An item removed from the container by other means is no item any more.
    items_.erase(std::remove_if(items_.begin(), items_.end(),
                                [&](const RefPtr<Widget>& w) { return w->getParent() != inner_; }),
                 items_.end());
}

void ListView::setItemModel(Widget* model) { model_.reset(model); }

void ListView::pushBackDefaultItem() {
    if (model_) pushBackCustomItem(model_->clone());
}

void ListView::insertDefaultItem(long index) {
    if (model_) insertCustomItem(model_->clone(), index);
}

void ListView::pushBackCustomItem(Widget* item) {
    prune();
    insertCustomItem(item, static_cast<long>(items_.size()));
}

// Ignores null and a widget that already has a parent. With 3 items, index -5 inserts at the front
// and 9 at the end. addChild() gets no index, so the list order lives in items_ alone.
void ListView::insertCustomItem(Widget* item, long index) {
    if (!item || item->getParent()) return;
    prune();
    index = std::clamp(index, 0L, static_cast<long>(items_.size()));
    items_.insert(items_.begin() + index, RefPtr<Widget>(item));
    inner_->addChild(item);
    requestDoLayout();
}

void ListView::removeItem(long index) {
    Widget* item = getItem(index);
    if (!item) return;
    // The erase drops the list's reference; hold keeps the widget alive until the container has
    // let go of it.
    RefPtr<Widget> hold(item);
    items_.erase(items_.begin() + index);
    inner_->removeChild(item, true);
    requestDoLayout();
}

void ListView::removeLastItem() {
    prune();
    if (!items_.empty()) removeItem(static_cast<long>(items_.size()) - 1);
}

void ListView::removeAllItems() {
    prune();
    // The swap empties items_ before the first removal, while gone still owns the widgets.
    // Container children that are not items stay.
    std::vector<RefPtr<Widget>> gone;
    gone.swap(items_);
    for (auto& w : gone) inner_->removeChild(w.get(), true);
    requestDoLayout();
}

void ListView::removeChild(Node* child, bool cleanup) {
    RefPtr<Node> hold(child);
    ScrollView::removeChild(child, cleanup);
    prune();
    requestDoLayout();
}

void ListView::removeAllChildrenWithCleanup(bool cleanup) {
    ScrollView::removeAllChildrenWithCleanup(cleanup);
    prune();
    requestDoLayout();
}

Widget* ListView::getItem(long index) const {
    prune();
    if (index < 0 || index >= static_cast<long>(items_.size())) return nullptr;
    return items_[index].get();
}

std::vector<Widget*> ListView::getItems() const {
    prune();
    std::vector<Widget*> out;
    for (auto& w : items_) out.push_back(w.get());
    return out;
}

long ListView::getIndex(Widget* item) const {
    prune();
    for (size_t i = 0; i < items_.size(); ++i)
        if (items_[i].get() == item) return static_cast<long>(i);
    return -1;
}

void ListView::setItemsMargin(float margin) {
    margin_ = margin;
    requestDoLayout();
}

void ListView::setGravity(Gravity g) {
    gravity_ = g;
    requestDoLayout();
}

void ListView::ensureContentLayout() {
    if (layoutDirty_) forceDoLayout();
}

void ListView::doLayout() {
    prune();
    const Size view = getContentSize();
    bool horizontal = direction_ == Direction::Horizontal;
    float total = 0;
    for (size_t i = 0; i < items_.size(); ++i) {
        Widget* w = items_[i].get();
        Size s = w->getContentSize();
        total += horizontal ? s.width * w->getScaleX() : s.height * w->getScaleY();
        // Margins lie only between items: heights 50 and 70 with margin 10 total 130.
        if (i + 1 < items_.size()) total += margin_;
    }
    Size inner = horizontal ? Size(total, view.height) : Size(view.width, total);
    setInnerContainerSize(inner);
    // Read the size back, as the container can be larger than requested: a total of 130 in a view
    // 300 high gives 300, and the column must start from that top.
    const Size in = inner_->getContentSize();
    float cursor = horizontal ? 0 : in.height;
    for (auto& item : items_) {
        Widget* w = item.get();
        Size s(w->getContentSize().width * w->getScaleX(), w->getContentSize().height * w->getScaleY());
        Vec2 a = w->getAnchorPoint();
        if (horizontal) {
            float y = 0;
            switch (gravity_) {
            case Gravity::Top: y = in.height - s.height; break;
            case Gravity::Bottom: y = 0; break;
            // Gravities meant for the other axis land here, so the default CenterHorizontal
            // centres a row vertically.
            default: y = (in.height - s.height) / 2; break;
            }
            w->setPosition(cursor + a.x * s.width, y + a.y * s.height);
            cursor += s.width + margin_;
        } else {
            float x = 0;
            switch (gravity_) {
            case Gravity::Left: x = 0; break;
            case Gravity::Right: x = in.width - s.width; break;
            default: x = (in.width - s.width) / 2; break;
            }
            // The cursor is the item's top edge. At 300, an item 50 high with anchor 0.5 goes to
            // 275, and margin 10 puts the next top at 240.
            w->setPosition(x + a.x * s.width, cursor - (1 - a.y) * s.height);
            cursor -= s.height + margin_;
        }
    }
}

void ListView::copySpecialProperties(Widget* model) {
    ScrollView::copySpecialProperties(model);
    auto* m = dynamic_cast<ListView*>(model);
    if (!m) return;
    margin_ = m->margin_;
    gravity_ = m->gravity_;
    // The clone gives each list its own model; a source without one leaves the current model in
    // place.
    if (m->model_) model_.reset(m->model_->clone());
}

void ListView::copyClonedWidgetChildren(Widget* model) {
    auto* m = dynamic_cast<ListView*>(model);
    if (!m) return;
    // Adding through pushBackCustomItem() puts the clones in both items_ and the container, in
    // list order.
    for (Widget* w : m->getItems()) pushBackCustomItem(w->clone());
}

} // namespace engine
