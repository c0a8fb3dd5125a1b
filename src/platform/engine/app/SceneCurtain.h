#pragma once

#include "platform/engine/scene/Scene.h"

namespace engine {

// The last picture of a scene, leaving the way the next scene's entrance asks. It removes itself when it is gone.
class SceneCurtain : public Node {
public:
    SceneCurtain(Scene& leaving, Transition transition, float duration);
};

} // namespace engine
