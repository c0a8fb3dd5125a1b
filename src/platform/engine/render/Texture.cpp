/*
 * Turns a described picture into GL textures and works out how little of it needs drawing. prepare
 * decodes the pixels, learns which blocks hold colour, premultiplies and then halves once for each
 * level; uploadAlone puts the result in a GL texture of its own. shownPart and clearMiddle search
 * the sums that prepare left behind, so until it has run they give the cautious answer.
 * framebuffer makes level 0 something to draw into. The GL calls, those of the destructor
 * included, need a current context.
 */
#include "platform/engine/render/Texture.h"

#include <GLES2/gl2.h>

#include <algorithm>
#include <cmath>

namespace engine {

namespace {

// Linear filtering copes with up to two texels a pixel.
constexpr float kMostTexelsPerPixel = 2.05f;
constexpr int kSmallestLevelSide = 8;
// The side of a block of pixels whose colour is learnt as one: small enough to cut a sprite close, large enough that
// the sums take a sixteenth of the pixels' room.
constexpr int kCoverageBlock = 4;

// The first of [from, to) for which `holds` is true, where it is true from some point on; `to` when it never is.
template <class Test>
int firstOf(int from, int to, const Test& holds)
{
    // Everything before `from` is known to fail and everything from `to` on to hold, so the two
    // meet at the answer.
    while (from < to) {
        const int middle = from + (to - from) / 2;
        holds(middle) ? to = middle : from = middle + 1;
    }
    return from;
}

Image halved(const Image& image)
{
    // Rounds up, so a width of 5 gives 3, and the last column averages column 4 with itself.
    Image half((image.width + 1) / 2, (image.height + 1) / 2);
    for (int y = 0; y < half.height; ++y) {
        const int below = std::min(2 * y + 1, image.height - 1);
        for (int x = 0; x < half.width; ++x) {
            const int right = std::min(2 * x + 1, image.width - 1);
            const Rgba a = image.at(2 * x, 2 * y), b = image.at(right, 2 * y);
            const Rgba c = image.at(2 * x, below), d = image.at(right, below);
            // Adding 2 rounds to the nearest. The average is right only for premultiplied pixels;
            // otherwise the colour of clear ones would bleed into the edges.
            half.at(x, y) = {(a.r + b.r + c.r + d.r + 2) / 4, (a.g + b.g + c.g + d.g + 2) / 4,
                             (a.b + b.b + c.b + d.b + 2) / 4, (a.a + b.a + c.a + d.a + 2) / 4};
        }
    }
    return half;
}

} // namespace

unsigned createGlTexture(int width, int height, const Rgba* pixels)
{
    GLuint name = 0;
    glGenTextures(1, &name);
    glBindTexture(GL_TEXTURE_2D, name);
    // The default minifying filter expects mipmaps, and with only level 0 supplied the texture
    // would be incomplete.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    // GLES 2 requires clamping for sizes that are not powers of two.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels);
    return name;
}

Texture::~Texture()
{
    for (const Placement& placement : placements_) {
        // A placement with a page generation names the shared page's texture, which other pictures
        // still use.
        if (placement.glTexture && placement.pageGeneration == 0)
            glDeleteTextures(1, &placement.glTexture);
    }
    if (framebuffer_) {
        glDeleteFramebuffers(1, &framebuffer_);
        glDeleteRenderbuffers(1, &stencil_);
    }
}

Texture* Texture::makeTarget(Size size)
{
    const int width = std::max(int(size.width), 1);
    const int height = std::max(int(size.height), 1);
    return make<Texture>(Description{
        .width = width, .height = height, .readPixels = [=] { return Image(width, height); }, .shared = false});
}

int Texture::levelFor(float pixels) const
{
    if (!description_.shared)
        return 0;
    const int shorterSide = std::min(description_.width, description_.height);
    int level = 0;
    // With 2 pixels per point and a point covering 0.4 of a target pixel, 2 exceeds 0.82 and 1.64
    // but not 3.28, so level 2 is chosen. The shorter side must then be at least 32 pixels, to
    // leave 8.
    while (level + 1 < kLevels && shorterSide >> (level + 1) >= kSmallestLevelSide &&
           description_.pixelsPerPoint > pixels * float(1 << level) * kMostTexelsPerPixel)
        ++level;
    return level;
}

Image Texture::prepare(int level)
{
    Image image = description_.readPixels();
    // Pictures that are not shared may be drawn into, or change as a video plays.
    if (!coverageKnown_ && description_.shared) {
        // Learnt from the full-size pixels, so the same sums serve every level. The flag is
        // separate because the sums stay empty for a picture without clear blocks.
        coverage_.learn(image);
        coverageKnown_ = true;
    }
    for (Rgba& pixel : image.pixels) {
        // The factor's own alpha defaults to 255, so alpha is kept: (200, 100, 0, 128) becomes
        // (100, 50, 0, 128).
        if (pixel.a != 255)
            pixel = pixel * Rgba(pixel.a, pixel.a, pixel.a);
    }
    for (int i = 0; i < level; ++i)
        image = halved(image);
    return image;
}

std::optional<Rect> Texture::shownPart(const Rect& rect, int level) const
{
    if (coverage_.sums.empty())
        return rect;
    const float reach = reachAt(level);
    const auto [left, top, right, bottom] = blocksAround(rect, reach);
    // A rectangle off the picture gives crossed bounds, which must be caught before count sees
    // them.
    if (left >= right || top >= bottom || coverage_.count(left, top, right, bottom) == 0)
        return std::nullopt;

    const Coverage& cover = coverage_;
    // Counts only grow as a box widens, which gives firstOf the single turning point it needs. The
    // end searches find the last coloured column or row, and the 1 added makes the end exclusive.
    const int firstColumn =
        firstOf(left, right, [&](int column) { return cover.count(left, top, column + 1, bottom) > 0; });
    const int endColumn =
        firstOf(firstColumn, right, [&](int column) { return cover.count(column + 1, top, right, bottom) == 0; }) + 1;
    const int firstRow =
        firstOf(top, bottom, [&](int row) { return cover.count(firstColumn, top, endColumn, row + 1) > 0; });
    const int endRow =
        firstOf(firstRow, bottom, [&](int row) { return cover.count(firstColumn, row + 1, endColumn, bottom) == 0; }) +
        1;

    const float scale = description_.pixelsPerPoint;
    const auto toPoints = [&](int block, float outwards) { return (float(block * kCoverageBlock) + outwards) / scale; };
    // Colour spreads outwards by the reach, but never past `rect`. At 2 pixels per point and level
    // 0, a first column of 3 starts at (12 - 2) / 2 = 5 points.
    const float minX = std::max(rect.minX(), toPoints(firstColumn, -reach));
    const float minY = std::max(rect.minY(), toPoints(firstRow, -reach));
    const float maxX = std::min(rect.maxX(), toPoints(endColumn, reach));
    const float maxY = std::min(rect.maxY(), toPoints(endRow, reach));
    if (maxX <= minX || maxY <= minY)
        return std::nullopt;
    return Rect{minX, minY, maxX - minX, maxY - minY};
}

std::optional<Rect> Texture::clearMiddle(const Rect& rect, int level) const
{
    if (coverage_.sums.empty())
        return std::nullopt;
    // The box grows from the middle in the proportions of `rect`, which is how a round clearing holds the largest.
    constexpr int kSteps = 64;
    const auto boxAt = [&rect](int step) {
        // Step 64 gives half of the full size, and so the whole of `rect`; step 32 gives a box
        // half as wide and high.
        const Size half = rect.size * (float(step) / (2 * kSteps));
        return Rect{rect.center() - half.toVec2(), half * 2};
    };
    const float reach = reachAt(level);
    const auto shows = [&](int step) {
        const auto [left, top, right, bottom] = blocksAround(boxAt(step), reach);
        return coverage_.count(left, top, right, bottom) > 0;
    };
    // Each box contains the smaller ones, so once one shows colour the larger ones do too. If none
    // does, the result is 65 and the box returned is the whole `rect`.
    const int firstShown = firstOf(1, kSteps + 1, shows);
    if (firstShown == 1)
        return std::nullopt;
    return boxAt(firstShown - 1);
}

float Texture::reachAt(int level)
{
    // Linear filtering at a level mixes in its texels up to one beyond the sampled point, which is two of the
    // picture's pixels at the first level and doubles with each.
    return float(2 << level);
}

std::array<int, 4> Texture::blocksAround(const Rect& rect, float reach) const
{
    const float scale = description_.pixelsPerPoint;
    const auto toBlock = [](float pixel) { return pixel / kCoverageBlock; };
    // Rounds outwards to whole blocks: 5 to 9 points at 2 pixels per point with a reach of 2 is
    // pixels 8 to 20, blocks 2 to 5.
    return {std::max(0, int(std::floor(toBlock(rect.minX() * scale - reach)))),
            std::max(0, int(std::floor(toBlock(rect.minY() * scale - reach)))),
            std::min(coverage_.columns, int(std::ceil(toBlock(rect.maxX() * scale + reach)))),
            std::min(coverage_.rows, int(std::ceil(toBlock(rect.maxY() * scale + reach))))};
}

void Texture::Coverage::learn(const Image& image)
{
    columns = (image.width + kCoverageBlock - 1) / kCoverageBlock;
    rows = (image.height + kCoverageBlock - 1) / kCoverageBlock;
    std::vector<bool> coloured(std::size_t(columns * rows));
    for (int y = 0; y < image.height; ++y) {
        for (int x = 0; x < image.width; ++x) {
            if (image.at(x, y).a != 0)
                coloured[std::size_t(y / kCoverageBlock * columns + x / kCoverageBlock)] = true;
        }
    }
    // With no clear block there is nothing to trim, and the empty sums tell the searches so.
    if (std::find(coloured.begin(), coloured.end(), false) == coloured.end())
        return;
    const int stride = columns + 1;
    // The extra first row and column stay zero, so count needs no special case at the edges.
    sums.assign(std::size_t(stride * (rows + 1)), 0);
    for (int row = 0; row < rows; ++row) {
        std::uint32_t inRow = 0;
        for (int column = 0; column < columns; ++column) {
            inRow += coloured[std::size_t(row * columns + column)];
            sums[std::size_t((row + 1) * stride + column + 1)] = sums[std::size_t(row * stride + column + 1)] + inRow;
        }
    }
}

std::uint32_t Texture::Coverage::count(int left, int top, int right, int bottom) const
{
    const auto at = [this](int column, int row) { return sums[std::size_t(row * (columns + 1) + column)]; };
    // The part above and to the left is subtracted twice, so it is added back once. A step may
    // wrap below zero, but unsigned arithmetic still ends at the right total.
    return at(right, bottom) - at(left, bottom) - at(right, top) + at(left, top);
}

void Texture::uploadAlone(int level)
{
    const Image image = prepare(level);
    // The unrounded size: a picture 5 pixels wide takes 2.5 of the 3 at level 1, so its extent
    // stops at 0.83 and leaves out the padding.
    const Size used = getLevelSize(level);
    placement(level) = {.glTexture = createGlTexture(image.width, image.height, image.pixels.data()),
                        .extent = {used.width / float(image.width), used.height / float(image.height)}};
}

unsigned Texture::framebuffer()
{
    // Only the call that creates the framebuffer leaves it bound, so callers cannot count on the
    // binding.
    if (framebuffer_)
        return framebuffer_;
    // uploadAlone overwrites the whole placement, so the flip below has to come after it.
    Placement& place = placement(0);
    if (!place.glTexture)
        uploadAlone(0);
    // GL draws the bottom row first, where a picture has its top row.
    place.topLeft = {0, 1};
    place.extent = {1, -1};

    glGenRenderbuffers(1, &stencil_);
    glBindRenderbuffer(GL_RENDERBUFFER, stencil_);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_STENCIL_INDEX8, description_.width, description_.height);
    glGenFramebuffers(1, &framebuffer_);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, place.glTexture, 0);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_STENCIL_ATTACHMENT, GL_RENDERBUFFER, stencil_);
    return framebuffer_;
}

} // namespace engine
