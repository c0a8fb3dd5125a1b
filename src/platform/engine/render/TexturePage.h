#pragma once

#include "platform/engine/render/Texture.h"

#include <optional>
#include <vector>

namespace engine {

// The one large GL texture that pictures and glyphs are copied into as they come to be drawn, so that they all batch
// together whichever atlas they came from. When it is full it is emptied, and what is still in use moves back in.
class TexturePage {
public:
    TexturePage();
    ~TexturePage();

    // Large pictures are better off alone.
    bool suits(Size pixels) const;
    bool holds(const Texture::Placement& placement) const { return placement.pageGeneration == generation_; }
    // False when there is no room left.
    bool add(Texture& texture, int level);
    void empty();

    // How much of the page the pictures placed since it was last emptied cover, from 0 to 1.
    float coverage() const;

private:
    // A stretch of the line below which the page is taken.
    struct Run {
        int x;
        int y;
        int width;
    };
    struct Place {
        int x;
        int y;
    };

    std::optional<Place> findPlace(int width, int height) const;
    void take(const Place& place, int width, int height);

    int side_;
    unsigned glTexture_;
    unsigned generation_ = 1;
    // From left to right, across the whole page.
    std::vector<Run> skyline_;
    double coveredArea_ = 0;
};

} // namespace engine
