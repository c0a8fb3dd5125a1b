/*
 * Holds one value of varying type: `_type` tells which member of `_held` counts. Strings, blobs,
 * vectors and maps live on the heap, each owned by one Variant, so copying duplicates them and
 * moving hands them over. Reading as the wrong type gives a shared empty value instead of failing,
 * while the mutable accessors replace what was there. The As functions convert, and the
 * comparisons look at the type before the content.
 */
#include "platform/protocol/Variant.h"

#include <charconv>
#include <cstdlib>
#include <utility>

namespace firebase {

Variant::Variant(const char* text) : Variant(std::string(text ? text : "")) {}

Variant::Variant(std::string text) : _type(kTypeMutableString), _held{.bytes = new std::string(std::move(text))} {}

Variant::Variant(Vector elements) : _type(kTypeVector), _held{.elements = new Vector(std::move(elements))} {}

Variant::Variant(Map entries) : _type(kTypeMap), _held{.entries = new Map(std::move(entries))} {}

Variant::Variant(const std::map<std::string, Variant>& entries) : Variant(Map(entries.begin(), entries.end())) {}

// Copies the pointer along with the rest and then replaces it with a copy of its own; otherwise
// both destructors would delete the same object.
Variant::Variant(const Variant& other) : _type(other._type), _held(other._held)
{
    if (is_string() || is_blob())
        _held.bytes = new std::string(*other._held.bytes);
    else if (is_vector())
        _held.elements = new Vector(*other._held.elements);
    else if (is_map())
        _held.entries = new Map(*other._held.entries);
}

// The source becomes null, so its destructor leaves alone the pointer that it still holds.
Variant::Variant(Variant&& other) noexcept : _type(std::exchange(other._type, kTypeNull)), _held(other._held) {}

Variant& Variant::operator=(Variant other) noexcept
{
    // `other` is already a copy or a moved value, so assigning a Variant to itself works. The old
    // content leaves with `other` and is freed by its destructor.
    std::swap(_type, other._type);
    std::swap(_held, other._held);
    return *this;
}

Variant::~Variant()
{
    if (is_string() || is_blob())
        delete _held.bytes;
    else if (is_vector())
        delete _held.elements;
    else if (is_map())
        delete _held.entries;
}

Variant Variant::EmptyMap()
{
    return Map();
}

Variant Variant::EmptyVector()
{
    return Vector();
}

Variant Variant::FromMutableBlob(const void* bytes, size_t size)
{
    Variant blob(std::string(static_cast<const char*>(bytes), size));
    // A blob is stored as a string is, so a new type is enough. The size is given, so zero bytes
    // are kept.
    blob._type = kTypeMutableBlob;
    return blob;
}

const std::string& Variant::text() const
{
    static const std::string none;
    return is_string() ? *_held.bytes : none;
}

const Variant::Vector& Variant::vector() const
{
    static const Vector none;
    return is_vector() ? *_held.elements : none;
}

const Variant::Map& Variant::map() const
{
    static const Map none;
    return is_map() ? *_held.entries : none;
}

const uint8_t* Variant::blob_data() const
{
    return is_blob() ? reinterpret_cast<const uint8_t*>(_held.bytes->data()) : nullptr;
}

size_t Variant::blob_size() const
{
    return is_blob() ? _held.bytes->size() : 0;
}

Variant::Vector& Variant::mutable_vector()
{
    // Content of another type is discarded here, not converted.
    if (!is_vector())
        *this = EmptyVector();
    return *_held.elements;
}

Variant::Map& Variant::mutable_map()
{
    if (!is_map())
        *this = EmptyMap();
    return *_held.entries;
}

const Variant& Variant::child(const std::string& key) const
{
    // Shared by lookups that find nothing, in a map or in a value that is no map, so calls can be
    // chained without checks.
    static const Variant none;
    const auto entry = map().find(key);
    return entry == map().end() ? none : entry->second;
}

Variant Variant::AsInt64() const
{
    constexpr double kIntegerRange = 0x1p63;
    // The upper end is excluded because 2^63 itself does not fit an int64_t. 2.9 gives 2 and -2.9
    // gives -2; 1e19 and NaN give 0, where the bare cast would be undefined.
    if (is_double())
        return _held.real >= -kIntegerRange && _held.real < kIntegerRange ? static_cast<int64_t>(_held.real) : 0;
    if (is_string())
        return std::strtoll(string_value(), nullptr, 10);
    return is_bool() ? int64_t{_held.flag} : int64_value();
}

Variant Variant::AsDouble() const
{
    if (is_double())
        return *this;
    // Strings are parsed here and not by way of AsInt64, which would make 2 of "2.5".
    if (is_string())
        return std::strtod(string_value(), nullptr);
    return static_cast<double>(AsInt64().int64_value());
}

Variant Variant::AsBool() const
{
    // Strings come first, since as a number "true" would be 0. Any text but "" and "false" counts
    // as true, even "0".
    if (is_string())
        return !text().empty() && text() != "false";
    return AsDouble().double_value() != 0.0;
}

Variant Variant::AsString() const
{
    switch (_type) {
    case kTypeInt64: return std::to_string(_held.integer);
    case kTypeDouble: {
        // The shortest text that reads back as the same number.
        char digits[32];
        // std::to_chars writes no closing zero; the pointer it returns marks the end of the text.
        return std::string(digits, std::to_chars(digits, digits + sizeof digits, _held.real).ptr);
    }
    case kTypeBool: return _held.flag ? "true" : "false";
    // A string gives itself; null, blobs, vectors and maps give an empty text.
    default: return text();
    }
}

bool Variant::operator==(const Variant& other) const
{
    // Numbers of different types differ: the integer 1 does not equal the double 1.0.
    if (_type != other._type)
        return false;
    if (is_vector())
        return vector() == other.vector();
    if (is_map())
        return map() == other.map();
    return !(*this < other) && !(other < *this);
}

bool Variant::operator<(const Variant& other) const
{
    // Types are ordered before contents, so an integer and a double are ordered by type, whatever
    // their numbers.
    if (_type != other._type)
        return _type < other._type;
    switch (_type) {
    case kTypeInt64: return _held.integer < other._held.integer;
    case kTypeDouble: return _held.real < other._held.real;
    case kTypeBool: return _held.flag < other._held.flag;
    case kTypeMutableString:
    case kTypeMutableBlob: return *_held.bytes < *other._held.bytes;
    case kTypeVector: return vector() < other.vector();
    case kTypeMap: return map() < other.map();
    // Two nulls: neither comes first, which operator== takes as equal.
    default: return false;
    }
}

} // namespace firebase
