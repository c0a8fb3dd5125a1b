/*
 * Decides whether a nickname can be drawn and, if not, which message explains why. Both functions
 * ask findUndrawable about the same title font, so a name that one accepts is shown unchanged by
 * the other. The refusal tries the known kinds first and falls back on the character's number.
 */
#include "game/widgets/NicknameText.h"

#include "game/data/TextFormat.h"
#include "platform/engine/text/Drawability.h"

#include <algorithm>

namespace {

using engine::Undrawable;

struct KindText {
    Undrawable kind;
    const char* key;
};

constexpr KindText kKindTexts[] = {
    {Undrawable::Emoji, "NICKNAME_NO_EMOJI"},     {Undrawable::Invisible, "NICKNAME_NO_INVISIBLE"},
    {Undrawable::Mark, "NICKNAME_NO_MARK"},       {Undrawable::RightToLeft, "NICKNAME_NO_RIGHT_TO_LEFT"},
    {Undrawable::Joining, "NICKNAME_NO_JOINING"},
};

// The fonts hold no Chinese characters: the refusal names the script, with the number of the character it met.
struct Range {
    char32_t first;
    char32_t last;
};

// Both bounds belong to a range: U+4E2D lies in 0x4E00 to 0x9FFF and counts as Chinese.
constexpr Range kChineseCharacters[] = {
    {0x2E80, 0x2FDF}, {0x3400, 0x4DBF}, {0x4E00, 0x9FFF}, {0xF900, 0xFAFF}, {0x20000, 0x3FFFF}};
constexpr const char* kChineseText = "NICKNAME_NO_CHINESE";

// Any other character that no font has can only be named by its number.
constexpr const char* kNoGlyphText = "NICKNAME_NO_GLYPH";

bool isChineseCharacter(char32_t c)
{
    return std::ranges::any_of(kChineseCharacters,
                               [c](const Range& range) { return c >= range.first && c <= range.last; });
}

} // namespace

std::string shownNickname(const std::string& nickname)
{
    return engine::findUndrawable(nickname, engine::kTitleFont) ? uiText("NICKNAME_NOT_SHOWN") : nickname;
}

std::optional<std::string> undrawableInNickname(const std::string& nickname)
{
    const std::optional<engine::UndrawableCharacter> found = engine::findUndrawable(nickname, engine::kTitleFont);
    if (!found)
        return std::nullopt;
    // A kind without an entry here falls through to the message with the number.
    for (const KindText& text : kKindTexts) {
        if (text.kind == found->kind)
            return uiText(text.key);
    }
    // Pads to at least four digits: 0xE9 gives U+00E9, while 0x20000 gives U+20000.
    const std::string number = formatText("U+%04X", unsigned(found->character));
    return uiText(isChineseCharacter(found->character) ? kChineseText : kNoGlyphText, number);
}
