#pragma once
#include <vector>

#include "engine/core/Geometry.h"
#include "engine/scene/DrawState.h"
#include "engine/scene/Node.h"

namespace engine {

// Primitives drawn in the node's space, kept in the order they were added.
class DrawNode : public Node, public Drawable {
public:
    enum class Kind { Dot, Segment, Polygon };
    struct Primitive {
        Kind kind;
        std::vector<Vec2> points;  // dot: its centre; segment: from, to; polygon: the corners
        float radius = 0;          // dot and segment: half the width
        Color4F fill;              // dot, segment: the colour; polygon: the inside
        float borderWidth = 0;     // polygon
        Color4F border;            // polygon
    };

    static DrawNode* create();

    void drawDot(const Vec2& centre, float radius, const Color4F& color);
    void drawSegment(const Vec2& from, const Vec2& to, float radius, const Color4F& color);
    void drawPolygon(const std::vector<Vec2>& corners, const Color4F& fill, float borderWidth,
                     const Color4F& border);
    void clear() { primitives_.clear(); }
    const std::vector<Primitive>& getPrimitives() const { return primitives_; }

    void setBlendFunc(const BlendFunc& blend) { blend_ = blend; }
    const BlendFunc& getBlendFunc() const { return blend_; }

    bool describeDraw(DrawRecord& out) const override;

protected:
    void onVisit() override { noteVisit(this); }

private:
    std::vector<Primitive> primitives_;
    BlendFunc blend_ = BlendFunc::alphaPremultiplied();
};

} // namespace engine
