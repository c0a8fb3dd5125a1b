#pragma once

#include <string>
#include <type_traits>

// The texts that tables, widgets and screens make: printf into a string, texts of keys, numbers with commas.

namespace screen_detail {

std::string format(const char* pattern, ...);

template <class T>
auto printfArgument(const T& value)
{
    if constexpr (requires { value.c_str(); })
        return value.c_str();
    else if constexpr (std::is_enum_v<T>)
        return static_cast<int>(value);
    else {
        static_assert(std::is_scalar_v<std::decay_t<T>>, "printf takes numbers, enumerators and strings");
        return value;
    }
}

} // namespace screen_detail

// printf into a string of any length. Strings and enumerators may be passed as they are.
template <class... Arguments>
std::string formatText(const std::string& pattern, const Arguments&... arguments)
{
    return screen_detail::format(pattern.c_str(), screen_detail::printfArgument(arguments)...);
}

// The text of a key in the player's language; with arguments, that text is their printf format.
std::string uiText(const std::string& key);

template <class First, class... Rest>
std::string uiText(const std::string& key, const First& first, const Rest&... rest)
{
    return formatText(uiText(key), first, rest...);
}

// "1,234,567"
std::string withCommas(int number);
