#pragma once

#include "game/data/SpriteAniType.h"
#include "platform/engine/scene/Geometry.h"

#include <string>

// Where an effect's sheet lies and how it is cut into frames, which run row by row from the top left cell.
struct SpriteAnimationPreset {
    // Null, after stopping the application, for a number that is no effect.
    static const SpriteAnimationPreset* of(SpriteAniType type);

    int rows() const { return static_cast<int>(grid.x); }
    int columns() const { return static_cast<int>(grid.y); }
    // Measured from the sheet's top left corner.
    engine::Rect frameRect(int frame) const;

    std::string path;
    engine::Vec2 grid; // rows, columns
    int frameCount = 0;
    engine::Size frameSize;
};
