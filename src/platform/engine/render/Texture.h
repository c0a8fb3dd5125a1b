#pragma once

#include "platform/engine/render/Image.h"
#include "platform/engine/scene/Geometry.h"
#include "platform/engine/scene/Object.h"

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

namespace engine {

// The pixels behind sprite frames. Only its size is known up front: it is decoded and sent to the GPU when first
// drawn, and halved as often as suits the size it is drawn at. Most textures share the TexturePage.
class Texture : public Object {
public:
    static constexpr int kLevels = 4;

    struct Description {
        std::string path;
        int width = 0; // pixels
        int height = 0;
        float pixelsPerPoint = 1;
        Insets insets;
        std::function<Image()> readPixels;
        // Short-lived pixels, such as a video's, would only churn the shared page.
        bool shared = true;
    };

    // Where one level lies on the GPU.
    struct Placement {
        unsigned glTexture = 0;
        Vec2 topLeft; // texture coordinates
        Vec2 extent;
        unsigned pageGeneration = 0; // 0 for a GL texture of its own
    };

    explicit Texture(Description description) : description_(std::move(description)) {}
    ~Texture() override;
    // A transparent texture to draw into, of one pixel a point.
    static Texture* makeTarget(Size size);

    const Description& describe() const { return description_; }
    Size getPixelSize() const { return {float(description_.width), float(description_.height)}; }
    Size getSize() const { return getPixelSize() / description_.pixelsPerPoint; }

    // The level to draw with when one of its points covers `pixels` of the target.
    int levelFor(float pixels) const;
    // The pixels of a level, premultiplied. The first time, it also learns where the picture is clear.
    Image prepare(int level);
    // The part of `rect` (in points, from the picture's top-left corner) beyond which a drawing at `level` shows
    // nothing, filtering included: a sprite's clear margins, or a frame of a sheet that is only partly filled, need
    // not be drawn. Null when nothing of it shows; `rect` itself for a picture whose pixels may change or are not
    // prepared yet.
    std::optional<Rect> shownPart(const Rect& rect, int level) const;
    // The largest box about the middle of `rect`, in the same points, in which a drawing at `level` shows nothing: the
    // inside of a ring or of a vignette. Null when the middle shows, or the pixels are not known.
    std::optional<Rect> clearMiddle(const Rect& rect, int level) const;
    // The size that the picture has within those pixels, which are rounded up.
    Size getLevelSize(int level) const { return getPixelSize() / float(1 << level); }
    Placement& placement(int level) { return placements_[std::size_t(level)]; }
    void uploadAlone(int level);
    // For a target: its GL framebuffer, with a stencil.
    unsigned framebuffer();

private:
    // Which blocks of the picture's pixels hold any colour, as running sums, so that any box of blocks tells at once
    // whether it is all clear. Empty when no block is, or before the pixels are read.
    struct Coverage {
        int columns = 0;
        int rows = 0;
        // (columns + 1) by (rows + 1): the coloured blocks above and to the left of each corner.
        std::vector<std::uint32_t> sums;

        void learn(const Image& image);
        // The coloured blocks in columns [left, right) and rows [top, bottom).
        std::uint32_t count(int left, int top, int right, int bottom) const;
    };

    static float reachAt(int level);
    // The blocks under `rect` (in points) and within `reach` pixels of it: left, top, right and bottom.
    std::array<int, 4> blocksAround(const Rect& rect, float reach) const;

    Description description_;
    Coverage coverage_;
    bool coverageKnown_ = false;
    std::array<Placement, kLevels> placements_;
    unsigned framebuffer_ = 0;
    unsigned stencil_ = 0;
};

// Makes a GL texture, smooth and clamped, and leaves it bound. `pixels` may be null.
unsigned createGlTexture(int width, int height, const Rgba* pixels);

} // namespace engine
