/*
 * Draws a winning payline over the reels. The geometry helper turns a line number and a cell count
 * into segments for the stored reel area, and these become draw-node primitives. The area must be
 * set before a line is drawn, because segments already drawn do not follow a later change of it.
 */
#include "game/slot/DrawLines.h"

#include "engine/core/Ref.h"
#include "game/slot/PaylineGeometry.h"

DrawLines* DrawLines::create() { return engine::createAutoreleased<DrawLines>(); }

void DrawLines::setTargetSize(const engine::Vec2& origin, const engine::Size& size) {
    origin_ = origin;
    target_ = size;
}

void DrawLines::drawSlotLines(int lineNo, std::vector<int> positions, bool clear) {
    if (clear) this->clear();
    const PaylineGeometry::Rgb rgb = PaylineGeometry::colour(lineNo);
    const engine::Color4F colour(rgb.r / 255.0f, rgb.g / 255.0f, rgb.b / 255.0f, 1.0f);
    // Just the number of positions is used, not their values: three positions box the line's first
    // three cells.
    for (const auto& s : PaylineGeometry::lineSegments(lineNo, static_cast<int>(positions.size()), origin_, target_,
                                                       overhang_))
        drawSegment(s.from, s.to, PaylineGeometry::kRadius, colour);
}
