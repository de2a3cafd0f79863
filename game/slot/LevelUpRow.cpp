/*
 * Turns one reward entry of the level-up reply into the plain data a row shows. make picks the
 * layout by the entry's kind, then fills value, text, picture and link from the entry's numbers
 * and the lookups in Sources. Passing those lookups in as functions lets make run without the
 * game's tables, while game() binds the real ones.
 */
#include "game/slot/LevelUpRow.h"

#include <cstdio>

#include "engine/services/FileUtils.h"
#include "game/economy/ZQProps.h"
#include "game/framework/JsonData.h"
#include "game/framework/SlotFunction.h"
#include "game/framework/ZQMData.h"
#include "game/framework/net/ReplyRead.h"

namespace {

// Replaces only the first "%s"; the inserted text is not searched again, so a "%" in a name stays
// as it is.
std::string format(const char* pattern, const std::string& text) {
    std::string out = pattern;
    const size_t at = out.find("%s");
    if (at != std::string::npos) out.replace(at, 2, text);
    return out;
}

} // namespace

LevelUpRow::Sources LevelUpRow::Sources::game() {
    Sources s;
    s.levelName = [](int level) { return JsonData::getInstance()->getName(level, ZQMData::Multi); };
    s.levelPicture = [](int level) { return SlotFunction::getLevelPath(level); };
    s.propName = [](int type) { return ZQProps::name(type); };
    s.fileExists = [](const std::string& file) { return engine::FileUtils::instance().fileExists(file); };
    return s;
}

const char* LevelUpRow::layoutOf(int kind) {
    switch (kind) {
    case 0: return "LevelUp/LevelUp_Chips.csb";
    case 1: return "LevelUp/LevelUp_Free.csb";
    case 2: return "LevelUp/LevelUp_Coins.csb";
    case 3: return "LevelUp/LevelUp_Unlock.csb";
    case 4: return "LevelUp/LevelUp_Props.csb";
    case 5: return "LevelUp/LevelUp_Ticket.csb";
    default: return nullptr;
    }
}

std::optional<LevelUpRow> LevelUpRow::make(const rapidjson::Value& entry, const Sources& sources) {
    if (!entry.IsObject()) return std::nullopt;
    const int kind = ReplyRead::getInt(entry, "type", -1);
    const char* layout = layoutOf(kind);
    // An entry without a usable "type" has kind -1, which has no layout and ends here. fileExists
    // is required, while the other sources may be unset and then leave their text or picture
    // empty.
    if (!layout || !sources.fileExists || !sources.fileExists(layout)) return std::nullopt;

    LevelUpRow row;
    row.kind = kind;
    row.layout = layout;
    const int num = ReplyRead::getInt(entry, "num");
    // For kind 1 "num" is the level, so the amount comes from "other": {type 1, num 12, other 5}
    // shows 5 and links to level 12.
    row.value = SlotFunction::convertEnNub(kind == 1 ? ReplyRead::getInt(entry, "other", 1) : num);
    switch (kind) {
    case 1:
    case 3:
        if (sources.levelPicture) row.picture = sources.levelPicture(num);
        row.link = num;
        if (kind == 3) row.detail = format("%s unlock", sources.levelName ? sources.levelName(num) : "");
        break;
    case 4:
        row.propType = num;
        row.showsPropIcon = true;
        row.detail = format("\"%s\" props.", sources.propName ? sources.propName(num) : "");
        break;
    case 5: {
        row.picture = "btn_scratch.png";
        // The longest int takes 11 characters, which makes 28 in all, so the text is never cut.
        char text[64];
        std::snprintf(text, sizeof text, "Get %d free Ticket.", num);
        row.detail = text;
        break;
    }
    default: break;
    }
    return row;
}

// Three rows of 100 in a list of 500 give 300, six give 500, and no rows give 0.
float LevelUpRow::fitListWidth(const std::vector<float>& rowWidths, float listWidth) {
    float total = 0;
    for (float w : rowWidths) total += w;
    return total < listWidth ? total : listWidth;
}
