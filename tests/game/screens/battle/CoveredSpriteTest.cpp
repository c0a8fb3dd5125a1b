#include "game/screens/battle/CoveredSprite.h"

#include "platform/engine/render/Image.h"
#include "platform/engine/scene/ColorRect.h"
#include "support/engine/SceneFixture.h"

using namespace engine;

namespace {

class CoveredSpriteTest : public SceneFixture {
protected:
    Rgb colorAt(int x, int y)
    {
        const Image frame = engine.captureFrame();
        return frame.at(x, frame.height - 1 - y).rgb();
    }
};

// The cover draws nothing at all, so whatever the picture leaves out stays black.
TEST_F(CoveredSpriteTest, APictureLeavesOutOnlyWhatAShownOpaqueUprightCoverHides)
{
    auto* picture = scene->add<CoveredSprite>(SpriteFrame::fromPixels(Image(100, 100, colors::kRed)));
    picture->setAnchor({});
    picture->setScale(2);
    Node* cover = scene->add<Node>();
    cover->setSize({40, 40});
    cover->setPosition({60, 60});
    picture->addCover(cover);

    EXPECT_EQ(colorAt(80, 80), colors::kBlack);
    EXPECT_EQ(colorAt(59, 80), colors::kRed);
    EXPECT_EQ(colorAt(80, 100), colors::kRed);

    const std::function<void()> seeThrough[] = {
        [&] { cover->setVisible(false); },
        [&] { cover->setOpacity(254); },
        [&] { cover->setRotation(10); },
        [&] { cover->removeFromParent(); },
    };
    for (const auto& change : seeThrough) {
        change();
        EXPECT_EQ(colorAt(80, 80), colors::kRed);
        cover->setVisible(true);
        cover->setOpacity(255);
        cover->setRotation(0);
        if (!cover->getParent())
            scene->addChild(cover);
    }
    EXPECT_EQ(colorAt(80, 80), colors::kBlack);
}

TEST_F(CoveredSpriteTest, TheClearMiddleOfARingIsFoundAndLeftOut)
{
    Image ring(60, 40, colors::kWhite);
    for (int y = 10; y < 30; ++y) {
        for (int x = 15; x < 45; ++x)
            ring.at(x, y) = Rgba(255, 255, 255, 0);
    }
    const SpriteFrame frame = SpriteFrame::fromPixels(ring);
    const Rect middle = findClearMiddle(frame);
    EXPECT_FALSE(middle.size.isEmpty());
    // Within the clearing, with a pixel to spare on each side.
    const Rect spared(16.f / 60, 11.f / 40, 28.f / 60, 18.f / 40);
    EXPECT_GE(middle.minX(), spared.minX() - 1e-6f);
    EXPECT_GE(middle.minY(), spared.minY() - 1e-6f);
    EXPECT_LE(middle.maxX(), spared.maxX() + 1e-6f);
    EXPECT_LE(middle.maxY(), spared.maxY() + 1e-6f);
    EXPECT_TRUE(findClearMiddle(SpriteFrame::fromPixels(Image(60, 40, colors::kWhite))).size.isEmpty());

    scene->add<ColorRect>(colors::kBlue, Size(60, 40));
    auto* picture = scene->add<CoveredSprite>(frame);
    picture->setAnchor({});
    picture->setClearPart(middle);
    EXPECT_EQ(colorAt(30, 20), colors::kBlue);
    EXPECT_EQ(colorAt(5, 5), colors::kWhite);
    EXPECT_EQ(colorAt(30, 35), colors::kWhite);
}

} // namespace
