#pragma once
#include <functional>
#include <vector>

#include "engine/widgets/ScrollView.h"

namespace engine {

// Horizontal pages, each as large as the view, side by side. A drag of more
// than kTurnRatio of the view's width turns to the next or previous page,
// anything shorter slides back; the slide takes kPageTurnTime seconds and the
// Turning event fires when it ends.
class PageView : public ScrollView {
public:
    enum class EventType { Turning = 0 };
    using PageCallback = std::function<void(Ref* sender, EventType type)>;
    static constexpr float kTurnRatio = 0.15f;
    static constexpr float kPageTurnTime = 0.3f;

    static PageView* create();
    bool init() override;

    void addPage(Widget* page);
    void insertPage(Widget* page, int index);
    void removePage(Widget* page);
    void removePageAtIndex(long index);
    void removeAllPages();
    std::vector<Widget*> getPages() const;
    Widget* getItem(long index) const;
    Widget* getPage(long index) const { return getItem(index); }
    size_t getPageCount() const { return getPages().size(); }

    long getCurrentPageIndex() const { return current_; }
    // Jumps without the event.
    void setCurrentPageIndex(long index);
    void scrollToPage(long index, float seconds = kPageTurnTime);
    void scrollToItem(long index) { scrollToPage(index); }

    using ScrollView::addEventListener;
    void addEventListener(PageCallback cb) { pageCallback_ = std::move(cb); }

    void doLayout() override;

protected:
    Widget* createCloneInstance() override { return PageView::create(); }
    void copySpecialProperties(Widget* model) override;
    void copyClonedWidgetChildren(Widget* model) override;
    void ensureContentLayout() override;
    void onDragRelease() override;
    void onAutoScrollEnded() override;
    void prune() const;

    mutable std::vector<RefPtr<Widget>> pages_;
    long current_ = 0;
    bool turning_ = false;
    PageCallback pageCallback_;
};

} // namespace engine
