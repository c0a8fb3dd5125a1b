/*
 * Writes values to a growing byte string and reads them back from a view that shrinks from the
 * front. Kinds, counts and numbers, doubles included, share one variable-length integer form, so
 * the writing and reading sides must change together. Whatever does not fit ends the reading with
 * a WireError. While a write is read, a second budget counts its values; once that is overrun,
 * `get` hands over to `skip`, which checks the bytes without building anything, and the reader
 * stays that way.
 */
#include "platform/protocol/Wire.h"

#include "platform/protocol/Limits.h"

#include <algorithm>
#include <bit>

namespace protocol {

using firebase::Variant;

namespace {

constexpr int kBitsPerGroup = 7;
// Set in each byte of a number but its last.
constexpr uint8_t kMoreFollows = 0x80;
constexpr int kIntegerBits = 64;

void checkNesting(int depth)
{
    // The map of an update adds one level to the values in it.
    if (depth > kMaxDepth + 1)
        throw WireError("a value is nested deeper than " + std::to_string(kMaxDepth) + " levels");
}

} // namespace

void WireWriter::putInteger(int64_t value)
{
    // The sign moves to the lowest bit, so that small negative numbers stay short.
    uint64_t bits = (static_cast<uint64_t>(value) << 1) ^ (value < 0 ? ~uint64_t{0} : 0);
    // Seven bits go out at a time, lowest first. 300 becomes 600 after the sign step and is
    // written as D8 04; -1 becomes 1 and takes a single byte.
    for (; bits >= kMoreFollows; bits >>= kBitsPerGroup)
        _bytes.push_back(static_cast<char>(bits | kMoreFollows));
    _bytes.push_back(static_cast<char>(bits));
}

void WireWriter::put(double value)
{
    // The bits travel as an integer, so negative zero comes back exactly. 0.0 takes one byte, but
    // 1.0 takes nine.
    putInteger(std::bit_cast<int64_t>(value));
}

void WireWriter::put(const std::string& text)
{
    put(text.size());
    _bytes += text;
}

void WireWriter::put(const Variant& value, int depth)
{
    checkNesting(depth);
    // Nulls and containers count too, but map keys do not; the reader's `_valuesLeft` goes down by
    // the same rule.
    ++_values;
    put(value.type());
    if (value.is_int64()) {
        put(value.int64_value());
    } else if (value.is_double()) {
        put(value.double_value());
    } else if (value.is_bool()) {
        put(value.bool_value());
    } else if (value.is_string()) {
        put(value.text());
    } else if (value.is_blob()) {
        put(std::string(reinterpret_cast<const char*>(value.blob_data()), value.blob_size()));
    } else if (value.is_vector()) {
        put(value.vector().size());
        for (const Variant& element : value.vector())
            put(element, depth + 1);
    } else if (value.is_map()) {
        put(value.map().size());
        for (const auto& [key, child] : value.map()) {
            // A key is written without a kind, so the reader makes a text of it whatever it was
            // before.
            put(key.AsString().text());
            put(child, depth + 1);
        }
    }
}

// The result points into the message and copies nothing, so it is valid only as long as the
// message's bytes are.
std::string_view WireReader::take(size_t size)
{
    if (size > _rest.size())
        throw WireError("the message is cut short");
    const std::string_view taken = _rest.substr(0, size);
    _rest.remove_prefix(size);
    return taken;
}

int64_t WireReader::getInteger()
{
    uint64_t bits = 0;
    // The shifts run from 0 to 63, which allows ten bytes; of the tenth only the lowest bit still
    // finds room.
    for (int shift = 0; shift < kIntegerBits; shift += kBitsPerGroup) {
        const auto group = static_cast<uint8_t>(take(1).front());
        bits |= static_cast<uint64_t>(group & ~kMoreFollows) << shift;
        if (!(group & kMoreFollows))
            return static_cast<int64_t>((bits >> 1) ^ (bits & 1 ? ~uint64_t{0} : 0));
    }
    throw WireError("a number is too long");
}

size_t WireReader::getCount()
{
    // A negative number turns into a huge count here and fails the same comparison. Each Variant
    // takes at least its kind byte, so a list that announces 1000 of them with 20 bytes left is
    // refused before one is built.
    const auto count = static_cast<size_t>(getInteger());
    if (count > _rest.size())
        throw WireError("the message is cut short");
    return count;
}

void WireReader::expectEnd() const
{
    if (!_rest.empty())
        throw WireError("bytes follow the message");
}

void WireReader::get(double& value)
{
    value = std::bit_cast<double>(getInteger());
}

void WireReader::get(std::string& text)
{
    text = take(getCount());
}

void WireReader::get(Variant& value, int depth)
{
    if (_isPastWrite)
        return skip(depth);
    checkNesting(depth);
    // With a limit of 3, a list of two numbers just fits: the list itself uses one.
    if (_valuesLeft == 0)
        throw WireError("the message holds more than " + std::to_string(_maxValues) +
                        " values, maps and lists among them");
    --_valuesLeft;
    const int64_t kind = getInteger();
    if (kind != Variant::kTypeNull && kind != Variant::kTypeVector && kind != Variant::kTypeMap)
        countWriteValue();
    switch (kind) {
    case Variant::kTypeNull: value = {}; break;
    case Variant::kTypeInt64: value = getInteger(); break;
    case Variant::kTypeDouble: value = std::bit_cast<double>(getInteger()); break;
    case Variant::kTypeBool: value = getInteger() != 0; break;
    case Variant::kTypeMutableString: value = std::string(take(getCount())); break;
    case Variant::kTypeMutableBlob: {
        const std::string_view bytes = take(getCount());
        value = Variant::FromMutableBlob(bytes.data(), bytes.size());
        break;
    }
    case Variant::kTypeVector:
        value = Variant::EmptyVector();
        for (size_t count = getCount(); count > 0; --count) {
            // Elements past the budget must still be consumed, or whatever follows the write would
            // be read from the wrong place.
            if (_isPastWrite)
                skip(depth + 1);
            else
                get(value.mutable_vector().emplace_back(), depth + 1);
        }
        break;
    case Variant::kTypeMap: {
        value = Variant::EmptyMap();
        const bool isEntryOne = _isReadingWrite && _isEachEntryOne && depth == 0;
        for (size_t count = getCount(); count > 0; --count) {
            if (_isPastWrite) {
                take(getCount());
                skip(depth + 1);
                continue;
            }
            Variant::Map& entries = value.mutable_map();
            const size_t before = entries.size();
            // The end is the right hint for keys that come in the map's order, as a WireWriter
            // sends them; others still land correctly, only more slowly.
            Variant& entry = entries.emplace_hint(entries.end(), std::string(take(getCount())), Variant())->second;
            // A key given again replaces what it held, which the store then never sees: its values are no longer
            // the write's.
            if (_isReadingWrite && entries.size() == before)
                _writeLeft += isEntryOne ? std::max<size_t>(1, writeValuesOf(entry)) : writeValuesOf(entry);
            const size_t left = _writeLeft;
            get(entry, depth + 1);
            // An entry that used nothing, such as a null or an empty map, is charged one. With
            // `isEachEntryOne`, {a: null, b: 5, c: {}} costs three, otherwise one. The flag is
            // tested as well because an overrun also leaves `_writeLeft` unchanged.
            if (isEntryOne && !_isPastWrite && _writeLeft == left)
                countWriteValue();
        }
        break;
    }
    default: throw WireError("unknown kind of value");
    }
}

// What `get` checks, with nothing built.
void WireReader::skip(int depth)
{
    checkNesting(depth);
    if (_valuesLeft == 0)
        throw WireError("the message holds more than " + std::to_string(_maxValues) +
                        " values, maps and lists among them");
    --_valuesLeft;
    switch (getInteger()) {
    case Variant::kTypeNull: break;
    case Variant::kTypeInt64:
    case Variant::kTypeDouble:
    case Variant::kTypeBool: getInteger(); break;
    case Variant::kTypeMutableString:
    case Variant::kTypeMutableBlob: take(getCount()); break;
    case Variant::kTypeVector:
        for (size_t count = getCount(); count > 0; --count)
            skip(depth + 1);
        break;
    case Variant::kTypeMap:
        for (size_t count = getCount(); count > 0; --count) {
            take(getCount());
            skip(depth + 1);
        }
        break;
    default: throw WireError("unknown kind of value");
    }
}

// The values of a write that the store counts in one already read: each that is neither a map, a list nor null.
size_t WireReader::writeValuesOf(const Variant& value)
{
    // For {a: {b: 1, c: null}, d: [2, 3]} this gives 3.
    size_t count = 0;
    if (value.is_map()) {
        for (const auto& [key, child] : value.map())
            count += writeValuesOf(child);
    } else if (value.is_vector()) {
        for (const Variant& child : value.vector())
            count += writeValuesOf(child);
    } else if (!value.is_null()) {
        count = 1;
    }
    return count;
}

void WireReader::countWriteValue()
{
    if (!_isReadingWrite)
        return;
    // Exactly `most` values fit; it is the next one that sets the flag, which is not cleared
    // again.
    if (_writeLeft == 0)
        _isPastWrite = true;
    else
        --_writeLeft;
}

bool WireReader::getWrite(Variant& value, size_t most, bool isEachEntryOne)
{
    // An earlier write overran. This one is still consumed, so that the fields after it are read
    // from their proper place, and `value` stays untouched.
    if (_isPastWrite) {
        skip(0);
        return false;
    }
    _isReadingWrite = true;
    _isEachEntryOne = isEachEntryOne;
    _writeLeft = most;
    get(value);
    // Values read outside a write must not use up its budget. After an overrun `value` holds only
    // part of the write, so the caller has to heed the answer.
    _isReadingWrite = false;
    return !_isPastWrite;
}

} // namespace protocol
