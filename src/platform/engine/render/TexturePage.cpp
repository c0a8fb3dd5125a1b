#include "platform/engine/render/TexturePage.h"

#include <GLES2/gl2.h>

#include <algorithm>

namespace engine {

namespace {

constexpr int kPreferredSide = 4096;
// Room kept beside a picture as wide as the page, so that nothing that wide is ever taken for a page's worth.
constexpr int kSideMargin = 8;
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

TexturePage::TexturePage()
    : side_(pageSide()), glTexture_(createGlTexture(side_, side_, nullptr)), skyline_{Run{0, 0, side_}}
{
}

TexturePage::~TexturePage()
{
    glDeleteTextures(1, &glTexture_);
}

bool TexturePage::suits(Size pixels) const
{
    const float side = float(side_);
    return pixels.width < side - kSideMargin && pixels.height <= side / 4 &&
           pixels.width * pixels.height <= side * side * kLargestShare;
}

// Each picture goes where it lies highest on the page, the leftmost such place first. Unlike rows of one height, this
// fills the room beside a tall picture with short ones, so that pictures of every size share the page before it has
// to be emptied.
std::optional<TexturePage::Place> TexturePage::findPlace(int width, int height) const
{
    std::optional<Place> best;
    for (std::size_t first = 0; first < skyline_.size() && skyline_[first].x + width <= side_; ++first) {
        const int x = skyline_[first].x;
        int y = 0;
        for (std::size_t run = first; run < skyline_.size() && skyline_[run].x < x + width; ++run)
            y = std::max(y, skyline_[run].y);
        if (y + height <= side_ && (!best || y < best->y))
            best = Place{x, y};
    }
    return best;
}

void TexturePage::take(const Place& place, int width, int height)
{
    const int end = place.x + width;
    std::vector<Run> raised;
    raised.reserve(skyline_.size() + 2);
    const auto append = [&raised](Run run) {
        if (!raised.empty() && raised.back().y == run.y)
            raised.back().width += run.width;
        else
            raised.push_back(run);
    };
    bool isPlaced = false;
    for (const Run& run : skyline_) {
        const int runEnd = run.x + run.width;
        if (run.x < place.x)
            append({run.x, run.y, std::min(runEnd, place.x) - run.x});
        if (!isPlaced && runEnd > place.x) {
            append({place.x, place.y + height, width});
            isPlaced = true;
        }
        if (runEnd > end) {
            const int from = std::max(run.x, end);
            append({from, run.y, runEnd - from});
        }
    }
    skyline_ = std::move(raised);
    coveredArea_ += double(width) * height;
}

bool TexturePage::add(Texture& texture, int level)
{
    const Image image = withBorder(texture.prepare(level));
    const std::optional<Place> place = findPlace(image.width, image.height);
    if (!place)
        return false;
    take(*place, image.width, image.height);

    glBindTexture(GL_TEXTURE_2D, glTexture_);
    glTexSubImage2D(GL_TEXTURE_2D, 0, place->x, place->y, image.width, image.height, GL_RGBA, GL_UNSIGNED_BYTE,
                    image.pixels.data());
    texture.placement(level) = {glTexture_, Vec2(float(place->x + 1), float(place->y + 1)) / float(side_),
                                texture.getLevelSize(level).toVec2() / float(side_), generation_};
    return true;
}

void TexturePage::empty()
{
    skyline_.assign(1, Run{0, 0, side_});
    coveredArea_ = 0;
    ++generation_;
}

float TexturePage::coverage() const
{
    return float(coveredArea_ / (double(side_) * side_));
}

} // namespace engine
