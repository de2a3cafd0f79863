/*
 * Reads JSON replies leniently, so that a missing or odd member gives a fallback instead of an
 * error. A caller parses the text, gets a member with find or paramMember, and passes the pointer
 * to one of the converters, which accept null; the steps can therefore be chained without checks.
 * The pointers lead into the parsed document and are good only while it lives unchanged.
 */
#include "game/framework/net/ReplyRead.h"

#include "engine/core/JsonReader.h"

#include <climits>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string_view>

#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

namespace {

// A whole text that is an optional sign and at least one digit; clamped.
bool parseInteger(std::string_view s, long long& out) {
    size_t i = 0;
    bool negative = false;
    if (i < s.size() && (s[i] == '-' || s[i] == '+')) negative = s[i++] == '-';
    if (i == s.size()) return false;
    // Magnitudes are kept one past the int64 maximum so the negative end fits.
    const unsigned long long limit = static_cast<unsigned long long>(LLONG_MAX) + 1;
    unsigned long long magnitude = 0;
    for (; i < s.size(); ++i) {
        if (s[i] < '0' || s[i] > '9') return false;
        if (magnitude < limit) magnitude = magnitude * 10 + static_cast<unsigned>(s[i] - '0');
        if (magnitude > limit) magnitude = limit;
    }
    // A magnitude of 2^63 does not fit a long long, so the limit is mapped to the end value
    // instead of being cast and negated.
    if (negative) out = magnitude >= limit ? LLONG_MIN : -static_cast<long long>(magnitude);
    else out = magnitude >= limit ? LLONG_MAX : static_cast<long long>(magnitude);
    return true;
}

bool toInt64(const rapidjson::Value& v, long long& out) {
    // This test comes before the unsigned one because a small positive number satisfies both.
    if (v.IsInt64()) {
        out = v.GetInt64();
        return true;
    }
    if (v.IsUint64()) {  // beyond the int64 range
        out = LLONG_MAX;
        return true;
    }
    if (v.IsDouble()) {
        // Fractions are cut towards zero: 3.9 gives 3 and -3.9 gives -3.
        double d = std::trunc(v.GetDouble());
        if (!std::isfinite(d)) return false;
        // Casting a double outside the int64 range is undefined. The bound lies a little below
        // 2^63, about 9.22e18, so the few values between are rounded out to the end value.
        if (d >= 9.2e18) out = LLONG_MAX;
        else if (d <= -9.2e18) out = LLONG_MIN;
        else out = static_cast<long long>(d);
        return true;
    }
    if (v.IsString()) return parseInteger(std::string_view(v.GetString(), v.GetStringLength()), out);
    return false;
}

} // namespace

bool ReplyRead::parse(rapidjson::Document& doc, const char* data, size_t length) {
    return engine::parseJson(doc, "HTTP reply", data, length, engine::kMaxHttpBodyBytes);
}

bool ReplyRead::parse(rapidjson::Document& doc, const std::vector<char>& data) {
    return parse(doc, data.data(), data.size());
}

bool ReplyRead::parse(rapidjson::Document& doc, const std::string& text) { return parse(doc, text.data(), text.size()); }

const rapidjson::Value* ReplyRead::find(const rapidjson::Value& object, const char* key) {
    // FindMember may be used only on an object, so arrays, texts and numbers are turned away
    // first. Of duplicate keys the first is found.
    if (!object.IsObject() || !key) return nullptr;
    auto it = object.FindMember(key);
    return it == object.MemberEnd() ? nullptr : &it->value;
}

std::string ReplyRead::asText(const rapidjson::Value* v, const std::string& fallback) {
    if (!v) return fallback;
    // The length is passed along so that a text with a zero character inside is not cut short.
    if (v->IsString()) return std::string(v->GetString(), v->GetStringLength());
    if (v->IsInt64()) return std::to_string(v->GetInt64());
    if (v->IsUint64()) return std::to_string(v->GetUint64());
    if (v->IsDouble()) {
        rapidjson::StringBuffer buf;
        rapidjson::Writer<rapidjson::StringBuffer> w(buf);
        // The writer refuses infinity and NaN, which then give the fallback.
        if (!v->Accept(w)) return fallback;
        return std::string(buf.GetString(), buf.GetSize());
    }
    return fallback;
}

long long ReplyRead::asInt64(const rapidjson::Value* v, long long fallback) {
    long long out = 0;
    // The fallback stands for "not convertible", not for zero: a member holding 0 or "0" gives 0.
    return v && toInt64(*v, out) ? out : fallback;
}

int ReplyRead::asInt(const rapidjson::Value* v, int fallback) {
    long long out = 0;
    if (!v || !toInt64(*v, out)) return fallback;
    // Values are clamped rather than truncated: 3000000000 becomes 2147483647, not a negative
    // number.
    if (out > INT_MAX) return INT_MAX;
    if (out < INT_MIN) return INT_MIN;
    return static_cast<int>(out);
}

// Only a real JSON boolean counts; 1 or "true" gives the fallback.
bool ReplyRead::asBool(const rapidjson::Value* v, bool fallback) { return v && v->IsBool() ? v->GetBool() : fallback; }

const rapidjson::Value& ReplyRead::emptyObject() {
    // The static lives until the program ends, so callers may hold the reference.
    static const rapidjson::Value empty(rapidjson::kObjectType);
    return empty;
}

const rapidjson::Value& ReplyRead::emptyArray() {
    static const rapidjson::Value empty(rapidjson::kArrayType);
    return empty;
}

// Builds a hash index of the object's members, with slots pointing into the object itself. At most
// half the slots are filled, so a probe always meets an empty one and ends; a larger object, or a
// value that is no object, leaves indexed_ false.
ReplyRead::Members::Members(const rapidjson::Value& object) : object_(object) {
    if (!object.IsObject() || object.MemberCount() > kSlots / 2) return;
    for (auto it = object.MemberBegin(); it != object.MemberEnd(); ++it) {
        const rapidjson::SizeType length = it->name.GetStringLength();
        if (length == 0) continue;  // no key of ours is empty
        const char* name = it->name.GetString();
        unsigned i = slotOf(name, length);
        // Probing stops at an empty slot or at the same name, compared by length and then bytes.
        // The mask wraps the last slot round to 0, which needs kSlots to be a power of two.
        while (slots_[i] && !(slots_[i]->name.GetStringLength() == length &&
                              std::memcmp(slots_[i]->name.GetString(), name, length) == 0))
            i = (i + 1) & (kSlots - 1);
        // A slot already taken here holds the same name, so the first of duplicate keys stays, as
        // in find.
        if (!slots_[i]) slots_[i] = &*it;
    }
    indexed_ = true;
}


std::string ReplyRead::code(const rapidjson::Value& reply) {
    const rapidjson::Value* v = find(reply, "code");
    // Unlike asText, this takes text only: a numeric code gives "".
    return v && v->IsString() ? std::string(v->GetString(), v->GetStringLength()) : std::string();
}

const rapidjson::Value* ReplyRead::paramMember(const rapidjson::Value& reply, const char* key) {
    const rapidjson::Value* found = nullptr;
    for (const auto& element : httpParam(reply).GetArray())
        if (const rapidjson::Value* v = find(element, key)) found = v;
    return found;
}
