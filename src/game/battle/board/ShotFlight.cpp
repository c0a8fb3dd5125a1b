/*
 * Moves a point along a direction fixed at the start, and ends the flight by distance or by time.
 */
#include "game/battle/board/ShotFlight.h"

#include "game/battle/board/BoardUtil.h"
#include "game/core/CGameStatus.h"

void ShotFlight::start(engine::Vec2 from, engine::Vec2 to, float seconds)
{
    position = from;
    destination = to;
    direction = board::directionBetween(from, to);
    timeLeft = seconds;
}

bool ShotFlight::isNearDestination() const
{
    constexpr float kArrivalDistance = 30;
    return position.distance(destination) < kArrivalDistance;
}

void ShotFlight::step(float speed, float dt)
{
    // At zoom 1, a speed of 900 and a frame of 1/60 second make 15 units, well inside the arrival
    // distance of 30.
    position += direction * (speed * gameStatus().zoom * dt);
}

bool ShotFlight::arrives(float speed, float dt)
{
    if (isNearDestination() || timeLeft <= 0)
        return true;
    timeLeft -= dt;
    step(speed, dt);
    return false;
}
