#pragma once
#include <functional>
#include <string>
#include <vector>

#include "engine/core/Geometry.h"
#include "engine/core/Ref.h"
#include "engine/input/EventListener.h"
#include "engine/scene/Node.h"

namespace engine {

class Touch;

// Base of every UI widget: touch handling with began, moved, ended (only on a
// release inside) and cancelled (release outside, or the touch taken away),
// clicks, enabled and bright states, the pressed zoom, hit testing inside any
// clipping ancestors, and cloning that keeps the value slot.
//
// Widgets may own "renderers" (the pictures and labels that draw them). They
// are not children: getChildren() holds only what the program added. The frame
// visit reaches them so their pending updates run.
class Widget : public Node {
public:
    enum class TouchEventType { Began = 0, Moved = 1, Ended = 2, Cancelled = 3 };
    enum class TextureResType { Local = 0, Plist = 1 };
    enum class BrightStyle { None = -1, Normal = 0, Highlight = 1 };
    using TouchCallback = std::function<void(Ref* sender, TouchEventType type)>;
    using ClickCallback = std::function<void(Ref* sender)>;

    static Widget* create();
    bool init() override;

    // --- touch ---
    virtual void setTouchEnabled(bool on);
    bool isTouchEnabled() const { return touchEnabled_; }
    void setSwallowTouches(bool on);
    bool isSwallowTouches() const { return swallow_; }
    // Whether touches are also offered to the nearest widget ancestor (a scroll
    // view uses this to take a drag away from a button inside it).
    void setPropagateTouchEvents(bool on) { propagate_ = on; }
    bool isPropagateTouchEvents() const { return propagate_; }

    void addTouchEventListener(TouchCallback cb) { touchCallback_ = std::move(cb); }
    void addClickEventListener(ClickCallback cb) { clickCallback_ = std::move(cb); }

    // World point inside this widget's content rectangle.
    virtual bool hitTest(const Vec2& worldPoint) const;
    // False when a clipping ancestor hides the world point.
    bool isClippingParentContainsPoint(const Vec2& worldPoint) const;

    const Vec2& getTouchBeganPosition() const { return touchBegan_; }
    const Vec2& getTouchMovePosition() const { return touchMove_; }
    const Vec2& getTouchEndPosition() const { return touchEnd_; }

    // Listener entry points (public so a parent can forward to them).
    virtual bool onTouchBegan(Touch* touch);
    virtual void onTouchMoved(Touch* touch);
    virtual void onTouchEnded(Touch* touch);
    virtual void onTouchCancelled(Touch* touch);
    // A child widget's touch, offered to its ancestors; a scroll view may take
    // the touch away from the child by calling child->cancelTouch().
    virtual void interceptTouchEvent(TouchEventType type, Widget* sender, Touch* touch);
    // Ends the current touch as cancelled; its later moves and end are ignored.
    void cancelTouch();

    // --- states ---
    virtual void setEnabled(bool on);
    bool isEnabled() const { return enabled_; }
    virtual void setBright(bool on);
    bool isBright() const { return bright_; }
    virtual void setHighlighted(bool on);
    bool isHighlighted() const { return highlighted_; }
    BrightStyle getBrightStyle() const { return brightStyle_; }
    bool isFocused() const { return highlighted_; }

    // --- pressed zoom: a press scales by (1 + zoom), the end scales back ---
    void setPressedActionEnabled(bool on) { pressedAction_ = on; }
    bool isPressedActionEnabled() const { return pressedAction_; }
    void setZoomScale(float zoom) { zoom_ = zoom; }
    float getZoomScale() const { return zoom_; }

    // --- size ---
    // true: the widget takes its size from its picture or text; false: it
    // keeps the size it is given.
    virtual void ignoreContentAdaptWithSize(bool ignore);
    bool isIgnoreContentAdaptWithSize() const { return ignoreSize_; }
    void setContentSize(const Size& size) override;
    void setSize(const Size& size) { setContentSize(size); }
    // A size-adapting widget's own size (of its picture or text).
    virtual Size getVirtualRendererSize() const { return getContentSize(); }
    virtual Node* getVirtualRenderer() { return this; }
    Vec2 getWorldPosition() const { return convertToWorldSpace(getAnchorPointInPoints()); }

    // --- children helpers ---
    Widget* getChildWidgetByName(const std::string& name) const;
    // Breadth-first search of this widget's tree.
    Widget* seekByName(const std::string& name);

    // A deep copy of this widget and its widget children, value slot included.
    Widget* clone();

    void onEnter() override;
    void onExit() override;
    // Runs the renderers' pending updates, then the node's own visit.
    void visit() override;

    std::string getDescription() const { return "Widget"; }

    Widget();

protected:
    ~Widget() override;

    virtual Widget* createCloneInstance();
    virtual void copySpecialProperties(Widget* model);
    virtual void copyClonedWidgetChildren(Widget* model);
    void copyProperties(Widget* model);

    virtual void onPressStateChangedToNormal() {}
    virtual void onPressStateChangedToPressed() {}
    virtual void onPressStateChangedToDisabled() {}
    // The picture or text size changed.
    virtual void onSizeChanged() {}
    // Hooks run around the public touch events.
    virtual void pushDownEvent();
    virtual void moveEvent();
    virtual void releaseUpEvent();
    virtual void cancelUpEvent();

    // Renderers: drawn parts that are not children.
    void addRenderer(Node* renderer);
    void removeRenderer(Node* renderer);
    const std::vector<RefPtr<Node>>& renderers() const { return renderers_; }

    void updateListener();
    Widget* parentWidget() const;
    void propagateToParent(TouchEventType type, Touch* touch);
    void applyPressedScale(bool pressed);
    // A widget hides touches at points its clipping hides.
    virtual bool clipsChildren() const { return false; }
    void setBrightStyle(BrightStyle style);

    bool touchEnabled_ = false;
    bool swallow_ = true;
    bool propagate_ = true;
    bool enabled_ = true;
    bool bright_ = true;
    bool highlighted_ = false;
    bool pressedAction_ = false;
    bool ignoreSize_ = false;
    bool touchCancelledByOwner_ = false;
    bool inTouch_ = false;
    float zoom_ = 0.1f;
    float pressScaleX_ = 1, pressScaleY_ = 1;
    bool scaledForPress_ = false;
    BrightStyle brightStyle_ = BrightStyle::None;
    Vec2 touchBegan_, touchMove_, touchEnd_;
    Size customSize_;
    TouchCallback touchCallback_;
    ClickCallback clickCallback_;
    TouchListener* listener_ = nullptr;  // retained
    std::vector<RefPtr<Node>> renderers_;
    NodeListWalk rendererWalk_;  // told before every change to renderers_
    friend class ScrollView;
};

} // namespace engine
