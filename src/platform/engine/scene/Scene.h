#pragma once

#include "platform/engine/scene/Layer.h"

namespace engine {

// How the last picture of the old scene gives way to the new scene.
enum class Transition { Cut, Fade, CrossFade, FlipX, FlipY, Zoom, Spin, SlideLeft, SlideRight, SlideUp, SlideDown };

// The root of a tree of nodes. The engine runs one scene at a time (Engine::replaceScene).
class Scene : public Layer {
public:
    void setEntrance(Transition transition, float duration)
    {
        entrance_ = transition;
        entranceDuration_ = duration;
    }
    Transition getEntrance() const { return entrance_; }
    float getEntranceDuration() const { return entranceDuration_; }

private:
    Transition entrance_ = Transition::Cut;
    float entranceDuration_ = 0;
};

} // namespace engine
