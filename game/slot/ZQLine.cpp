/*
 * Draws one payline as a chain of segments in a child DrawNode. LoadArray must run before
 * drawlineNum, which takes its colour from r_, g_ and b_ rather than from an argument.
 */
#include "game/slot/ZQLine.h"

#include "engine/core/Ref.h"
#include "engine/scene/DrawNode.h"
#include "game/slot/PaylineGeometry.h"

ZQLine* ZQLine::create(int lineNo, bool flag) { return engine::createAutoreleased<ZQLine>(lineNo, flag); }

bool ZQLine::init(int lineNo, bool flag) {
    if (lineNo < 1 || !Layer::init()) return false;
    flag_ = flag;
    lineNo_ = lineNo;
    draw_ = engine::DrawNode::create();
    addChild(draw_);
    LoadArray(points_, lineNo_, r_, g_, b_);
    drawlineNum(points_);
    return true;
}

void ZQLine::onEnter() { Layer::onEnter(); }

void ZQLine::LoadArray(std::vector<engine::Vec2>& points, int lineNo, int& r, int& g, int& b) {
    points = PaylineGeometry::previewPoints(lineNo);
    const PaylineGeometry::Rgb c = PaylineGeometry::previewColour(lineNo);
    r = c.r;
    g = c.g;
    b = c.b;
}

void ZQLine::drawlineNum(std::vector<engine::Vec2>& points) {
    if (!draw_) return;
    // Channels go from 0-255 to 0-1, so 254 becomes about 0.996.
    const engine::Color4F colour(r_ / 255.0f, g_ / 255.0f, b_ / 255.0f, 1.0f);
    // Starts at the second point: five points give four segments, none or one give nothing.
    for (size_t i = 1; i < points.size(); ++i)
        draw_->drawSegment(points[i - 1], points[i], PaylineGeometry::kRadius, colour);
}
