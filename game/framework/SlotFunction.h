#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Geometry.h"

// Static helpers shared by every screen: number and time texts, splitting,
// level pictures, the code validator, and small point and size arithmetic.
class SlotFunction {
public:
    // Texts and numbers.
    static std::string convertToString(int v);
    static bool compareStr(const std::string& a, const std::string& b);
    // Comma grouping every three digits; a leading "-" stays in front.
    static std::string convertEnNub(const std::string& digits);
    static std::string convertEnNub(int v);
    // At most n leading digits with a K, M or B suffix; n = 0 gives "", n <= 2 means 3.
    static std::string convertEnNubLen(int v, int n, bool comma);
    static std::string convertEnNubLen(const std::string& number, int n, bool comma);
    static std::string convertStrShot(int v, bool comma = false);
    static std::string convertStrShot(const std::string& number, bool comma = false);
    // "%02d:%02d:%02d" of hours (not capped), minutes and seconds.
    static std::string convertTime(int seconds);
    // Splits at every `sep`, keeping empty pieces; "" gives one empty piece.
    static std::vector<std::string> separateStr(const std::string& s, const std::string& sep);

    // The room picture of a level for a theme tag; "" for themes without one.
    static std::string getLevelPathByTag(int level, const std::string& tag);

    // Codes that end up in a file name, path or URL segment: letters, digits,
    // "_" and "-", from 1 to maxLength characters.
    static bool isSafeCode(std::string_view text, size_t maxLength = 64);

    // Points and sizes.
    static engine::Vec2 getPointBySize(const engine::Size& s, const engine::Vec2& fraction);
    static float lengthByP2P(const engine::Vec2& a, const engine::Vec2& b);

    static const char* const suffixStr[3];
};
