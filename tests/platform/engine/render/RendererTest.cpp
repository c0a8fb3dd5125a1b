/*
 * Draws small scenes off a generated atlas and checks single pixels, whole frames and the number
 * of draw calls. Colours are chosen so that a wrong pixel names its cause: green surrounds the
 * test picture, and black is an empty frame. The later tests use the shipped pictures to check
 * batching and the leaving out of clear pixels on real content. Each captured frame is drawn anew,
 * so changes to a node show at the next capture.
 */
#include "platform/engine/render/Renderer.h"

#include "platform/engine/actions/Actions.h"
#include "platform/engine/render/PictureLibrary.h"
#include "platform/engine/render/Shader.h"
#include "platform/engine/scene/Canvas.h"
#include "platform/engine/scene/ClipNode.h"
#include "platform/engine/scene/ColorRect.h"
#include "platform/engine/scene/DrawNode.h"
#include "platform/engine/scene/ParticleSystem.h"
#include "platform/engine/scene/ProgressSprite.h"
#include "platform/engine/scene/Scale9Sprite.h"
#include "platform/engine/scene/ShatterSprite.h"
#include "platform/engine/services/Files.h"
#include "platform/engine/text/Label.h"
#include "support/engine/SceneFixture.h"
#include "support/engine/ShippedPictures.h"

using namespace engine;
using namespace engine::colors;

namespace engine {
// GoogleTest finds this by argument-dependent lookup, so it must stand in the namespace of Rgb.
// The casts print the channels as numbers.
void PrintTo(Rgb color, std::ostream* out)
{
    *out << int(color.r) << ',' << int(color.g) << ',' << int(color.b);
}
} // namespace engine

namespace {

// Draws from a small atlas of its own, whose one picture is 20 points square: red above, blue below.
class RendererTest : public SceneFixture {
protected:
    RendererTest()
    {
        // Green fills everything around the picture, so sampling past its edge would show at once.
        Image atlas(64, 64, kGreen);
        // The picture takes 40 by 40 pixels from 8, 8: twenty rows of red, then twenty of blue.
        for (int y = 0; y < 40; ++y)
            std::fill_n(&atlas.at(8, 8 + y), 40, y < 20 ? kRed : kBlue);
        Files::createDirectory(folder_ + "atlas");
        atlas.savePng(folder_ + "atlas/test.png");
        // The last value, 2, is the pixels to a point, which makes 40 pixels 20 points.
        Files::write(folder_ + "atlas/index.txt", "sprite/flag.png\tatlas/test.png\t8 8 40 40\t4 12 4 4\t2\n");
        // The shipped folders stay in the list, so that tests can still find the game's own files.
        Files::setSearchPaths({folder_, "res/", "res/sprite/"});
        PictureLibrary::get().reset();
    }

    ~RendererTest() override
    {
        Files::setSearchPaths(searchPaths_);
        PictureLibrary::get().reset();
    }

    // Fills the square from (0, 0) to (100, 100).
    template <class T>
    T* addFlag()
    {
        T* sprite = scene->add<T>("flag.png");
        // With the anchor at its corner the sprite's position, the origin, is its lower left.
        sprite->setAnchor({});
        sprite->setSize({100, 100});
        return sprite;
    }

