#pragma once

#include "game/battle/field/SmoothedTurn.h"
#include "game/battle/field/TargetLock.h"

namespace engine {
class Node;
}

// The flight of a missile, in points a second. It gains `acceleration` each frame until it has its top speed.
struct MissileSpeed {
    float launchSpeed = 0;
    float maxSpeed = 0;
    float acceleration = 0;

    float accelerated(float speed) const { return speed < maxSpeed ? speed + acceleration : speed; }
};

// A missile that flies straight for a moment and then homes in on its target.
struct HomingShot : TargetLock {
    void launch(std::shared_ptr<InGameObjectInfo> enemy, engine::Vec2 from, engine::Vec2 heading, float startSpeed);
    // True on the frame when it arrives, which ends it. It has hit unless the target was lost.
    bool fly(float dt, const MissileSpeed& limits);

    bool active = false;
    engine::Node* node = nullptr;
    engine::Vec2 position;
    engine::Vec2 direction;
    float speed = 0;
    float launchTime = 0; // left of the straight flight
    SmoothedTurn turn;
};
