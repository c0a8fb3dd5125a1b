#pragma once

#include "platform/engine/scene/Color.h"

#include <optional>
#include <string>
#include <vector>

namespace engine {

// Raw pixels in memory, row by row from the top, with straight alpha.
struct Image {
    int width = 0;
    int height = 0;
    std::vector<Rgba> pixels;

    Image() = default;
    Image(int width, int height, Rgba fill = {});

    // Decodes the picture file at a full path. For a resource, use SpriteFrame::readPixels.
    static std::optional<Image> load(const std::string& file);
    bool savePng(const std::string& file) const;

    Rgba& at(int x, int y) { return pixels[std::size_t(y * width + x)]; }
    Rgba at(int x, int y) const { return pixels[std::size_t(y * width + x)]; }
    // What lies outside this image comes out transparent.
    Image cropped(int x, int y, int cropWidth, int cropHeight) const;
};

} // namespace engine
