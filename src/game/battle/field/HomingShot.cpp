/*
 * Moves a missile's node from launch() until fly() reports the arrival. Both work on the position
 * and direction kept here and copy them to the node, which must be set before launch().
 */
#include "game/battle/field/HomingShot.h"

#include "game/core/CEnv.h"
#include "game/core/CGameStatus.h"
#include "platform/engine/scene/Node.h"

namespace {

constexpr float kStraightFlightTime = 0.3f;

} // namespace

void HomingShot::launch(std::shared_ptr<InGameObjectInfo> enemy, engine::Vec2 from, engine::Vec2 heading,
                        float startSpeed)
{
    lockOn(std::move(enemy));
    active = true;
    position = from;
    direction = heading;
    speed = startSpeed;
    launchTime = kStraightFlightTime;
    turn.reset();
    node->setPosition(position);
    node->setRotation(SmoothedTurn::headingOf(direction));
    node->setVisible(true);
}

bool HomingShot::fly(float dt, const MissileSpeed& limits)
{
    checkLost();
    // Tested before the move, so an arrival is reported on the frame after the step that reached
    // the target.
    if (isReachedAt(position)) {
        active = false;
        node->setVisible(false);
        return true;
    }

    const float step = gameStatus().autoZoomCurrent * speed * dt;
    if (launchTime > 0) {
        launchTime -= dt;
    } else {
        direction = SmoothedTurn::directionBetween(position, track());
        turn.aimAlong(direction);
        node->setRotation(turn.step(node->getRotation()));
        // The last gain may pass the limit: at 95, with a top speed of 100 and a gain of 10, the
        // speed becomes 105 and stays there.
        speed = limits.accelerated(speed);
    }
    position += direction * step;
    node->setPosition(position);
    return false;
}
