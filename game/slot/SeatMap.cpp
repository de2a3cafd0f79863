/*
 * Works out which seat goes where at a six-place table and reads seat records from JSON.
 * readRecords() passes each element's seat through position() and drops the element when the seat
 * or the name is unusable. The other keys go through optional(), which leaves a member empty when
 * the key is missing or its reader finds nothing usable.
 */
#include "game/slot/SeatMap.h"

#include <algorithm>
#include <climits>

#include "game/framework/net/ReplyRead.h"

std::array<int, SeatMap::kPositions> SeatMap::layout(int ownPosition, int otherSeats) {
    std::array<int, kPositions> out{};
    for (int p = 0; p < kPositions; ++p) {
        if (p == ownPosition) {
            out[static_cast<size_t>(p)] = kOwn;
            continue;
        }
        // Places after the own one shift down by one to close the gap. Own place 2 with three
        // others gives 0, 1, own, 2, none, none; own place -1 leaves place 0 without a seat, as
        // its index is -1.
        const int index = p < ownPosition ? p : p - 1;
        out[static_cast<size_t>(p)] = index >= 0 && index < otherSeats ? index : kNone;
    }
    return out;
}

int SeatMap::position(const rapidjson::Value* value) {
    // Other types, such as true or null, are refused before the integer reading.
    if (!value || !(value->IsNumber() || value->IsString())) return -1;
    const long long p = ReplyRead::asInt64(value, -1);
    // The range is checked before the cast; 4294967296 would otherwise narrow to 0.
    return p >= 0 && p < kPositions ? static_cast<int>(p) : -1;
}

int SeatMap::position(const rapidjson::Value& object, const char* key) {
    return position(ReplyRead::find(object, key));
}

namespace {
template <class T, class Read>
void optional(const rapidjson::Value& o, const char* key, std::optional<T>& out, Read read) {
    const rapidjson::Value* v = ReplyRead::find(o, key);
    if (v) read(*v, out);
}

// The house reading of an integer, when the value holds one.
void number(const rapidjson::Value& v, std::optional<long long>& out) {
    // A single fallback of 0 could not tell an unreadable text from a real 0.
    const long long a = ReplyRead::asInt64(&v, 0), b = ReplyRead::asInt64(&v, 1);
    if (a == b) out = a;  // the two fallbacks agree only when it read
}

void real(const rapidjson::Value& v, std::optional<double>& out) {
    if (v.IsNumber()) out = v.GetDouble();
    else if (v.IsString()) {
        std::optional<long long> n;
        number(v, n);
        if (n) out = static_cast<double>(*n);
    }
}

void text(const rapidjson::Value& v, std::optional<std::string>& out) {
    if (v.IsString() || v.IsNumber()) out = ReplyRead::asText(&v);
}
} // namespace

std::vector<SeatMap::Record> SeatMap::readRecords(const rapidjson::Value& array) {
    std::vector<Record> out;
    if (!array.IsArray()) return out;
    for (const auto& e : array.GetArray()) {
        Record r;
        r.seatsize = position(e, "seatsize");
        const rapidjson::Value* name = ReplyRead::find(e, "userName");
        if (r.seatsize < 0 || !name || !name->IsString()) continue;
        r.userName = ReplyRead::asText(name);
        optional(e, "telphoneSum", r.telphoneSum, number);
        optional(e, "touxiangCode", r.touxiangCode, text);
        optional(e, "totalmoney", r.totalmoney, number);
        optional(e, "userCode", r.userCode, text);
        optional(e, "totalLevelValue", r.totalLevelValue, real);
        optional(e, "empiricValue", r.empiricValue, real);
        std::optional<long long> vip, isFriend;
        optional(e, "vipLevel", vip, number);
        optional(e, "isFriend", isFriend, number);
        // Clamped before the cast, so 3000000000 becomes 2147483647.
        if (vip) r.vipLevel = static_cast<int>(std::max<long long>(INT_MIN, std::min<long long>(INT_MAX, *vip)));
        if (isFriend) r.isFriend = *isFriend != 0;
        out.push_back(std::move(r));
    }
    return out;
}

std::vector<SeatMap::Record> SeatMap::readRecords(const std::string& json) {
    rapidjson::Document doc;
    // Text that does not parse gives the same empty list as an empty array.
    if (!ReplyRead::parse(doc, json)) return {};
    return readRecords(doc);
}
