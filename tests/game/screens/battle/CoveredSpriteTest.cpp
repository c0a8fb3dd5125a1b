/*
 * Reads back drawn pixels to check that a CoveredSprite leaves out the part of its picture under a
 * cover node, and draws it again when the cover stops hiding it.
 */
#include "game/screens/battle/CoveredSprite.h"

#include "platform/engine/render/Image.h"
#include "support/engine/SceneFixture.h"

using namespace engine;

namespace {

class CoveredSpriteTest : public SceneFixture {
protected:
    Rgb colorAt(int x, int y)
    {
        const Image frame = engine.captureFrame();
        // Rows of the captured image run from the top, while the tests count y from the bottom.
        return frame.at(x, frame.height - 1 - y).rgb();
    }
};

// The cover draws nothing at all, so whatever the picture leaves out stays black.
TEST_F(CoveredSpriteTest, APictureLeavesOutOnlyWhatAShownOpaqueUprightCoverHides)
{
    auto* picture = scene->add<CoveredSprite>(SpriteFrame::fromPixels(Image(100, 100, colors::kRed)));
    picture->setAnchor({});
    // The scaled picture fills 0 to 200 and the cover 60 to 100, so the two differ in scale and
    // the cover lies well inside.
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
    // Each change is undone before the next, so that it alone uncovers the picture.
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

} // namespace
