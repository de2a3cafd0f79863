/*
 * Collects dots, segments and polygons in a list and reports them to a render texture as a single
 * draw, without the shapes themselves.
 */
#include "engine/scene/DrawNode.h"

namespace engine {

DrawNode* DrawNode::create() { return createAutoreleased<DrawNode>(); }

void DrawNode::drawDot(const Vec2& centre, float radius, const Color4F& color) {
    // The values follow Primitive's field order: kind, points, radius, fill, border width, border.
    primitives_.push_back(Primitive{Kind::Dot, {centre}, radius, color, 0, {}});
}

void DrawNode::drawSegment(const Vec2& from, const Vec2& to, float radius, const Color4F& color) {
    primitives_.push_back(Primitive{Kind::Segment, {from, to}, radius, color, 0, {}});
}

void DrawNode::drawPolygon(const std::vector<Vec2>& corners, const Color4F& fill, float borderWidth,
                           const Color4F& border) {
    if (corners.size() < 3) return;  // nothing to fill
    primitives_.push_back(Primitive{Kind::Polygon, corners, 0, fill, borderWidth, border});
}

bool DrawNode::describeDraw(DrawRecord& out) const {
    // An empty list counts as drawing nothing, so after clear there is no draw to describe.
    if (primitives_.empty()) return false;
    out.kind = "primitives";
    out.blend = blend_;
    return true;
}

} // namespace engine
