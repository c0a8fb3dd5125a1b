#pragma once

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace engine {

class Value;
using ValueVector = std::vector<Value>;
using ValueMap = std::map<std::string, Value, std::less<>>;

// A loosely typed value: the argument of a click, a property of a map object, an entry of a property list. Every
// as...() converts what it can (the text "12" is the number 12) and otherwise answers zero or empty.
class Value {
public:
    enum class Type { None, Bool, Int, Float, String, Vector, Map };

    Value() = default;
    Value(bool value) : data_(value) {}
    Value(int value) : data_(value) {}
    Value(float value) : data_(static_cast<double>(value)) {}
    Value(double value) : data_(value) {}
    Value(const char* value) : data_(std::string(value ? value : "")) {}
    Value(std::string value) : data_(std::move(value)) {}
    Value(ValueVector value);
    Value(ValueMap value);

    Type type() const { return static_cast<Type>(data_.index()); }
    bool isNull() const { return type() == Type::None; }

    bool asBool() const;
    int asInt() const;
    float asFloat() const { return static_cast<float>(asDouble()); }
    double asDouble() const;
    std::string asString() const;
    const ValueVector& asVector() const;
    const ValueMap& asMap() const;

private:
    std::variant<std::monostate, bool, int, double, std::string, std::shared_ptr<const ValueVector>,
                 std::shared_ptr<const ValueMap>>
        data_;
};

// The value under a key, or a null value.
const Value& valueOf(const ValueMap& map, std::string_view key);

} // namespace engine
