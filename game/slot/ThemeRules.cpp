/*
 * Stateless rules over plain position lists and meter values: every call works only from its
 * arguments, so results depend on nothing remembered between calls.
 */
#include "game/slot/ThemeRules.h"

#include <algorithm>
#include <cstdio>

#include "game/slot/ReelModel.h"

namespace ThemeRules {

// The set removes repeats and sorts upwards, so reading it backwards gives the order: positions 3,
// 7, 7, 1 come out as 7, 3, 1.
std::vector<int> popOrder(const std::vector<std::string>& cells) {
    std::set<int> positions;
    for (const std::string& cell : cells)
        for (int p : ReelPositions::parseList(cell, ReelPositions::kAllLimit)) positions.insert(p);
    return {positions.rbegin(), positions.rend()};
}

std::string lanternText(int value, int max) {
    char text[32];
    std::snprintf(text, sizeof text, "%d/%d", value, max);
    return text;
}

float lanternPercent(int value, int max) {
    if (max <= 0) return 0;
    // The division is done in double: 30 of 40 gives 75, where integer division would give 0. 50
    // of 40 is cut to 100.
    return std::clamp(static_cast<float>(static_cast<double>(value) / max * 100.0), 0.0f, 100.0f);
}

bool lanternFull(int value, int max) { return max > 0 && value >= max; }

std::vector<int> wildsToPlace(const std::vector<int>& listed, const std::set<int>& shown) {
    std::vector<int> out;
    // Starting from the shown positions makes one insert test cover both cases: listed 4, 2, 4
    // with 2 shown gives just 4.
    std::set<int> taken = shown;
    for (int p : listed)
        if (taken.insert(p).second) out.push_back(p);
    return out;
}

std::vector<int> wildsToRemove(const std::vector<int>& listed, const std::set<int>& shown) {
    std::vector<int> out;
    for (int p : shown)
        if (std::find(listed.begin(), listed.end(), p) == listed.end()) out.push_back(p);
    return out;
}

} // namespace ThemeRules
