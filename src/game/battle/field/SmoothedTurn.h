#pragma once

#include "platform/engine/scene/Geometry.h"

// A damped spring that turns something towards an angle the short way round, one step a frame. Angles are clockwise
// degrees, as a node's rotation is.
struct SmoothedTurn {
    // The angle of a direction, from the x axis.
    static float headingOf(engine::Vec2 direction);
    // A unit vector; along the x axis when the points coincide.
    static engine::Vec2 directionBetween(engine::Vec2 from, engine::Vec2 to);

    void aimAlong(engine::Vec2 direction) { targetAngle = headingOf(direction) + angleOffset; }
    // The rotation that follows `current`.
    float step(float current);
    void reset() { targetAngle = turnVelocity = 0; }

    float angleOffset = 0; // 90 for a picture that faces up
    float turnGain = 0.2f;
    float turnDamping = 0.5f;
    float targetAngle = 0;
    float turnVelocity = 0;
};
