// Util::String: tokens, patterns and conversions to other types.
#include "framework/math/Matrix44.h"
#include "framework/util/Map.h"
#include "framework/util/String.h"

#include <cstdint>
#include <cstdlib>

namespace Util {
namespace {

constexpr auto npos = std::string_view::npos;
constexpr char kNoFence = '\0';

// The numbers of a vector or a matrix; one that is missing reads as 0.
class NumberList {
public:
    explicit NumberList(const String& text) : m_tokens(text.Tokenize(", \t")) {}

    int size() const { return m_tokens.Size(); }
    float operator[](int index) const { return m_tokens.IsValidIndex(index) ? m_tokens[index].AsFloat() : 0.0f; }

private:
    Array<String> m_tokens;
};

// `set` points just after a '['. Answers the place after the closing ']' if the character is in the set, else null.
const char* matchSet(const char* set, char character)
{
    for (; *set && *set != ']'; ++set) {
        const char first = *set;
        char last = first;
        if (set[1] == '-') {
            set += 2;
            last = *set;
            if (!last || last == ']')
                return nullptr;
        }
        if (character >= std::min(first, last) && character <= std::max(first, last)) {
            const char* close = String::StrChr(set, ']');
            return close ? close + 1 : set + String::StrLen(set);
        }
    }
    return nullptr;
}

// Answers the rest of the pattern if its first item matches the character, else null.
const char* matchOne(const char* pattern, char character)
{
    switch (*pattern) {
    case '?': return pattern + 1;
    case '[': return matchSet(pattern + 1, character);
    case '\\': return pattern[1] == character ? pattern + 2 : nullptr;
    default: return *pattern == character ? pattern + 1 : nullptr;
    }
}

bool matches(const char* text, const char* pattern)
{
    for (; *pattern != '*'; ++text) {
        if (!*pattern || !*text)
            return !*pattern && !*text;
        pattern = matchOne(pattern, *text);
        if (!pattern)
            return false;
    }
    do {
        if (matches(text, pattern + 1))
            return true;
    } while (*text++);
    return false;
}

} // namespace

int String::Tokenize(std::string_view separators, char fence, Array<String>& tokens) const
{
    // A copy, since this string may be one of the tokens that are about to be cleared.
    const std::string text = str();
    tokens.Clear();
    for (auto start = text.find_first_not_of(separators); start != npos;) {
        auto end = npos;
        if (fence != kNoFence && text[start] == fence)
            end = text.find(fence, ++start);
        if (end == npos)
            end = std::min(text.find_first_of(separators, start), text.size());
        tokens.Append(std::string_view(text).substr(start, end - start));
        start = text.find_first_not_of(separators, end + 1);
    }
    return tokens.Size();
}

Array<String> String::Tokenize(std::string_view separators, char fence) const
{
    Array<String> tokens;
    Tokenize(separators, fence, tokens);
    return tokens;
}

int String::Tokenize(std::string_view separators, Array<String>& tokens) const
{
    return Tokenize(separators, kNoFence, tokens);
}

Array<String> String::Tokenize(std::string_view separators) const
{
    return Tokenize(separators, kNoFence);
}

Map<String, String> String::ParseKeyValuePairs(const String& text)
{
    const Array<String> tokens = text.Tokenize(" \t\n=", '"');
    Map<String, String> pairs;
    for (int i = 0; i < tokens.Size(); i += 2)
        pairs.Add(tokens[i], tokens.IsValidIndex(i + 1) ? tokens[i + 1] : String());
    return pairs;
}

bool String::MatchPattern(const String& text, const String& pattern)
{
    return matches(text.c_str(), pattern.c_str());
}

int String::AsInt() const
{
    return static_cast<int>(AsLong());
}

long String::AsLong() const
{
    return std::strtol(c_str(), nullptr, 10);
}

float String::AsFloat() const
{
    return static_cast<float>(std::strtod(c_str(), nullptr));
}

void* String::AsPtr() const
{
    return reinterpret_cast<void*>(static_cast<std::intptr_t>(AsInt()));
}

bool String::AsBool() const
{
    return *this == "yes" || *this == "on" || *this == "true" || *this == "TRUE" || *this == "True";
}

bool String::IsValidBool() const
{
    return *this == "no" || *this == "yes" || *this == "off" || *this == "on" || *this == "false" || *this == "true";
}

Math::float2 String::AsFloat2() const
{
    const NumberList numbers(*this);
    return {numbers[0], numbers.size() == 3 ? numbers[1] + numbers[2] : numbers[1]};
}

Math::float3 String::AsFloat3() const
{
    return AsFloat4().xyz();
}

Math::float4 String::AsFloat4() const
{
    const NumberList numbers(*this);
    return {numbers[0], numbers[1], numbers[2], numbers[3]};
}

Math::matrix44 String::AsMatrix44() const
{
    const NumberList numbers(*this);
    Math::matrix44 matrix;
    int next = 0;
    for (auto& row : matrix.m)
        for (float& value : row)
            value = numbers[next++];
    return matrix;
}

} // namespace Util
