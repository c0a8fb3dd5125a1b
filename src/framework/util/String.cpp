#include "framework/util/String.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <ostream>

namespace Util {
namespace {

constexpr int kFormatBufferSize = 4096;
constexpr int kConcatenationCapacity = 256;
constexpr auto npos = std::string_view::npos;

int toIndex(std::size_t position)
{
    return position == npos ? -1 : static_cast<int>(position);
}

int asByte(char character)
{
    return static_cast<unsigned char>(character);
}

// "a/b/" counts as "a/b".
String withoutClosingSeparator(const String& path)
{
    const char* slash = path.GetLastSlash();
    return slash && slash[1] == '\0' ? path.ExtractRange(0, path.Length() - 1) : path;
}

} // namespace

String& String::operator=(const String& other)
{
    SetCharPtr(other.c_str());
    return *this;
}

void String::adoptBlock(char* block, int capacity)
{
    delete[] m_heap;
    m_heap = block;
    m_heapCapacity = capacity;
    m_local[0] = '\0';
}

// Here and in AppendRange the text may be a piece of this very string, so an old block goes only after the copy.
void String::Set(const char* text, int count)
{
    if (!text) {
        adoptBlock(nullptr, 0);
        m_length = 0;
        return;
    }
    count = std::max(count, 0);
    if (count < (m_heap ? m_heapCapacity : kLocalSize)) {
        std::memmove(data(), text, count);
    } else {
        char* block = new char[count + 1];
        std::memcpy(block, text, count);
        adoptBlock(block, count + 1);
    }
    m_length = count;
    data()[m_length] = '\0';
}

void String::SetCharPtr(const char* text)
{
    Set(text, text ? StrLen(text) : 0);
}

void String::Append(std::string_view text)
{
    AppendRange(text.data(), static_cast<int>(text.size()));
}

void String::AppendRange(const char* text, int count)
{
    if (count <= 0)
        return;
    const int length = m_length + count;
    if (length < (m_heap ? m_heapCapacity : kLocalSize)) {
        std::memmove(data() + m_length, text, count);
    } else {
        const int capacity = length + length / 2;
        char* block = new char[capacity];
        std::memcpy(block, c_str(), m_length);
        std::memcpy(block + m_length, text, count);
        adoptBlock(block, capacity);
    }
    m_length = length;
    data()[m_length] = '\0';
}

String& String::operator+=(std::string_view text)
{
    Append(text);
    return *this;
}

void String::Format(const char* format, ...)
{
    va_list arguments;
    va_start(arguments, format);
    FormatArgList(format, arguments);
    va_end(arguments);
}

void String::FormatArgList(const char* format, va_list arguments)
{
    char buffer[kFormatBufferSize];
    SetCharPtr(std::vsnprintf(buffer, sizeof buffer, format, arguments) < 0 ? "" : buffer);
}

String String::StaticFormat(const char* format, ...)
{
    String result;
    va_list arguments;
    va_start(arguments, format);
    result.FormatArgList(format, arguments);
    va_end(arguments);
    return result;
}

String String::Concatenate(const Array<String>& strings, const String& separator)
{
    String result;
    result.adoptBlock(new char[kConcatenationCapacity](), kConcatenationCapacity);
    for (int i = 0; i < strings.Size(); ++i) {
        if (i > 0)
            result += separator;
        result += strings[i];
    }
    return result;
}

String String::FromPtr(const void* address)
{
    std::uint32_t word = 0;
    if (address)
        std::memcpy(&word, address, sizeof word);
    return StaticFormat("0x%x", word);
}

bool String::CopyToBuffer(char* buffer, int size) const
{
    if (size < 1)
        return false;
    buffer[view().copy(buffer, size - 1)] = '\0';
    return m_length < size;
}

int String::FindStringIndex(std::string_view text, int start) const
{
    return start < m_length ? toIndex(view().find(text, start)) : -1;
}

int String::FindCharIndex(char character, int start) const
{
    return toIndex(view().find(character, start));
}

bool String::ContainsCharFromSet(std::string_view set) const
{
    return view().find_first_of(set) != npos;
}

String String::ExtractRange(int start, int count) const
{
    return view().substr(std::clamp(start, 0, m_length), std::max(count, 0));
}

String String::ExtractToEnd(int start) const
{
    return ExtractRange(start, m_length);
}

const char* String::GetLastSlash() const
{
    for (const char separator : {'/', '\\', ':'})
        if (const char* found = std::strrchr(c_str(), separator))
            return found;
    return nullptr;
}

String String::ExtractDirName() const
{
    String path = withoutClosingSeparator(*this);
    if (const char* slash = path.GetLastSlash())
        path.TerminateAtIndex(static_cast<int>(slash - path.c_str()) + 1);
    return path;
}

String String::ExtractLastDirName() const
{
    String path = withoutClosingSeparator(*this);
    const char* slash = path.GetLastSlash();
    if (!slash)
        return {};
    path.TerminateAtIndex(static_cast<int>(slash - path.c_str()));
    slash = path.GetLastSlash();
    return slash ? slash + 1 : "";
}

String String::GetFileExtension() const
{
    const char* dot = std::strrchr(c_str(), '.');
    return dot ? dot + 1 : "";
}

void String::StripFileExtension()
{
    TerminateAtIndex(toIndex(view().rfind('.')));
}

void String::ChangeFileExtension(std::string_view extension)
{
    StripFileExtension();
    Append(".");
    Append(extension);
}

void String::TerminateAtIndex(int index)
{
    if (index < 0 || index > m_length)
        return;
    data()[index] = '\0';
    m_length = StrLen(c_str());
}

void String::Strip(std::string_view set)
{
    TerminateAtIndex(toIndex(view().find_first_of(set)));
}

void String::TrimLeft(std::string_view set)
{
    const int first = static_cast<int>(std::min(view().find_first_not_of(set), view().size()));
    Set(c_str() + first, m_length - first);
}

void String::TrimRight(std::string_view set)
{
    TerminateAtIndex(toIndex(view().find_last_not_of(set)) + 1);
}

void String::Trim(std::string_view set)
{
    TrimLeft(set);
    TrimRight(set);
}

void String::SubstituteString(std::string_view match, std::string_view replacement)
{
    if (match.empty())
        return;
    String result;
    std::string_view rest = view();
    for (auto found = rest.find(match); found != npos; found = rest.find(match)) {
        result += rest.substr(0, found);
        result += replacement;
        rest.remove_prefix(found + match.size());
    }
    result += rest;
    *this = result;
}

void String::ReplaceChars(std::string_view set, char replacement)
{
    std::replace_if(
        data(), data() + m_length, [set](char c) { return set.find(c) != npos; }, replacement);
}

void String::ToLower()
{
    std::transform(data(), data() + m_length, data(), [](char c) { return std::tolower(asByte(c)); });
}

void String::ToUpper()
{
    std::transform(data(), data() + m_length, data(), [](char c) { return std::toupper(asByte(c)); });
}

void String::FirstCharToUpper()
{
    data()[0] = static_cast<char>(std::toupper(asByte(data()[0])));
}

// One-at-a-time hashing over signed bytes. The sums wrap, so they are unsigned; the right shifts keep the sign.
int String::HashCode() const
{
    const auto shiftRight = [](std::uint32_t value, int bits) {
        return static_cast<std::uint32_t>(static_cast<std::int32_t>(value) >> bits);
    };
    std::uint32_t hash = 0;
    for (const char character : view()) {
        hash += static_cast<std::uint32_t>(static_cast<signed char>(character));
        hash += hash << 10;
        hash ^= shiftRight(hash, 6);
    }
    hash += hash << 3;
    hash ^= shiftRight(hash, 11);
    hash += hash << 15;
    return static_cast<int>(hash & INT32_MAX);
}

bool String::IsDigit(char character)
{
    return character >= '0' && character <= '9';
}

bool String::IsAlpha(char character)
{
    return std::isalpha(asByte(character)) != 0;
}

bool String::IsAlNum(char character)
{
    return std::isalnum(asByte(character)) != 0;
}

bool String::IsLower(char character)
{
    return std::islower(asByte(character)) != 0;
}

bool String::IsUpper(char character)
{
    return std::isupper(asByte(character)) != 0;
}

int String::StrCmp(const char* left, const char* right)
{
    return std::strcmp(left, right);
}

int String::StrLen(const char* text)
{
    return static_cast<int>(std::strlen(text));
}

const char* String::StrChr(const char* text, int character)
{
    return std::strchr(text, character);
}

std::ostream& operator<<(std::ostream& stream, const String& text)
{
    return stream << text.view();
}

} // namespace Util
