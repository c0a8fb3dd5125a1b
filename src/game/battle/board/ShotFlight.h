#pragma once

#include "platform/engine/scene/Geometry.h"

// The straight flight of a shot to where its target stood at the launch. It does not home, yet it cannot miss: it
// counts as arrived when it is near that place or its time is up.
struct ShotFlight {
    // Every shot's time and speed are given as a pair that covers this distance.
    static constexpr float kNominalDistance = 360;

    void start(engine::Vec2 from, engine::Vec2 to, float seconds);
    bool isNearDestination() const;
    void step(float speed, float dt);
    // Steps on, unless the frame began with the shot arrived, which is then the answer.
    bool arrives(float speed, float dt);

    engine::Vec2 position;
    engine::Vec2 direction;
    engine::Vec2 destination;
    float timeLeft = 0;
};
