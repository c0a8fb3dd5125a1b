/*
 * Turns the text of an enumerator list into a table from value to name. The constructor cuts the
 * text into words, counts them and records where each starts, and nameOf indexes those offsets.
 * The length has to be taken during the cut, because afterwards zeros stand between the words.
 */
#include "framework/core/EnumHelpers.h"

#include <cctype>

namespace {

// Runs of separators make no empty words, since a start must be a non-zero character. In "A, B"
// the words start at 0 and 3.
bool startsWord(const char* text, int offset)
{
    return text[offset] != '\0' && (offset == 0 || text[offset - 1] == '\0');
}

} // namespace

int ENUM_HELPERS::ReplaceCommasAndSpacesWithNull(char* text)
{
    int length = 0;
    // Each character is tested before it is overwritten, so the zeros written here do not end the
    // loop.
    for (; text[length] != '\0'; ++length)
        if (text[length] == ',' || std::isspace(static_cast<unsigned char>(text[length])))
            text[length] = '\0';
    return length;
}

int ENUM_HELPERS::CountWordsNullDelim(const char* text, int length)
{
    int count = 0;
    for (int offset = 0; offset < length; ++offset)
        count += startsWord(text, offset);
    return count;
}

int ENUM_HELPERS::GetNullCharacterOffsets(const char* text, int length, int word)
{
    // The count drops by one at each start passed, and the word sought is the one that finds it at
    // 0.
    for (int offset = 0; offset < length; ++offset)
        if (startsWord(text, offset) && word-- == 0)
            return offset;
    return length;
}

void ENUM_HELPERS::FindOffsets(int* offsets, const char* text, int length, int count)
{
    for (int word = 0; word < count; ++word)
        offsets[word] = GetNullCharacterOffsets(text, length, word);
}

EnumNameTable::EnumNameTable(std::string enumerators) : m_words(std::move(enumerators))
{
    const int length = ENUM_HELPERS::ReplaceCommasAndSpacesWithNull(m_words.data());
    // Offsets, unlike pointers, stay right when the table and its text are copied or moved.
    m_offsets.resize(ENUM_HELPERS::CountWordsNullDelim(m_words.data(), length));
    ENUM_HELPERS::FindOffsets(m_offsets.data(), m_words.data(), length, size());
}

const char* EnumNameTable::nameOf(int value) const
{
    return value >= 0 && value < size() ? m_words.c_str() + m_offsets[value] : "";
}

const EnumNameTable& resultNames()
{
    static const EnumNameTable names("ENUM_RESULT_OK");
    return names;
}
