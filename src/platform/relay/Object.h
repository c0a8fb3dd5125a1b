#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace ExitGames::Common {

// Texts are UTF-8.
using JString = std::string;
template <class T>
using JVector = std::vector<T>;

class Hashtable;

// One value of an event or a room property. It arrives with the very type that it was sent with, and is read as
// that type only: `object.as<float>()` is null for an int.
class Object {
public:
    Object() = default;
    Object(bool value) : _value(value) {}
    Object(uint8_t value) : _value(value) {}
    Object(int value) : _value(value) {}
    Object(int64_t value) : _value(value) {}
    Object(float value) : _value(value) {}
    Object(double value) : _value(value) {}
    Object(JString value) : _value(std::move(value)) {}
    Object(const char* value) : _value(JString(value)) {}
    Object(Hashtable table);
    // Other pointers would silently turn into flags.
    Object(const void*) = delete;

    bool isNull() const { return _value.index() == 0; }

    template <class T>
    const T* as() const
    {
        if constexpr (std::is_same_v<T, Hashtable>)
            return as<Table>() ? as<Table>()->get() : nullptr;
        else
            return std::get_if<T>(&_value);
    }

    template <class T>
    T valueOr(T fallback) const
    {
        return as<T>() ? *as<T>() : fallback;
    }

    bool operator==(const Object& other) const;
    // For logs.
    JString toString() const;

    std::string encode() const;
    // Empty for bytes that are not an encoded object: they come from other players.
    static std::optional<Object> decode(std::string_view bytes);

private:
    struct Codec;
    using Table = std::shared_ptr<const Hashtable>;

    std::variant<std::monostate, bool, uint8_t, int, int64_t, float, double, JString, Table> _value;
};

// A few objects by key, in the order in which they were put. The key 0 as a byte is not the key 0 as an int.
class Hashtable {
public:
    using Entry = std::pair<Object, Object>;

    void put(Object key, Object value);
    // Null when there is no such key.
    const Object* getValue(const Object& key) const;

    // The fallback when the key is missing or holds another type.
    template <class T>
    T valueOr(const Object& key, T fallback) const
    {
        const Object* value = getValue(key);
        return value ? value->valueOr(fallback) : fallback;
    }

    size_t getSize() const { return _entries.size(); }
    const std::vector<Entry>& entries() const { return _entries; }

    bool operator==(const Hashtable&) const = default;

private:
    std::vector<Entry> _entries;
};

} // namespace ExitGames::Common
