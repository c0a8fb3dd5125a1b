#pragma once

#include "platform/engine/app/Engine.h"

namespace engine {

// The size of a scene for a design size on a frame of some shape.
Size fitSceneSize(Size design, FitPolicy policy, Size frame);

// Where a scene lies in a frame.
struct Viewport {
    Viewport(Size scene, FitPolicy policy, Size frame);

    Vec2 toScene(Vec2 pixel) const { return Transform::between(pixels, visible).apply(pixel); }
    Rect toPixels(const Rect& box) const { return Transform::between(visible, pixels).apply(box); }

    Rect pixels;  // the part of the frame that is drawn to, from its bottom-left corner
    Rect visible; // the part of the scene that fills it
};

} // namespace engine
