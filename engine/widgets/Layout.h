#pragma once
#include <string>

#include "engine/scene/Sprite.h"
#include "engine/widgets/Widget.h"

namespace engine {

// A panel: an optional background colour (solid or gradient, with opacity) or
// picture, clipping of its children (stencil or scissor kind; touches outside
// the clip do not reach the children), and a layout pass.
//
// The layout pass (virtual doLayout) runs before the frame is drawn, at the
// frame's visit, whenever the panel was marked dirty: by requestDoLayout(), by
// adding or removing a child or by a new size. forceDoLayout() runs it at once.
// The base pass stacks the widget children from the top (vertical) or from
// the left (horizontal); the absolute kind leaves them where they are.
class Layout : public Widget {
public:
    enum class Type { Absolute = 0, Vertical = 1, Horizontal = 2 };
    enum class ClippingType { Stencil = 0, Scissor = 1 };
    enum class BackGroundColorType { None = 0, Solid = 1, Gradient = 2 };

    static Layout* create();
    bool init() override;

    void setLayoutType(Type t);
    Type getLayoutType() const { return type_; }

    void setClippingEnabled(bool on) { clipping_ = on; }
    bool isClippingEnabled() const { return clipping_; }
    void setClippingType(ClippingType t) { clippingType_ = t; }
    ClippingType getClippingType() const { return clippingType_; }

    void setBackGroundColorType(BackGroundColorType t) { colorType_ = t; }
    BackGroundColorType getBackGroundColorType() const { return colorType_; }
    void setBackGroundColor(const Color3B& c) { bgColor_ = c; }
    void setBackGroundColor(const Color3B& start, const Color3B& end) {
        gradientStart_ = start;
        gradientEnd_ = end;
    }
    const Color3B& getBackGroundColor() const { return bgColor_; }
    const Color3B& getBackGroundStartColor() const { return gradientStart_; }
    const Color3B& getBackGroundEndColor() const { return gradientEnd_; }
    void setBackGroundColorOpacity(uint8_t o) { bgOpacity_ = o; }
    uint8_t getBackGroundColorOpacity() const { return bgOpacity_; }
    void setBackGroundImage(const std::string& name, TextureResType type = TextureResType::Local);
    const std::string& getBackGroundImageFile() const { return bgImageName_; }
    Sprite* getBackGroundImage() const { return bgImage_; }
    void removeBackGroundImage();

    // Marks the layout dirty; the pass runs at the next visit.
    void requestDoLayout() { layoutDirty_ = true; }
    bool isLayoutDirty() const { return layoutDirty_; }
    // Runs the pass now.
    void forceDoLayout();
    virtual void doLayout();

    using Node::addChild;
    void addChild(Node* child, int localZOrder, int tag) override;
    void addChild(Node* child, int localZOrder, const std::string& name) override;
    void addChild(Node* child, int localZOrder) override;
    void addChild(Node* child) override;
    void removeChild(Node* child, bool cleanup = true) override;
    void removeAllChildrenWithCleanup(bool cleanup) override;
    void setContentSize(const Size& size) override;

protected:
    Widget* createCloneInstance() override { return Layout::create(); }
    void copySpecialProperties(Widget* model) override;
    bool clipsChildren() const override { return clipping_; }
    void onVisit() override;
    void onSizeChanged() override;

    Type type_ = Type::Absolute;
    bool clipping_ = false;
    ClippingType clippingType_ = ClippingType::Stencil;
    BackGroundColorType colorType_ = BackGroundColorType::None;
    Color3B bgColor_, gradientStart_, gradientEnd_;
    uint8_t bgOpacity_ = 255;
    std::string bgImageName_;
    TextureResType bgImageType_ = TextureResType::Local;
    Sprite* bgImage_ = nullptr;
    bool layoutDirty_ = true;
};

} // namespace engine
