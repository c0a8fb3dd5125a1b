#include "framework/util/WideStringHelpers.h"

#include "framework/util/ReplaceFromEnd.h"

#include <algorithm>
#include <cwchar>
#include <cwctype>

namespace {

constexpr int kFormatBufferSize = 1024;
constexpr int kEnd = -1;

bool isSpace(wchar_t character)
{
    return std::iswspace(character) != 0;
}

bool isInside(const std::wstring& text, int position)
{
    return position >= 0 && position < static_cast<int>(text.size());
}

} // namespace

std::wstring formatW(const wchar_t* format, ...)
{
    va_list arguments;
    va_start(arguments, format);
    std::wstring text = format_arg_listW(format, arguments);
    va_end(arguments);
    return text;
}

std::wstring format_arg_listW(const wchar_t* format, va_list arguments)
{
    // Zeroed, because vswprintf need not terminate a text that does not fit.
    wchar_t buffer[kFormatBufferSize] = {};
    std::vswprintf(buffer, kFormatBufferSize, format, arguments);
    buffer[kFormatBufferSize - 1] = L'\0';
    return buffer;
}

std::wstring makelowerW(std::wstring text)
{
    for (wchar_t& character : text)
        if (character >= L'A' && character <= L'Z')
            character += L'a' - L'A';
    return text;
}

std::wstring makeupperW(std::wstring text)
{
    for (wchar_t& character : text)
        if (character >= L'a' && character <= L'z')
            character -= L'a' - L'A';
    return text;
}

int strcmp_ignore_caseW(const wchar_t* left, const wchar_t* right)
{
    return makelowerW(left).compare(makelowerW(right));
}

std::wstring rightW(const wchar_t* text, int count)
{
    const int length = static_cast<int>(std::wcslen(text));
    return text + length - std::clamp(count, 0, length);
}

void replaceW(std::wstring& text, const std::wstring& search, const std::wstring& replacement)
{
    Util::replaceFromEnd(text, search, replacement, search.size());
}

void safeStringCopy(wchar_t* buffer, const wchar_t* text, int size)
{
    if (size < 1)
        return;
    std::wcsncpy(buffer, text, size - 1);
    buffer[size - 1] = L'\0';
}

std::wstring& trimleftW(std::wstring& text)
{
    text.erase(text.begin(), std::find_if_not(text.begin(), text.end(), isSpace));
    return text;
}

std::wstring& trimrightW(std::wstring& text)
{
    text.erase(std::find_if_not(text.rbegin(), text.rend(), isSpace).base(), text.end());
    return text;
}

std::wstring trimW(std::wstring text)
{
    return trimrightW(trimleftW(text));
}

std::wstring tokenizeW(const std::wstring& text, int& position)
{
    if (!isInside(text, position))
        return {};
    const auto first = std::find_if_not(text.begin() + position, text.end(), isSpace);
    const auto last = std::find_if(first, text.end(), isSpace);
    position = last == text.end() ? kEnd : static_cast<int>(last - text.begin()) + 1;
    return {first, last};
}

std::wstring tokenizeW(const std::wstring& text, const std::wstring& delimiter, int& position)
{
    if (!isInside(text, position)) {
        position = kEnd;
        return {};
    }
    const std::size_t start = position;
    const std::size_t found = text.find(delimiter, start);
    position = found == std::wstring::npos ? kEnd : static_cast<int>(found) + 1;
    return trimW(text.substr(start, found - start));
}

std::wstring readlineW(const std::wstring& text, int& position)
{
    return tokenizeW(text, L"\n", position);
}

bool splitW(const std::wstring& text, const wchar_t* delimiter, std::wstring& first, std::wstring& second)
{
    int position = 0;
    first = tokenizeW(text, delimiter, position);
    if (position == kEnd)
        return false;
    second = tokenizeW(text, delimiter, position);
    return true;
}
