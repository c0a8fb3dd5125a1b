/*
 * Takes a command line apart one word at a time. The remaining text is kept trimmed at both ends,
 * so that empty() need only look at its length and a word always starts at its first character.
 */
#include "support/driver/Arguments.h"

#include <cstdlib>
#include <utility>

namespace drive {
namespace {

constexpr const char* kBlanks = " \t\r";

std::string trimmed(std::string_view text)
{
    const size_t first = text.find_first_not_of(kBlanks);
    if (first == std::string_view::npos)
        return {};
    return std::string(text.substr(first, text.find_last_not_of(kBlanks) - first + 1));
}

} // namespace

Arguments::Arguments(std::string_view text) : rest_(trimmed(text)) {}

std::string Arguments::word()
{
    if (empty())
        throw Failure("an argument is missing");
    std::string first = rest_.substr(0, rest_.find_first_of(kBlanks));
    rest_ = trimmed(rest_.substr(first.size()));
    return first;
}

double Arguments::number()
{
    const std::string text = word();
    char* end = nullptr;
    const double value = std::strtod(text.c_str(), &end);
    // A word is never empty here, so both "abc", where nothing converts, and "12x", which stops at
    // the x, leave end on a character.
    if (*end != '\0')
        throw Failure("'" + text + "' is not a number");
    return value;
}

std::pair<std::string, std::string> Arguments::keyAndValue()
{
    const std::string entry = word();
    const size_t sign = entry.find('=');
    if (sign == std::string::npos)
        throw Failure("'" + entry + "' is not KEY=VALUE");
    // Split at the first sign: "a=b=c" gives "a" and "b=c".
    return {entry.substr(0, sign), entry.substr(sign + 1)};
}

bool Arguments::accept(std::string_view expected)
{
    // Tried on a copy, so that a word that does not match stays for the next taker.
    if (empty() || Arguments(*this).word() != expected)
        return false;
    word();
    return true;
}

std::string Arguments::rest()
{
    return std::exchange(rest_, {});
}

} // namespace drive
