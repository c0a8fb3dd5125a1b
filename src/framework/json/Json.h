#pragma once

#include <map>
#include <string>
#include <vector>

namespace jsontext {

// The text as a quoted JSON string.
std::string encode(const std::string& text);

// A JSON value, which owns its whole tree. Real numbers have single precision. Asking a value for a kind that it is
// not answers zero or empty.
class Json {
public:
    enum class Type : int { Null = 0, Integer = 1, Real = 2, Bool = 3, String = 4, Array = 5, Object = 6 };
    using Items = std::vector<Json>;
    using Members = std::map<std::string, Json>;

    // What a look-up answers when it finds nothing.
    static const Json nul_json;

    Json() = default;
    Json(int value) : Json(static_cast<long>(value)) {}
    Json(long value) : m_number(static_cast<double>(value)), m_type(Type::Integer) {}
    Json(double value) : m_number(value), m_type(Type::Real) {}
    Json(bool value) : m_bool(value), m_type(Type::Bool) {}
    Json(const char* text) : Json(std::string(text)) {}
    Json(std::string text) : m_string(std::move(text)), m_type(Type::String) {}
    Json(Items items) : m_array(std::move(items)), m_type(Type::Array) {}
    Json(Members members) : m_object(std::move(members)), m_type(Type::Object) {}
    Json(const Json&) = default;
    Json(Json&&) = default;
    // Takes the other's value, which may be a part of this one, but not its completeness.
    Json& operator=(Json other);

    // Never throws. A failure at the top gives its description as a string, and one inside an array or object gives
    // null; either way the result is not complete.
    static Json parse(const std::string& text);
    // Compact, with members in key order.
    std::string dump() const;

    Type type() const { return m_type; }
    bool is_null() const { return m_type == Type::Null; }
    // False for what was parsed from a text that is not exactly one well-formed value.
    bool is_complete() const { return m_complete; }

    // The fallback is for null values only. Integers are cut toward zero and held within their type's range.
    int int_value(int fallback = 0) const;
    long long_value(long fallback = 0) const;
    float float_value(float fallback = 0) const { return is_null() ? fallback : static_cast<float>(m_number); }
    double double_value(double fallback = 0) const { return is_null() ? fallback : m_number; }
    bool bool_value(bool fallback = false) const { return is_null() ? fallback : m_bool; }
    const std::string& string_value() const { return m_string; }
    std::string string_value(const std::string& fallback) const { return is_null() ? fallback : m_string; }
    const Items& array_items() const { return m_array; }
    const Members& object_items() const { return m_object; }

    const Json& operator[](std::size_t index) const { return index < m_array.size() ? m_array[index] : nul_json; }
    Json& operator[](std::size_t index) { return m_array.at(index); }
    const Json& operator[](const std::string& key) const;
    // Adds a missing member; a null value becomes an object first.
    Json& operator[](const std::string& key);
    // "a/b" is member b of member a.
    const Json& JsonAtPath(const std::string& path) const;

private:
    double m_number = 0;
    bool m_bool = false;
    std::string m_string;
    Items m_array;
    Members m_object;
    Type m_type = Type::Null;
    bool m_complete = true;
};

} // namespace jsontext
