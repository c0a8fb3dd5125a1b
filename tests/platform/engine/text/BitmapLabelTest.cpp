/*
 * Checks labels whose letters are cut from the equal cells of a picture. A small sheet with one
 * colour per cell shows in a captured frame which cell was drawn where; other tests compare sizes,
 * which must be right before anything is drawn. Fonts also come from description files, written
 * here in sound and broken forms. The last test puts sprites and labels together and limits the
 * draw calls.
 */
#include "platform/engine/text/BitmapLabel.h"

#include "platform/engine/actions/Actions.h"
#include "platform/engine/render/Image.h"
#include "platform/engine/scene/Sprite.h"
#include "platform/engine/services/Files.h"
#include "support/engine/SceneFixture.h"
#include "support/engine/ShippedPictures.h"

using namespace engine;

namespace {

using BitmapLabelTest = SceneFixture;

constexpr Size kCell{10, 10};

// Two cells by two: "0" red, "1" green, "2" blue, "3" yellow.
BitmapFont fourColours()
{
    const Rgba colours[] = {Rgb(255, 0, 0), Rgb(0, 255, 0), Rgb(0, 0, 255), Rgb(255, 255, 0)};
    Image sheet(20, 20);
    // Integer division picks the cell, row by row from the top left: (15, 5) gives 0 * 2 + 1,
    // green, and (5, 15) gives 1 * 2 + 0, blue.
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 20; ++x)
            sheet.at(x, y) = colours[y / 10 * 2 + x / 10];
    return BitmapFont(SpriteFrame::fromPixels(sheet), kCell, "0123");
}

std::string writeDescription(const std::string& name, std::string_view text)
{
    const std::string path = Files::writablePath() + name;
    Files::write(path, text);
    return path;
}

TEST_F(BitmapLabelTest, LettersComeFromTheirCellsLineByLine)
{
    auto* label = scene->add<BitmapLabel>("30\n 2", fourColours());
    label->setAnchor({});
    label->setPosition({100, 100});
    EXPECT_EQ(label->getSize(), Size(20, 20));
    EXPECT_EQ(label->getLineCount(), 2);

    const Image frame = engine.captureFrame();
    // Rows of the captured image run down from the top while scene positions run up, so y is
    // flipped.
    const auto at = [&](int x, int y) { return frame.at(x, frame.height - 1 - y); };
    EXPECT_EQ(at(105, 115), Rgba(Rgb(255, 255, 0)));
    EXPECT_EQ(at(115, 115), Rgba(Rgb(255, 0, 0)));
    EXPECT_EQ(at(115, 105), Rgba(Rgb(0, 0, 255)));
    // The space before the 2 is not among the font's letters, yet it takes a cell's width, draws
    // nothing and is not reported as missing.
    EXPECT_NE(at(105, 105), Rgba(Rgb(255, 0, 0)));
    EXPECT_TRUE(problems.empty());
}

TEST_F(BitmapLabelTest, SizeAndBoundsFollowTheTextAtOnce)
{
    auto* label = scene->add<BitmapLabel>("0123", fourColours());
    label->setPosition({200, 300});
    EXPECT_EQ(label->getBoundingBox(), Rect(180, 295, 40, 10));
    // The default anchor is the centre, so the label grows evenly about (200, 300): 20 by 20 now
    // starts at (190, 290).
    label->setText("12\n3");
    EXPECT_EQ(label->getBoundingBox(), Rect(190, 290, 20, 20));
    label->setText("");
    EXPECT_EQ(label->getSize(), Size(0, 0));
    EXPECT_EQ(label->getLineCount(), 0);

    auto* copy = static_cast<BitmapLabel*>(label->clone());
    label->setText("0");
    EXPECT_EQ(copy->getSize(), Size(0, 0));
}

TEST_F(BitmapLabelTest, AMissingLetterIsReportedOnceAndTakesNoRoom)
{
    auto* label = scene->add<BitmapLabel>("1x1", fourColours());
    EXPECT_EQ(label->getSize(), Size(20, 10));
    // The byte FF can't occur in UTF-8. It takes no room either, which leaves the width of the 2
    // alone.
    label->setText("x2\xFF");
    EXPECT_EQ(label->getSize(), Size(10, 10));
    engine.draw();
    ASSERT_EQ(problems.size(), 2u); // the letter x and the bad byte, each once
    EXPECT_NE(problems[0].find("x"), std::string::npos);
}

