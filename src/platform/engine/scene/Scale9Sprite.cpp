/*
 * Draws a frame in slices and keeps a chosen size when the picture changes.
 */
#include "platform/engine/scene/Scale9Sprite.h"

#include "platform/engine/render/Renderer.h"

namespace engine {

Scale9Sprite::Scale9Sprite(std::string_view path, Size size) : Sprite(path)
{
    setSize(size);
}

void Scale9Sprite::setFrame(const SpriteFrame& frame)
{
    // Read first, because Sprite::setFrame() replaces it with the frame's own size.
    const Size size = getSize();
    Sprite::setFrame(frame);
    if (size != Size{})
        setSize(size);
}

void Scale9Sprite::draw(Renderer& renderer, const DrawState& state)
{
    renderer.drawSliced(getFrame(), getInsets(), {{}, getSize()}, {mirrored(state.transform), state.tint});
}

} // namespace engine
