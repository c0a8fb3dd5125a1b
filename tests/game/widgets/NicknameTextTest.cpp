#include "game/widgets/NicknameText.h"

#include "game/data/TextFormat.h"
#include "support/game/WidgetFixture.h"

using NicknameTextTest = WidgetFixture;

TEST_F(NicknameTextTest, ANameIsShownAsTypedOrAsAStandInThatNoNameCanBe)
{
    for (const char* drawn : {"José", "용사김철수", "★별빛", "Human"})
        EXPECT_EQ(shownNickname(drawn), drawn);
    const std::string standIn = uiText("NICKNAME_NOT_SHOWN");
    EXPECT_NE(standIn.find(' '), std::string::npos);
    // One undrawable character replaces the whole name, even where the rest, such as Dragon, could
    // be drawn.
    for (const char* undrawn : {"🐉🔥Dragon😀", "مرحبا", "a\nb", "中文"})
        EXPECT_EQ(shownNickname(undrawn), standIn) << undrawn;
}

TEST_F(NicknameTextTest, TheRefusalNamesTheKindOrTheNumberOfWhatCannotBeUsed)
{
    EXPECT_FALSE(undrawableInNickname("Zoë"));
    EXPECT_EQ(undrawableInNickname("🐉Dragon"), uiText("NICKNAME_NO_EMOJI"));
    EXPECT_EQ(undrawableInNickname("שלום"), uiText("NICKNAME_NO_RIGHT_TO_LEFT"));
    EXPECT_EQ(undrawableInNickname("Jose\u0301"), uiText("NICKNAME_NO_MARK"));
    EXPECT_EQ(undrawableInNickname("\u200Bghost"), uiText("NICKNAME_NO_INVISIBLE"));
    EXPECT_EQ(undrawableInNickname("नमस्ते"), uiText("NICKNAME_NO_JOINING"));
    const std::optional<std::string> ideograph = undrawableInNickname("용中");
    ASSERT_TRUE(ideograph);
    EXPECT_NE(ideograph->find("U+4E2D"), std::string::npos) << *ideograph;
}

TEST_F(NicknameTextTest, ChineseCharactersAreRefusedByTheirScriptWithTheNumberOfTheFirstOne)
{
    EXPECT_EQ(undrawableInNickname("용龙"), uiText("NICKNAME_NO_CHINESE", "U+9F99"));
    // The character here lies beyond U+FFFF, so the number has to come from the whole code point,
    // not from a 16-bit half.
    EXPECT_EQ(undrawableInNickname("Ace𠀀"), uiText("NICKNAME_NO_CHINESE", "U+20000"));
    // A character that the fonts lack outside that script is still named by its number alone.
    EXPECT_EQ(undrawableInNickname("ሀ"), uiText("NICKNAME_NO_GLYPH", "U+1200"));
}