TEST_F(BitmapLabelTest, ADescriptionNamesTheSheetAndABrokenOneIsReportedWithItsLine)
{
    const std::vector<std::string> pictures = battlePictures();
    ASSERT_FALSE(pictures.empty());
    const Size side = SpriteFrame::load(pictures[0]).getSize();
    // Cells of half the picture's width and height make two by two, so four letters in a row are
    // twice as wide as the picture and half as high. A comment may fill a line or follow a value.
    const std::string good = writeDescription(
        "good.font", "# score digits\npicture " + pictures[0] + "\ncell " + std::to_string(side.width / 2) + " " +
                         std::to_string(side.height / 2) + "  # two by two\ncharacters 0123\n");
    auto* label = make<BitmapLabel>("3210", good);
    EXPECT_EQ(label->getSize(), Size(side.width * 2, side.height / 2));
    EXPECT_TRUE(problems.empty());

    // The first case lacks the cell's height, the second has no characters line, and the third
    // starts with an unknown word. A label is still made each time, with no size.
    const std::pair<std::string, const char*> broken[] = {
        {"picture " + pictures[0] + "\ncell 24\n", ":2:"},
        {"picture " + pictures[0] + "\ncell 24 32\n", "needs"},
        {"colour red\n", ":1:"},
    };
    int number = 0;
    for (const auto& [text, where] : broken) {
        problems.clear();
        // Each text gets a file name of its own, so the path in the message shows which
        // description it is about.
        const std::string path = writeDescription("broken" + std::to_string(++number) + ".font", text);
        EXPECT_EQ(make<BitmapLabel>("", path)->getSize(), Size(0, 0)) << text;
        ASSERT_FALSE(problems.empty()) << text;
        EXPECT_NE(problems[0].find(path), std::string::npos) << problems[0];
        EXPECT_NE(problems[0].find(where), std::string::npos) << problems[0];
    }
    problems.clear();
    make<BitmapLabel>("1", Files::writablePath() + "absent.font");
    EXPECT_EQ(problems.size(), 2u);
}

// Writes a number with the digits 0 to 3, the only letters these fonts have: 370 becomes 11302.
// Zero still gives one digit, because the loop also runs while the string is empty. The number
// must not be negative.
std::string inBaseFour(int number)
{
    std::string digits;
    for (; number > 0 || digits.empty(); number /= 4)
        digits.insert(digits.begin(), char('0' + number % 4));
    return digits;
}

// What a crowded battle shows: its pictures, moving, with score numbers drawn from a sheet in their atlas.
TEST_F(BitmapLabelTest, AThousandMovingSpritesAndAHundredSuchLabelsTakeAtMostFiveDrawCalls)
{
    const std::vector<std::string> pictures = battlePictures();
    ASSERT_GT(pictures.size(), 100u);
    const SpriteFrame sheet = SpriteFrame::load(pictures[0]);
    // The font cuts its letters out of the first battle picture itself, so labels and sprites can
    // draw from the same texture.
    const BitmapFont font(sheet, sheet.getSize() / 2, "0123");
    ASSERT_TRUE(font.findLetter('3'));

    for (int i = 0; i < 1000; ++i) {
        Node* sprite = scene->add<Sprite>(pictures[i % pictures.size()]);
        sprite->setPosition({float(i % 720), float(i * 7 % 1280)});
        sprite->runAction(act::forever(act::sequence({act::moveBy(0.25f, {40, -20}), act::moveBy(0.25f, {-40, 20})})));
        // Every tenth sprite carries a label as its child, which scatters the labels among the
        // sprites. If they needed a texture of their own, drawing would have to switch back and
        // forth far more than five times.
        if (i % 10 == 0)
            sprite->add<BitmapLabel>(inBaseFour(i * 37), font)->setScale(0.2f);
    }
    step(20);
    engine.draw();
    EXPECT_LE(engine.getDrawCallCount(), 5);
    EXPECT_TRUE(problems.empty());
}

} // namespace
