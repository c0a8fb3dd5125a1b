#pragma once

#include <functional>
#include <string>

// What a check makes of the text typed into a box of an operator tool.
struct BoxVerdict {
    bool isValid = false;
    std::string message; // shown beside the box
    std::string text;    // as typed, or tidied up
    int number = 0;      // what the text stands for, if that is a number, a time or a flag

    static BoxVerdict accept(std::string text, int number = 0, std::string message = "OK")
    {
        return {true, std::move(message), std::move(text), number};
    }
    static BoxVerdict refuse(std::string text, std::string reason)
    {
        return {false, std::move(reason), std::move(text)};
    }
};

using BoxRule = std::function<BoxVerdict(std::string text)>;

namespace BoxRules {

constexpr int kDateLength = 6;

// In bytes of UTF-8.
BoxRule length(int min, int max);
// YYMMDD; the number is that day's local midnight.
BoxVerdict date(std::string text);
// Pairs of an item that can be given away and a count.
BoxVerdict itemList(std::string text);
// Player ids between spaces; none stands for everybody. Never refused.
BoxVerdict userList(std::string text);
// The number is 1 for any text and 0 for none. Never refused.
BoxVerdict visibility(std::string text);
BoxVerdict couponName(std::string text);
BoxVerdict quantity(std::string text);

} // namespace BoxRules
