#pragma once
#include <string>
#include <vector>

#include <rapidjson/document.h>

// The rows of the props list, read from a "CheckPropList" answer's "param"
// without nodes: what each row's use button shows and the order of the rows.
struct PropRow {
    int type = 0;
    std::string name;
    int surplus = 0;
    bool inUse = false;   // "isopen" 1
    bool bright = false;  // owned: "surplusNum" at least 1
    bool enabled = false; // owned, and no prop in use
};

namespace PropRows {

// False when "param" has no "propList" array (then `rows` is left empty).
// Numbers may arrive as strings holding integers.
bool read(const rapidjson::Value& param, std::vector<PropRow>& rows);
// The prop in use first, then the owned ones, then the rest; stable within each group.
void sort(std::vector<PropRow>& rows);

} // namespace PropRows
