#pragma once

#include <cstdarg>
#include <deque>
#include <string>
#include <vector>

// Formatting and simple surgery on standard strings. The wide forms are in WideStringHelpers.h.

// printf into a string; the result is cut to 1023 characters. The format may come from a text table.
[[gnu::format(printf, 1, 2)]] std::string formatA(const char* format, ...);
std::string format_arg_listA(const char* format, va_list arguments);

// Only ASCII letters change.
std::string makelowerA(std::string text);
std::string makeupperA(std::string text);

// The last `count` characters.
std::string rightA(const char* text, int count);

// Replaces every occurrence, working from the end of the text to its start. An empty search changes nothing.
void replaceA(std::string& text, const std::string& search, const std::string& replacement);
// Each replacement removes `count` code units at the place found.
void replaceUtf16(std::u16string& text, const std::u16string& search, const std::u16string& replacement, int count);

// Appends the pieces between matches of the delimiter, which is a regular expression. A delimiter at the very end
// gives no empty last piece.
void splitA(const std::string& delimiterPattern, const std::string& text, std::vector<std::string>& pieces);
void splitA(const std::string& delimiterPattern, const std::string& text, std::deque<std::string>& pieces);
