#pragma once
#include <set>
#include <string>
#include <vector>

// The themes' node-free rules: which cells a pop cascade pops and in what
// order, the lantern meter's arithmetic, and which sticky wilds come and go.
namespace ThemeRules {

// The winning cells (texts) as positions, repeats and invalid texts dropped,
// in pop order: highest position first.
std::vector<int> popOrder(const std::vector<std::string>& cells);

// The lantern meter: "value/max", and the bar's percent (0..100). A maximum
// not above 0 shows 0 percent and is never full.
std::string lanternText(int value, int max);
float lanternPercent(int value, int max);
bool lanternFull(int value, int max);

// Sticky wilds: the listed positions without a wild yet (each once, in list
// order), and the wilds whose position the list no longer holds.
std::vector<int> wildsToPlace(const std::vector<int>& listed, const std::set<int>& shown);
std::vector<int> wildsToRemove(const std::vector<int>& listed, const std::set<int>& shown);

} // namespace ThemeRules
