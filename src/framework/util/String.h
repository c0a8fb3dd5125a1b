#pragma once

#include "framework/math/Forward.h"
#include "framework/util/Array.h"

#include <compare>
#include <cstdarg>
#include <iosfwd>
#include <string>
#include <string_view>

namespace Util {

template <class K, class V>
class Map;

// The framework's byte string. Texts of up to 31 characters live inside the object; a longer one gets a heap block,
// which then serves every later text. It converts to and from literals, std::string and std::string_view by itself.
// Indices count from 0, and -1 means "not found". A "set" is a text of characters, any of which matches.
class String {
public:
    String() = default;
    String(const char* text) { SetCharPtr(text); }
    String(const std::string& text) { SetCharPtr(text.c_str()); }
    String(std::string_view text) { Set(text.data(), static_cast<int>(text.size())); }
    String(const String& other) { SetCharPtr(other.c_str()); }
    String& operator=(const String& other);
    ~String() { delete[] m_heap; }

    const char* c_str() const { return m_heap ? m_heap : m_local; }
    std::string_view view() const { return {c_str(), static_cast<std::size_t>(m_length)}; }
    std::string str() const { return std::string(view()); }
    operator std::string_view() const { return view(); }
    operator std::string() const { return str(); }

    int Length() const { return m_length; }
    bool IsEmpty() const { return m_length == 0; }
    // The size of the heap block; 0 while the text lives inside the object.
    int HeapCapacity() const { return m_heapCapacity; }
    char operator[](int index) const { return c_str()[index]; }

    // A null text empties the string and releases its heap block.
    void Set(const char* text, int count);
    void SetCharPtr(const char* text);
    void Append(std::string_view text);
    void AppendRange(const char* text, int count);
    String& operator+=(std::string_view text);

    // Results are cut to 4095 characters.
    [[gnu::format(printf, 2, 3)]] void Format(const char* format, ...);
    void FormatArgList(const char* format, va_list arguments);
    [[gnu::format(printf, 1, 2)]] static String StaticFormat(const char* format, ...);
    static String Concatenate(const Array<String>& strings, const String& separator);
    // The 32-bit word stored at the address, as "0x..".
    static String FromPtr(const void* address);
    // Always terminates the buffer; answers whether the whole text fitted.
    bool CopyToBuffer(char* buffer, int size) const;

    int FindStringIndex(std::string_view text, int start = 0) const;
    int FindCharIndex(char character, int start = 0) const;
    bool ContainsCharFromSet(std::string_view set) const;
    String ExtractRange(int start, int count) const;
    String ExtractToEnd(int start) const;

    // The last '/', else the last backslash, else the last ':', else null.
    const char* GetLastSlash() const;
    // "a/b/file" and "a/b/c/" both give "a/b/"; a text without a separator comes back whole.
    String ExtractDirName() const;
    // "a/b/file" and "a/b/c/" both give "b".
    String ExtractLastDirName() const;
    String GetFileExtension() const;
    void StripFileExtension();
    void ChangeFileExtension(std::string_view extension);

    void TerminateAtIndex(int index);
    // Cuts the text at the first character of the set.
    void Strip(std::string_view set);
    void TrimLeft(std::string_view set);
    void TrimRight(std::string_view set);
    void Trim(std::string_view set);
    void SubstituteString(std::string_view match, std::string_view replacement);
    void ReplaceChars(std::string_view set, char replacement);
    void ToLower();
    void ToUpper();
    void FirstCharToUpper();

    // Runs of separators count as one. Between two fence characters, separators are ordinary text.
    int Tokenize(std::string_view separators, Array<String>& tokens) const;
    Array<String> Tokenize(std::string_view separators) const;
    int Tokenize(std::string_view separators, char fence, Array<String>& tokens) const;
    Array<String> Tokenize(std::string_view separators, char fence) const;
    // Reads `alpha=1 beta="x y"`.
    static Map<String, String> ParseKeyValuePairs(const String& text);

    // Text that is no number reads as 0.
    int AsInt() const;
    long AsLong() const;
    float AsFloat() const;
    void* AsPtr() const;
    // True for "yes", "on", "true", "TRUE" and "True" only: "1" is false.
    bool AsBool() const;
    bool IsValidBool() const;
    // Exactly three numbers a, b, c read as (a, b + c).
    Math::float2 AsFloat2() const;
    Math::float3 AsFloat3() const;
    Math::float4 AsFloat4() const;
    Math::matrix44 AsMatrix44() const;

    // Shell-style matching with *, ?, [a-z] and backslash escapes.
    static bool MatchPattern(const String& text, const String& pattern);
    // Never negative.
    int HashCode() const;

    static bool IsDigit(char character);
    static bool IsAlpha(char character);
    static bool IsAlNum(char character);
    static bool IsLower(char character);
    static bool IsUpper(char character);
    static int StrCmp(const char* left, const char* right);
    static int StrLen(const char* text);
    static const char* StrChr(const char* text, int character);

    friend bool operator==(const String& left, const String& right) { return left.view() == right.view(); }
    friend bool operator==(const String& left, const char* right) { return left.view() == right; }
    friend bool operator==(const String& left, const std::string& right) { return left.view() == right; }
    friend bool operator==(const String& left, std::string_view right) { return left.view() == right; }
    friend std::strong_ordering operator<=>(const String& left, const String& right)
    {
        return left.view() <=> right.view();
    }
    friend std::string operator+(const String& left, const String& right) { return left.str().append(right.view()); }
    friend std::ostream& operator<<(std::ostream& stream, const String& text);

private:
    static constexpr int kLocalSize = 32;

    char* data() { return m_heap ? m_heap : m_local; }
    void adoptBlock(char* block, int capacity);

    char m_local[kLocalSize] = {};
    char* m_heap = nullptr;
    int m_length = 0;
    int m_heapCapacity = 0;
};

} // namespace Util