    Rgb colorAt(int x, int y)
    {
        const Image frame = engine.captureFrame();
        // Image rows run downwards and the scene's y upwards, so y 0 is the last row.
        return frame.at(x, frame.height - 1 - y).rgb();
    }

private:
    // Declared with their values so that both are ready before the constructor's body runs, the
    // paths as they were before the test.
    const std::string folder_ = Files::writablePath() + "pictures/";
    const std::vector<std::string> searchPaths_ = Files::searchPaths();
};

TEST_F(RendererTest, APathResolvesAsFrameOrFileAndAMissingOneIsReportedOnce)
{
    for (const char* path : {"flag.png", "sprite/flag.png", "res/sprite/flag.png"})
        EXPECT_EQ(SpriteFrame::load(path).getSize(), Size(20, 20)) << path;
    // Asked for by its own path the atlas is a plain picture of 64 points, not scaled by the
    // index.
    EXPECT_EQ(SpriteFrame::load("atlas/test.png").getSize(), Size(64, 64));
    // The pixels read back number one to a point, so row 19 is the last of 20 and blue. In the
    // atlas itself, the picture's row 19 is still red.
    EXPECT_EQ(SpriteFrame::load("flag.png").readPixels().at(0, 19), Rgba(kBlue));

    scene->add<Sprite>("absent.png");
    // Another kind of node asks for the same absent picture, and the count of problems stays at
    // one.
    scene->add<Scale9Sprite>("absent.png", Size(50, 50));
    engine.draw();
    EXPECT_EQ(problems.size(), 1u);
}

TEST_F(RendererTest, SpritesStandUprightWithoutBleedingAndSlicesKeepTheirBorders)
{
    auto* sprite = addFlag<Sprite>();
    // The outermost pixels are tested, as there filtering would mix in the green of the atlas
    // first.
    EXPECT_EQ(colorAt(0, 99), kRed);
    EXPECT_EQ(colorAt(99, 0), kBlue);
    sprite->setFlippedY(true);
    EXPECT_EQ(colorAt(0, 99), kBlue);

    addFlag<Scale9Sprite>();
    // Stretched as a whole, the red would reach down to y 50. With the top border kept at its size
    // it ends 10 points down, at y 90, so 92 is red and 85 is blue.
    EXPECT_EQ(colorAt(50, 92), kRed);
    EXPECT_EQ(colorAt(50, 85), kBlue);
}

TEST_F(RendererTest, OpacityAndColourReachChildrenAndAdditiveLightAddsUp)
{
    Node* group = scene->add<Node>();
    group->add<ColorRect>(kRed, Size(10, 10));
    // 51 is a fifth of 255, so full red over black comes out as 51.
    group->setOpacity(51);
    EXPECT_EQ(colorAt(5, 5), Rgb(51, 0, 0));
    Node* tinted = scene->add<Node>();
    // The coloured square is two levels below the node that is tinted, so the colour has to pass
    // through the one between.
    tinted->add<Node>()->add<ColorRect>(kWhite, Size(10, 10))->setPosition({20, 0});
    tinted->setColor(kGreen);
    EXPECT_EQ(colorAt(25, 5), kGreen);
    scene->add<ColorRect>(kBlue, Size(10, 10))->setBlend(Blend::Additive);
    // The blue is added to the 51 of red already there instead of covering it.
    EXPECT_EQ(colorAt(5, 5), Rgb(51, 0, 255));
}

// A picture drawn over its box but for what lies in the holes, given in its own space.
class HoledSprite : public Sprite {
public:
    using Sprite::Sprite;
    // May overlap and may reach beyond the picture's box.
    std::vector<Rect> holes;

protected:
    void draw(Renderer& renderer, const DrawState& state) override
    {
        renderer.drawFrameOutside(getFrame(), {{}, getSize()}, holes, state);
    }
};

TEST_F(RendererTest, AnOpaquePictureReplacesWhatLiesBeneathAndBlendingComesBackAfterIt)
{
    scene->add<ColorRect>(kGreen, Size(300, 300));
    // The pixels are red with alpha 0. Drawn without blending they come out black, neither red nor
    // the green beneath.
    auto* see = scene->add<Sprite>(SpriteFrame::fromPixels(Image(100, 100, Rgba(255, 0, 0, 0))));
    see->setAnchor({});
    see->setBlend(Blend::Opaque);
    scene->add<ColorRect>(kBlue, Size(10, 10))->setOpacity(51);
    // The picture's clear pixels replace the green: no blending.
    EXPECT_EQ(colorAt(50, 50), kBlack);
    // Blending is back for what follows.
    EXPECT_EQ(colorAt(5, 5), Rgb(0, 0, 51));
    // A see-through node shows what lies beneath, whatever its picture.
    see->setOpacity(200);
    EXPECT_EQ(colorAt(50, 50), kGreen);
}

TEST_F(RendererTest, APictureDrawnAroundHolesLeavesThemAndDrawsTheRestAsAWhole)
{
    // The reference is the same picture drawn whole. It is removed before the second capture, or
    // it would show through the holes.
    auto* whole = addFlag<Sprite>();
    const Image expected = engine.captureFrame();
    whole->removeFromParent();
    auto* holed = addFlag<HoledSprite>();
    // Overlapping, and one reaching out of the box.
    holed->holes = {{25, 25, 30, 30}, {40, 40, 30, 30}, {75, -25, 100, 50}};
    const Image frame = engine.captureFrame();
    const auto inHole = [&](int x, int y) {
        for (const Rect& hole : holed->holes) {
            // Tested at the centre of the pixel, which is the point that decides whether it is
            // drawn.
            if (hole.contains({float(x) + 0.5f, float(y) + 0.5f}))
                return true;
        }
        return false;
    };
    int differing = 0;
    for (int y = 0; y < 100; ++y) {
        for (int x = 0; x < 100; ++x) {
            const Rgb shown = frame.at(x, frame.height - 1 - y).rgb();
            // Inside a hole the empty frame must show; elsewhere the pixel must equal that of the
            // whole picture, so seams between the pieces would count as differences.
            const Rgb wanted = inHole(x, y) ? kBlack : expected.at(x, expected.height - 1 - y).rgb();
            differing += shown != wanted;
        }
    }
    EXPECT_EQ(differing, 0);
    // However many pieces the holes leave, they go out in one draw call.
    EXPECT_EQ(engine.getDrawCallCount(), 1);
}

TEST_F(RendererTest, TheClearMarginsOfAPictureAreLeftOutWhereTheyBlend)
{
    const Rect whole{0, 0, 64, 64};
    const Rect coloured{20, 10, 10, 10};
    // A red square of 10 by 10 in an otherwise clear image of 64 by 64. The texture calls this
    // when it needs its pixels.
    const auto paint = [&] {
        Image image(64, 64);
        for (int y = 10; y < 20; ++y)
            std::fill_n(&image.at(20, y), 10, Rgba(kRed));
        return image;
    };
    auto* texture = make<Texture>(Texture::Description{.width = 64, .height = 64, .readPixels = paint});
    // Until the pixels are known nothing can be left out, so the answer is the whole area.
    EXPECT_EQ(texture->shownPart(whole, 0), whole) << "before its pixels are read";

    scene->add<ColorRect>(kGreen, Size(300, 300));
    auto* sprite = scene->add<Sprite>(SpriteFrame(texture));
    sprite->setAnchor({});
    // Drawing makes the texture read its pixels; the answers below depend on it.
    engine.draw();
    for (int level : {0, 2}) {
        const std::optional<Rect> shown = texture->shownPart(whole, level);
        ASSERT_TRUE(shown);
        // The part may be larger than the red square but must hold all of it. The limit of a fifth
        // is 819 of 4096 pixels, against 100 that are coloured.
        EXPECT_EQ(shown->intersection(coloured), coloured);
        EXPECT_LT(shown->size.width * shown->size.height, 0.2f * whole.size.width * whole.size.height);
    }
    // An area without any colour gives no rectangle at all.
    EXPECT_FALSE(texture->shownPart({40, 40, 24, 24}, 0)) << "a clear corner";
    // Row 15 from the top of a picture 64 high lies at y 49.
    EXPECT_EQ(colorAt(25, 64 - 15), kRed);
    EXPECT_EQ(colorAt(50, 10), kGreen);
    // Without blending its clear pixels replace what lies beneath.
    sprite->setBlend(Blend::Opaque);
    EXPECT_EQ(colorAt(50, 10), kBlack);
    EXPECT_EQ(colorAt(25, 64 - 15), kRed);
}

TEST_F(RendererTest, AThousandSpritesAndAHundredLabelsAreOneBatch)
{
    // Two pictures take turns, with plain squares and outlined text in between, so the drawing
    // order keeps changing between kinds. One draw call means that none of these changes breaks
    // the batch.
    for (int i = 0; i < 1000; ++i) {
        Node* sprite = scene->add<Sprite>(i % 2 ? "flag.png" : "atlas/test.png");
        sprite->runAction(act::moveTo(1, Vec2(float(i % 720), float(i))));
        sprite->add<ColorRect>(kRed, Size(20, 4));
        if (i % 10 == 0)
            sprite->add<Label>("타워 " + std::to_string(i), TextStyle{.font = kTitleFont, .outlineWidth = 2});
    }
    step(30);
    engine.draw();
    EXPECT_EQ(engine.getDrawCallCount(), 1);
}

TEST_F(RendererTest, ABatchTooLargeToNumberItsCornersGoesOutInTwo)
{
    constexpr int kSquares = 20'000;
    // 20,000 squares have 80,000 corners, more than the 65,536 that a 16-bit number can tell
    // apart. The last square is the green one, at 19,999 % 700 = 399, over red ones: it shows only
    // if the second batch is drawn, and after the first.
    for (int i = 0; i < kSquares; ++i)
        scene->add<ColorRect>(i + 1 == kSquares ? kGreen : kRed, Size(1, 1))->setPosition({float(i % 700), 0});
    engine.draw();
    EXPECT_EQ(engine.getDrawCallCount(), 2);
    EXPECT_EQ(colorAt((kSquares - 1) % 700, 0), kGreen);
}

TEST_F(RendererTest, PicturesStayRightWhenTheSharedPageOverflows)
{
    constexpr int kPictures = 24;
    constexpr int kSide = 900;
    for (int i = 0; i < kPictures; ++i) {
        // The index is captured by value because the image is painted later, after the loop has
        // moved on. It becomes the red channel, which tells the pictures apart.
        const auto paint = [i] { return Image(kSide, kSide, Rgb(i, 0, 0)); };
        Node* sprite = scene->add<Sprite>(
            SpriteFrame(make<Texture>(Texture::Description{.width = kSide, .height = kSide, .readPixels = paint})));
        sprite->setAnchor({});
        // Each picture covers the one before except for a strip 10 wide, which is where the
        // colours are read.
        sprite->setPositionX(float(i * 10));
    }
    // This frame brings the pictures in; the capture then draws them again, when they have already
    // been placed.
    engine.draw();
    const Image frame = engine.captureFrame();
    for (int i = 0; i < kPictures; ++i)
        EXPECT_EQ(frame.at(i * 10 + 5, frame.height - 1).r, i);
}

TEST_F(RendererTest, StencilsAndBoundsClipInsideEachOther)
{
    auto* notched = make<DrawNode>();
    // A square of 200 with a notch cut from its top down to (100, 100), so the outline is concave.
    notched->drawSolidPolygon({{0, 0}, {0, 200}, {100, 100}, {200, 200}, {200, 0}}, kWhite);
    auto* hole = make<DrawNode>();
    hole->drawSolidCircle({50, 50}, 20, kWhite);
    auto* inner = scene->add<ClipNode>(notched)->add<ClipNode>(hole);
    // Inverted, the circle hides what lies within it and shows the rest.
    inner->setInverted(true);
    Node* box = inner->add<Node>();
    box->setSize({180, 300});
    box->setClipsToBounds(true);
    box->add<ColorRect>(kRed, Size(300, 300));
    scene->add<ColorRect>(kBlue, Size(10, 10))->setPosition({400, 400});

    // This point passes all three clips. The next ones fail one each: the notch, the circle, and
    // the box that ends at x 180.
    EXPECT_EQ(colorAt(100, 50), kRed);
    EXPECT_EQ(colorAt(100, 150), kBlack);
    EXPECT_EQ(colorAt(50, 50), kBlack);
    EXPECT_EQ(colorAt(190, 50), kBlack);
    // A sibling added after the clips is drawn in full, so the clipping ends with its nodes.
    EXPECT_EQ(colorAt(405, 405), kBlue);
}

TEST_F(RendererTest, ProgressShowsASweepOrABar)
{
    auto* progress = addFlag<ProgressSprite>();
    // Lasting no time, the action sets 30 percent within one step.
    progress->runAction(act::progressFromTo(0, 0, 30));
    step();
    // 30 percent of a turn is 108 degrees, clockwise from the top. The first point is at 45
    // degrees and the second at about 100, so both are drawn; the third, at 135, and the fourth,
    // at 315, are not.
    EXPECT_EQ(colorAt(90, 90), kRed);
    EXPECT_EQ(colorAt(95, 42), kBlue);
    EXPECT_EQ(colorAt(90, 10), kBlack);
    EXPECT_EQ(colorAt(10, 90), kBlack);

    progress->setStyle(ProgressSprite::Style::Bar);
    // The bar grows from the left edge, so 30 percent of 100 points ends at x 30, between the two
    // points tested.
    progress->setMidpoint({0, 0.5f});
    EXPECT_EQ(colorAt(28, 90), kRed);
    EXPECT_EQ(colorAt(32, 90), kBlack);
}

TEST_F(RendererTest, ACanvasKeepsWhatWasPainted)
{
    auto* canvas = scene->add<Canvas>(Size(100, 100));
    canvas->setAnchor({});
    Node* stamp = make<ColorRect>(kGreen, Size(10, 10));
    // The stamp never joins the scene. Painted twice at different places, it must show at both.
    canvas->paint(*stamp);
    stamp->setPosition({40, 70});
    canvas->paint(*stamp);
    step();
    EXPECT_EQ(colorAt(5, 5), kGreen);
    EXPECT_EQ(colorAt(45, 75), kGreen);
    // The second stamp's mirror image would lie here if the canvas were upside down.
    EXPECT_EQ(colorAt(45, 25), kBlack);
}

TEST_F(RendererTest, AShaderDrawsItsNodeAndABrokenOneFallsBack)
{
    const std::string vertex = "attribute vec2 a_position; uniform mat4 u_projection;"
                               "void main() { gl_Position = u_projection * vec4(a_position, 0.0, 1.0); }";
    auto* sprite = addFlag<Sprite>();
    sprite->setShader(make<Shader>("white", vertex, "void main() { gl_FragColor = vec4(1.0); }"));
    EXPECT_EQ(colorAt(50, 90), kWhite);
    // The fragment program does not compile. The sprite is then drawn as usual, red in its upper
    // half, and one problem is reported.
    sprite->setShader(make<Shader>("broken", vertex, "nonsense"));
    EXPECT_EQ(colorAt(50, 90), kRed);
    EXPECT_EQ(problems.size(), 1u);
}

TEST_F(RendererTest, ShatterStartsWholeAndEndsEmpty)
{
    auto* sprite = addFlag<ShatterSprite>();
    // Even at opacity 0 the picture shows as soon as the action is given, before any step.
    sprite->setOpacity(0);
    sprite->runAction(act::shatter(1));
    EXPECT_EQ(colorAt(50, 90), kRed);
    step(60);
    // The whole frame is compared, so a piece that flew off anywhere and was still visible would
    // be found.
    EXPECT_EQ(engine.captureFrame().pixels, Image(720, 1280, kBlack).pixels);
}

TEST_F(RendererTest, ParticlesComeAtTheirRateUpToTheCapacityAndDieOff)
{
    auto* system = scene->add<ParticleSystem>(ParticleSettings{.capacity = 30, .emissionRate = 20, .life = 3});
    // At 20 a second, just over a second gives 20 particles. Another second would make 40, but the
    // capacity holds them at 30, and with a life of 3 s none has died yet.
    step(61);
    EXPECT_EQ(system->getParticleCount(), 20);
    step(60);
    EXPECT_EQ(system->getParticleCount(), 30);
    EXPECT_NE(colorAt(2, 2), kBlack);
    system->stopEmitting();
    // One frame more than the life of 3 s, so even the youngest particle is gone.
    step(181);
    EXPECT_EQ(system->getParticleCount(), 0);
}

TEST_F(RendererTest, ATransitionShowsTheOldSceneLeaving)
{
    addFlag<Sprite>();
    Scene* next = make<Scene>();
    next->setEntrance(Transition::SlideRight, 1);
    // The new scene is the running one after the next step, while the old one is still on its way
    // out.
    engine.replaceScene(next);
    step();
    EXPECT_EQ(engine.getRunningScene(), next);
    EXPECT_EQ(colorAt(50, 90), kRed);
    // The slide takes 60 frames. After it the empty new scene leaves black where the flag was.
    step(61);
    EXPECT_EQ(colorAt(50, 90), kBlack);
}

} // namespace

