#pragma once
#include "engine/scene/DrawState.h"
#include "engine/scene/Node.h"

namespace engine {

// A window-sized node, anchored in the middle with its position naming the
// lower-left corner, so that scaling and rotating it keep the window centre.
class Layer : public Node {
public:
    static Layer* create();
    bool init() override;
};

// A layer filled with one colour; its opacity is the colour's alpha.
class LayerColor : public Layer, public Drawable {
public:
    static LayerColor* create();
    // Window-sized.
    static LayerColor* create(const Color4B& color);
    static LayerColor* create(const Color4B& color, float width, float height);

    bool init() override;
    bool initWithColor(const Color4B& color);
    bool initWithColor(const Color4B& color, float width, float height);

    void setBlendFunc(const BlendFunc& blend) { blend_ = blend; }
    const BlendFunc& getBlendFunc() const { return blend_; }

    bool describeDraw(DrawRecord& out) const override;

protected:
    void onVisit() override;

    BlendFunc blend_ = BlendFunc::alphaNonPremultiplied();
};

} // namespace engine
