/*
 * Sizes a layer once, at construction, from the engine's scene size.
 */
#include "platform/engine/scene/Layer.h"

#include "platform/engine/app/Engine.h"

namespace engine {

Layer::Layer()
{
    setSize(Engine::get().getSceneSize());
}

} // namespace engine
