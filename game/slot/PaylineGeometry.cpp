/*
 * Holds the payline tables and derives from them the shapes drawn over the reels and on the line
 * preview. Line numbers start at 1 and the tables at 0, so isLine guards each lookup. Both shape
 * builders read a line's course through row and compare neighbouring columns to find where it
 * climbs or drops. Nothing here keeps state between calls.
 */
#include "game/slot/PaylineGeometry.h"

#include <algorithm>

namespace PaylineGeometry {
namespace {

// Entry n - 1 is line n, with one cell per column from left to right. A cell is row x 5 + column,
// so 13 is row 2, column 3.
constexpr int kTable[kLines][kColumns] = {
    {5, 6, 7, 8, 9},     {10, 11, 12, 13, 14}, {0, 1, 2, 3, 4},      {10, 6, 2, 8, 14},  {0, 6, 12, 8, 4},
    {5, 11, 12, 13, 9},  {5, 1, 2, 3, 9},      {10, 11, 7, 3, 4},    {0, 1, 7, 13, 14},  {5, 1, 7, 13, 9},
    {5, 11, 7, 3, 9},    {10, 6, 7, 8, 14},    {0, 6, 7, 8, 4},      {10, 6, 12, 8, 14}, {0, 6, 2, 8, 4},
    {5, 6, 12, 8, 9},    {5, 6, 2, 8, 9},      {10, 11, 2, 13, 14},  {0, 1, 12, 3, 4},   {10, 1, 2, 3, 14},
    {5, 1, 12, 3, 9},    {5, 11, 2, 13, 9},    {0, 11, 2, 13, 4},    {10, 1, 12, 3, 14}, {0, 11, 12, 13, 4},
};

constexpr Rgb kColours[kLines] = {
    {255, 255, 0},   {0, 255, 255},   {255, 0, 0},     {255, 0, 0},     {152, 213, 0},
    {253, 153, 203}, {201, 255, 255}, {0, 128, 0},     {154, 203, 0},   {0, 255, 0},
    {202, 153, 255}, {254, 153, 0},   {255, 153, 201}, {255, 0, 0},     {206, 254, 204},
    {246, 211, 0},   {80, 102, 162},  {127, 128, 0},   {255, 203, 0},   {0, 255, 255},
    {154, 203, 0},   {126, 129, 0},   {154, 203, 0},   {254, 150, 0},   {255, 255, 254},
};

// The first and last x are the line's ends and the five between are the column centres, which is
// why previewPoints reads column c at c + 1. kLineY is indexed by row, bottom first.
constexpr float kRowX[kColumns + 2] = {20, 132, 244, 358, 474, 590, 702};
constexpr float kLineY[kRows] = {294, 436, 572};

} // namespace

bool isLine(int lineNo) { return lineNo >= 1 && lineNo <= kLines; }

std::vector<int> positions(int lineNo) {
    if (!isLine(lineNo)) return {};
    return std::vector<int>(kTable[lineNo - 1], kTable[lineNo - 1] + kColumns);
}

int row(int lineNo, int column) {
    // The 0 for bad input is also the bottom row, so callers that must tell them apart check
    // isLine first.
    if (!isLine(lineNo) || column < 0 || column >= kColumns) return 0;
    return kTable[lineNo - 1][column] / kColumns;
}

Rgb colour(int lineNo) { return isLine(lineNo) ? kColours[lineNo - 1] : Rgb{}; }

Rgb previewColour(int lineNo) { return lineNo == kLines ? Rgb{0, 0, 254} : colour(lineNo); }

std::vector<Segment> lineSegments(int lineNo, int winning, const engine::Vec2& origin, const engine::Size& area,
                                  float overhang) {
    std::vector<Segment> out;
    if (!isLine(lineNo)) return out;
    const int k = std::clamp(winning, 0, kColumns);
    const float h = area.height / kRows;
    const float w = area.width / kColumns;
    auto draw = [&out](const engine::Vec2& a, const engine::Vec2& b) {
        // Drops zero-length segments, which arise when two boxes touch at a side's middle or at a
        // corner.
        if (a.x != b.x || a.y != b.y) out.push_back({a, b});
    };
    // current is the point the line has reached. It starts left of the reels, level with the first
    // cell's middle.
    engine::Vec2 current(origin.x - overhang, origin.y + (row(lineNo, 0) + 0.5f) * h);
    for (int c = 0; c < k; ++c) {
        const int r = row(lineNo, c);
        const engine::Vec2 bl(origin.x + c * w, origin.y + r * h);
        engine::Vec2 entry(bl.x, bl.y + h / 2);
        if (c > 0 && r < row(lineNo, c - 1)) {
            current.y -= h / 2;
            entry = {bl.x, bl.y + h};
        } else if (c > 0 && r > row(lineNo, c - 1)) {
            current.y += h / 2;
            entry = bl;
        }
        draw(current, entry);
        const engine::Vec2 br(bl.x + w, bl.y), tr(bl.x + w, bl.y + h), tl(bl.x, bl.y + h);
        out.push_back({bl, br});
        out.push_back({br, tr});
        out.push_back({tr, tl});
        out.push_back({tl, bl});
        current = {bl.x + w, bl.y + h / 2};
    }
    for (int c = k; c < kColumns; ++c) {
        const int r = row(lineNo, c);
        // Only the first cell after a box needs its start moved to the box's corner; later cells
        // join centre to centre. With no winning cells there is no box to leave.
        if (c == k && c > 0) {
            const int before = row(lineNo, c - 1);
            if (r > before) current.y += h / 2;
            else if (r < before) current.y -= h / 2;
        }
        const engine::Vec2 centre(origin.x + (c + 0.5f) * w, origin.y + (r + 0.5f) * h);
        draw(current, centre);
        current = centre;
    }
    draw(current, {origin.x + kColumns * w + overhang, origin.y + (row(lineNo, kColumns - 1) + 0.5f) * h});
    return out;
}

std::vector<engine::Vec2> previewPoints(int lineNo) {
    std::vector<engine::Vec2> out;
    if (!isLine(lineNo)) return out;
    out.emplace_back(kRowX[0], kLineY[row(lineNo, 0)]);
    for (int c = 0; c < kColumns; ++c) {
        const int r = row(lineNo, c);
        const int before = c == 0 ? r : row(lineNo, c - 1);
        const int after = c == kColumns - 1 ? r : row(lineNo, c + 1);
        if (r - before != after - r) out.emplace_back(kRowX[c + 1], kLineY[r]);
    }
    out.emplace_back(kRowX[kColumns + 1], kLineY[row(lineNo, kColumns - 1)]);
    return out;
}

} // namespace PaylineGeometry
