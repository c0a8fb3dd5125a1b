/*
 * Builds three small sheets and an index on disk, points the file search at them and checks how
 * many decoded sheets the picture library keeps. Pictures are read back by colour, so a wrong or
 * stale sheet shows as a wrong colour. The library and the search paths are global, and the
 * fixture puts both back.
 */
#include "platform/engine/render/PictureLibrary.h"

#include "platform/engine/render/SpriteFrame.h"
#include "platform/engine/services/Files.h"
#include "support/engine/SceneFixture.h"

using namespace engine;

namespace {

constexpr int kSheetSide = 32;
// 32 by 32 is 1024 pixels, each the size of one Rgba.
constexpr std::size_t kSheetBytes = kSheetSide * kSheetSide * sizeof(Rgba);
const Rgb kSheetColors[] = {colors::kRed, colors::kGreen, colors::kBlue};

// Three sheets of one colour each, with a picture on each and one whose sheet is missing.
class PictureLibraryTest : public SceneFixture {
protected:
    PictureLibraryTest()
    {
        Files::createDirectory(folder_ + "atlas");
        std::string index;
        for (int sheet = 0; sheet < 3; ++sheet) {
            const std::string name = "atlas/sheet" + std::to_string(sheet) + ".png";
            Image(kSheetSide, kSheetSide, kSheetColors[sheet]).savePng(folder_ + name);
            // An index line holds the picture's name, its sheet and its rectangle, divided by
            // tabs. The rectangle starts at 4, 4 and is 8 by 8, well inside the sheet.
            index += "p" + std::to_string(sheet) + ".png\t" + name + "\t4 4 8 8\t0 0 0 0\t1\n";
        }
        index += "lost.png\tatlas/lost.png\t0 0 8 8\t0 0 0 0\t1\n";
        Files::write(folder_ + "atlas/index.txt", index);
        Files::setSearchPaths({folder_});
        // Comes after the index is written and the paths are set, so the library starts afresh
        // with this folder.
        PictureLibrary::get().reset();
    }

    ~PictureLibraryTest() override
    {
        // Restored before the reset, so that the library does not come back to the test's folder.
        Files::setSearchPaths(searchPaths_);
        PictureLibrary::get().reset();
    }

    static Rgb colorOf(int sheet)
    {
        // Reading pixels is what needs the sheet decoded. The point 3, 3 lies inside the 8 by 8
        // picture.
        return SpriteFrame::load("p" + std::to_string(sheet) + ".png").readPixels().at(3, 3).rgb();
    }

private:
    const std::string folder_ = Files::writablePath() + "sheets/";
    // Initialized before the constructor's body changes the paths, so it holds the earlier ones.
    const std::vector<std::string> searchPaths_ = Files::searchPaths();
};

TEST_F(PictureLibraryTest, SheetsBeyondTheBudgetAreDroppedAndDecodedAgainWhenNeeded)
{
    PictureLibrary& library = PictureLibrary::get();
    library.setSheetBudget(kSheetBytes * 2);
    for (int sheet = 0; sheet < 3; ++sheet)
        EXPECT_EQ(colorOf(sheet), kSheetColors[sheet]);
    EXPECT_EQ(library.decodedSheetBytes(), kSheetBytes * 2);

    // The first sheet was the least recently used and went; its picture still comes out right, within the budget.
    EXPECT_EQ(colorOf(0), kSheetColors[0]);
    EXPECT_EQ(library.decodedSheetBytes(), kSheetBytes * 2);
    // Sheet 0 took the place of sheet 1, so 2 is still there and 1 has to be decoded once more.
    EXPECT_EQ(colorOf(2), kSheetColors[2]);
    EXPECT_EQ(colorOf(1), kSheetColors[1]);

    // Even a budget smaller than one sheet keeps the sheet in use.
    library.setSheetBudget(1);
    EXPECT_EQ(colorOf(2), kSheetColors[2]);
    EXPECT_EQ(library.decodedSheetBytes(), kSheetBytes);
    EXPECT_TRUE(problems.empty());
}

TEST_F(PictureLibraryTest, AMissingSheetIsReportedOnceHoweverOftenItsPictureIsAsked)
{
    // With so small a budget the other sheets keep pushing each other out between the requests.
    // The failure must be remembered all the same, and the picture reads as empty pixels.
    PictureLibrary::get().setSheetBudget(1);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(SpriteFrame::load("lost.png").readPixels().at(0, 0), Rgba());
        colorOf(i);
    }
    EXPECT_EQ(problems.size(), 1u);
}

} // namespace
