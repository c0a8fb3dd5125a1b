/*
 * Converts between UTF-8 bytes and code points, and counts the UTF-16 units a text takes. Decoding
 * and counting take characters off the front through the same helper, so they agree on what a
 * damaged text holds. Encoding writes kInvalidCharacter for a value that is no character.
 */
#include "platform/engine/text/Utf8.h"

#include <bit>

namespace engine {

namespace {

// The first character that needs a sequence of each length.
constexpr char32_t kFirstOfLength[] = {0, 0, 0x80, 0x800, 0x10000};

bool isCharacter(char32_t value)
{
    return value <= 0x10FFFF && (value < 0xD800 || value > 0xDFFF);
}

// Takes one character off the front.
char32_t takeCharacter(std::string_view& text)
{
    const auto lead = static_cast<unsigned char>(text.front());
    const auto length = std::size_t(std::countl_one(lead));
    text.remove_prefix(1);
    if (length == 0)
        return lead;
    // Only the lead byte is gone here and at the failures below, so the bytes behind it are
    // decoded afresh: E2 41 gives kInvalidCharacter and then A.
    if (length == 1 || length > 4 || text.size() < length - 1)
        return kInvalidCharacter;

    char32_t value = lead & (0x7Fu >> length);
    for (const char byte : text.substr(0, length - 1)) {
        if ((byte & 0xC0) != 0x80)
            return kInvalidCharacter;
        value = value << 6 | char32_t(byte & 0x3F);
    }
    // Overlong forms fail here: C0 80 would give 0, below the 0x80 at which two bytes start.
    if (value < kFirstOfLength[length] || !isCharacter(value))
        return kInvalidCharacter;
    text.remove_prefix(length - 1);
    return value;
}

} // namespace

std::u32string decodeUtf8(std::string_view text)
{
    std::u32string characters;
    characters.reserve(text.size());
    while (!text.empty())
        characters += takeCharacter(text);
    return characters;
}

std::string encodeUtf8(std::u32string_view characters)
{
    std::string text;
    for (char32_t value : characters) {
        if (!isCharacter(value))
            value = kInvalidCharacter;
        int length = 4;
        while (value < kFirstOfLength[length])
            --length;
        // The cast keeps the low byte, so 0xE9 becomes C3 A9: 0xC0 | 3, then 0x80 | 0x29.
        text += char(length == 1 ? value : (0xFF00u >> length) | value >> 6 * (length - 1));
        for (int shift = 6 * (length - 2); shift >= 0; shift -= 6)
            text += char(0x80 | (value >> shift & 0x3F));
    }
    return text;
}

int utf16Length(std::string_view text)
{
    int length = 0;
    while (!text.empty())
        length += takeCharacter(text) > 0xFFFF ? 2 : 1;
    return length;
}

} // namespace engine
