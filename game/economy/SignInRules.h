#pragma once
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <rapidjson/document.h>

#include "engine/core/Geometry.h"

// The sign-in calendar's decisions that need no scene: reading the calendar,
// grouping rewards into days, the texts of a reward, the card picture, the
// place of a reward row, the list's scroll offset and the playback order.
class SignInRules {
public:
    struct Reward {
        std::string type, number, other;
    };
    struct Day {
        std::string code;
        std::vector<Reward> rewards;
    };
    struct Calendar {
        int today = 0;
        bool canTake = false;
        std::vector<Day> days;  // sorted by the integer value of their codes
        int todayIndex = -1;    // the row of today's day; -1 when no day is today
    };

    // The calendar of a parsed reply: null without "code" "0001" and an array
    // "param"; a later element of "param" replaces an earlier one.
    static std::optional<Calendar> readCalendar(const rapidjson::Value& reply);
    // Entries grouped by "rewardCode" in order of first appearance, then sorted
    // by the integer value of the codes (stable).
    static std::vector<Day> groupDays(const rapidjson::Value& entries);

    // Names that come from the level table and the text table.
    struct Names {
        std::function<std::string(int level)> level;       // a Multi level's name
        std::function<std::string(int level)> levelPicture;
        std::function<std::string(int propType)> prop;     // a prop type's name
    };
    // The prop type of a prop reward; false when "rewardNumber" is no integer.
    static bool propType(const Reward& reward, int& type);
    // The row layout of a reward kind; empty for a kind without a row.
    static std::string rowLayout(const std::string& type);
    // The value text of a reward's row.
    static std::string valueText(const Reward& reward, const Names& names);
    // One reward's tip; empty for a kind without one.
    static std::string tipText(const Reward& reward, const Names& names);
    // A day's tip: the rewards' tips, "and " before every one but the first.
    static std::string dayTip(const Day& day, const Names& names);

    struct CardPicture {
        std::string kind;     // "0" chips, "4" prop, "1" free spins, "2" unlock, "" none
        std::string picture;  // a frame name (chips, levels) or the prop type
        bool freeMark = false, lockMark = false;
    };
    static CardPicture cardPicture(const Day& day, const Names& names);

    // Reward row k of n in a box of w x h; the first reward on top.
    static engine::Vec2 rowPosition(int k, int n, float w, float h);
    // Where the list jumps to centre row `index`: null when no jump is due.
    static std::optional<float> scrollOffset(int index, int rows, float innerWidth, float listWidth);
    // The order the rewards play back in: the last first.
    static std::vector<Reward> playbackOrder(const Day& day);
};
