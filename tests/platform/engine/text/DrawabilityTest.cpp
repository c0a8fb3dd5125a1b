/*
 * Checks findUndrawable, which looks through a text for a character that cannot be drawn and
 * returns it with the reason, or nothing when the whole text can be shown. A table of texts is run
 * with the default fonts, then single names are tried against one font at a time. The scene
 * fixture supplies the fonts and the list of problems.
 */
#include "platform/engine/text/Drawability.h"

#include "platform/engine/text/Utf8.h"
#include "support/engine/SceneFixture.h"

using namespace engine;

namespace {

using DrawabilityTest = SceneFixture;

struct Case {
    const char* text;
    std::optional<UndrawableCharacter> expected;
};

constexpr UndrawableCharacter at(char32_t character, Undrawable kind)
{
    return {character, kind};
}

TEST_F(DrawabilityTest, NamesAreDrawnTrulyOrTheFirstCulpritIsNamed)
{
    using enum Undrawable;
    // With several culprits the first in reading order counts: the dragon U+1F409 is named, not
    // the fire after it. A mark that follows a drawable character is itself the culprit, so ♥ with
    // U+FE0F yields 0xFE0F, while ❤ with it yields the heart 0x2764.
    const Case cases[] = {
        {"", std::nullopt},
        {"Dragon", std::nullopt},
        {"용사김철수", std::nullopt},
        {"José", std::nullopt},
        {"Zoë_Ångström", std::nullopt},
        {"Łódź", at(0x017A, NoGlyph)},
        {"★별빛", std::nullopt},
        {"🐉🔥Dragon😀", at(0x1F409, Emoji)},
        {"Dragon😀", at(0x1F600, Emoji)},
        {"❤️", at(0x2764, Emoji)},
        {"♥\uFE0F", at(0xFE0F, Emoji)},
        {"مرحبا", at(0x0645, RightToLeft)},
        {"שלום", at(0x05E9, RightToLeft)},
        {"नमस्ते", at(0x0928, Joining)},
        {"สวัสดี", at(0x0E2A, Joining)},
        {"👨\u200D👩\u200D👧", at(0x1F468, Emoji)},
        {"\U0001F1F0\U0001F1F7", at(0x1F1F0, Emoji)},
        {"1\uFE0F\u20E3", at(0xFE0F, Emoji)},
        {"#\u20E3", at(0x20E3, Emoji)},
        {"ㅋㅋ루피", std::nullopt},
        {"가갂", at(0xAC02, NoGlyph)},
        {"\u1112\u1161\u11AB", at(0x1112, Joining)},
        {"Jose\u0301", at(0x0301, Mark)},
        {"Ива\u0483н", at(0x0483, Mark)},
        {"a\tb", at(U'\t', Invisible)},
        {"a\nb", at(U'\n', Invisible)},
        {"bell\a", at(0x07, Invisible)},
        {"\u200Bghost", at(0x200B, Invisible)},
        {"\u202Eevil", at(0x202E, Invisible)},
        {"\u3164", at(0x3164, Invisible)},
        {"a\u200Db", at(0x200D, Invisible)},
        {"♥\uFE0E", at(0xFE0E, Invisible)},
        {"\u3000\u3000", at(0x3000, Invisible)},
        {"a\u00A0b", at(0xA0, Invisible)},
        {"a\u2003b", at(0x2003, Invisible)},
        {"中文", at(0x4E2D, NoGlyph)},
        {"bad\xFF", at(kInvalidCharacter, NoGlyph)},
    };
    for (const auto& [text, expected] : cases) {
        const std::optional<UndrawableCharacter> found = findUndrawable(text);
        // Has to be an ASSERT, since the lines below dereference found, which must not happen when
        // it is empty.
        ASSERT_EQ(found.has_value(), expected.has_value()) << text;
        if (expected) {
            EXPECT_EQ(found->character, expected->character) << text;
            EXPECT_EQ(found->kind, expected->kind) << text;
        }
    }
    // Asking about a text is a plain question, so a missing glyph adds nothing to problems here.
    EXPECT_TRUE(problems.empty());
}

TEST_F(DrawabilityTest, TheBodyFontAloneLacksTheAccentsThatTheTitleFontHas)
{
    EXPECT_FALSE(findUndrawable("José", kTitleFont));
    ASSERT_TRUE(findUndrawable("José", kBodyFont));
    EXPECT_EQ(findUndrawable("José", kBodyFont)->character, U'é');
    EXPECT_FALSE(findUndrawable("용사", kBodyFont));
}

} // namespace
