/*
 * Formats numbers, times and codes as short texts and does the point and size arithmetic for
 * placing nodes. The number helpers settle sign, parsing and digit limit first, then meet in two
 * local functions, groupDigits for the commas and abbreviate for the K, M or B form. The tree
 * walks use a queue instead of recursion. No state is kept between calls, and the helpers that
 * take a node accept null.
 */
#include "game/framework/SlotFunction.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <deque>

#include "engine/scene/Node.h"
#include "engine/services/FileUtils.h"
#include "game/framework/JsonData.h"
#include "game/framework/TextNumber.h"

// Indexed by k - 1 in abbreviate, in step with kPowers there.
const char* const SlotFunction::suffixStr[3] = {"K", "M", "B"};

namespace {

std::string format(const char* fmt, double v) {
    char buf[64];
    std::snprintf(buf, sizeof buf, fmt, v);
    return buf;
}

// Takes digits only, since a sign would be counted as one. The r leading digits form the short
// first group: "1234567" has r = 1 and gives "1,234,567".
std::string groupDigits(const std::string& digits) {
    if (digits.size() <= 2) return digits;
    size_t r = digits.size() % 3;
    std::string out = digits.substr(0, r);
    for (size_t i = r; i < digits.size(); i += 3) {
        if (!out.empty()) out += ',';
        out += digits.substr(i, 3);
    }
    return out;
}

// Abbreviates a non-negative magnitude; 64 bits so that |INT_MIN| fits.
std::string abbreviate(int64_t v, int n, bool comma) {
    std::string s = std::to_string(v);
    int len = int(s.size());
    if (len <= n) return comma ? groupDigits(s) : s;
    // d is the number of digits to drop: len - n rounded up to a multiple of 3, so that a suffix
    // matches it. For 1234567 and n = 3 it is 6, which leaves k = 2 (M) and m = 1 digit before the
    // point.
    int d = (len - n + 2) / 3 * 3;
    int k = d / 3;
    int m = len - d;
    static const float kPowers[] = {1e3f, 1e6f, 1e9f};
    float q = float(v) / kPowers[k - 1];
    // Cuts to two decimals instead of rounding, so 1239 becomes 1.23 and not 1.24.
    q = std::trunc(q * 100.0f) / 100.0f;
    std::string number;
    // One decimal after two whole digits, unless it is 0: 12345 gives "12.3K", 12045 gives "12K".
    // s[2] exists because len > n and n is at least 3.
    if (m == 2) {
        number = s[2] != '0' ? format("%.1f", q) : std::to_string(int64_t(q));
    } else if (m == 1) {
        // Trailing zeros are left out: 1250 gives "1.25K", 1200 "1.2K" and 1000 "1K".
        if (s[2] != '0') number = format("%.2f", q);
        else if (s[1] != '0') number = format("%.1f", q);
        else number = std::to_string(int64_t(q));
    } else {
        number = std::to_string(int64_t(q));
        if (m > 3 && comma) number = groupDigits(number);
    }
    return number + SlotFunction::suffixStr[k - 1];
}

} // namespace

std::string SlotFunction::convertToString(int v) { return std::to_string(v); }

bool SlotFunction::compareStr(const std::string& a, const std::string& b) { return a == b; }

std::string SlotFunction::convertEnNub(const std::string& digits) {
    // Grouped together with its sign, "-123456" would become "-,123,456".
    if (!digits.empty() && digits[0] == '-') return "-" + groupDigits(digits.substr(1));
    return groupDigits(digits);
}

std::string SlotFunction::convertEnNub(int v) { return convertEnNub(std::to_string(v)); }

std::string SlotFunction::convertEnNubLen(int v, int n, bool comma) {
    if (n == 0) return "";
    // With n at 3 or more, m stays at least 1, and a ten-digit int needs k = 3 at most, the last
    // entry of the tables in abbreviate.
    if (n <= 2) n = 3;
    // Widened before negating, because -INT_MIN does not fit in an int.
    if (v < 0) return "-" + abbreviate(-int64_t(v), n, comma);
    return abbreviate(v, n, comma);
}

std::string SlotFunction::convertEnNubLen(const std::string& number, int n, bool comma) {
    return convertEnNubLen(parseIntClamped(number), n, comma);
}

std::string SlotFunction::convertStrShot(int v, bool comma) { return convertEnNubLen(v, 3, comma); }

std::string SlotFunction::convertStrShot(const std::string& number, bool comma) {
    return convertEnNubLen(number, 3, comma);
}

std::string SlotFunction::convertTime(int seconds) {
    // 3725 gives 1 hour, 62 - 60 = 2 minutes and 5 seconds: "01:02:05".
    int hours = seconds / 3600;
    int minutes = seconds / 60 - hours * 60;
    char buf[48];
    std::snprintf(buf, sizeof buf, "%02d:%02d:%02d", hours, minutes, seconds % 60);
    return buf;
}

std::vector<std::string> SlotFunction::separateStr(const std::string& s, const std::string& sep) {
    // An empty separator would match at start without moving on, and the loop below would never
    // end.
    if (sep.empty()) return {s};
    std::vector<std::string> pieces;
    size_t start = 0;
    for (size_t at; (at = s.find(sep, start)) != std::string::npos; start = at + sep.size())
        pieces.push_back(s.substr(start, at - start));
    // The rest is added even when empty, so "a,,b," split at "," gives "a", "", "b" and "".
    pieces.push_back(s.substr(start));
    return pieces;
}

std::string SlotFunction::readByFile(const std::string& path) { return engine::FileUtils::instance().readText(path); }

