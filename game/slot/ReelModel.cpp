/*
 * Keeps the numbers behind a five-column reel spin and its result. start() opens a spin; while
 * columnRolls() allows it, roll() moves the y values handed to it and counts wraps. stop() fixes
 * one target count for all columns, and the model stays rolling until finish() is called.
 * setStopData() stores the stop symbols and derives their stack parts. The functions after the
 * class turn text or JSON into checked positions.
 */
#include "game/slot/ReelModel.h"

#include <algorithm>
#include <string_view>

#include "engine/core/Log.h"
#include "game/framework/net/ReplyRead.h"

// The row offset is half a cell: an area 300 high has cells of 100, row 0 centred at 50 and hidden
// row 3 at 350.
ReelModel::ReelModel(const engine::Size& area)
    : cellWidth_(area.width / kColumns), cellHeight_(area.height / 3), rowOffset_(area.height / 6) {
    speed_.fill(kSpeed);
    codes_.fill(kNone);
    parts_.fill(kNone);
}

engine::Vec2 ReelModel::cellPoint(int column, int row, const engine::Vec2& anchor) const {
    engine::Vec2 c = cellCentre(column, row);
    return {c.x + (anchor.x - 0.5f) * cellWidth_, c.y + (anchor.y - 0.5f) * cellHeight_};
}

void ReelModel::start() {
    stopping_ = false;
    target_ = -1;
    wraps_.fill(0);
    rolling_ = true;
}

// A multiple of four lets each of the four slots wrap equally often. Counts 0 to 3 give 8 and 4
// gives 12.
int ReelModel::targetFor(float wrapsOfColumn0) { return 4 * (static_cast<int>(wrapsOfColumn0) / 4 + 2); }

ReelModel::StopResult ReelModel::stop() {
    if (!rolling_) return StopResult::FinishNow;
    if (stopping_) return StopResult::Ignored;
    stopping_ = true;
    target_ = targetFor(wraps_[0]);
    return StopResult::Landing;
}

bool ReelModel::columnRolls(int column) const {
    if (column < 0 || column >= kColumns) return false;
    // Until a stop is set the target is -1, which no wrap count equals.
    if (static_cast<int>(wraps_[column]) == target_) return false;
    return column == 0 || wraps_[column - 1] > 2;
}

ReelModel::RollEvents ReelModel::roll(int column, std::array<float, kSlots>& ys) {
    RollEvents events;
    float& speed = speed_[column];
    // One cell below row 0, raised by this frame's speed, so the test catches slots whose next
    // move would reach that line.
    const float bottom = rowOffset_ - cellHeight_ + speed;
    for (int k = 0; k < kSlots; ++k) {
        if (ys[k] <= bottom) {
            float excess = bottom - ys[k];
            // Equals y - speed plus four cell heights, which keeps the spacing. With cells of 100,
            // offset 50 and speed 50, a slot at -10 has excess 10 and goes to 340.
            ys[k] = rowY(3) - excess;
            wraps_[column] += 1;
            events.wrapped.push_back(k);
            // Tested after each single wrap, so several wraps in one frame cannot step over the
            // target.
            if (static_cast<int>(wraps_[column]) == target_) {
                events.landed = true;
                break;  // the column settles; its other slots stop moving now
            }
        } else {
            ys[k] -= speed;
        }
    }
    // Changed only after the loop, so the slots share one speed per frame; 50 goes to 50.5 and
    // then back to 50.
    speed = speed <= kSpeed ? speed + kSpeedStep : kSpeed;
    return events;
}

int ReelModel::code(int position) const {
    return position >= 0 && position < kCells ? codes_[position] : kNone;
}

int ReelModel::part(int position) const {
    return position >= 0 && position < kCells ? parts_[position] : kNone;
}

// Leaves the parts as they are; they follow the codes only after reloadCardType().
void ReelModel::setCode(int position, int code) {
    if (position >= 0 && position < kCells) codes_[position] = code;
}

void ReelModel::setStopData(const rapidjson::Value& viewSet) {
    if (!viewSet.IsArray()) return;
    const int n = std::min<int>(static_cast<int>(viewSet.Size()), kCells);
    std::array<bool, kCells> sent{};
    for (int i = 0; i < n; ++i) {
        codes_[i] = ReplyRead::getInt(viewSet[i], "cardId", 0);
        sent[i] = true;
    }
    if (!hadData_) {
        // The hidden row passes through view while landing: never leave it empty.
        for (int c = 0; c < kColumns; ++c) {
            int p = positionOf(c, 3);
            // With 15 elements sent, hidden cell 17 takes the code of cell 12.
            if (!sent[p]) codes_[p] = codes_[positionOf(c, 2)];
        }
        hadData_ = true;
    }
    reloadCardType();
}

