/*
 * Checks how a label measures, wraps, shrinks, colours and decodes its text. Sizes and line counts
 * are read straight after a setter, with no step or draw between, so layout has to be up to date
 * whenever it is asked for. Colours and missing glyphs are checked by counting pixels of a
 * captured frame and entries in the fixture's problems.
 */
#include "platform/engine/text/Label.h"

#include "platform/engine/render/Image.h"
#include "platform/engine/scene/Sprite.h"
#include "platform/engine/text/Utf8.h"
#include "support/engine/SceneFixture.h"

#include <algorithm>

using namespace engine;

namespace {

using LabelTest = SceneFixture;

TEST_F(LabelTest, SizeFollowsTextAndFontAtOnce)
{
    auto* label = make<Label>("Wave", kTitleFont, 20);
    const Size small = label->getSize();
    label->setFontSize(40);
    EXPECT_FLOAT_EQ(label->getSize().width, small.width * 2);
    label->setText("Wave\n웨이브");
    EXPECT_EQ(label->getLineCount(), 2);
    // Twice the font size and twice the lines make four times the first height.
    EXPECT_FLOAT_EQ(label->getBoundingBox().size.height, small.height * 4);
    EXPECT_TRUE(problems.empty());
}

TEST_F(LabelTest, WrapsBetweenWordsAndSplitsOnlyOverlongOnes)
{
    // The box is exactly as wide as "storm tower", so one more letter, as in "storm towers",
    // forces a second line. The double space at a break adds no width to either line, an empty
    // line between two breaks counts, and a word of twenty letters is cut because it has no space
    // to break at. The box height of 0 does not limit the lines.
    const float width = make<Label>("storm tower")->getSize().width;
    const std::pair<const char*, int> cases[] = {{"", 0},
                                                 {"storm tower", 1},
                                                 {"storm tower  storm tower", 2},
                                                 {"storm towers", 2},
                                                 {"stormtowerstormtower", 2},
                                                 {"a\n\nb", 3}};
    for (const auto& [text, lines] : cases) {
        auto* label = make<Label>(text);
        label->setBox({width, 0});
        EXPECT_EQ(label->getLineCount(), lines) << text;
        EXPECT_LE(label->getTextSize().width, width + 0.1f) << text;
    }
}

TEST_F(LabelTest, ShrinksToItsBoxAndGrowsBack)
{
    auto* label = make<Label>("Legendary equipment", TextStyle{.size = 40, .overflow = Overflow::Shrink});
    label->setBox({150, 100});
    // Shrink may still wrap, so two lines are left, while ShrinkLine below has to bring the same
    // text down to one.
    EXPECT_EQ(label->getLineCount(), 2);
    EXPECT_LE(label->getTextSize().width, 150);
    label->setOverflow(Overflow::ShrinkLine);
    EXPECT_EQ(label->getLineCount(), 1);
    EXPECT_LE(label->getTextSize().width, 150);
    label->setText("OK");
    // The shrunken size is not kept: a short text that fits gets the 40 of its style back, and the
    // label still measures as its box.
    EXPECT_EQ(label->getFittedFontSize(), 40);
    EXPECT_EQ(label->getSize(), Size(150, 100));
}

TEST_F(LabelTest, LettersAreTintedAndHiddenOneByOne)
{
    auto* label = scene->add<Label>("가HH", kTitleFont, 80);
    label->setPosition({360, 640});
    label->getLetter(0)->setColor(colors::kRed);
    label->setLetterColor(1, 1, colors::kGreen);
    label->getLetter(2)->setOpacity(0);
    EXPECT_EQ(label->getLetter(3), nullptr);

    const Image frame = engine.captureFrame();
    const auto pixelsOf = [&](Rgba color) { return std::count(frame.pixels.begin(), frame.pixels.end(), color); };
    EXPECT_GT(pixelsOf(colors::kRed), 500);
    EXPECT_GT(pixelsOf(colors::kGreen), 500);
    // White is the colour of untouched letters, so a count of 0 shows that the third letter is
    // hidden and that the other two are wholly tinted.
    EXPECT_EQ(pixelsOf(colors::kWhite), 0);
}

TEST_F(LabelTest, BadBytesAreHarmlessAndAMissingGlyphIsReportedOnce)
{
    // Seven bad bytes become seven invalid characters, one for each byte: an overlong pair, a
    // surrogate of three bytes and a Hangul syllable cut after two.
    EXPECT_EQ(decodeUtf8("a\xC0\xAF\xED\xA0\x80\xEA\xB0"), U"a" + std::u32string(7, kInvalidCharacter));
    EXPECT_EQ(encodeUtf8(decodeUtf8("aé가\U0001F600")), "aé가\U0001F600");

    EXPECT_EQ(scene->add<Label>("a\xFF\xEA\xB0")->getLetterCount(), 4);
    EXPECT_TRUE(problems.empty());
    // Two characters are counted as four letters here, and the same missing glyph twice, even
    // after a draw, is one problem.
    EXPECT_EQ(scene->add<Label>("\U0001F600\U0001F600")->getLetterCount(), 4);
    engine.draw();
    EXPECT_EQ(problems.size(), 1u);
}

// What a player typed may hold anything; what the fonts lack is shown as a box there, and is no fault of the game's.
TEST_F(LabelTest, ATypedLetterThatNoFontHasIsABoxAndNoFault)
{
    auto* typed = scene->add<Label>();
    // Set before the text arrives, because an untyped label reports a missing letter without
    // waiting for a draw, as the last lines show.
    typed->setTyped(true);
    typed->setText("\U0001F409");
    typed->setPosition({360, 640});
    const Image frame = engine.captureFrame();
    EXPECT_GT(std::count(frame.pixels.begin(), frame.pixels.end(), Rgba(colors::kWhite)), 20);
    EXPECT_TRUE(problems.empty());

    scene->add<Label>("\U0001F409");
    EXPECT_EQ(problems.size(), 1u);
}

} // namespace
