#pragma once

#include "platform/protocol/Variant.h"

#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <variant>
#include <vector>

// The binary form of messages. Whole numbers are variable-length; texts and lists are preceded by their length; a
// choice is its index and then its value; a record is its fields in the order in which `fields` lists them.
namespace protocol {

// Bytes that are no message, or a value nested too deeply to become one.
struct WireError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

template <class T>
concept WholeNumber = std::is_integral_v<T> || std::is_enum_v<T>;

class WireWriter {
public:
    template <class... Values>
    void operator()(const Values&... values)
    {
        (put(values), ...);
    }

    std::string take() { return std::move(_bytes); }
    // How many values it wrote, each map and list among them.
    size_t valueCount() const { return _values; }

private:
    void putInteger(int64_t value);
    void put(double value);
    void put(const std::string& text);
    void put(const firebase::Variant& value, int depth = 0);

    template <WholeNumber T>
    void put(const T& value)
    {
        putInteger(static_cast<int64_t>(value));
    }

    template <class T>
    void put(const std::vector<T>& list)
    {
        put(list.size());
        for (const T& element : list)
            put(element);
    }

    template <class... Choices>
    void put(const std::variant<Choices...>& choice)
    {
        put(choice.index());
        std::visit([this](const auto& value) { this->put(value); }, choice);
    }

    template <class Record>
    requires requires(const Record& record, WireWriter& writer) { Record::fields(record, writer); }
    void put(const Record& record) { Record::fields(record, *this); }

    std::string _bytes;
    size_t _values = 0;
};

// Reads what a WireWriter wrote. It trusts nothing: whatever does not fit throws WireError.
class WireReader {
public:
    // Past `maxValues` values, each map and list among them, it throws.
    explicit WireReader(std::string_view bytes, size_t maxValues = SIZE_MAX) : _rest(bytes), _valuesLeft(maxValues) {}

    template <class... Values>
    void operator()(Values&... values)
    {
        (get(values), ...);
    }

    // A number of elements, which the remaining bytes must be able to hold.
    size_t getCount();
    void expectEnd() const;

    // Reads the values of a write, which may hold `most` of them: each value that is neither a map, a list nor null,
    // and where `isEachEntryOne`, each entry of its map that holds none of those. Past them it builds no more of it,
    // and, as for every value that it reads from then on, only checks that it is whole, within the message's values and
    // levels: the message is then as good as read, and it answers false.
    bool getWrite(firebase::Variant& value, size_t most, bool isEachEntryOne);

private:
    std::string_view take(size_t size);
    int64_t getInteger();
    void get(double& value);
    void get(std::string& text);
    void get(firebase::Variant& value, int depth = 0);
    void skip(int depth);
    // Counts a value of the write being read, if one is.
    void countWriteValue();
    static size_t writeValuesOf(const firebase::Variant& value);

    template <WholeNumber T>
    void get(T& value)
    {
        const int64_t number = getInteger();
        value = static_cast<T>(number);
        if (static_cast<int64_t>(value) != number)
            throw WireError("a number is out of range");
    }

    template <class T>
    void get(std::vector<T>& list)
    {
        for (size_t count = getCount(); count > 0; --count)
            get(list.emplace_back());
    }

    template <class... Choices>
    void get(std::variant<Choices...>& choice)
    {
        const int64_t wanted = getInteger();
        int64_t index = 0;
        if (!((index++ == wanted && (get(choice.template emplace<Choices>()), true)) || ...))
            throw WireError("unknown kind of message");
    }

    template <class Record>
    requires requires(Record& record, WireReader& reader) { Record::fields(record, reader); }
    void get(Record& record) { Record::fields(record, *this); }

    std::string_view _rest;
    size_t _valuesLeft;
    const size_t _maxValues = _valuesLeft;
    // While a write is read: the values that it may still hold, and whether it has held more.
    bool _isReadingWrite = false;
    bool _isEachEntryOne = false;
    size_t _writeLeft = 0;
    bool _isPastWrite = false;
};

} // namespace protocol
