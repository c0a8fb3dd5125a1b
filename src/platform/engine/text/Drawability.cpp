#include "platform/engine/text/Drawability.h"

#include "platform/engine/text/Font.h"
#include "platform/engine/text/Utf8.h"

#include <algorithm>
#include <span>

namespace engine {

namespace {

struct Range {
    char32_t first;
    char32_t last;
};

bool isIn(std::span<const Range> ranges, char32_t c)
{
    return std::ranges::any_of(ranges, [c](const Range& range) { return c >= range.first && c <= range.last; });
}

// The selector and the keycap that make an emoji of what stands before them, whatever glyph that has. The joiner
// and the tags only link or mark emoji, whose first picture comes before them and is named first; on their own they
// draw nothing.
constexpr Range kEmojiBuilders[] = {{0x20E3, 0x20E3}, {0xFE0F, 0xFE0F}};

// Characters that draw nothing, or steer their neighbours: controls, the spaces other than the plain one (which the
// fonts draw as a gap that no nickname may hold), zero widths, direction marks and isolates, the word joiners, the
// Hangul fillers (which look like nothing at all), the selectors and tags, and the byte-order mark.
constexpr Range kInvisible[] = {
    {0x00, 0x1F},     {0x7F, 0xA0},     {0xAD, 0xAD},       {0x034F, 0x034F},   {0x061C, 0x061C},
    {0x115F, 0x1160}, {0x1680, 0x1680}, {0x180B, 0x180F},   {0x2000, 0x200F},   {0x2028, 0x202F},
    {0x205F, 0x206F}, {0x3000, 0x3000}, {0x3164, 0x3164},   {0xFE00, 0xFE0E},   {0xFEFF, 0xFEFF},
    {0xFFA0, 0xFFA0}, {0xFFF9, 0xFFFB}, {0x1D173, 0x1D17A}, {0xE0000, 0xE0FFF},
};

// Marks that sit on the letter before them.
constexpr Range kMarks[] = {{0x0300, 0x036F}, {0x0483, 0x0489}, {0x1AB0, 0x1AFF}, {0x1DC0, 0x1DFF},
                            {0x20D0, 0x20FF}, {0x302A, 0x302F}, {0x3099, 0x309A}, {0xFE20, 0xFE2F}};

constexpr Range kRightToLeft[] = {
    {0x0590, 0x08FF}, {0xFB1D, 0xFDFF}, {0xFE70, 0xFEFE}, {0x10800, 0x10FFF}, {0x1E800, 0x1EFFF}};

// The scripts of South and South-East Asia and their neighbours, whose letters change shape or stack, and the
// Hangul letters that stack into a syllable with their neighbours (not the ones that stand alone, as in "ㅋㅋ").
constexpr Range kJoining[] = {{0x0900, 0x0DFF}, {0x0E00, 0x0FFF}, {0x1000, 0x109F}, {0x1100, 0x11FF},
                              {0x1700, 0x18AF}, {0x1900, 0x1AAF}, {0x1B00, 0x1CFF}, {0xA800, 0xA8FF},
                              {0xA900, 0xAAFF}, {0xABC0, 0xABFF}, {0xD7B0, 0xD7FF}, {0x11000, 0x11FFF}};

// Where emoji lie: the planes of pictures, and the symbols of the first plane that phones show as pictures.
constexpr Range kEmoji[] = {{0x1F000, 0x1FAFF}, {0x203C, 0x203C}, {0x2049, 0x2049}, {0x2122, 0x2122}, {0x2139, 0x2139},
                            {0x2194, 0x21AA},   {0x231A, 0x23FF}, {0x24C2, 0x24C2}, {0x25AA, 0x25FE}, {0x2600, 0x27BF},
                            {0x2934, 0x2935},   {0x2B05, 0x2B55}, {0x3030, 0x3030}, {0x303D, 0x303D}, {0x3297, 0x3299}};

std::optional<Undrawable> kindOf(char32_t c, const Font& font)
{
    if (isIn(kEmojiBuilders, c))
        return Undrawable::Emoji;
    if (isIn(kInvisible, c) || Font::isInvisible(c))
        return Undrawable::Invisible;
    if (isIn(kMarks, c))
        return Undrawable::Mark;
    if (isIn(kRightToLeft, c))
        return Undrawable::RightToLeft;
    if (isIn(kJoining, c))
        return Undrawable::Joining;
    if (c != kInvalidCharacter && font.canDraw(c))
        return std::nullopt;
    return isIn(kEmoji, c) ? Undrawable::Emoji : Undrawable::NoGlyph;
}

} // namespace

std::optional<UndrawableCharacter> findUndrawable(std::string_view text, std::string_view font)
{
    const Font& face = Font::get(font);
    for (const char32_t character : decodeUtf8(text)) {
        if (const std::optional<Undrawable> kind = kindOf(character, face))
            return UndrawableCharacter{character, *kind};
    }
    return std::nullopt;
}

} // namespace engine
