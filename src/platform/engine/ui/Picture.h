#pragma once

#include "platform/engine/render/SpriteFrame.h"
#include "platform/engine/scene/Node.h"

#include <optional>

namespace engine::ui {

// A picture as a widget shows it: stretched over a box by its middle, or fitted into the box.
struct Picture {
    // An empty path shows nothing.
    void load(std::string_view newPath);
    void draw(Renderer& renderer, const Rect& box, const DrawState& state) const;
    explicit operator bool() const { return bool(frame); }

    std::string path;
    SpriteFrame frame;
    Rgba color = colors::kWhite;  // tints the picture alone, not the widget's children
    std::optional<Insets> insets; // in place of the frame's own borders
    bool keepsAspect = false;
    bool flippedX = false;
    bool flippedY = false;
};

} // namespace engine::ui
