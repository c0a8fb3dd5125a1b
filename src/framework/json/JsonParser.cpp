/*
 * Reads JSON text from left to right with one position that the methods share. parseValue picks a
 * method by the first character of the value, and arrays and objects call it again for their
 * contents. The first failure is kept in m_firstError. Arrays, objects and strings test failed()
 * after reading a part, because a returned string may be either data or a description.
 */
#include "framework/json/JsonParser.h"

#include "framework/util/String.h"
#include "framework/util/StringHelpers.h"

#include <charconv>
#include <cstdlib>

namespace jsontext {
namespace {

// Bounds the recursion: a value inside 100 arrays or objects is read, one inside 101 fails.
constexpr int kDeepestNesting = 100;
// Counts characters, the minus sign included. Integers this short stay below 2^53, so the double
// inside Json holds them exactly.
constexpr std::size_t kLongestInteger = 15;
constexpr std::size_t kCodeDigits = 4;
constexpr unsigned kFirstHighSurrogate = 0xd800;
constexpr unsigned kFirstLowSurrogate = 0xdc00;
constexpr unsigned kSurrogateCount = 1024;
constexpr unsigned kFirstPairedCode = 0x10000;

std::string described(char character)
{
    // Bytes from 128 up turn negative here and are shown by number alone: 0xc3 gives (-61), while
    // x gives 'x' (120).
    const int code = static_cast<signed char>(character);
    return code >= ' ' ? formatA("'%c' (%d)", code, code) : formatA("(%d)", code);
}

bool isSurrogate(unsigned code, unsigned first)
{
    return code >= first && code < first + kSurrogateCount;
}

std::string toUtf8(unsigned code)
{
    // The first byte carries the length marker and the highest bits, and each later byte six more
    // bits: 0x20ac becomes e2 82 ac.
    const auto lead = [code](unsigned marker, int shift) { return static_cast<char>(marker | code >> shift); };
    const auto tail = [code](int shift) { return static_cast<char>(0x80 | (code >> shift & 0x3f)); };
    if (code < 0x80)
        return {lead(0, 0)};
    if (code < 0x800)
        return {lead(0xc0, 6), tail(0)};
    if (code < kFirstPairedCode)
        return {lead(0xe0, 12), tail(6), tail(0)};
    return {lead(0xf0, 18), tail(12), tail(6), tail(0)};
}

} // namespace

std::string JsonParser::fail(const std::string& description)
{
    // Later failures, raised while the calls unwind, do not replace the first.
    if (!failed())
        m_firstError = description;
    return description;
}

bool JsonParser::skip(std::string_view anyOf)
{
    // At the end of the text peek gives a null character, which none of the sets holds, so the
    // position cannot pass the end.
    const bool found = anyOf.find(peek()) != std::string_view::npos;
    m_position += found;
    return found;
}

bool JsonParser::skipDigits()
{
    const std::size_t start = m_position;
    while (Util::String::IsDigit(peek()))
        ++m_position;
    return m_position > start;
}

void JsonParser::skipSpace()
{
    while (skip(" \t\n\r"))
        continue;
}

char JsonParser::nextToken()
{
    skipSpace();
    if (m_position < m_text.size())
        return m_text[m_position++];
    fail("unexpected end of input");
    return '\0';
}

bool JsonParser::hasReadEverything()
{
    skipSpace();
    return !failed() && m_position == m_text.size();
}

Json JsonParser::parseValue(int depth)
{
    if (depth > kDeepestNesting)
        return fail("exceeded maximum nesting depth");
    const char token = nextToken();
    // Tested by failed() and not by the token, since a null character can also stand in the text
    // itself.
    if (failed())
        return {};

    switch (token) {
    case '"': return parseString();
    case '[': return parseArray(depth);
    case '{': return parseObject(depth);
    case 't': return parseWord("true", true);
    case 'f': return parseWord("false", false);
    case 'n': return parseWord("null", {});
    default: break;
    }
    if (token != '-' && !Util::String::IsDigit(token))
        return fail("expected value, got " + described(token));
    // parseNumber reads the sign or first digit itself.
    --m_position;
    return parseNumber();
}

// The word's first letter has been read.
Json JsonParser::parseWord(const std::string& word, Json value)
{
    // Steps back to the first letter. substr stops at the end of the text, so a cut-off word is
    // just a mismatch.
    const std::string found(m_text.substr(--m_position, word.size()));
    if (found != word)
        return fail("parse error: expected " + word + ", got " + found);
    m_position += word.size();
    return value;
}

Json JsonParser::parseArray(int depth)
{
    Json::Items items;
    skipSpace();
    // An empty array ends only here; after a comma a value must follow, so [1,] fails.
    if (skip("]"))
        return items;
    for (;;) {
        items.push_back(parseValue(depth + 1));
        if (failed())
            return {};
        const char token = nextToken();
        if (token == ']')
            return items;
        if (token != ',')
            return fail("expected ',' in list, got " + described(token));
    }
}

Json JsonParser::parseObject(int depth)
{
    Json::Members members;
    skipSpace();
    if (skip("}"))
        return members;
    for (;;) {
        if (const char token = nextToken(); token != '"')
            return fail("expected '\"' in object, got " + described(token));
        const std::string key = parseString();
        // A failed parseString returns a description, which must not become a key.
        if (failed())
            return {};
        if (const char token = nextToken(); token != ':')
            return fail("expected ':' in object, got " + described(token));
        // A repeated key keeps its last value.
        members[key] = parseValue(depth + 1);
        if (failed())
            return {};
        const char token = nextToken();
        if (token == '}')
            return members;
        if (token != ',')
            return fail("expected ',' in object, got " + described(token));
    }
}

Json JsonParser::parseNumber()
{
    const std::size_t start = m_position;
    skip("-");
    // A leading 0 stands alone before the point or exponent: 0.5 is read, 01 is not.
    if (skip("0")) {
        if (Util::String::IsDigit(peek()))
            return fail("leading 0s not permitted in numbers");
    } else if (!skipDigits()) {
        return fail("invalid " + described(peek()) + " in number");
    }

    // If the position is still here after the optional parts, the number has the form of an
    // integer; 1e3 has not, and becomes a real.
    const std::size_t integerEnd = m_position;
    if (skip(".") && !skipDigits())
        return fail("at least one digit required in fractional part");
    if (skip("eE")) {
        skip("+-");
        if (!skipDigits())
            return fail("at least one digit required in exponent");
    }

    const std::string number(m_text.substr(start, m_position - start));
    if (m_position == integerEnd && number.size() <= kLongestInteger)
        return std::stol(number);
    return static_cast<double>(std::strtof(number.c_str(), nullptr));
}

// The opening quote has been read. On a failure the answer is its description.
std::string JsonParser::parseString()
{
    std::string text;
    while (m_position < m_text.size()) {
        const char character = m_text[m_position++];
        if (character == '"')
            return text;
        if (static_cast<unsigned char>(character) < ' ')
            return fail("unescaped " + described(character) + " in string");
        // A backslash at the very end adds nothing; the loop then ends and the string fails as
        // unfinished.
        if (character != '\\')
            text += character;
        else if (m_position < m_text.size())
            text += parseEscape();
        // The text now ends with the description from parseEscape, so the description alone is
        // returned.
        if (failed())
            return m_firstError;
    }
    return fail("unexpected end of input in string");
}

std::string JsonParser::parseEscape()
{
    switch (const char character = m_text[m_position++]) {
    case '"':
    case '\\':
    case '/': return {character};
    case 'b': return "\b";
    case 'f': return "\f";
    case 'n': return "\n";
    case 'r': return "\r";
    case 't': return "\t";
    case 'u': return parseUnicodeEscape();
    default: return fail("invalid escape character " + described(character));
    }
}

std::string JsonParser::parseUnicodeEscape()
{
    const auto code = codeAt(m_position);
    if (!code)
        return fail("bad \\u escape: " + std::string(m_text.substr(m_position, kCodeDigits)));
    m_position += kCodeDigits;

    constexpr std::string_view kEscape = "\\u";
    // A pair of escapes forms one character: d83d and de00 give 0x10000 + 0x3d * 1024 + 0x200 =
    // 0x1f600. A high half with no low half after it is encoded by itself, and what follows is
    // read separately.
    if (isSurrogate(*code, kFirstHighSurrogate) && m_text.substr(m_position).starts_with(kEscape)) {
        if (const auto low = codeAt(m_position + kEscape.size()); low && isSurrogate(*low, kFirstLowSurrogate)) {
            m_position += kEscape.size() + kCodeDigits;
            return toUtf8(kFirstPairedCode + (*code - kFirstHighSurrogate) * kSurrogateCount +
                          (*low - kFirstLowSurrogate));
        }
    }
    return toUtf8(*code);
}

// The four hexadecimal digits at the position.
std::optional<unsigned> JsonParser::codeAt(std::size_t position) const
{
    const std::string_view digits = m_text.substr(position, kCodeDigits);
    unsigned code = 0;
    const char* end = std::from_chars(digits.data(), digits.data() + digits.size(), code, 16).ptr;
    // from_chars stops at the first character that is not a hexadecimal digit, so fewer than four
    // digits give no code.
    return end - digits.data() == kCodeDigits ? std::optional(code) : std::nullopt;
}

} // namespace jsontext
