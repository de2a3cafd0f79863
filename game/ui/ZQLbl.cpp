/*
 * Formats numbers for labels and counts a label from one value to another, one step per frame. The
 * whole state of a count sits in the integer-keyed map in the node's value slot, so nothing here
 * outlives the node. setStringRunNub stores the parameters and then calls its schedule function;
 * runNub reads them back each frame, moves kCurrent, shows it and returns false once the count is
 * over. Text leaves through the Show callback, and Measure is read after it, so a returned size
 * belongs to a text just shown.
 */
#include "game/ui/ZQLbl.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>

#include "engine/core/Value.h"

using engine::Node;
using engine::Size;
using engine::Value;
using engine::ValueMapIntKey;

namespace {

// Null when the slot is empty or holds another type. The pointer leads into the slot, so it is
// good only while the slot keeps this map.
const ValueMapIntKey* params(const Node* node) {
    const Value& slot = node->getValueSlot();
    return slot.getType() == Value::Type::IntKeyMap ? &slot.asIntKeyMap() : nullptr;
}

ValueMapIntKey* params(Node* node) {
    Value& slot = node->getValueSlot();
    return slot.getType() == Value::Type::IntKeyMap ? &slot.asIntKeyMap() : nullptr;
}

// A missing key reads as Value::Null and is not inserted.
const Value& entry(const ValueMapIntKey& map, int key) {
    auto it = map.find(key);
    return it == map.end() ? Value::Null : it->second;
}

int clampToInt(int64_t v) { return static_cast<int>(std::clamp<int64_t>(v, INT_MIN, INT_MAX)); }

// Truncation towards zero that cannot overflow the conversion.
int64_t truncClamped(double v) {
    // NaN has no integer value; 0 lets runNub fall back to its smallest step.
    if (std::isnan(v)) return 0;
    // Well inside the 64-bit range, so adding an int to the result cannot overflow either.
    constexpr double kLimit = 4.0e18;
    return static_cast<int64_t>(std::trunc(std::clamp(v, -kLimit, kLimit)));
}

std::string groupDigits(const std::string& digits) {
    std::string out;
    // Length of the short leading group. "1234567" gives r = 1 and commas before indexes 1 and 4:
    // "1,234,567". With r = 0 the i > 0 test prevents a leading comma.
    size_t r = digits.size() % 3;
    for (size_t i = 0; i < digits.size(); ++i) {
        if (i > 0 && i % 3 == r) out += ',';
        out += digits[i];
    }
    return out;
}

} // namespace

std::string ZQLblCore::StrToEnglishNub(const std::string& input, bool comma, int mode) {
    // The sign is not a digit: format what follows it and put it back.
    bool negative = !input.empty() && input[0] == '-';
    std::string digits = negative ? input.substr(1) : input;
    std::string result;
    if (mode == -3) {
        if (digits.size() < 4) {
            result = digits;
        } else {
            // "1500" becomes "1.500", then "1.5K"; "2000" becomes "2.000", then "2K". The point
            // stops the zero stripping before it reaches the whole thousands.
            result = digits.substr(0, digits.size() - 3) + "." + digits.substr(digits.size() - 3);
            while (result.back() == '0') result.pop_back();
            if (result.back() == '.') result.pop_back();
            result += "K";
        }
    } else {
        std::string suffix;
        if (mode >= 3) {
            static const char* const kSuffix[] = {"", "K", "M", "B"};
            int dropped = 0;
            // Mode 3 turns "1234567" into "1234", then "1" with suffix M. As mode is at least 3, a
            // digit always remains. After three cuts the rest stays under B, however long it is.
            while (dropped < 3 && digits.size() > static_cast<size_t>(mode)) {
                digits.resize(digits.size() - 3);
                ++dropped;
            }
            suffix = kSuffix[dropped];
        }
        result = (comma ? groupDigits(digits) : digits) + suffix;
    }
    return negative ? "-" + result : result;
}

void ZQLblCore::initData(Node* node) {
    // A filled slot is left alone, whether it holds an earlier count or other data.
    if (!node || !node->getValueSlot().isNull()) return;
    ValueMapIntKey map;
    map[kFactor] = Value(0);
    map[kTarget] = Value(0);
    map[kCurrent] = Value(0);
    map[kComma] = Value(false);
    map[kMode] = Value(-1);
    map[kRate] = Value(0);
    map[kUp] = Value(false);
    node->setValueSlot(Value(std::move(map)));
}

