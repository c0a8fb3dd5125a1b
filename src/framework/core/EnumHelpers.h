#pragma once

#include <string>
#include <vector>

// Cuts a list of enumerator names, as the preprocessor spells it ("A, B,\n C"), into zero-terminated words in place.
class ENUM_HELPERS {
public:
    // Answers the length that the text had.
    static int ReplaceCommasAndSpacesWithNull(char* text);
    static int CountWordsNullDelim(const char* text, int length);
    // Where the word starts, counting words from 0; the length when there are fewer.
    static int GetNullCharacterOffsets(const char* text, int length, int word);
    static void FindOffsets(int* offsets, const char* text, int length, int count);
};

// The names of an enumeration whose values count up from 0.
class EnumNameTable {
public:
    explicit EnumNameTable(std::string enumerators);

    int size() const { return static_cast<int>(m_offsets.size()); }
    // Empty for a value outside the enumeration.
    const char* nameOf(int value) const;

private:
    std::string m_words;
    std::vector<int> m_offsets;
};

enum ENUM_RESULT { ENUM_RESULT_OK };
const EnumNameTable& resultNames();