namespace {

using ShippedPicturesTest = SceneFixture;

// What a crowded battle shows: the battle's pictures, moving, with names and numbers in both fonts among them.
TEST_F(ShippedPicturesTest, AThousandMovingSpritesAndAHundredLabelsTakeAtMostFiveDrawCalls)
{
    const std::vector<std::string> pictures = battlePictures();
    // Stops the test if the list is short: few pictures would prove little, and none would make
    // the remainder below divide by zero.
    ASSERT_GT(pictures.size(), 100u);

    for (int i = 0; i < 1000; ++i) {
        Node* sprite = scene->add<Sprite>(pictures[i % pictures.size()]);
        sprite->setPosition({float(i % 720), float(i * 7 % 1280)});
        // Moves forth and back by the same amount, so the sprites stay near their places however
        // long it runs.
        sprite->runAction(act::forever(act::sequence({act::moveBy(0.25f, {40, -20}), act::moveBy(0.25f, {-40, 20})})));
        if (i % 10 == 0) {
            // Among the multiples of ten, every second text is Korean and every third uses the
            // body font, so both scripts meet both fonts.
            const std::string text = i % 20 ? "Wave " + std::to_string(i) : "타워 " + std::to_string(i);
            sprite->add<Label>(text, TextStyle{.font = i % 30 ? kTitleFont : kBodyFont, .outlineWidth = 2});
        }
    }
    step(20);
    engine.draw();
    EXPECT_LE(engine.getDrawCallCount(), 5);
    EXPECT_TRUE(problems.empty());
}

// The standard programs under another name: they draw the same, but the renderer leaves no clear pixel out for them.
Shader* standardTwin()
{
    return make<Shader>("twin",
                        "attribute vec2 a_position; attribute vec4 a_color; attribute vec2 a_texCoord;"
                        "uniform mat4 u_projection; varying vec4 v_color; varying vec2 v_texCoord;"
                        "void main() { gl_Position = u_projection * vec4(a_position, 0.0, 1.0);"
                        " v_color = a_color; v_texCoord = a_texCoord; }",
                        "precision highp float; uniform sampler2D u_texture; varying vec4 v_color;"
                        "varying vec2 v_texCoord;"
                        "void main() { gl_FragColor = texture2D(u_texture, v_texCoord) * v_color; }");
}

// The battle's pictures large, small and turned, whole and cut into the frames of a sheet, over each other: what shows
// is the same whether their clear margins and middles are drawn or left out, filtering included.
TEST_F(ShippedPicturesTest, LeavingOutClearPixelsChangesNothingThatShows)
{
    constexpr std::array kScales{0.2f, 0.45f, 1.0f, 2.3f};
    std::vector<Sprite*> sprites;
    const std::vector<std::string> pictures = battlePictures();
    // Pictures, cuts, scales and turns change in steps of their own: every fifth sprite is a cut,
    // every third is turned, and four scales take turns. That gives 60 combinations, each met four
    // times.
    for (int i = 0; i < 240; ++i) {
        SpriteFrame frame = SpriteFrame::load(pictures[std::size_t(i * 7) % pictures.size()]);
        if (i % 5 == 0)
            frame = frame.cell({frame.getSize().width / 2, 0, frame.getSize().width / 2, frame.getSize().height / 2});
        Sprite* sprite = scene->add<Sprite>(frame);
        sprite->setScale(kScales[std::size_t(i) % kScales.size()]);
        sprite->setRotation(i % 3 == 0 ? float(i * 17 % 360) : 0);
        // The fractions put the pictures between whole pixels, so that filtering has work to do.
        sprite->setPosition({float(i * 53 % 700) + 0.37f, float(i * 97 % 1260) + 0.61f});
        sprites.push_back(sprite);
    }
    // Large ones with a clear middle, which is left out as well.
    for (const char* picture : {"ui/vignette.png", "ui/ring.png"}) {
        Sprite* sprite = scene->add<Sprite>(picture);
        // Scaled to the full width of 720, so that the clear middle covers much of the frame.
        sprite->setScale(720 / sprite->getSize().width);
        sprite->setPosition({360.3f, 640.6f});
        sprites.push_back(sprite);
    }
    // Captured before the shaders change. No step lies between the two captures, so both show the
    // same scene.
    const Image leftOut = engine.captureFrame();
    for (Sprite* sprite : sprites)
        sprite->setShader(standardTwin());
    const Image drawn = engine.captureFrame();

    int differing = 0;
    int most = 0;
    for (std::size_t i = 0; i < drawn.pixels.size(); ++i) {
        const Rgba a = leftOut.pixels[i];
        const Rgba b = drawn.pixels[i];
        // The largest difference among the three colour channels; alpha is not compared.
        const int difference = std::max({std::abs(a.r - b.r), std::abs(a.g - b.g), std::abs(a.b - b.b)});
        differing += difference > 0;
        most = std::max(most, difference);
    }
    // Rounding may move a filtered texel by one step where a piece starts at another corner.
    EXPECT_LE(most, 1);
    // Out of 720 by 1280, or 921,600 pixels, fewer than 500 may be off by that one step.
    EXPECT_LT(differing, 500) << most;
}

TEST_F(ShippedPicturesTest, TheFramesOfASheetThatTheCodeNamesAreThere)
{
    // The sheet is loaded first, and then the frame is asked for by its own name.
    EXPECT_TRUE(SpriteFrame::loadSheet("game_object/game_object.plist"));
    EXPECT_EQ(SpriteFrame::load("game_object/image/tower/plate_1.png").getSize(), Size(112, 112));
    EXPECT_TRUE(problems.empty());
}

} // namespace
