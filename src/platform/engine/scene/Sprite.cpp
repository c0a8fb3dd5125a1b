/*
 * Shows one frame stretched over the node's box, with flips applied to the transform at draw time.
 */
#include "platform/engine/scene/Sprite.h"

#include "platform/engine/render/Renderer.h"

namespace engine {

Sprite::Sprite() : Sprite(SpriteFrame()) {}

Sprite::Sprite(std::string_view path) : Sprite(SpriteFrame::load(path)) {}

Sprite::Sprite(const SpriteFrame& frame)
{
    setAnchor(kAnchorCenter);
    Sprite::setFrame(frame);
}

void Sprite::setFrame(const SpriteFrame& frame)
{
    frame_ = frame;
    setSize(frame.getSize());
}

Transform Sprite::mirrored(const Transform& transform) const
{
    if (!flippedX_ && !flippedY_)
        return transform;
    // Scaling by -1 puts the picture on the other side of the origin, and the shift brings it
    // back: in a box 100 wide, x = 30 lands at 70.
    return transform * Transform{.a = flippedX_ ? -1.0f : 1.0f,
                                 .d = flippedY_ ? -1.0f : 1.0f,
                                 .tx = flippedX_ ? getSize().width : 0,
                                 .ty = flippedY_ ? getSize().height : 0};
}

void Sprite::draw(Renderer& renderer, const DrawState& state)
{
    renderer.drawFrame(frame_, {{}, getSize()}, {mirrored(state.transform), state.tint});
}

} // namespace engine
