/*
 * Stacks widget children in a row or a column and keeps an optional background picture centred.
 * Changes to the children, the size or the layout type only mark the panel dirty. The next
 * onVisit() then runs one pass for all of them, and forceDoLayout() runs it at once.
 */
#include "engine/widgets/Layout.h"

#include "engine/widgets/Button.h"

namespace engine {

Layout* Layout::create() { return createAutoreleased<Layout>(); }

bool Layout::init() {
    if (!Widget::init()) return false;
    setAnchorPoint({0, 0});
    ignoreSize_ = false;
    return true;
}

void Layout::setLayoutType(Type t) {
    type_ = t;
    requestDoLayout();
}

void Layout::setBackGroundImage(const std::string& name, TextureResType type) {
    bgImageName_ = name;
    bgImageType_ = type;
    // An empty name means no picture: the sprite goes away and the stored name is cleared.
    if (name.empty()) {
        removeBackGroundImage();
        return;
    }
    if (!bgImage_) {
        bgImage_ = Sprite::create();
        addRenderer(bgImage_);
    }
    loadWidgetPicture(bgImage_, name, type);
    onSizeChanged();
}

void Layout::removeBackGroundImage() {
    if (bgImage_) removeRenderer(bgImage_);
    bgImage_ = nullptr;
    bgImageName_.clear();
}

void Layout::onSizeChanged() {
    if (bgImage_) bgImage_->setPosition(getContentSize().width / 2, getContentSize().height / 2);
    requestDoLayout();
}

void Layout::setContentSize(const Size& size) {
    Widget::setContentSize(size);
    requestDoLayout();
}

// A null child gets order 0 here instead of being dereferenced.
void Layout::addChild(Node* child) { Layout::addChild(child, child ? child->getLocalZOrder() : 0); }
void Layout::addChild(Node* child, int localZOrder) {
    Widget::addChild(child, localZOrder);
    requestDoLayout();
}
void Layout::addChild(Node* child, int localZOrder, int tag) {
    Widget::addChild(child, localZOrder, tag);
    requestDoLayout();
}
void Layout::addChild(Node* child, int localZOrder, const std::string& name) {
    Widget::addChild(child, localZOrder, name);
    requestDoLayout();
}
void Layout::removeChild(Node* child, bool cleanup) {
    Widget::removeChild(child, cleanup);
    requestDoLayout();
}
void Layout::removeAllChildrenWithCleanup(bool cleanup) {
    Widget::removeAllChildrenWithCleanup(cleanup);
    requestDoLayout();
}

void Layout::forceDoLayout() {
    // Cleared before the pass, so a request made while it runs is kept for the next visit.
    layoutDirty_ = false;
    doLayout();
}

void Layout::doLayout() {
    if (type_ == Type::Absolute) return;
    const Size& size = getContentSize();
    // The vertical cursor starts at the top edge and moves down, since y grows upwards; the
    // horizontal one starts at the left.
    float cursor = type_ == Type::Vertical ? size.height : 0;
    for (Node* c : getChildren()) {
        auto* w = dynamic_cast<Widget*>(c);
        // Hidden widgets and plain nodes take no space and keep their positions.
        if (!w || !w->isVisible()) continue;
        Size cs = w->getContentSize();
        cs = Size(cs.width * w->getScaleX(), cs.height * w->getScaleY());
        Vec2 a = w->getAnchorPoint();
        if (type_ == Type::Vertical) {
            // The anchor offset puts the child's top edge at the cursor. In a panel 100 high, a 40
            // by 20 child with a centred anchor goes to (20, 90), and the cursor drops to 80.
            w->setPosition(a.x * cs.width, cursor - (1 - a.y) * cs.height);
            cursor -= cs.height;
        } else {
            w->setPosition(cursor + a.x * cs.width, size.height - (1 - a.y) * cs.height);
            cursor += cs.width;
        }
    }
}

void Layout::onVisit() {
    Widget::onVisit();
    if (layoutDirty_) forceDoLayout();
}

void Layout::copySpecialProperties(Widget* model) {
    auto* m = dynamic_cast<Layout*>(model);
    if (!m) return;
    type_ = m->type_;
    clipping_ = m->clipping_;
    clippingType_ = m->clippingType_;
    colorType_ = m->colorType_;
    bgColor_ = m->bgColor_;
    gradientStart_ = m->gradientStart_;
    gradientEnd_ = m->gradientEnd_;
    bgOpacity_ = m->bgOpacity_;
    if (!m->bgImageName_.empty()) setBackGroundImage(m->bgImageName_, m->bgImageType_);
    // The type was assigned directly, not through setLayoutType(), so the pass is requested here.
    requestDoLayout();
}

} // namespace engine
