#include "platform/engine/render/Image.h"

#include <SDL_image.h>

#include <algorithm>
#include <memory>

namespace engine {

namespace {

using Surface = std::unique_ptr<SDL_Surface, decltype(&SDL_FreeSurface)>;
constexpr int kBytesPerPixel = sizeof(Rgba);

} // namespace

Image::Image(int width, int height, Rgba fill) : width(width), height(height), pixels(std::size_t(width * height), fill)
{
}

std::optional<Image> Image::load(const std::string& file)
{
    const Surface decoded(IMG_Load(file.c_str()), SDL_FreeSurface);
    if (!decoded)
        return std::nullopt;
    // A sheet is large: its pixels are converted straight into the image, with no third copy on the way.
    Image image(decoded->w, decoded->h);
    if (!SDL_HasColorKey(decoded.get()) &&
        SDL_ConvertPixels(decoded->w, decoded->h, decoded->format->format, decoded->pixels, decoded->pitch,
                          SDL_PIXELFORMAT_RGBA32, image.pixels.data(), image.width * kBytesPerPixel) == 0)
        return image;
    // A colour key, which only a surface's conversion turns into transparency, or a palette, which the plain
    // conversion does not know, go through a surface.
    const Surface rgba(SDL_ConvertSurfaceFormat(decoded.get(), SDL_PIXELFORMAT_RGBA32, 0), SDL_FreeSurface);
    if (!rgba)
        return std::nullopt;
    SDL_ConvertPixels(rgba->w, rgba->h, SDL_PIXELFORMAT_RGBA32, rgba->pixels, rgba->pitch, SDL_PIXELFORMAT_RGBA32,
                      image.pixels.data(), image.width * kBytesPerPixel);
    return image;
}

bool Image::savePng(const std::string& file) const
{
    const Surface surface(SDL_CreateRGBSurfaceWithFormatFrom(const_cast<Rgba*>(pixels.data()), width, height, 32,
                                                             width * kBytesPerPixel, SDL_PIXELFORMAT_RGBA32),
                          SDL_FreeSurface);
    return surface && IMG_SavePNG(surface.get(), file.c_str()) == 0;
}

Image Image::cropped(int x, int y, int cropWidth, int cropHeight) const
{
    Image crop(cropWidth, cropHeight);
    const int left = std::max(x, 0);
    const int count = std::min(x + cropWidth, width) - left;
    for (int row = std::max(y, 0); count > 0 && row < std::min(y + cropHeight, height); ++row)
        std::copy_n(&pixels[std::size_t(row * width + left)], count, &crop.at(left - x, row - y));
    return crop;
}

} // namespace engine
