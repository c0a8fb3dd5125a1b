#pragma once

#include "platform/engine/scene/Geometry.h"

// The point that a walker heads for in a straight line. No step lands on it exactly, so it counts as passed on the
// first step that leads away from it while it is near.
class Waypoint {
public:
    // The direction is zero only for a walker that has none yet and stands on the point.
    void aim(engine::Vec2 from, engine::Vec2 point);
    // Call it once after each step.
    bool isPassedAt(engine::Vec2 position);
    void stop() { direction = {}; }
    bool isStopped() const { return direction == engine::Vec2{}; }
    engine::Vec2 getDirection() const { return direction; }

private:
    engine::Vec2 targetPoint;
    engine::Vec2 direction;
    float lastDistanceSquared = 0;
};
