/*
 * Flies a bullet after its target and then plays a blast on it. fire aims and shows the bullet,
 * fly re-aims and moves it in each update, and explode begins the blast, after which disappear
 * makes it idle again. explodeTimer tells the phases apart: at zero the bullet flies, above zero
 * it explodes.
 */
#include "game/battle/field/CBullet.h"

#include "game/battle/field/Countdown.h"
#include "game/battle/field/CsbPlayer.h"
#include "game/data/InGameObjectInfo.h"
#include "game/widgets/ScreenHelpers.h"
#include "platform/engine/base/Diagnostics.h"

#include <array>

using namespace engine;

CBullet::CBullet(Record record, CsbPlayer* csb, CUnitBase* owner) : FieldObject(std::move(record), csb), owner(owner)
{
    place();
    setRadius(collisionRadius());
    setRotation(objectInfo->rotation);
    disappear();
}

float CBullet::getSpeedWeight(int kind)
{
    // Indexed by kind, so only 0 to 4 are valid; kind 3 gives 15 times the common walking factor.
    static constexpr std::array<float, 5> kWeights{10, 3, 2, 15, 10};
    if (kind < 0 || kind >= std::ssize(kWeights)) {
        stopApplication("unknown bullet kind");
        return 0;
    }
    return _speedWeightOnWalk * kWeights[kind];
}

void CBullet::setSpeedWeight()
{
    speed = getSpeedWeight(objectInfo->resType);
}

void CBullet::initVariables()
{
    setRotation(0);
    turn.reset();
    lastDirection = targetPoint = targetOffset = {};
    fireOctant = enDirection::Invalid;
    speed = explodeTimer = 0;
}

void CBullet::fire(Vec2 start)
{
    initVariables();
    playOwnersSound(fireSoundPath);
    setPosition(start);
    // aimAt measures from the current position, so the bullet must be at its start first.
    aimAt(recordTarget());
    turn.aimAlong(direction);
    setRotation(turn.targetAngle);
    csb->play("bullet", false);
    setSpeedWeight();
    appear();
}

void CBullet::setNextTargetPosition(Vec2 point)
{
    if (point != targetPoint)
        aimAt(point);
}

void CBullet::aimAt(Vec2 point)
{
    targetPoint = point;
    direction = (point - position).normalized();
    fireOctant = getNearestDirection(position, point);
}

bool CBullet::update(float dt)
{
    if (!actionReady || !CUnitBase::update(dt))
        return false;
    if (explodeTimer <= 0) {
        fly(dt);
        return true;
    }
    // The blast stays on the target while it moves.
    setPosition(recordTarget());
    if (runsOut(explodeTimer, dt))
        disappear();
    return true;
}

void CBullet::fly(float dt)
{
    setNextTargetPosition(recordTarget());
    // Exactly on the target the direction is zero, and the bullet keeps its last heading.
    if (direction != Vec2{})
        lastDirection = direction;
    setPosition(position + lastDirection * speed * dt);
    turn.aimAlong(lastDirection);
    setRotation(turn.step(getRotation()));
    checkExplosion();
}

void CBullet::checkExplosion()
{
    // Fired to the right at a target at x = 100, the bullet still sees it on the right at 90 but
    // on the left at 110, so it has passed and explodes. aimAt renews the octant when the target
    // moves.
    if (getNearestDirection(position, targetPoint) != fireOctant)
        explode();
}

void CBullet::explode()
{
    // Collisions are on only from here until disappear, so the flying bullet touches nothing.
    enableCollisionCheck(true);
    csb->play("bomb", false);
    explodeTimer = csb->getPlayTime("bomb");
    setPosition(targetPoint);
    playOwnersSound(explodeSoundPath);
}

void CBullet::appear()
{
    setVisible(true);
    enableCollisionCheck(false);
    actionReady = true;
}

void CBullet::disappear()
{
    setVisible(false);
    enableCollisionCheck(false);
    actionReady = false;
}

void CBullet::playOwnersSound(const std::string& path) const
{
    if (!path.empty() && owner->isSfxPlayable())
        playSound(path);
}
