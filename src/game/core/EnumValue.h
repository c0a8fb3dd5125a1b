#pragma once

#include <type_traits>

// The number under which an enumerator stands in data files, saved records, messages and picture paths.
template <class Enum>
requires std::is_enum_v<Enum>
constexpr int toInt(Enum value)
{
    return static_cast<int>(value);
}
