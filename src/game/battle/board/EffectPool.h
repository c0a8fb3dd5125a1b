#pragma once

#include "game/data/SpriteAniType.h"
#include "platform/engine/scene/Geometry.h"

#include <memory>
#include <vector>

namespace engine {
class Node;
}
class CSpriteAnimation;

// A fixed number of one effect, taken in turn, so that a battle never makes one. An effect that is still playing when
// its turn comes again is simply started anew.
class EffectPool {
public:
    struct Spec {
        SpriteAniType type;
        int frameRate;
        int zOrder;
        float scale = 1;
        int opacity = 255;

        std::shared_ptr<CSpriteAnimation> create(engine::Node* parent) const;
    };

    void fill(engine::Node* parent, const Spec& spec, int count);
    const std::shared_ptr<CSpriteAnimation>& next();
    // Hides the effect when it is over, as its last frame would go on being drawn.
    static void playAt(CSpriteAnimation& effect, engine::Vec2 point);

private:
    std::vector<std::shared_ptr<CSpriteAnimation>> effects;
    size_t cursor = 0;
};
