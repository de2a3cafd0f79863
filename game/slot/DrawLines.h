#pragma once
#include <vector>

#include "engine/scene/DrawNode.h"

// The table's payline layer: winning lines drawn over the reels as segments
// (radius 3, the line's colour) kept as draw-node primitives. The geometry is
// PaylineGeometry's; this node only holds the area and draws.
class DrawLines : public engine::DrawNode {
public:
    static DrawLines* create();

    void setbeyond(float overhang) { overhang_ = overhang; }
    // The reel area: its bottom-left corner (in this node's parent's space,
    // which is the world while the reel background rests at the origin) and size.
    void setTargetSize(const engine::Vec2& origin, const engine::Size& size);
    // Line `lineNo` with boxes round the first positions.size() cells (at most
    // five); `clear` erases the drawn lines first. A line outside 1-25 draws nothing.
    void drawSlotLines(int lineNo, std::vector<int> positions, bool clear);

    const engine::Vec2& getOrigin() const { return origin_; }
    const engine::Size& getTarget() const { return target_; }

private:
    float overhang_ = 0;
    engine::Vec2 origin_;
    engine::Size target_;
};
