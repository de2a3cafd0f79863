#pragma once
#include <functional>

#include "engine/widgets/Layout.h"

namespace engine {

// A clipping view over a larger inner container that the finger drags.
//
// Children added to the scroll view go into the inner container (anchor and
// origin at the lower-left). Vertically the content's top is shown when the
// container's y is (view height - container height), its bottom when y is 0;
// horizontally the left is shown at x = 0, the right at (view width -
// container width). A new view starts showing the top-left.
//
// A touch that starts on a child widget stays the child's until the finger
// moves more than kDragThreshold points; then the view takes it (the child
// gets Cancelled) and scrolls. Without bounce the container stops at the
// edges; with bounce it follows the finger past them and slides back in
// kBounceTime seconds after the release.
//
// Events, each fired when it happens: ScrolledToTop/Bottom/Left/Right when a
// move reaches that edge, Scrolling on every move of the container, and
// BounceTop/Bottom/Left/Right when the container starts sliding back from
// past that edge.
class ScrollView : public Layout {
public:
    enum class Direction { None = 0, Vertical = 1, Horizontal = 2, Both = 3 };
    enum class EventType {
        ScrolledToTop = 0,
        ScrolledToBottom = 1,
        ScrolledToLeft = 2,
        ScrolledToRight = 3,
        Scrolling = 4,
        BounceTop = 5,
        BounceBottom = 6,
        BounceLeft = 7,
        BounceRight = 8,
    };
    using Callback = std::function<void(Ref* sender, EventType type)>;
    static constexpr float kDragThreshold = 10.0f;
    static constexpr float kBounceTime = 0.3f;

    static ScrollView* create();
    bool init() override;

    void setDirection(Direction d) { direction_ = d; }
    Direction getDirection() const { return direction_; }
    void setBounceEnabled(bool on) { bounce_ = on; }
    bool isBounceEnabled() const { return bounce_; }
    void setInertiaScrollEnabled(bool on) { inertia_ = on; }
    bool isInertiaScrollEnabled() const { return inertia_; }
    void setScrollBarEnabled(bool on) { scrollBar_ = on; }
    bool isScrollBarEnabled() const { return scrollBar_; }
    void addEventListener(Callback cb) { callback_ = std::move(cb); }

    Layout* getInnerContainer() const { return inner_; }
    // Never smaller than the view.
    void setInnerContainerSize(const Size& size);
    const Size& getInnerContainerSize() const;
    void setInnerContainerPosition(const Vec2& p);
    const Vec2& getInnerContainerPosition() const { return inner_->getPosition(); }
    // Lowest container position on each axis (the highest is 0).
    Vec2 getMinContainerPosition() const;

    // Jumps move at once, without animation.
    void jumpToTop();
    void jumpToBottom();
    void jumpToLeft();
    void jumpToRight();
    void jumpToTopLeft();
    void jumpToPercentVertical(float percent);    // 0 = top, 100 = bottom
    void jumpToPercentHorizontal(float percent);  // 0 = left, 100 = right
    virtual void jumpToDestination(const Vec2& containerPosition);
    // Slides linearly over `seconds`.
    void scrollToTop(float seconds, bool attenuated = true);
    void scrollToBottom(float seconds, bool attenuated = true);
    void scrollToLeft(float seconds, bool attenuated = true);
    void scrollToRight(float seconds, bool attenuated = true);
    void scrollToPercentVertical(float percent, float seconds, bool attenuated = true);
    void scrollToPercentHorizontal(float percent, float seconds, bool attenuated = true);
    virtual void scrollToDestination(const Vec2& containerPosition, float seconds);
    bool isScrolling() const { return autoScrolling_ || dragging_; }
    bool isDragging() const { return dragging_; }

    // Children go to the inner container.
    using Layout::addChild;
    void addChild(Node* child) override;
    void addChild(Node* child, int localZOrder) override;
    void addChild(Node* child, int localZOrder, int tag) override;
    void addChild(Node* child, int localZOrder, const std::string& name) override;
    void removeChild(Node* child, bool cleanup = true) override;
    void removeAllChildrenWithCleanup(bool cleanup) override;
    const std::vector<Node*>& getChildren() const { return inner_->getChildren(); }
    size_t getChildrenCount() const { return inner_->getChildrenCount(); }
    Node* getChildByName(const std::string& name) const { return inner_->getChildByName(name); }
    Node* getChildByTag(int tag) const { return inner_->getChildByTag(tag); }

    void setContentSize(const Size& size) override;

    bool onTouchBegan(Touch* touch) override;
    void onTouchMoved(Touch* touch) override;
    void onTouchEnded(Touch* touch) override;
    void onTouchCancelled(Touch* touch) override;
    void interceptTouchEvent(TouchEventType type, Widget* sender, Touch* touch) override;

protected:
    Widget* createCloneInstance() override { return ScrollView::create(); }
    void copySpecialProperties(Widget* model) override;
    void copyClonedWidgetChildren(Widget* model) override;

    // Subclasses that lay out their container late run it here first.
    virtual void ensureContentLayout() {}
    virtual void onDragStart() {}
    virtual void onDragMove(const Vec2& delta);
    virtual void onDragRelease();
    // The container moved (by a drag, a jump or a slide).
    virtual void onContainerMoved() {}
    // A slide (or a bounce back) reached its end.
    virtual void onAutoScrollEnded() {}
    void fire(EventType e);
    void moveContainerTo(Vec2 p, bool fromDrag);
    Vec2 clampToBounds(const Vec2& p) const;
    bool outOfBounds(const Vec2& p) const;
    void startAutoScroll(const Vec2& target, float seconds, bool bounceBack);
    void stepAutoScroll(float dt);

    void handlePress(const Vec2& p);
    void handleMove(const Vec2& p);
    void handleRelease();

    Layout* inner_ = nullptr;
    Direction direction_ = Direction::Vertical;
    bool bounce_ = false;
    bool inertia_ = true;
    bool scrollBar_ = true;
    Callback callback_;

    bool pressed_ = false;
    bool dragging_ = false;
    Vec2 pressPoint_, lastPoint_;

    bool autoScrolling_ = false;
    bool autoIsBounce_ = false;
    Vec2 autoFrom_, autoTo_;
    float autoTime_ = 0, autoElapsed_ = 0;
};

} // namespace engine