// Part 0 is a stack's upper cell and 2 its lowest; a shorter run touching an edge counts as a
// stack cut off there. Top down, 7 7 4 gives 1 2 0, 7 4 4 gives 2 0 1, and 7 4 5 gives 2, none, 0.
std::array<int, 3> ReelModel::stackParts(const std::array<int, 3>& top) {
    // top[0] is row 2, top[1] row 1, top[2] row 0.
    std::array<int, 3> parts{kNone, kNone, kNone};
    std::array<bool, 3> set{};
    for (int i = 0; i < 3; ++i) {
        if (set[i]) continue;
        int run = 1;
        while (i + run < 3 && top[i + run] == top[i]) ++run;
        const int row = 2 - i;
        if (run == 1 && row == 2) {
            parts[i] = 2;  // the lower end of a tall symbol reaching above the area
            set[i] = true;
        } else if (run == 1 && row == 1) {
            parts[i] = kNone;
        } else if (run == 2 && row == 2) {
            parts[i] = 1;
            parts[i + 1] = 2;
            set[i] = set[i + 1] = true;
        } else {
            for (int j = 0; j < run; ++j) {
                parts[i + j] = j;
                set[i + j] = true;
            }
        }
    }
    return parts;
}

void ReelModel::reloadCardType() {
    // Clears the hidden row too, which the loop does not write.
    parts_.fill(kNone);
    for (int c = 0; c < kColumns; ++c) {
        std::array<int, 3> top{codes_[positionOf(c, 2)], codes_[positionOf(c, 1)], codes_[positionOf(c, 0)]};
        std::array<int, 3> parts = stackParts(top);
        for (int i = 0; i < 3; ++i) parts_[positionOf(c, 2 - i)] = parts[i];
    }
}

std::array<int, ReelModel::kSlots> ReelModel::popPartition(const std::array<bool, kSlots>& popped) {
    std::array<int, kSlots> order{};
    int at = 0;
    // Two passes keep the order within each group: with only slot 1 popped the result is 0 2 3 1.
    for (int k = 0; k < kSlots; ++k)
        if (!popped[k]) order[at++] = k;
    for (int k = 0; k < kSlots; ++k)
        if (popped[k]) order[at++] = k;
    return order;
}

namespace ReelPositions {

bool valid(int position, int limit) { return position >= 0 && position < limit; }

namespace {
// Digits only (blanks around allowed), at most four of them.
// One to four digits, blanks around them allowed. Views, not copies: answers
// carry many positions.
bool strictInt(std::string_view text, int& out) {
    size_t b = text.find_first_not_of(" \t"), e = text.find_last_not_of(" \t");
    if (b == std::string_view::npos) return false;
    std::string_view digits = text.substr(b, e - b + 1);
    // Four digits keep value at 9999 or less, so the sum below cannot overflow.
    if (digits.empty() || digits.size() > 4) return false;
    int value = 0;
    for (char ch : digits) {
        if (ch < '0' || ch > '9') return false;
        value = value * 10 + (ch - '0');
    }
    out = value;
    return true;
}
} // namespace

std::vector<int> parseList(const std::string& text, int limit) {
    std::vector<int> out;
    if (text.empty()) return out;
    const char* const end = text.data() + text.size();
    // Order and duplicates are kept. "3,,7" yields 3 and 7 and logs an empty piece, as does a
    // trailing comma.
    for (const char* from = text.data();;) {
        const char* comma = from;
        while (comma != end && *comma != ',') ++comma;
        std::string_view piece(from, static_cast<size_t>(comma - from));
        int p = -1;
        if (strictInt(piece, p) && valid(p, limit)) out.push_back(p);
        else engine::log("reels: position \"%.*s\" dropped", static_cast<int>(std::min<size_t>(piece.size(), 16)),
                         piece.data());
        if (comma == end) break;
        from = comma + 1;
    }
    return out;
}

// An absent value gives -1 without a log line; an unreadable one is logged.
int parseOne(const rapidjson::Value* value, int limit) {
    if (!value) return -1;
    int p = -1;
    if (value->IsString()) {
        if (!strictInt(std::string_view(value->GetString(), value->GetStringLength()), p)) p = -1;
    } else {
        p = ReplyRead::asInt(value, -1);
    }
    if (!valid(p, limit)) {
        engine::log("reels: position %d dropped", p);
        return -1;
    }
    return p;
}

} // namespace ReelPositions
