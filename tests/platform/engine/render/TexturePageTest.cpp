/*
 * Fills one page with generated pictures until it refuses one, checking each placement against all
 * earlier ones. Placements are fractions of the page, so each box must lie within 0 to 1 and the
 * summed areas give the share covered. The same page is then emptied and must accept a picture
 * again.
 */
#include "platform/engine/render/TexturePage.h"

#include "support/engine/SceneFixture.h"

#include <random>

using namespace engine;

namespace {

struct Box {
    float left, top, right, bottom;
    bool overlaps(const Box& other) const
    {
        // Strict comparisons let boxes share an edge: one that ends at 0.25 does not overlap one
        // that starts there.
        return left < other.right && other.left < right && top < other.bottom && other.top < bottom;
    }
};

// Pictures of mixed sizes, as a screen brings them: a few tall panels among many icons and glyphs.
std::vector<Ref<Texture>> mixedPictures(int count)
{
    // The seed is fixed, so every call begins the same sequence, and mixedPictures(1)[0] has the
    // size of the first of the 4000.
    std::mt19937 chance(7);
    std::vector<Ref<Texture>> pictures;
    for (int i = 0; i < count; ++i) {
        const bool isPanel = i % 25 == 0;
        const int width = isPanel ? 700 : std::uniform_int_distribution(10, 160)(chance);
        const int height =
            isPanel ? std::uniform_int_distribution(300, 900)(chance) : std::uniform_int_distribution(10, 160)(chance);
        pictures.push_back(make<Texture>(Texture::Description{
            .width = width, .height = height, .readPixels = [=] { return Image(width, height); }}));
    }
    return pictures;
}

class TexturePageTest : public SceneFixture {
protected:
    TexturePageTest() { engine.draw(); }
};

TEST_F(TexturePageTest, MixedPicturesFillMostOfThePageWithoutOverlapping)
{
    TexturePage page;
    std::vector<Box> boxes;
    float covered = 0;
    // The loop has to end through the break: only then does covered describe a full page.
    for (const Ref<Texture>& picture : mixedPictures(4000)) {
        if (!page.add(*picture, 0))
            break;
        const Texture::Placement& place = picture->placement(0);
        ASSERT_TRUE(page.holds(place));
        const Box box{place.topLeft.x, place.topLeft.y, place.topLeft.x + place.extent.x,
                      place.topLeft.y + place.extent.y};
        EXPECT_TRUE(box.left >= 0 && box.top >= 0 && box.right <= 1 && box.bottom <= 1);
        for (const Box& other : boxes)
            ASSERT_FALSE(box.overlaps(other)) << "picture " << boxes.size();
        boxes.push_back(box);
        covered += place.extent.x * place.extent.y;
    }
    // Only a full page refuses a picture.
    EXPECT_GT(covered, 0.75f);
    EXPECT_GE(page.coverage(), covered);

    page.empty();
    EXPECT_FALSE(page.holds(mixedPictures(1)[0]->placement(0)));
    EXPECT_EQ(page.coverage(), 0.0f);
    EXPECT_TRUE(page.add(*mixedPictures(1)[0], 0));
}

} // namespace
