#pragma once
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <variant>
#include <vector>

namespace engine {

class Value;
using ValueVector = std::vector<Value>;
using ValueMap = std::unordered_map<std::string, Value>;
using ValueMapIntKey = std::unordered_map<int, Value>;

// The general value: none, boolean, integer, float, text, a list, or a map keyed
// by text or by integer. Readers convert where it makes sense (an integer reads
// as a float, a number as text), and give a default otherwise.
class Value {
public:
    enum class Type { None, Bool, Int, Float, String, Vector, Map, IntKeyMap };

    Value() = default;
    Value(bool v) : data_(v) {}
    Value(int v) : data_(v) {}
    Value(float v) : data_(static_cast<double>(v)) {}
    Value(double v) : data_(v) {}
    Value(const char* v) : data_(std::string(v ? v : "")) {}
    Value(std::string v) : data_(std::move(v)) {}
    Value(ValueVector v) : data_(std::make_shared<ValueVector>(std::move(v))) {}
    Value(ValueMap v) : data_(std::make_shared<ValueMap>(std::move(v))) {}
    Value(ValueMapIntKey v) : data_(std::make_shared<ValueMapIntKey>(std::move(v))) {}

    Value(const Value& o) { *this = o; }
    Value(Value&&) noexcept = default;
    Value& operator=(const Value& o);   // deep copy: containers are never shared
    Value& operator=(Value&&) noexcept = default;

    Type getType() const { return static_cast<Type>(data_.index()); }
    bool isNull() const { return getType() == Type::None; }

    bool asBool() const;
    int asInt() const;
    float asFloat() const;
    double asDouble() const;
    std::string asString() const;

    // Containers, read and changed in place. Asking a value of another type for
    // a container turns it into an empty one of that kind.
    ValueVector& asValueVector();
    ValueMap& asValueMap();
    ValueMapIntKey& asIntKeyMap();
    const ValueVector& asValueVector() const;
    const ValueMap& asValueMap() const;
    const ValueMapIntKey& asIntKeyMap() const;

    bool operator==(const Value& o) const;
    bool operator!=(const Value& o) const { return !(*this == o); }

    static const Value Null;

private:
    std::variant<std::monostate, bool, int, double, std::string, std::shared_ptr<ValueVector>,
                 std::shared_ptr<ValueMap>, std::shared_ptr<ValueMapIntKey>>
        data_;
};

} // namespace engine
