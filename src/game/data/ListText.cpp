/*
 * Splits text at commas into numbers or trimmed pieces, and joins numbers back into such text.
 */
#include "game/data/ListText.h"

std::vector<int> ArrayIntFromString(const Util::String& text)
{
    std::vector<int> numbers;
    for (const Util::String& piece : text.Tokenize(","))
        numbers.push_back(piece.AsInt());
    return numbers;
}

Util::String StringFromArrayInt(const std::vector<int>& numbers)
{
    std::string text;
    // The comma goes in front of every number but the first: 4 and 5 give "4,5", and an empty list
    // gives empty text.
    for (const int number : numbers)
        text += (text.empty() ? "" : ",") + std::to_string(number);
    return text;
}

Util::Array<Util::String> ArrayStringFromString(const Util::String& text)
{
    Util::Array<Util::String> pieces = text.Tokenize(",");
    for (Util::String& piece : pieces)
        piece.Trim(" ");
    return pieces;
}
