/*
 * Turns the server's prop list into display rows and orders them; read sets the flags that sort
 * groups by, so it has to run first.
 */
#include "game/economy/PropRows.h"

#include <algorithm>

#include "game/framework/net/ReplyRead.h"

namespace PropRows {

bool read(const rapidjson::Value& param, std::vector<PropRow>& rows) {
    rows.clear();
    const rapidjson::Value* list = ReplyRead::find(param, "propList");
    if (!list || !list->IsArray()) return false;
    bool anyInUse = false;
    for (const auto& record : list->GetArray()) {
        PropRow row;
        row.type = ReplyRead::getInt(record, "propType");
        row.name = ReplyRead::getText(record, "propName");
        row.surplus = ReplyRead::getInt(record, "surplusNum");
        row.inUse = ReplyRead::getInt(record, "isopen") == 1;
        row.bright = row.surplus >= 1;
        anyInUse = anyInUse || row.inUse;
        rows.push_back(std::move(row));
    }
    // This needs a second pass, because the prop in use may come last: with A owned and then B in
    // use, A ends up bright but not enabled.
    for (auto& row : rows) row.enabled = !row.inUse && !anyInUse && row.bright;
    return true;
}

void sort(std::vector<PropRow>& rows) {
    // inUse is tested first, so a prop in use with a surplus of 0 still belongs to group 0.
    auto group = [](const PropRow& r) { return r.inUse ? 0 : r.bright ? 1 : 2; };
    std::stable_sort(rows.begin(), rows.end(),
                     [&group](const PropRow& a, const PropRow& b) { return group(a) < group(b); });
}

} // namespace PropRows
