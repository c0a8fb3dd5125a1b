#pragma once

#include <string>
#include <string_view>

namespace engine {

constexpr char32_t kInvalidCharacter = 0xFFFD;

// Each byte that belongs to no valid sequence becomes kInvalidCharacter.
std::u32string decodeUtf8(std::string_view text);
std::string encodeUtf8(std::u32string_view characters);
// The length in UTF-16 units, which is how labels count letters.
int utf16Length(std::string_view text);

} // namespace engine
