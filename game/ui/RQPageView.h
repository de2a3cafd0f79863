#pragma once
#include <functional>

#include "engine/core/Geometry.h"
#include "engine/widgets/ScrollView.h"

class RQPageView;

// What a paged carousel asks of its owner.
class RQPageViewDelegate {
public:
    virtual ~RQPageViewDelegate() = default;
    virtual engine::Size sizeForPerPage() = 0;
    // A move to a page ended.
    virtual void pageViewDidScroll(RQPageView* /*view*/) {}
};

// A horizontal carousel of pages one page width apart. A release after a drag
// of kTurnDistance or more turns 1 + |distance / page width| pages the drag's
// way (clamped to the pages), a shorter one snaps back; every kAutoInterval
// seconds without a touch it turns by itself, forwards from the first page and
// backwards from any other. The delegate is not owned: it must outlive the view.
class RQPageView : public engine::ScrollView {
public:
    using PageCallback = std::function<void(RQPageView* view, int page)>;

    static constexpr int kPageTagBase = 10086;
    static constexpr float kTurnDistance = 50;
    static constexpr float kSnapTime = 0.15f;
    static constexpr float kAutoInterval = 3.0f;
    static constexpr float kAutoTime = 0.5f;
    static const engine::Size kContentSize;  // 720 x 150 before any page

    static RQPageView* create(const engine::Size& viewSize, RQPageViewDelegate* delegate);
    bool init(const engine::Size& viewSize, RQPageViewDelegate* delegate);

    // The page goes one page width after the last, centred in its slot, tagged kPageTagBase + index.
    void addPage(engine::Node* page);
    engine::Node* getPageAtIndex(int index) const;
    int getPageCount() const { return pageCount_; }
    int getCurrentPage() const { return current_; }
    const engine::Size& getPageSize() const { return pageSize_; }
    // Slides to a page (clamped) over `seconds`; the end notifies.
    void scrollToPage(int index, float seconds);
    void setPageChangeCallback(PageCallback callback) { pageCallback_ = std::move(callback); }

    void onEnter() override;
    void onExit() override;
    bool onTouchBegan(engine::Touch* touch) override;
    void onTouchEnded(engine::Touch* touch) override;
    void onTouchCancelled(engine::Touch* touch) override;

protected:
    void onDragRelease() override;
    void onAutoScrollEnded() override;

private:
    using engine::ScrollView::init;
    void armAutoTurn();
    void settle();
    void autoTurn();

    RQPageViewDelegate* delegate_ = nullptr;
    engine::Size pageSize_;
    int pageCount_ = 0;
    int current_ = 0;
    int target_ = 0;
    bool dragReleased_ = false;
    PageCallback pageCallback_;
};
