/*
 * Implements a tagged value whose type is the index of the alternative held in data_, so the
 * variant and Type must list their kinds in the same order. Containers sit behind a shared_ptr,
 * and copying a value builds new ones at every depth. Scalar readers convert without changing the
 * value, while the non-const container readers may replace what it holds.
 */
#include "engine/core/Value.h"

#include <cerrno>
#include <climits>
#include <cstdlib>

namespace engine {

const Value Value::Null;

namespace {
// The const container readers return references to these when the value holds another type, so
// they need static lifetime.
const ValueVector kEmptyVector;
const ValueMap kEmptyMap;
const ValueMapIntKey kEmptyIntMap;

int clampToInt(long long v) {
    if (v > INT_MAX) return INT_MAX;
    if (v < INT_MIN) return INT_MIN;
    return static_cast<int>(v);
}
} // namespace

Value& Value::operator=(const Value& o) {
    if (this == &o) return *this;
    switch (o.getType()) {
    // The new container is complete before data_ lets the old one go, so assigning from an element
    // of this value's own container works here too.
    case Type::Vector: data_ = std::make_shared<ValueVector>(o.asValueVector()); break;
    case Type::Map: data_ = std::make_shared<ValueMap>(o.asValueMap()); break;
    case Type::IntKeyMap: data_ = std::make_shared<ValueMapIntKey>(o.asIntKeyMap()); break;
    default: {
        // Copied before the old content goes: `o` may live inside it (v = v.asValueMap()["n"]).
        auto copy = o.data_;
        data_ = std::move(copy);
        break;
    }
    }
    return *this;
}

bool Value::asBool() const {
    switch (getType()) {
    case Type::Bool: return std::get<bool>(data_);
    case Type::Int: return std::get<int>(data_) != 0;
    case Type::Float: return std::get<double>(data_) != 0.0;
    case Type::String: {
        const auto& s = std::get<std::string>(data_);
        // Only these three texts are false; "0.0" and "no" are true.
        return !(s.empty() || s == "0" || s == "false");
    }
    default: return false;
    }
}

int Value::asInt() const {
    switch (getType()) {
    case Type::Bool: return std::get<bool>(data_) ? 1 : 0;
    case Type::Int: return std::get<int>(data_);
    case Type::Float: {
        double d = std::get<double>(data_);
        if (d != d) return 0;
        // Tested before the cast, which is undefined for a double outside int's range. Inside it
        // the fraction is dropped: -2.7 gives -2.
        if (d >= 2147483647.0) return INT_MAX;
        if (d <= -2147483648.0) return INT_MIN;
        return static_cast<int>(d);
    }
    case Type::String: {
        const auto& s = std::get<std::string>(data_);
        // strtoll sets errno on overflow but does not clear it on success. It reads only the
        // leading number: "12abc" gives 12, "abc" gives 0.
        errno = 0;
        long long v = std::strtoll(s.c_str(), nullptr, 10);
        if (errno == ERANGE) return v < 0 ? INT_MIN : INT_MAX;
        // A number can fit long long but not int: "3000000000" gives INT_MAX.
        return clampToInt(v);
    }
    default: return 0;
    }
}

double Value::asDouble() const {
    switch (getType()) {
    case Type::Bool: return std::get<bool>(data_) ? 1.0 : 0.0;
    case Type::Int: return std::get<int>(data_);
    case Type::Float: return std::get<double>(data_);
    case Type::String: return std::strtod(std::get<std::string>(data_).c_str(), nullptr);
    default: return 0.0;
    }
}

float Value::asFloat() const { return static_cast<float>(asDouble()); }

std::string Value::asString() const {
    switch (getType()) {
    case Type::Bool: return std::get<bool>(data_) ? "true" : "false";
    case Type::Int: return std::to_string(std::get<int>(data_));
    case Type::Float: {
        char buf[64];
        // Six significant digits: 2.0 gives "2", 1234567.0 gives "1.23457e+06".
        std::snprintf(buf, sizeof buf, "%g", std::get<double>(data_));
        return buf;
    }
    case Type::String: return std::get<std::string>(data_);
    default: return "";
    }
}

// A change of kind destroys the old content, so references taken from it earlier dangle.
ValueVector& Value::asValueVector() {
    if (getType() != Type::Vector) data_ = std::make_shared<ValueVector>();
    return *std::get<std::shared_ptr<ValueVector>>(data_);
}
ValueMap& Value::asValueMap() {
    if (getType() != Type::Map) data_ = std::make_shared<ValueMap>();
    return *std::get<std::shared_ptr<ValueMap>>(data_);
}
ValueMapIntKey& Value::asIntKeyMap() {
    if (getType() != Type::IntKeyMap) data_ = std::make_shared<ValueMapIntKey>();
    return *std::get<std::shared_ptr<ValueMapIntKey>>(data_);
}
const ValueVector& Value::asValueVector() const {
    return getType() == Type::Vector ? *std::get<std::shared_ptr<ValueVector>>(data_) : kEmptyVector;
}
const ValueMap& Value::asValueMap() const {
    return getType() == Type::Map ? *std::get<std::shared_ptr<ValueMap>>(data_) : kEmptyMap;
}
const ValueMapIntKey& Value::asIntKeyMap() const {
    return getType() == Type::IntKeyMap ? *std::get<std::shared_ptr<ValueMapIntKey>>(data_) : kEmptyIntMap;
}

bool Value::operator==(const Value& o) const {
    // No conversion here: integer 1 and float 1.0 differ.
    if (getType() != o.getType()) return false;
    switch (getType()) {
    // Containers are compared by content; comparing data_ would compare shared_ptr addresses,
    // which differ after a copy.
    case Type::Vector: return asValueVector() == o.asValueVector();
    case Type::Map: return asValueMap() == o.asValueMap();
    case Type::IntKeyMap: return asIntKeyMap() == o.asIntKeyMap();
    default: return data_ == o.data_;
    }
}

} // namespace engine
