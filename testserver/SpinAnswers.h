// The spin answers of the local server: drawn outcomes, their JSON, the cascade steps.
#pragma once

#include <random>
#include <string>
#include <utility>
#include <vector>

#include <rapidjson/document.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include "testserver/SpinHandlers.h"

namespace testserver::spinanswers {

using Writer = rapidjson::Writer<rapidjson::StringBuffer>;
using Kind = SpinHandlers::Result::Kind;

struct Outcome {
    std::vector<int> view;
    std::vector<std::pair<int, std::string>> lines;
    std::vector<int> winCells;
    long long win = 0;
    bool scatter = false;
    long long credit = 0;       // what the balance gains, the win unless a result says otherwise
    int multiplier = 0;         // "lSMultiple" with "newgetMoney"
    long long newWin = 0;
    long long goldMoney = 0;    // "goldcardMoney"
};

// An integer member of a client frame.
bool number(const rapidjson::Document& d, const char* key, long long& out);
// A symbol other than s.
int other(int s);
// A seeded outcome of the given kind over a grid of cells, for a total bet.
Outcome draw(Kind kind, std::mt19937& rng, long long total, int cells);
// The outcome's lines as the server lists them: [{"lineNo":..,"areaArray":".."}].
void writeLines(Writer& w, const char* key, const Outcome& o);
// The level's jackpot pool.
long long poolOf(const std::string& level);
// The keys every answer carries.
void writeCommon(Writer& w, const Outcome& o, long long totalMoney, long long pool, int level = 5, int guess = 0);
// A room message: {"WebType":type,"code":code,"msg":"","param":paramJson}.
std::string envelope(const std::string& type, const std::string& code, const std::string& paramJson, bool withCode = true);

// --- cascades: what the client's pop and shift animations leave on the reels ---
struct CascadeStep {
    std::vector<int> after;                       // the grid once the animation has ended
    std::vector<std::pair<int, int>> newView;     // (position, code) shown by the refilled nodes
};

// Pop: in each column the popped nodes move to the top slots (rows 4 - n to 3)
// and show new codes; the others keep their order below them.
CascadeStep popStep(const std::vector<int>& grid, const std::vector<int>& cells);
// Shift: every column moves right; column 4 wraps into column 0 with new codes.
// The faulty form names column 3 in "newView" instead.
CascadeStep shiftStep(const std::vector<int>& grid, bool wrongColumn = false);

// The experience prop's gain in one cascade answer.
constexpr int kExperienceGain = 10;

// One answer of a chain: this grid and its win, and the symbols its animation brings.
std::string cascadeFrame(const Outcome& o, const CascadeStep& step, long long totalMoney, const std::string& level,
                         bool single, int prop, const std::vector<std::pair<std::string, long long>>& extra);

} // namespace testserver::spinanswers
