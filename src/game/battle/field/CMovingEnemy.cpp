/*
 * Walks an enemy along its record's points. After an optional hidden delay, each update either
 * steps along the heading or, once the target has been passed, picks the next point.
 */
#include "game/battle/field/CMovingEnemy.h"

#include "game/battle/field/Countdown.h"
#include "game/battle/field/CsbPlayer.h"
#include "game/data/InGameObjectInfo.h"

namespace {

constexpr float kScale = 0.5f;

} // namespace

CMovingEnemy::CMovingEnemy(Record record, CsbPlayer* csb) : FieldObject(std::move(record), csb)
{
    initVariables();
    setDefaultSpeedWeight();
    place(kScale);
    setRadius(collisionRadius() * kScale);
    appearDelay = static_cast<float>(objectInfo->weaponValue);
    setVisible(appearDelay <= 0);
}

void CMovingEnemy::initVariables()
{
    setRotation(0);
    turn.reset();
    lastDirection = targetPoint = {};
    pathIndex = 0;
    // No real direction equals Invalid, so the first walking update goes straight to
    // setNextTargetPosition, which picks point 1.
    targetOctant = enDirection::Invalid;
}

void CMovingEnemy::setDefaultSpeedWeight()
{
    speedWeight = objectInfo->speedWeight;
    csb->setTimeSpeed(speedWeight);
}

void CMovingEnemy::beginAction()
{
    csb->play("walk", true);
}

bool CMovingEnemy::update(float dt)
{
    if (!CUnitBase::update(dt))
        return false;
    if (appearDelay > 0) {
        // The unit appears when the delay runs out and starts walking on the next update.
        setVisible(runsOut(appearDelay, dt));
        return true;
    }

    // Passing is seen by a change of octant: from x 290 towards 300, a step of 20 ends at 310, the
    // target now lies left instead of right, and the next update turns to a new point.
    if (getNearestDirection(position, targetPoint) == targetOctant) {
        if (direction != engine::Vec2{})
            lastDirection = direction;
        setPosition(position + lastDirection * speedWeight * _speedWeightOnWalk * dt);
        turn.aimAlong(lastDirection);
    } else {
        setNextTargetPosition();
    }
    setRotation(turn.step(getRotation()));
    return true;
}

void CMovingEnemy::setNextTargetPosition()
{
    // With three points the index runs 1, 2, then back to 1 after a jump to point 0.
    if (++pathIndex >= objectInfo->points.size()) {
        setPosition(recordPoint(0));
        pathIndex = 1;
    }
    targetPoint = recordPoint(static_cast<int>(pathIndex));
    direction = (targetPoint - position).normalized();
    targetOctant = getNearestDirection(position, targetPoint);
}

bool CMovingEnemy::checkCollision(engine::Vec2 point)
{
    return appearDelay <= 0 && CUnitBase::checkCollision(point);
}
