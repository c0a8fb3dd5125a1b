#pragma once

#include "game/battle/board/EffectPool.h"

// A ring that spreads from the middle of the board. It only keeps the time; the board deals the damage.
class ShockWave {
public:
    enum class Kind { Plain, Nuclear };

    // The ring takes this long to reach the enemies.
    static constexpr float kTravelTime = 1;

    ShockWave(Kind kind, engine::Node* parent, engine::Vec2 centre);

    void release();
    // True on the frame in which the wave strikes.
    bool update(float dt);
    void setPaused(bool paused);

private:
    std::shared_ptr<CSpriteAnimation> effect;
    float showTime;
    float strikeLeft = 0;
    float showLeft = 0;
};
