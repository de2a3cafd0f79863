#pragma once
#include <vector>

#include "engine/core/Geometry.h"

// The 25 paylines: their cells, their colours, the segments of a drawn win line
// and the points of the line-button preview. No nodes: tests and the bench
// read the geometry directly.
namespace PaylineGeometry {

constexpr int kLines = 25;
constexpr int kColumns = 5;
constexpr int kRows = 3;
constexpr float kRadius = 3.0f;

struct Rgb {
    int r = 0, g = 0, b = 0;
    bool operator==(const Rgb& o) const { return r == o.r && g == o.g && b == o.b; }
};

struct Segment {
    engine::Vec2 from, to;
};

// Line numbers 1 to 25; anything else is no line.
bool isLine(int lineNo);
// The reel positions (row x 5 + column) of a line; empty for no line.
std::vector<int> positions(int lineNo);
// The row (0 bottom) of a line's cell in a column; 0 for no line.
int row(int lineNo, int column);
// Drawn colour of a win line; black for no line.
Rgb colour(int lineNo);
// The preview's colour: the win colour, except line 25 (0, 0, 254).
Rgb previewColour(int lineNo);

// The segments of a win line over a reel area whose bottom-left corner is
// `origin`: boxes round the first `winning` cells (clamped to 0-5), then the
// centres of the others, reaching `overhang` beyond the reels on both sides.
// No line gives no segment.
std::vector<Segment> lineSegments(int lineNo, int winning, const engine::Vec2& origin, const engine::Size& area,
                                  float overhang);

// The preview's points in design coordinates: the two ends and each column
// centre where the line changes direction. No line gives none.
std::vector<engine::Vec2> previewPoints(int lineNo);

} // namespace PaylineGeometry
