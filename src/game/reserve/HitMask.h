#pragma once

#include "platform/engine/render/Image.h"
#include "platform/engine/scene/Geometry.h"

#include <string>

// The pixels of a widget's picture, to let touches on its fully transparent parts miss.
class HitMask {
public:
    // A picture that cannot be read stops the application and answers false.
    bool load(const std::string& path);
    bool isLoaded() const { return m_loaded; }

    // The point is in the node's own space: x to the right, y up, from the lower left corner. Points beyond the
    // picture wrap around. Transparent means all four bytes are zero.
    bool isTransparent(engine::Vec2 point) const;

    // For a picture that did not come from a file.
    void setImage(engine::Image image, engine::Size pointSize);

private:
    engine::Image m_image;
    // How many pixels make a point along each axis.
    engine::Vec2 m_density{1, 1};
    bool m_loaded = false;
};
