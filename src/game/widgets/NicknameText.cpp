#include "game/widgets/NicknameText.h"

#include "game/data/TextFormat.h"
#include "platform/engine/text/Drawability.h"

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

// A character that no font has can only be named by its number.
constexpr const char* kNoGlyphText = "NICKNAME_NO_GLYPH";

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
    for (const KindText& text : kKindTexts) {
        if (text.kind == found->kind)
            return uiText(text.key);
    }
    return uiText(kNoGlyphText, formatText("U+%04X", unsigned(found->character)));
}
