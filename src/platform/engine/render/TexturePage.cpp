#include "platform/engine/render/TexturePage.h"

#include <GLES2/gl2.h>

#include <algorithm>

namespace engine {

namespace {

constexpr int kPreferredSide = 4096;
constexpr int kShelfStep = 8;
// The most of the page that one picture may take.
constexpr float kLargestShare = 1.0f / 20;

int pageSide()
{
    GLint most = kPreferredSide;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &most);
    return std::min(most, kPreferredSide);
}

// Repeats the edge pixels once all round, so that filtering never reaches a neighbour.
Image withBorder(const Image& image)
{
    Image bordered = image.cropped(-1, -1, image.width + 2, image.height + 2);
    for (int y = 1; y <= image.height; ++y) {
        bordered.at(0, y) = bordered.at(1, y);
        bordered.at(image.width + 1, y) = bordered.at(image.width, y);
    }
    std::copy_n(&bordered.at(0, 1), bordered.width, &bordered.at(0, 0));
    std::copy_n(&bordered.at(0, image.height), bordered.width, &bordered.at(0, image.height + 1));
    return bordered;
}

} // namespace

TexturePage::TexturePage() : side_(pageSide()), glTexture_(createGlTexture(side_, side_, nullptr)) {}

TexturePage::~TexturePage()
{
    glDeleteTextures(1, &glTexture_);
}

bool TexturePage::suits(Size pixels) const
{
    const float side = float(side_);
    return pixels.width < side - kShelfStep && pixels.height <= side / 4 &&
           pixels.width * pixels.height <= side * side * kLargestShare;
}

TexturePage::Shelf* TexturePage::findShelf(int width, int height)
{
    for (Shelf& shelf : shelves_) {
        const bool isSnug = height <= shelf.height && shelf.height <= height + height / 3 + kShelfStep;
        if (isSnug && shelf.usedWidth + width <= side_)
            return &shelf;
    }
    const int top = shelves_.empty() ? 0 : shelves_.back().y + shelves_.back().height;
    const int shelfHeight = (height + kShelfStep - 1) / kShelfStep * kShelfStep;
    return top + shelfHeight <= side_ ? &shelves_.emplace_back(Shelf{top, shelfHeight, 0}) : nullptr;
}

bool TexturePage::add(Texture& texture, int level)
{
    const Image image = withBorder(texture.prepare(level));
    Shelf* shelf = findShelf(image.width, image.height);
    if (!shelf)
        return false;
    const int x = std::exchange(shelf->usedWidth, shelf->usedWidth + image.width);

    glBindTexture(GL_TEXTURE_2D, glTexture_);
    glTexSubImage2D(GL_TEXTURE_2D, 0, x, shelf->y, image.width, image.height, GL_RGBA, GL_UNSIGNED_BYTE,
                    image.pixels.data());
    texture.placement(level) = {glTexture_, Vec2(float(x + 1), float(shelf->y + 1)) / float(side_),
                                texture.getLevelSize(level).toVec2() / float(side_), generation_};
    return true;
}

void TexturePage::empty()
{
    shelves_.clear();
    ++generation_;
}

} // namespace engine
