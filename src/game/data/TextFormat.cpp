/*
 * Turns printf patterns, text keys and plain numbers into strings that the user interface can
 * show.
 */
#include "game/data/TextFormat.h"

#include "framework/util/UsefulFunction.h"
#include "game/data/ResourceManager.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>

std::string screen_detail::format(const char* pattern, ...)
{
    va_list arguments;
    va_start(arguments, pattern);
    const int length = std::vsnprintf(nullptr, 0, pattern, arguments);
    va_end(arguments);

    // vsnprintf returns a negative length on an encoding error; the text is then empty.
    std::string text(std::max(length, 0), '\0');
    // The measuring pass used up the arguments, so they are started again.
    va_start(arguments, pattern);
    std::vsnprintf(text.data(), text.size() + 1, pattern, arguments);
    va_end(arguments);
    return text;
}

std::string uiText(const std::string& key)
{
    return ResourceManager::GetUiString(key);
}

std::string withCommas(int number)
{
    return __UsefulFunction::getStringWithCommaFromNumber(number);
}
