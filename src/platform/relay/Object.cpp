/*
 * Turns values into bytes and back, compares them and describes them for logs. Encoding calls
 * itself for the keys and values of a table, and decoding mirrors it step by step, so a change to
 * one side needs the same change to the other. A WireError raised while decoding ends as an empty
 * result.
 */
#include "platform/relay/Object.h"

#include "platform/protocol/Wire.h"

#include <bit>

namespace ExitGames::Common {

using protocol::WireError;
using protocol::WireReader;
using protocol::WireWriter;

// An object travels as the index of its type, and then its value.
struct Object::Codec {
    // The outermost object has depth 0, so eight tables inside one another are read and a ninth is
    // refused, even an empty one.
    static constexpr int kMaxNesting = 8;
    static constexpr size_t kMaxEntries = 256;

    static void write(WireWriter& out, const Object& object)
    {
        // The index is the type's place in the variant of Object, so an int goes as 3. Reordering
        // the types there changes the encoding.
        out(object._value.index());
        std::visit([&](const auto& value) { writeValue(out, value); }, object._value);
    }

    template <class T>
    static void writeValue(WireWriter& out, const T& value)
    {
        out(value);
    }
    static void writeValue(WireWriter&, std::monostate) {}
    static void writeValue(WireWriter& out, float value) { out(std::bit_cast<uint32_t>(value)); }

    static void writeValue(WireWriter& out, const Table& table)
    {
        out(table->getSize());
        for (const auto& [key, value] : table->entries()) {
            write(out, key);
            write(out, value);
        }
    }

    static Object read(WireReader& in, int depth)
    {
        size_t type = 0;
        in(type);
        Object object;
        readChoice(in, depth, type, object._value);
        return object;
    }

    template <class... Types>
    static void readChoice(WireReader& in, int depth, size_t type, std::variant<Types...>& to)
    {
        size_t index = 0;
        // Tries the types in order and stops at the first match; the comma with true is needed
        // because readValue returns nothing. For type 3, three comparisons fail and the fourth
        // emplaces an int; 9 or more matches nothing and throws.
        if (!((index++ == type && (readValue(in, depth, to.template emplace<Types>()), true)) || ...))
            throw WireError("unknown kind of object");
    }

    template <class T>
    static void readValue(WireReader& in, int, T& value)
    {
        in(value);
    }
    static void readValue(WireReader&, int, std::monostate&) {}

    static void readValue(WireReader& in, int, float& value)
    {
        uint32_t bits = 0;
        in(bits);
        value = std::bit_cast<float>(bits);
    }

    static void readValue(WireReader& in, int depth, Table& to)
    {
        size_t count = in.getCount();
        if (depth >= kMaxNesting || count > kMaxEntries)
            throw WireError("a table is too deep or too large");
        Hashtable table;
        for (; count > 0; --count) {
            // The key has its own statement because the evaluation order of a call's arguments is
            // not fixed, and the key comes first in the bytes.
            Object key = read(in, depth + 1);
            table.put(std::move(key), read(in, depth + 1));
        }
        to = std::make_shared<const Hashtable>(std::move(table));
    }
};

Object::Object(Hashtable table) : _value(std::make_shared<const Hashtable>(std::move(table))) {}

bool Object::operator==(const Object& other) const
{
    // Comparing the variants would compare table pointers, and two tables with equal contents
    // would differ. Entries must also be in the same order.
    if (as<Hashtable>() && other.as<Hashtable>())
        return *as<Hashtable>() == *other.as<Hashtable>();
    return _value == other._value;
}

JString Object::toString() const
{
    const auto describe = []<class T>(const T& value) -> JString {
        if constexpr (std::is_same_v<T, std::monostate>) {
            return "null";
        } else if constexpr (std::is_same_v<T, JString>) {
            return value;
        } else if constexpr (std::is_same_v<T, Table>) {
            JString text;
            for (const auto& [key, entry] : value->entries())
                text += (text.empty() ? "" : ", ") + key.toString() + '=' + entry.toString();
            return '{' + text + '}';
        } else {
            return std::to_string(value);
        }
    };
    return std::visit(describe, _value);
}

std::string Object::encode() const
{
    WireWriter out;
    Codec::write(out, *this);
    return out.take();
}

std::optional<Object> Object::decode(std::string_view bytes)
{
    try {
        WireReader in(bytes);
        Object object = Codec::read(in, 0);
        in.expectEnd();
        return object;
    } catch (const WireError&) {
        return std::nullopt;
    }
}

void Hashtable::put(Object key, Object value)
{
    for (Entry& entry : _entries) {
        // A key that is already there keeps its place and takes the new value.
        if (entry.first == key) {
            entry.second = std::move(value);
            return;
        }
    }
    _entries.emplace_back(std::move(key), std::move(value));
}

const Object* Hashtable::getValue(const Object& key) const
{
    for (const Entry& entry : _entries) {
        if (entry.first == key)
            return &entry.second;
    }
    return nullptr;
}

} // namespace ExitGames::Common
