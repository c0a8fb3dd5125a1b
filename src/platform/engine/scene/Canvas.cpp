/*
 * Wraps a target texture as a sprite and draws into it with the engine's renderer, closing each
 * begin with an end.
 */
#include "platform/engine/scene/Canvas.h"

#include "platform/engine/app/Engine.h"
#include "platform/engine/render/Renderer.h"
#include "platform/engine/render/Texture.h"

namespace engine {

namespace {

Renderer& beginPainting(const SpriteFrame& frame)
{
    Renderer& renderer = Engine::get().renderer();
    renderer.begin(frame.getTexture(), {{}, frame.getTexture()->getPixelSize()}, {{}, frame.getSize()});
    return renderer;
}

} // namespace

// makeTarget drops fractions and keeps each side at least 1, so the canvas may differ slightly
// from `size`.
Canvas::Canvas(Size size) : Sprite(SpriteFrame(Texture::makeTarget(size))) {}

void Canvas::paint(Node& node)
{
    Renderer& renderer = beginPainting(getFrame());
    node.render(renderer, {});
    renderer.end();
}

void Canvas::clear(Rgba color)
{
    Renderer& renderer = beginPainting(getFrame());
    renderer.clear(color);
    renderer.end();
}

} // namespace engine
