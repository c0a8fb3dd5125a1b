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
    float rune76FxScale;
    float rune76GrowTime = 0;
    float rune76GrowLeft = 0;
    float rune76ShrinkTime = 0;
    float rune76ShrinkLeft = 0;
    float rune76HoldLeft = 0;
};
