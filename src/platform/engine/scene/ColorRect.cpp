/*
 * Draws a box from its own origin, by fillRect when both colours are equal and otherwise as
 * triangles whose corner colours blend from bottom to top.
 */
#include "platform/engine/scene/ColorRect.h"

#include "platform/engine/render/Renderer.h"

namespace engine {

ColorRect::ColorRect(Rgba fill, Size size) : top_(fill), bottom_(fill)
{
    setSize(size);
}

void ColorRect::setGradient(Rgba top, Rgba bottom)
{
    top_ = top;
    bottom_ = bottom;
}

void ColorRect::draw(Renderer& renderer, const DrawState& state)
{
    if (top_ == bottom_) {
        renderer.fillRect({{}, getSize()}, top_, state);
        return;
    }
    const auto [width, height] = getSize();
    const Vertex bottomLeft{{0, 0}, {}, bottom_};
    const Vertex bottomRight{{width, 0}, {}, bottom_};
    const Vertex topLeft{{0, height}, {}, top_};
    const Vertex topRight{{width, height}, {}, top_};
    // Two counter-clockwise triangles that share the diagonal from bottom left to top right.
    const Vertex triangles[] = {bottomLeft, bottomRight, topRight, bottomLeft, topRight, topLeft};
    renderer.drawTriangles(SpriteFrame::white(), triangles, state);
}

} // namespace engine
