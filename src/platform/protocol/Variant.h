#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <type_traits>
#include <vector>

namespace firebase {

// A value of the realtime database: null, a number, a flag, a text, or a list or map of further values.
// It is copied deeply. Reading it as a kind that it does not hold gives that kind's zero, so data written by
// someone else can never crash a reader; the As... functions convert.
class Variant {
public:
    // Texts always report kTypeMutableString and blobs kTypeMutableBlob.
    enum Type : int {
        kTypeNull = 0,
        kTypeInt64 = 1,
        kTypeDouble = 2,
        kTypeBool = 3,
        kTypeStaticString = 4,
        kTypeMutableString = 5,
        kTypeVector = 6,
        kTypeMap = 7,
        kTypeStaticBlob = 8,
        kTypeMutableBlob = 9,
    };

    using Vector = std::vector<Variant>;
    // Text keys iterate in byte order.
    using Map = std::map<Variant, Variant>;

    Variant() = default;
    template <class Integer>
    requires(std::is_integral_v<Integer> && !std::is_same_v<Integer, bool>) Variant(Integer value)
        : _type(kTypeInt64), _held{.integer = static_cast<int64_t>(value)}
    {
    }
    Variant(double value) : _type(kTypeDouble), _held{.real = value} {}
    Variant(bool value) : _type(kTypeBool), _held{.flag = value} {}
    Variant(const char* text);
    Variant(std::string text);
    Variant(Vector elements);
    Variant(Map entries);
    Variant(const std::map<std::string, Variant>& entries);
    // Other pointers would silently turn into flags.
    Variant(const void*) = delete;

    Variant(const Variant& other);
    Variant(Variant&& other) noexcept;
    Variant& operator=(Variant other) noexcept;
    ~Variant();

    static Variant Null() { return {}; }
    static Variant EmptyMap();
    static Variant EmptyVector();
    static Variant FromInt64(int64_t value) { return value; }
    static Variant FromMutableBlob(const void* bytes, size_t size);

    Type type() const { return _type; }
    bool is_null() const { return _type == kTypeNull; }
    bool is_int64() const { return _type == kTypeInt64; }
    bool is_double() const { return _type == kTypeDouble; }
    bool is_numeric() const { return is_int64() || is_double(); }
    bool is_bool() const { return _type == kTypeBool; }
    bool is_string() const { return _type == kTypeMutableString; }
    bool is_vector() const { return _type == kTypeVector; }
    bool is_map() const { return _type == kTypeMap; }
    bool is_blob() const { return _type == kTypeMutableBlob; }
    bool is_container_type() const { return is_vector() || is_map(); }

    int64_t int64_value() const { return is_int64() ? _held.integer : 0; }
    double double_value() const { return is_double() ? _held.real : 0.0; }
    bool bool_value() const { return is_bool() && _held.flag; }
    const char* string_value() const { return text().c_str(); }
    const std::string& text() const;
    const Vector& vector() const;
    const Map& map() const;
    const uint8_t* blob_data() const;
    size_t blob_size() const;

    // These turn a value of another kind into an empty list or map first.
    Vector& mutable_vector();
    Map& mutable_map();

    // The map entry of that key; null when there is none.
    const Variant& child(const std::string& key) const;

    // Null and containers give 0, false and the empty text. Texts are read like atoll and atof.
    Variant AsInt64() const;
    Variant AsDouble() const;
    Variant AsBool() const;
    Variant AsString() const;

    bool operator==(const Variant& other) const;
    bool operator<(const Variant& other) const;

private:
    union Held {
        int64_t integer;
        double real;
        bool flag;
        std::string* bytes;
        Vector* elements;
        Map* entries;
    };

    Type _type = kTypeNull;
    Held _held{};
};

} // namespace firebase
