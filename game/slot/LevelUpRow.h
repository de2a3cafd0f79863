#pragma once
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <rapidjson/document.h>

// What one reward entry of a level-up ("levelUpStr") shows, kept apart from the
// popup's nodes: the row layout by kind, the texts, the picture or prop icon,
// and the level a tap goes to.
struct LevelUpRow {
    // Where the row's names come from; game() reads the level table, the text
    // table, the level pictures and the file system.
    struct Sources {
        std::function<std::string(int level)> levelName;     // the multi-seat level's name
        std::function<std::string(int level)> levelPicture;  // sprite frame; "" when the theme has none
        std::function<std::string(int type)> propName;       // the prop's UI text
        std::function<bool(const std::string& file)> fileExists;
        static Sources game();
    };

    int kind = -1;
    std::string layout;
    std::string value;          // "txt_value"
    std::optional<std::string> detail;  // "txt_detail"; the layout's own text when empty
    int link = 0;               // the level a tap goes to; 0: the row is no link
    std::string picture;        // sprite frame for "node_content"; "" for none
    std::optional<int> propType;  // the prop icon's type (kind 4)
    bool showsPropIcon = false;   // kind 4 makes the prop badge visible

    // The row for one entry; nothing for an unknown kind or a missing row layout.
    static std::optional<LevelUpRow> make(const rapidjson::Value& entry, const Sources& sources);
    // The row layout of a kind, or null.
    static const char* layoutOf(int kind);
    // The list's width after filling: rows narrower than it together shrink it to their sum.
    static float fitListWidth(const std::vector<float>& rowWidths, float listWidth);
};
