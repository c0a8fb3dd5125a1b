#pragma once

#include "platform/engine/scene/Sprite.h"

namespace engine {

// A render texture: a transparent picture that nodes can be painted into, and that keeps what was painted.
class Canvas : public Sprite {
public:
    explicit Canvas(Size size);

    // Paints the node as it is now, placed as a child of the canvas would be.
    void paint(Node& node);
    void clear(Rgba color = {});
};

} // namespace engine
