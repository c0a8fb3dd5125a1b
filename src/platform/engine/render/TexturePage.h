#pragma once

#include "platform/engine/render/Texture.h"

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

private:
    // A row of pictures of about the same height.
    struct Shelf {
        int y;
        int height;
        int usedWidth;
    };

    Shelf* findShelf(int width, int height);

    int side_;
    unsigned glTexture_;
    unsigned generation_ = 1;
    std::vector<Shelf> shelves_;
};

} // namespace engine
