#pragma once
#include <vector>

#include <rapidjson/document.h>

#include "engine/core/Geometry.h"

// The adventure map's node-free rules: which tiles a progress answer opens and
// how far a retracting chain has shrunk.
namespace SingleMapRules {

struct Tile {
    int index = 0;
    bool locked = true;
    std::vector<int> cards;  // the collected "cardLevel" values, 0 where missing
};

// The "cardLevel" of each element of `cards` (0 for a missing one); empty when not an array.
std::vector<int> cardLevels(const rapidjson::Value& cards);
// One tile per member of "goldCardArray", in order; the first "checkpoint"
// (default 1) are open. None without "goldCardArray".
std::vector<Tile> tiles(const rapidjson::Value& param);

// The texture rectangle of a chain of `size` after `dt` at `speed` per second:
// zero once either side reaches 0; taken at the texture's far corner when
// `farCorner`, at its origin otherwise.
engine::Rect chainRect(const engine::Size& size, const engine::Size& texture, const engine::Vec2& speed, float dt,
                       bool farCorner);

} // namespace SingleMapRules
