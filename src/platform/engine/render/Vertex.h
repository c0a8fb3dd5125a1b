#pragma once

#include "platform/engine/scene/Color.h"
#include "platform/engine/scene/Geometry.h"

namespace engine {

// A corner of a triangle.
struct Vertex {
    Vec2 position;
    // Within the frame that is drawn: (0, 0) is its bottom-left corner and (1, 1) its top-right.
    Vec2 uv;
    Rgba color = colors::kWhite;
};

} // namespace engine
