#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Geometry.h"

namespace engine {
class Node;
}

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

    // The whole file found through the search paths; "" when there is none.
    static std::string readByFile(const std::string& path);

    // The room picture of a level for a theme tag; "" for themes without one.
    static std::string getLevelPathByTag(int level, const std::string& tag);
    // The room picture of a room ("Multi") level, by its tag in the level table.
    static std::string getLevelPath(int level);

    // Codes that end up in a file name, path or URL segment: letters, digits,
    // "_" and "-", from 1 to maxLength characters.
    static bool isSafeCode(std::string_view text, size_t maxLength = 64);

    // Node search: the root itself, then breadth-first in child order. Exact,
    // case-sensitive names; null for a null root or no match.
    static engine::Node* seekNodeByName(engine::Node* root, const std::string& name);

    // Points and sizes. A fraction point is a fraction of a node's content
    // size: (0,0) lower left, (1,1) upper right.
    static engine::Vec2 getPointBySize(const engine::Size& s, const engine::Vec2& fraction);
    // In the node's own space; with the anchor ignored for positioning the
    // fraction is first reduced by the anchor.
    static engine::Vec2 getContentPoint(engine::Node* n, const engine::Vec2& fraction);
    static engine::Vec2 convertWorldByPoint(engine::Node* n, const engine::Vec2& fraction);
    // In the parent's space, scale included.
    static engine::Vec2 convertParentByPoint(engine::Node* n, const engine::Vec2& fraction);
    // A fraction point of `n` in the space of `sibling`'s parent (for placing
    // an icon beside a label in another branch); `n`'s own parent space when
    // either has no parent.
    static engine::Vec2 convertPointToParentOf(engine::Node* n, const engine::Vec2& fraction, engine::Node* sibling);
    // In the parent's space, scale ignored.
    static engine::Vec2 convertByPoint(engine::Node* n, const engine::Vec2& fraction);
    static engine::Size getScaleSize(engine::Node* n);
    // Scales each axis so the node fills `s` exactly.
    static void ScaleBySize(engine::Node* n, const engine::Size& s);
    // One uniform scale from the longer side of the content (the height when square).
    static void ScaleBySizeHold(engine::Node* n, const engine::Size& s);
    static float lengthByP2P(const engine::Vec2& a, const engine::Vec2& b);

    // Stops every action and schedule of the node and its descendants.
    static void pauseAllChildAction(engine::Node* n);
    // Opacity cascading on every descendant, not on the node itself.
    static void setAllOpacityEnabled(engine::Node* n, bool on);

    static const char* const suffixStr[3];
};
