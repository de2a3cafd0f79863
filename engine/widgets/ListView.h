#pragma once
#include <vector>

#include "engine/widgets/ScrollView.h"

namespace engine {

// A scroll view whose items are laid out in one column (from the top) or one
// row (from the left) with a margin between them. The container is as long as
// the items (never shorter than the view). The layout runs at the next visit
// after a change, or at once through refreshView() and before any jump.
class ListView : public ScrollView {
public:
    enum class Gravity { Left, Right, CenterHorizontal, Top, Bottom, CenterVertical };

    static ListView* create();
    bool init() override;

    void setItemModel(Widget* model);
    Widget* getItemModel() const { return model_.get(); }
    void pushBackDefaultItem();
    void insertDefaultItem(long index);
    void pushBackCustomItem(Widget* item);
    void insertCustomItem(Widget* item, long index);
    void removeItem(long index);
    void removeLastItem();
    void removeAllItems();
    // Null outside 0 .. count - 1.
    Widget* getItem(long index) const;
    std::vector<Widget*> getItems() const;
    size_t getItemCount() const { return getItems().size(); }
    // -1 when the widget is not an item.
    long getIndex(Widget* item) const;

    void setItemsMargin(float margin);
    float getItemsMargin() const { return margin_; }
    void setGravity(Gravity g);
    Gravity getGravity() const { return gravity_; }

    void refreshView() { forceDoLayout(); }
    void requestRefreshView() { requestDoLayout(); }
    void doLayout() override;

    void removeChild(Node* child, bool cleanup = true) override;
    void removeAllChildrenWithCleanup(bool cleanup) override;

protected:
    Widget* createCloneInstance() override { return ListView::create(); }
    void copySpecialProperties(Widget* model) override;
    void copyClonedWidgetChildren(Widget* model) override;
    void ensureContentLayout() override;
    void prune() const;

    mutable std::vector<RefPtr<Widget>> items_;
    RefPtr<Widget> model_;
    float margin_ = 0;
    Gravity gravity_ = Gravity::CenterHorizontal;
};

} // namespace engine
