#include "platform/engine/render/Texture.h"

#include <GLES2/gl2.h>

#include <algorithm>

namespace engine {

namespace {

// Linear filtering copes with up to two texels a pixel.
constexpr float kMostTexelsPerPixel = 2.05f;
constexpr int kSmallestLevelSide = 8;

Image halved(const Image& image)
{
    Image half((image.width + 1) / 2, (image.height + 1) / 2);
    for (int y = 0; y < half.height; ++y) {
        const int below = std::min(2 * y + 1, image.height - 1);
        for (int x = 0; x < half.width; ++x) {
            const int right = std::min(2 * x + 1, image.width - 1);
            const Rgba a = image.at(2 * x, 2 * y), b = image.at(right, 2 * y);
            const Rgba c = image.at(2 * x, below), d = image.at(right, below);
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
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels);
    return name;
}

Texture::~Texture()
{
    for (const Placement& placement : placements_) {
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
    while (level + 1 < kLevels && shorterSide >> (level + 1) >= kSmallestLevelSide &&
           description_.pixelsPerPoint > pixels * float(1 << level) * kMostTexelsPerPixel)
        ++level;
    return level;
}

Image Texture::prepare(int level) const
{
    Image image = description_.readPixels();
    for (Rgba& pixel : image.pixels) {
        if (pixel.a != 255)
            pixel = pixel * Rgba(pixel.a, pixel.a, pixel.a);
    }
    for (int i = 0; i < level; ++i)
        image = halved(image);
    return image;
}

void Texture::uploadAlone(int level)
{
    const Image image = prepare(level);
    const Size used = getLevelSize(level);
    placement(level) = {.glTexture = createGlTexture(image.width, image.height, image.pixels.data()),
                        .extent = {used.width / float(image.width), used.height / float(image.height)}};
}

unsigned Texture::framebuffer()
{
    if (framebuffer_)
        return framebuffer_;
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
