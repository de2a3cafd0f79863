#pragma once
#include <vector>

#include "engine/core/Geometry.h"

// What a scratch card knows of its cover without a scene: the grid of points
// still covered, the area a finger scratches, the code's rectangle and how few
// covered points inside it end the card.
struct ScratchGrid {
    static constexpr int kColumns = 41;
    static constexpr int kRows = 21;
    static constexpr float kReach = 15;       // a scratch's half width, and the margin around the cover
    static constexpr float kCeiling = 600;    // touches at or above this height scratch nothing
    static constexpr double kShare = 0.2;      // of the code's points, how many may stay covered

    std::vector<engine::Vec2> points;  // grid points not scratched yet
    engine::Rect scratchArea;          // the cover grown by kReach on every side
    engine::Rect codeArea;             // empty until the code arrives
    int threshold = 0;
    bool over = false;                 // the result has been scheduled

    // The grid from the cover's rectangle, from its bottom-left corner at
    // steps of width / 40 and height / 20.
    static ScratchGrid fromCover(const engine::Rect& cover);

    // The code's rectangle arrived: the threshold from the points left and the
    // share of the scratch area the code covers.
    void setCodeArea(const engine::Rect& code);

    // Covered points inside the code area; none for an empty one.
    int coveredInCode() const;

    enum class Scratch {
        Ignored,    // too high: nothing scratched, no dot
        Scratched,  // points removed (maybe none) and a dot drawn
        Finished,   // as Scratched, and the result is due now (once per card)
    };
    Scratch scratch(const engine::Vec2& touch);
};
