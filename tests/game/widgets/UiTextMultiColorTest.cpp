/*
 * Checks how runs written as `&&number:colour:text&&` become plain text with a colour for each
 * letter. One object takes all the markups in turn, so colours left over from the last one would
 * show up as well.
 */
#include "game/widgets/UiTextMultiColor.h"

#include "platform/engine/text/Label.h"
#include "platform/engine/ui/Text.h"
#include "support/game/WidgetFixture.h"

using UiTextMultiColorTest = WidgetFixture;

TEST_F(UiTextMultiColorTest, ColoursTheLettersOfRuns)
{
    struct Case {
        const char* markup;
        const char* shown;
        const char* colors; // a letter each: red, sky or the default
    };
    // The text may itself hold a colon, a number used before gives no second coloured run, an
    // unknown @name keeps the default colour, and what does not fit the form stays as typed.
    const Case cases[] = {
        {"&&00:@sky:15&& left", "15 left", "ss....."},
        {"남은 &&00:#FF 00 00:1:3&&초", "남은 1:3초", "...rrr."},
        {"&&01:ff0000:3&&/&&02:ff0000:3&&", "3/3", "r.r"},
        {"&&01:ff0000:3&&/&&01:ff0000:3&&", "3/3", "r.."},
        {"&&00:@NO_SUCH:x&&", "x", "."},
        {"&&00:ff0000:x&& &&&", "x &&&", "r...."},
        {"&&00::xy&&", "&&00::xy&&", ".........."},
        {"&&0:f00:x&&", "&&0:f00:x&&", "..........."},
    };
    const std::map<char, engine::Rgb> palette = {
        {'r', engine::colors::kRed}, {'s', engine::Rgb::hex(0x5cc2ff)}, {'.', engine::Rgb::hex(0x102030)}};

    show(R"(<text name="text" color="#102030"/>)");
    auto* text = find<engine::ui::Text>("text");
    UiTextMultiColor colored(text);
    for (const Case& test : cases) {
        colored.SetString(test.markup);
        // Stops here on a wrong text, since the letter numbers below would no longer fit it.
        ASSERT_EQ(text->getText(), test.shown);
        for (int letter = 0; test.colors[letter]; ++letter)
            EXPECT_EQ(text->getLabel()->getLetterColor(letter), palette.at(test.colors[letter])) << test.markup;
    }

    colored.SetString("&&00:ff0000:x&& &&broken&&");
    EXPECT_EQ(text->getText(), "x broken");
    EXPECT_NE(takeProblems(), "");
}
