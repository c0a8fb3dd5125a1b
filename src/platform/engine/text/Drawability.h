#pragma once

#include "platform/engine/text/TextStyle.h"

#include <optional>
#include <string_view>

namespace engine {

// Labels draw one glyph after another, left to right, from the font and the body font. That is true to a text only
// while each of its characters has a glyph of its own and wants no more: no joining or reordering with its
// neighbours, no mark set over another letter, no picture in colour. The kinds below are what falls outside that,
// so that a text of the players' own (a name) can be refused, or kept from the screen, rather than drawn wrong.
enum class Undrawable {
    Emoji,       // pictures in colour, and the marks that build them
    Invisible,   // control characters, and characters that draw nothing or only steer their neighbours
    Mark,        // accents and other marks typed apart from the letter they go over
    RightToLeft, // letters of scripts written from right to left, such as Arabic and Hebrew
    Joining,     // letters of scripts whose letters join or stack, such as Devanagari and Thai
    NoGlyph,     // anything else that the fonts lack
};

struct UndrawableCharacter {
    char32_t character;
    Undrawable kind;
};

// The first character of a UTF-8 text that a label in `font` cannot draw as a reader expects it, if any. A byte that
// belongs to no valid sequence counts as a character that the fonts lack.
std::optional<UndrawableCharacter> findUndrawable(std::string_view text, std::string_view font = kTitleFont);

} // namespace engine
