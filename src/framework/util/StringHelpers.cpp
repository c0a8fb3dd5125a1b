#include "framework/util/StringHelpers.h"

#include "framework/util/ReplaceFromEnd.h"

#include <algorithm>
#include <cstdio>
#include <regex>

namespace {

constexpr int kFormatBufferSize = 1024;

template <class Pieces>
void split(const std::string& delimiterPattern, const std::string& text, Pieces& pieces)
{
    constexpr int kBetweenMatches = -1;
    const std::regex delimiter(delimiterPattern);
    const std::sregex_token_iterator end;
    for (std::sregex_token_iterator piece(text.begin(), text.end(), delimiter, kBetweenMatches); piece != end; ++piece)
        pieces.push_back(piece->str());
}

} // namespace

std::string formatA(const char* format, ...)
{
    va_list arguments;
    va_start(arguments, format);
    std::string text = format_arg_listA(format, arguments);
    va_end(arguments);
    return text;
}

std::string format_arg_listA(const char* format, va_list arguments)
{
    char buffer[kFormatBufferSize];
    return std::vsnprintf(buffer, sizeof buffer, format, arguments) < 0 ? "" : buffer;
}

std::string makelowerA(std::string text)
{
    for (char& character : text)
        if (character >= 'A' && character <= 'Z')
            character += 'a' - 'A';
    return text;
}

std::string makeupperA(std::string text)
{
    for (char& character : text)
        if (character >= 'a' && character <= 'z')
            character -= 'a' - 'A';
    return text;
}

std::string rightA(const char* text, int count)
{
    const int length = static_cast<int>(std::char_traits<char>::length(text));
    return text + length - std::clamp(count, 0, length);
}

void replaceA(std::string& text, const std::string& search, const std::string& replacement)
{
    Util::replaceFromEnd(text, search, replacement, search.size());
}

void replaceUtf16(std::u16string& text, const std::u16string& search, const std::u16string& replacement, int count)
{
    Util::replaceFromEnd(text, search, replacement, std::max(count, 0));
}

void splitA(const std::string& delimiterPattern, const std::string& text, std::vector<std::string>& pieces)
{
    split(delimiterPattern, text, pieces);
}

void splitA(const std::string& delimiterPattern, const std::string& text, std::deque<std::string>& pieces)
{
    split(delimiterPattern, text, pieces);
}
