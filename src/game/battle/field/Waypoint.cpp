/*
 * Steers in straight legs: aim sets the heading and resets the remembered distance, and isPassedAt
 * compares each step's squared distance with the one before.
 */
#include "game/battle/field/Waypoint.h"

#include <utility>

namespace {

constexpr float kNearDistance = 40;
constexpr float kFarAwaySquared = 1e8f;
constexpr float kNudge = 0.001f;

float nudgeAlong(float direction)
{
    return direction == 0 ? 0 : std::copysign(kNudge, direction);
}

} // namespace

void Waypoint::aim(engine::Vec2 from, engine::Vec2 point)
{
    // Equal points would leave no vector to normalize, so the point moves a hair in the signs of
    // the old heading.
    if (point == from)
        point += {nudgeAlong(direction.x), nudgeAlong(direction.y)};
    targetPoint = point;
    direction = (point - from).normalized();
    // The first check after this never counts as a pass, since no squared distance is both above
    // 1e8 and below 1600.
    lastDistanceSquared = kFarAwaySquared;
}

bool Waypoint::isPassedAt(engine::Vec2 position)
{
    const float distanceSquared = position.distanceSquared(targetPoint);
    const float before = std::exchange(lastDistanceSquared, distanceSquared);
    return distanceSquared > before && distanceSquared < kNearDistance * kNearDistance;
}
