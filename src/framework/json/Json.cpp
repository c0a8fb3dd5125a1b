/*
 * Writes, converts and searches a tree of JSON values. Reading is left to JsonParser, while dump
 * calls itself for items and members and passes strings and keys through encode. Const look-ups
 * that find nothing share one null value, so they can be chained without a check at each step.
 */
#include "framework/json/Json.h"

#include "framework/json/JsonParser.h"
#include "framework/util/StringHelpers.h"

#include <cmath>
#include <limits>

namespace jsontext {
namespace {

// Clamps before casting, since a cast out of range is undefined: as int, 3e9 gives 2147483647 and
// -2.7 gives -2. Not-a-number fails both comparisons and gives the minimum.
template <class Integer>
Integer truncated(double number)
{
    using Limits = std::numeric_limits<Integer>;
    if (number >= static_cast<double>(Limits::max()))
        return Limits::max();
    return number > static_cast<double>(Limits::min()) ? static_cast<Integer>(number) : Limits::min();
}

std::string escaped(char character)
{
    switch (character) {
    case '\b': return "\\b";
    case '\t': return "\\t";
    case '\n': return "\\n";
    case '\f': return "\\f";
    case '\r': return "\\r";
    case '"': return "\\\"";
    case '\\': return "\\\\";
    default:
        // Compared unsigned, so that the bytes of UTF-8 sequences pass unchanged where char is
        // signed.
        return static_cast<unsigned char>(character) < ' ' ? formatA("\\u%04x", character) : std::string(1, character);
    }
}

template <class Range, class Write>
std::string joined(const Range& range, Write write)
{
    std::string text;
    for (const auto& element : range)
        text += (text.empty() ? "" : ",") + write(element);
    return text;
}

} // namespace

const Json Json::nul_json;

std::string encode(const std::string& text)
{
    std::string literal = "\"";
    for (const char character : text)
        literal += escaped(character);
    // JSON allows the line and paragraph separators as they are, but a script that embeds the text would not.
    replaceA(literal, "\xe2\x80\xa8", "\\u2028");
    replaceA(literal, "\xe2\x80\xa9", "\\u2029");
    return literal + '"';
}

Json& Json::operator=(Json other)
{
    // The parameter is already a separate copy, so a child stays readable while its parent is
    // overwritten.
    m_number = other.m_number;
    m_bool = other.m_bool;
    m_string = std::move(other.m_string);
    m_array = std::move(other.m_array);
    m_object = std::move(other.m_object);
    m_type = other.m_type;
    return *this;
}

Json Json::parse(const std::string& text)
{
    JsonParser parser(text);
    Json value = parser.parseValue(0);
    // Must follow parseValue, as it looks at what is left. For "1 2" the value is still 1, but it
    // is not complete.
    value.m_complete = parser.hasReadEverything();
    return value;
}

std::string Json::dump() const
{
    switch (m_type) {
    case Type::Null: return "null";
    case Type::Integer: return std::to_string(long_value());
    // A number beyond single precision reads as infinite, which JSON cannot write: it is written as null.
    case Type::Real: return std::isfinite(float_value()) ? formatA("%f", float_value()) : "null";
    case Type::Bool: return m_bool ? "true" : "false";
    case Type::String: return encode(m_string);
    case Type::Array: return '[' + joined(m_array, [](const Json& item) { return item.dump(); }) + ']';
    case Type::Object:
        return '{' +
               joined(m_object, [](const auto& member) { return encode(member.first) + ':' + member.second.dump(); }) +
               '}';
    }
    return {};
}

int Json::int_value(int fallback) const
{
    return is_null() ? fallback : truncated<int>(m_number);
}

long Json::long_value(long fallback) const
{
    return is_null() ? fallback : truncated<long>(m_number);
}

const Json& Json::operator[](const std::string& key) const
{
    const auto member = m_object.find(key);
    return member == m_object.end() ? nul_json : member->second;
}

Json& Json::operator[](const std::string& key)
{
    if (is_null())
        m_type = Type::Object;
    return m_object[key];
}

// For "a/b" the loop looks up "a" and moves start to 2, and the last line looks up "b". A missing
// member gives nul_json, where further look-ups find nothing either. An empty path gives null, not
// this value itself.
const Json& Json::JsonAtPath(const std::string& path) const
{
    if (path.empty())
        return nul_json;
    const Json* current = this;
    std::size_t start = 0;
    for (auto slash = path.find('/'); slash != std::string::npos; slash = path.find('/', start)) {
        current = &(*current)[path.substr(start, slash - start)];
        start = slash + 1;
    }
    return (*current)[path.substr(start)];
}

} // namespace jsontext