std::string SlotFunction::getLevelPathByTag(int level, const std::string& tag) {
    if (tag == "normal") return "Level" + std::to_string(level) + ".png";
    if (tag == "dragon") return "Level5.png";
    if (tag == "egypt") return "Level6.png";
    if (tag == "vampire") return "Level9.png";
    if (tag == "romanholiday") return "Level12.png";
    if (tag == "Pirates") return "Level13.png";
    if (tag == "GWTW") return "Level14.png";
    return "";
}

std::string SlotFunction::getLevelPath(int level) {
    return getLevelPathByTag(level, JsonData::getInstance()->getTag(level, ZQMData::Multi));
}

// Works on bytes: maxLength counts them, and non-ASCII characters are refused. As "." and "/" do
// not pass either, an accepted code cannot add a path step or a file extension.
bool SlotFunction::isSafeCode(std::string_view text, size_t maxLength) {
    if (text.empty() || text.size() > maxLength) return false;
    for (char c : text) {
        bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-';
        if (!ok) return false;
    }
    return true;
}

engine::Vec2 SlotFunction::getPointBySize(const engine::Size& s, const engine::Vec2& f) {
    return {s.width * f.x, s.height * f.y};
}

engine::Node* SlotFunction::seekNodeByName(engine::Node* root, const std::string& name) {
    if (!root) return nullptr;
    if (root->getName() == name) return root;
    // Points at the nodes' own child lists, so the tree must not change during the search. One
    // list is checked in full before the next, so a match nearer the root wins.
    std::deque<const std::vector<engine::Node*>*> lists{&root->getChildren()};
    while (!lists.empty()) {
        const auto* children = lists.front();
        lists.pop_front();
        for (engine::Node* child : *children) {
            if (child->getName() == name) return child;
            if (!child->getChildren().empty()) lists.push_back(&child->getChildren());
        }
    }
    return nullptr;
}

engine::Vec2 SlotFunction::getContentPoint(engine::Node* n, const engine::Vec2& fraction) {
    if (!n) return {};
    engine::Vec2 f = fraction;
    if (n->isIgnoreAnchorPointForPosition()) f -= n->getAnchorPoint();
    return getPointBySize(n->getContentSize(), f);
}

engine::Vec2 SlotFunction::convertWorldByPoint(engine::Node* n, const engine::Vec2& fraction) {
    if (!n) return {};
    return n->convertToWorldSpace(getContentPoint(n, fraction));
}

engine::Vec2 SlotFunction::convertParentByPoint(engine::Node* n, const engine::Vec2& f) {
    if (!n) return {};
    const engine::Vec2& a = n->getAnchorPoint();
    const engine::Size& s = n->getContentSize();
    // The position is where the anchor lies, so the offset counts from there: x 100, width 50,
    // scale 2, anchor 0.5 and fraction 1 give 100 + 0.5 * 50 * 2 = 150. Rotation does not enter.
    return n->getPosition() +
           engine::Vec2((f.x - a.x) * s.width * n->getScaleX(), (f.y - a.y) * s.height * n->getScaleY());
}

engine::Vec2 SlotFunction::convertPointToParentOf(engine::Node* n, const engine::Vec2& f, engine::Node* sibling) {
    engine::Vec2 p = convertParentByPoint(n, f);
    if (!n || !sibling || !n->getParent() || !sibling->getParent()) return p;
    // World space links the two branches: out of n's parent, then into sibling's parent.
    return sibling->getParent()->convertToNodeSpace(n->getParent()->convertToWorldSpace(p));
}

engine::Vec2 SlotFunction::convertByPoint(engine::Node* n, const engine::Vec2& f) {
    if (!n) return {};
    const engine::Vec2& a = n->getAnchorPoint();
    const engine::Size& s = n->getContentSize();
    return n->getPosition() - engine::Vec2((a.x - f.x) * s.width, (a.y - f.y) * s.height);
}

engine::Size SlotFunction::getScaleSize(engine::Node* n) {
    if (!n) return {};
    const engine::Size& s = n->getContentSize();
    return {s.width * n->getScaleX(), s.height * n->getScaleY()};
}

// The scale comes from the unscaled content size, so repeated calls do not add up. An axis without
// extent keeps its scale, which avoids dividing by zero.
void SlotFunction::ScaleBySize(engine::Node* n, const engine::Size& s) {
    if (!n) return;
    const engine::Size& c = n->getContentSize();
    if (c.width > 0) n->setScaleX(s.width / c.width);
    if (c.height > 0) n->setScaleY(s.height / c.height);
}

// The other side of s is not consulted: content of 200 x 100 with s = 100 x 20 gets scale 0.5 and
// ends up 50 high.
void SlotFunction::ScaleBySizeHold(engine::Node* n, const engine::Size& s) {
    if (!n) return;
    const engine::Size& c = n->getContentSize();
    if (c.width > c.height) {
        n->setScale(s.width / c.width);
    } else if (c.height > 0) {
        n->setScale(s.height / c.height);
    }
}

void SlotFunction::pauseAllChildAction(engine::Node* n) {
    if (n) n->cleanup();
}

void SlotFunction::setAllOpacityEnabled(engine::Node* n, bool on) {
    if (!n) return;
    std::deque<engine::Node*> queue(n->getChildren().begin(), n->getChildren().end());
    while (!queue.empty()) {
        engine::Node* node = queue.front();
        queue.pop_front();
        node->setCascadeOpacityEnabled(on);
        for (engine::Node* child : node->getChildren()) queue.push_back(child);
    }
}

float SlotFunction::lengthByP2P(const engine::Vec2& a, const engine::Vec2& b) { return a.distance(b); }
