/*
 * Tracks which grid points of the cover remain and decides when enough of the code is visible.
 * fromCover lays the points, setCodeArea fixes the limit, and scratch removes points and compares
 * what is left with it.
 */
#include "game/slot/bonus/ScratchGrid.h"

#include <algorithm>
#include <cmath>

namespace {
bool isEmpty(const engine::Rect& r) { return r.size.width <= 0 || r.size.height <= 0; }
double area(const engine::Rect& r) { return isEmpty(r) ? 0.0 : double(r.size.width) * double(r.size.height); }
} // namespace

ScratchGrid ScratchGrid::fromCover(const engine::Rect& cover) {
    ScratchGrid grid;
    grid.scratchArea = engine::Rect(cover.getMinX() - kReach, cover.getMinY() - kReach,
                                    cover.size.width + 2 * kReach, cover.size.height + 2 * kReach);
    const float stepX = cover.size.width / float(kColumns - 1);
    const float stepY = cover.size.height / float(kRows - 1);
    grid.points.reserve(size_t(kColumns) * kRows);
    for (int column = 0; column < kColumns; ++column)
        for (int row = 0; row < kRows; ++row)
            grid.points.emplace_back(cover.getMinX() + stepX * float(column), cover.getMinY() + stepY * float(row));
    return grid;
}

void ScratchGrid::setCodeArea(const engine::Rect& code) {
    codeArea = code;
    const double scratch = area(scratchArea);
    if (scratch <= 0) {
        threshold = 0;
        return;
    }
    // Estimates the code's points by area, rounding down twice. With 861 points and a code
    // covering a tenth of the scratch area, 86.1 becomes 86, and a fifth of that, 17.2, becomes
    // 17.
    const double share = std::floor(double(points.size()) * area(code) / scratch);
    threshold = int(std::floor(kShare * share));
}

int ScratchGrid::coveredInCode() const {
    if (isEmpty(codeArea)) return 0;
    return int(std::count_if(points.begin(), points.end(),
                             [this](const engine::Vec2& p) { return codeArea.containsPoint(p); }));
}

ScratchGrid::Scratch ScratchGrid::scratch(const engine::Vec2& touch) {
    if (touch.y >= kCeiling) return Scratch::Ignored;
    // Points are removed before counting, so the touch that brings the count down to the threshold
    // finishes the card itself.
    points.erase(std::remove_if(points.begin(), points.end(),
                                [&touch](const engine::Vec2& p) {
                                    return std::fabs(p.x - touch.x) <= kReach && std::fabs(p.y - touch.y) <= kReach;
                                }),
                 points.end());
    if (over || coveredInCode() > threshold) return Scratch::Scratched;
    over = true;
    return Scratch::Finished;
}
