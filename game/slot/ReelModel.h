#pragma once
#include <array>
#include <string>
#include <vector>

#include <rapidjson/document.h>

#include "engine/core/Geometry.h"

// The reel window without nodes: 5 columns of 4 slots (rows 0-2 visible, row 3
// hidden above), numbered p = row * 5 + column. Holds the roll state of a spin
// (speeds, wraps, the stop target), the stop symbols with their stack parts,
// and the cell geometry. SlotMachine moves its cells by what this says.
class ReelModel {
public:
    static constexpr int kColumns = 5;
    static constexpr int kSlots = 4;
    static constexpr int kCells = kColumns * kSlots;  // 20, the hidden row included
    static constexpr int kVisible = 15;
    static constexpr float kSpeed = 50.0f;
    static constexpr float kSpeedStep = 0.5f;
    static constexpr float kLandDrop = 44.0f;  // a landing column starts this far below its rows
    static constexpr int kNone = -1;           // no code, or a plain symbol's part

    explicit ReelModel(const engine::Size& area);

    // --- geometry ---
    float cellWidth() const { return cellWidth_; }
    float cellHeight() const { return cellHeight_; }
    float rowOffset() const { return rowOffset_; }
    // Centre y of a row; rows 3 and above lie above the area.
    float rowY(int row) const { return row * cellHeight_ + rowOffset_; }
    float columnX(int column) const { return (column + 0.5f) * cellWidth_; }
    engine::Vec2 cellCentre(int column, int row) const { return {columnX(column), rowY(row)}; }
    // The point of a cell at another anchor (0.5, 0.5 is the centre).
    engine::Vec2 cellPoint(int column, int row, const engine::Vec2& anchor) const;
    // Where slot `row` of a landing column starts before it settles.
    float landStartY(int row) const { return row * cellHeight_ - kLandDrop; }

    static int positionOf(int column, int row) { return row * kColumns + column; }
    static int columnOf(int position) { return position % kColumns; }
    static int rowOf(int position) { return position / kColumns; }

    // --- the spin ---
    enum class StopResult {
        Landing,     // target set; the columns land over the next frames
        Ignored,     // already landing: a repeated stop does nothing
        FinishNow,   // the reels are at rest: finish at once
    };
    // Clears the stop, zeroes the wraps; speeds carry over from the last spin.
    void start();
    StopResult stop();
    // The target for column 0's wrap count: the multiple of 4 five to eight wraps on.
    static int targetFor(float wrapsOfColumn0);
    // The reels came to rest (the finish callback is due).
    void finish() { rolling_ = false; }

    bool rolling() const { return rolling_; }
    bool stopping() const { return stopping_; }
    int target() const { return target_; }
    float speed(int column) const { return speed_[column]; }
    float wraps(int column) const { return wraps_[column]; }
    // Whether the column moves this frame: column 0 until it reaches the target,
    // each other one also only once its left neighbour has wrapped three cells.
    bool columnRolls(int column) const;

    // What one column's roll did to its slots.
    struct RollEvents {
        std::vector<int> wrapped;  // slots that wrapped to the top, in order
        bool landed = false;       // the wrap count reached the target
    };
    // One frame of one column; `ys` are the four slots' y, changed in place.
    RollEvents roll(int column, std::array<float, kSlots>& ys);

    // --- stop symbols ---
    int code(int position) const;
    int part(int position) const;
    int code(int column, int row) const { return code(positionOf(column, row)); }
    int part(int column, int row) const { return part(positionOf(column, row)); }
    // Elements 0..19 of a "viewSet" ({"cardId": n}) become the codes, then the
    // parts are derived. The first stop data also fills each hidden cell it
    // does not send with its column's top code, as a plain symbol; later data
    // leaves unsent cells as they were. Not an array: nothing changes.
    void setStopData(const rapidjson::Value& viewSet);
    void setCode(int position, int code);
    // Parts from runs of equal codes in each column's visible rows.
    void reloadCardType();
    // Parts for the rows 2, 1, 0 of one column (index 0 is row 2).
    static std::array<int, 3> stackParts(const std::array<int, 3>& codesTopDown);

    // --- cascades ---
    // The new slot order of a column after pops: popped slots move to the top,
    // the others keep their order below them. Element i is the old slot now at i.
    static std::array<int, kSlots> popPartition(const std::array<bool, kSlots>& popped);

private:
    float cellWidth_, cellHeight_, rowOffset_;
    std::array<float, kColumns> speed_;
    std::array<float, kColumns> wraps_{};
    int target_ = -1;
    bool stopping_ = false;
    bool rolling_ = false;
    bool hadData_ = false;
    std::array<int, kCells> codes_;
    std::array<int, kCells> parts_;
};

// Positions sent by the server, read checked: a text of positions joined by ","
// ("areaArray") or one JSON value. Anything not an integer in 0..limit-1 is
// dropped and logged.
namespace ReelPositions {
constexpr int kVisibleLimit = ReelModel::kVisible;
constexpr int kAllLimit = ReelModel::kCells;
std::vector<int> parseList(const std::string& text, int limit = kVisibleLimit);
// One position from a JSON value (integer, or a string of one); -1 when invalid.
int parseOne(const rapidjson::Value* value, int limit = kVisibleLimit);
bool valid(int position, int limit = kVisibleLimit);
} // namespace ReelPositions
