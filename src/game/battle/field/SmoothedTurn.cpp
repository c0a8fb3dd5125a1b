#include "game/battle/field/SmoothedTurn.h"

float SmoothedTurn::headingOf(engine::Vec2 direction)
{
    return engine::toDegrees(std::atan2(-direction.y, direction.x));
}

engine::Vec2 SmoothedTurn::directionBetween(engine::Vec2 from, engine::Vec2 to)
{
    return from == to ? engine::Vec2{1, 0} : (to - from).normalized();
}

float SmoothedTurn::step(float current)
{
    // The same picture, a whole number of turns closer to the target.
    const float turnDelta = std::remainder(targetAngle - current, 360.0f);
    turnVelocity = (turnDelta * turnGain + turnVelocity) * turnDamping;
    return targetAngle - turnDelta + turnVelocity;
}