static int storedMode(const Node* node, int mode) {
    // -1 asks for the mode kept in the slot, which is that of the last count, or -1 if none has
    // run.
    if (mode != -1) return mode;
    const ValueMapIntKey* p = params(node);
    return p ? entry(*p, ZQLblCore::kMode).asInt() : -1;
}

Size ZQLblCore::setStringNub(Node* node, int value, int mode, const Show& show, const Measure& size) {
    initData(node);
    // Recorded so that a later count with from == -1 starts at the number on show.
    if (ValueMapIntKey* p = params(node)) (*p)[kCurrent] = Value(value);
    show(StrToEnglishNub(std::to_string(value), true, storedMode(node, mode)));
    return size();
}

Size ZQLblCore::setStringNub(Node* node, const std::string& digits, int mode, bool comma, const Show& show,
                             const Measure& size) {
    // kCurrent is not updated here: a later count with from == -1 does not start from these
    // digits.
    initData(node);
    show(StrToEnglishNub(digits, comma, storedMode(node, mode)));
    return size();
}

Size ZQLblCore::setStringRunNub(Node* node, int from, int to, bool comma, int step, int mode, float seconds,
                                const Show& show, const Measure& size, const std::function<void()>& schedule) {
    initData(node);
    ValueMapIntKey* p = params(node);
    if (!p) {
        // The slot holds someone else's data: show the value without counting.
        show(StrToEnglishNub(std::to_string(to), comma, mode));
        return size();
    }
    int current = entry(*p, kCurrent).asInt();
    // Units per second: 0 to 100 in 2 seconds gives 50. Doubles are used because the difference of
    // two ints may not fit in an int. With seconds == -1 the earlier rate stays in the slot.
    if (seconds != -1.0f) (*p)[kRate] = Value((static_cast<double>(to) - static_cast<double>(from)) / seconds);
    if (from != -1) current = from;
    bool up = to > current;
    // -1 means "no value" here, so a count never starts from it.
    if (current == -1) current = 0;

    // The final text is shown just long enough to be measured, so the caller can lay out for the
    // width the count ends with.
    show(StrToEnglishNub(std::to_string(to), comma, mode));
    Size finalSize = size();
    show(StrToEnglishNub(std::to_string(current), comma, mode));

    (*p)[kFactor] = Value(step);
    (*p)[kTarget] = Value(to);
    (*p)[kCurrent] = Value(current);
    (*p)[kComma] = Value(comma);
    (*p)[kMode] = Value(mode);
    (*p)[kUp] = Value(up);
    // Comes last, so that the first step finds every parameter stored.
    schedule();
    return finalSize;
}

bool ZQLblCore::runNub(Node* node, float dt, const Show& show) {
    ValueMapIntKey* p = params(node);
    if (!p) return false;
    const int factor = entry(*p, kFactor).asInt();
    const int target = entry(*p, kTarget).asInt();
    const int current = entry(*p, kCurrent).asInt();
    const bool comma = entry(*p, kComma).asBool();
    const int mode = entry(*p, kMode).asInt();
    double rate = entry(*p, kRate).asDouble();
    const bool up = entry(*p, kUp).asBool();

    // A step can jump past the target, so the test follows the stored direction instead of waiting
    // for equality, and the exact target is shown at the end.
    if (up ? current >= target : current <= target) {
        show(StrToEnglishNub(std::to_string(target), comma, mode));
        return false;
    }
    // In 64 bits: the distance between two ints does not fit in one.
    const int64_t distance = int64_t(target) - int64_t(current);
    // A rate left from an earlier timed count that points away from this
    // target would never arrive: count as if none were set.
    if (rate != 0 && (rate > 0) != (distance > 0)) rate = 0;
    // Without a rate each frame covers a share of what is left, so the count slows down: distance
    // 100, dt 0.25 and factor 1 give 25, then 18 of the remaining 75. With a rate of 50, dt 0.5
    // gives 25.
    int64_t stepBy = rate == 0 ? truncClamped(static_cast<double>(distance) * dt * factor) : truncClamped(rate * dt);
    // A share below 1 truncates to 0 and would stall the count, so move by at least one.
    if (stepBy == 0) stepBy = target >= current ? 1 : -1;
    const int next = clampToInt(int64_t(current) + stepBy);
    (*p)[kCurrent] = Value(next);
    show(StrToEnglishNub(std::to_string(next), comma, mode));
    return true;
}
