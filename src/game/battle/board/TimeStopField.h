#pragma once

#include "game/battle/board/EffectPool.h"

// The dome that covers the board while time stands still: it grows, holds, and shrinks as the enemies wake.
class TimeStopField {
public:
    TimeStopField(engine::Node* parent, engine::Vec2 centre);

    void show(float seconds);
    void update(float dt);
    void setPaused(bool paused);

private:
    std::shared_ptr<CSpriteAnimation> effect;
    float growLeft = 0;
    float holdLeft = 0;
    float shrinkLeft = 0;
};
