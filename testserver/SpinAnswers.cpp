/*
 * Draws the outcome of one spin on a five-column grid and turns it into the JSON the client reads.
 * draw fills an Outcome with reels, lines and amounts, writeCommon puts them into an object the
 * caller has opened, and envelope wraps the finished object as a message. For cascades, popStep or
 * shiftStep works out the grid after an animation, and cascadeFrame reports the grid before it
 * with the symbols it brings. No state is kept here: the caller's generator supplies the
 * randomness, so the same seed and arguments give the same outcome.
 */
#include "testserver/SpinAnswers.h"

#include <algorithm>
#include <charconv>

namespace testserver::spinanswers {
// A missing key or a value that is not an integer gives false and leaves out as it was; the
// document must be a JSON object.
bool number(const rapidjson::Document& d, const char* key, long long& out) {
    auto it = d.FindMember(key);
    if (it == d.MemberEnd() || !it->value.IsInt64()) return false;
    out = it->value.GetInt64();
    return true;
}

// Steps to the next symbol and wraps, so kSymbols becomes 1.
int other(int s) { return s % SpinHandlers::kSymbols + 1; }

// Cells are numbered row by row, five to a row, so 5 to 9 are the second row. The grid needs at
// least 15 cells, since the scatter case writes cell 14.
Outcome draw(Kind kind, std::mt19937& rng, long long total, int cells) {
    std::uniform_int_distribution<int> symbol(1, SpinHandlers::kSymbols);
    Outcome o;
    o.view.resize(cells);
    for (int& c : o.view) c = symbol(rng);
    if (kind == Kind::Drawn) kind = rng() % 3 == 0 ? Kind::ThreeCells : Kind::Loss;
    const int s = symbol(rng);
    auto run = [&](int from, int to, long long factor) {
        std::string area;
        for (int p = from; p <= to; ++p) {
            o.view[p] = s;
            o.winCells.push_back(p);
            area += (p > from ? "," : "") + std::to_string(p);
        }
        if (to < 9) o.view[to + 1] = other(s);
        o.lines.emplace_back(1, area);
        o.win = total * factor;
    };
    switch (kind) {
    case Kind::ThreeCells: run(5, 7, 2); break;
    case Kind::BigWin:
    case Kind::MegaWin: run(5, 8, 6); break;
    case Kind::FiveOfAKind:
    case Kind::Jackpot: run(5, 9, 10); break;
    case Kind::ThreeLines:
        for (int p : {10, 6, 2, 5, 7, 8, 9, 11, 12, 13}) o.view[p] = s;
        o.lines = {{4, "10,6,2"}, {1, "5,6,7,8,9"}, {2, "10,11,12,13"}};
        // Cells 6 and 10 each lie on two lines but are listed once.
        o.winCells = {2, 5, 6, 7, 8, 9, 10, 11, 12, 13};
        o.win = total * 4;
        break;
    case Kind::Multiplier:
        run(5, 7, 2);
        o.multiplier = 3;
        o.newWin = o.win * 3;
        break;
    case Kind::GoldCard:
        run(5, 7, 2);
        o.goldMoney = 5000;
        break;
    case Kind::OddLines:
        o.lines = {{0, "5,6,7"}, {26, "10,11,12"}, {3, "0,1,2,3,4,9"}};
        o.winCells = {0, 1, 2, 3, 4, 5, 6, 7, 9, 10, 11, 12};
        o.win = total * 2;
        break;
    case Kind::Lanterns:
        o.view[6] = other(o.view[5]);
        o.view[2] = o.view[7] = 4000;
        break;
    case Kind::BigCard:
        o.view[6] = other(o.view[5]);
        o.view[1] = o.view[6] = o.view[11] = 7;
        o.view[5] = o.view[7] = 1;
        break;
    case Kind::FreeSpins:
    case Kind::FreeRetrigger:
        o.view[6] = other(o.view[5]);
        for (int p : {0, 7, 14}) o.view[p] = SpinHandlers::kScatter;
        o.scatter = true;
        break;
    default: o.view[6] = other(o.view[5]); break;  // no line
    }
    // A multiplied win replaces the plain one, while gold money is added to it: for a total of
    // 100, Multiplier credits 600 and GoldCard 200 + 5000 = 5200.
    o.credit = o.multiplier > 1 ? o.newWin : o.win + o.goldMoney;
    return o;
}

void writeLines(Writer& w, const char* key, const Outcome& o) {
    w.Key(key);
    w.StartArray();
    for (const auto& [n, area] : o.lines) {
        w.StartObject();
        w.Key("lineNo");
        w.Int(n);
        w.Key("areaArray");
        w.String(area.c_str());
        w.EndObject();
    }
    w.EndArray();
}

long long poolOf(const std::string& level) { return 5000000 + std::atoll(level.c_str()); }

void writeCommon(Writer& w, const Outcome& o, long long totalMoney, long long pool, int level, int guess) {
    w.Key("totalMoney");
    w.Int64(totalMoney);
    w.Key("getMoney");
    w.Int64(o.win);
    w.Key("viewSet");
    w.StartArray();
    for (int c : o.view) {
        w.StartObject();
        w.Key("cardId");
        w.Int(c);
        w.EndObject();
    }
    w.EndArray();
    writeLines(w, "viewLine", o);
    w.Key("level");
    w.Int(level);
    w.Key("empiricValue");
    w.Int(340);
    w.Key("totalLevelValue");
    w.Int(1000);
    w.Key("telphoneSum");
    w.Int(12);
    w.Key("pujaskNum");
    w.Int64(pool);
    w.Key("isGuess");
    w.Int(guess);
    w.Key("goldCards");
    w.StartArray();
    w.StartObject();
    w.Key("cardId");
    w.Int(5);
    w.EndObject();
    w.EndArray();
}

std::string envelope(const std::string& type, const std::string& code, const std::string& paramJson, bool withCode) {
    rapidjson::StringBuffer b;
    Writer w(b);
    w.StartObject();
    w.Key("WebType");
    w.String(type.c_str());
    if (withCode) {
        w.Key("code");
        w.String(code.c_str());
    }
    w.Key("msg");
    w.String("");
    w.Key("param");
    // RawValue copies the text unchecked, so paramJson must already be a complete JSON object.
    w.RawValue(paramJson.c_str(), paramJson.size(), rapidjson::kObjectType);
    w.EndObject();
    return b.GetString();
}


CascadeStep popStep(const std::vector<int>& grid, const std::vector<int>& cells) {
    CascadeStep step{grid, {}};
    for (int c = 0; c < 5; ++c) {
        std::vector<int> kept;
        int popped = 0;
        for (int r = 0; r < 4; ++r) {
            if (std::find(cells.begin(), cells.end(), r * 5 + c) != cells.end()) ++popped;
            else kept.push_back(grid[r * 5 + c]);
        }
        // The kept symbols close up from row 0. If only cell 5 pops, column 0 keeps rows 0, 2 and
        // 3 as its new rows 0 to 2, and cell 15 gets a code derived from the symbol it held
        // before.
        for (int r = 0; r < 4; ++r) {
            if (r < 4 - popped) {
                step.after[r * 5 + c] = kept[r];
                continue;
            }
            const int code = other(grid[r * 5 + c]);
            step.after[r * 5 + c] = code;
            step.newView.emplace_back(r * 5 + c, code);
        }
    }
    return step;
}

CascadeStep shiftStep(const std::vector<int>& grid, bool wrongColumn) {
    CascadeStep step{grid, {}};
    for (int r = 0; r < 4; ++r) {
        // Reads the old grid, never step.after, so a row 1 2 3 4 5 becomes other(5) 1 2 3 4.
        for (int c = 1; c < 5; ++c) step.after[r * 5 + c] = grid[r * 5 + c - 1];
        const int code = other(grid[r * 5 + 4]);
        step.after[r * 5] = code;
        // The faulty form changes only the reported position; the grid in after stays the correct
        // one.
        step.newView.emplace_back(r * 5 + (wrongColumn ? 3 : 0), code);
    }
    return step;
}


std::string cascadeFrame(const Outcome& o, const CascadeStep& step, long long totalMoney, const std::string& level,
                         bool single, int prop, const std::vector<std::pair<std::string, long long>>& extra) {
    rapidjson::StringBuffer b;
    Writer w(b);
    w.StartObject();
    writeCommon(w, o, totalMoney, poolOf(level));
    if (prop == 1) {
        w.Key("propType");
        w.Int(1);
        w.Key("propNewNum");
        w.Int(kExperienceGain);
    }
    w.Key("newView");
    w.StartArray();
    for (const auto& [p, code] : step.newView) {
        w.StartObject();
        w.Key("Point");
        w.Int(p);
        w.Key("value");
        w.Int(code);
        w.EndObject();
    }
    w.EndArray();
    for (const auto& [key, value] : extra) {
        w.Key(key.c_str());
        w.Int64(value);
    }
    w.EndObject();
    return envelope(single ? "gameCalculationSingle" : "gameCalculation", "", b.GetString(), false);
}

} // namespace testserver::spinanswers
