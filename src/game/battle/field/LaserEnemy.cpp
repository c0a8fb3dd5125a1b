/*
 * Places a beam emitter by its record, switches the beam on and off in update and tests the
 * player's point against it. The constructor measures the beam once and stretches its picture over
 * the distance between the record's two points. The picture and the hit test share beamNode's
 * visibility, so a beam that is off touches nothing. Nothing runs until beginAction.
 */
#include "game/battle/field/LaserEnemy.h"

#include "framework/util/UsefulFunction.h"
#include "game/battle/field/CsbPlayer.h"
#include "game/data/InGameObjectInfo.h"
#include "game/widgets/ScreenHelpers.h"
#include "platform/engine/base/Diagnostics.h"

#include <algorithm>

using namespace engine;

LaserEnemy::LaserEnemy(Record record, CsbPlayer* csb) : FieldObject(std::move(record), csb)
{
    verify(objectInfo->points.size() == 2);
    initVariables();
    place();
    setRotation(rotationToSecondPoint());
    setRadius(collisionRadius());
}

void LaserEnemy::initVariables()
{
    startDelay = static_cast<float>(objectInfo->weaponValue);
    periods = timings();

    Node* beamShape = requireChild(csb, "collision_rect_beam");
    beamShape->setVisible(false);
    const Size beamSize = beamShape->getBoundingBox().size;
    const Vec2 from = recordPoint(0);
    const Vec2 to = recordPoint(1);
    beamHalfWidth = beamSize.height / 2;
    // Points (0, 0) and (300, 0) with a half width of 10 give origin (-10, -10) and size 320 by
    // 20.
    beamRect = {std::min(from.x, to.x) - beamHalfWidth, std::min(from.y, to.y) - beamHalfWidth,
                std::abs(to.x - from.x) + 2 * beamHalfWidth, std::abs(to.y - from.y) + 2 * beamHalfWidth};

    beamNode = requireChild(csb, "node_beam");
    fireNode = requireChild(csb, "node_idle_on_fire");
    requireChild(beamNode, "laser_beam")->setScaleX(from.distance(to) / beamSize.width);
    showBeam(false);
}

void LaserEnemy::beginAction()
{
    actionReady = true;
    csb->play("idle", true);
}

bool LaserEnemy::update(float dt)
{
    if (!actionReady || !CUnitBase::update(dt))
        return false;
    if (startDelay > 0) {
        startDelay -= dt;
        return true;
    }
    // The timer starts at zero, so the beam lights on the first frame after the delay. Periods of
    // 2 and 1 then keep it on for 2 and off for 1.
    periodTimer -= dt;
    if (periodTimer <= 0) {
        showBeam(!beamNode->isVisible());
        periodTimer = periods[periodIndex];
        periodIndex = (periodIndex + 1) % periods.size();
    }
    return true;
}

void LaserEnemy::showBeam(bool on)
{
    beamNode->setVisible(on);
    fireNode->setVisible(on);
}

bool LaserEnemy::checkCollision(Vec2 point)
{
    // The rectangle is only a first filter: around a slanting beam it also holds empty corners, so
    // the distance to the line decides.
    if (collisionCheckEnabled && beamNode->isVisible() && beamRect.contains(point)) {
        const float distance = __UsefulFunction::getDistanceFromLinetoPoint(recordPoint(0), recordPoint(1), point);
        if (distance <= beamHalfWidth + playerRadius)
            return true;
    }
    return CUnitBase::checkCollision(point);
}

void LaserEnemy::setPlayerRadius(float value)
{
    const float growth = value - playerRadius;
    // Grows by the change alone, so repeated calls do not add up: from 10 to 15 each side moves
    // out by 5.
    beamRect = {beamRect.origin - Vec2{growth, growth}, beamRect.size + Size{growth, growth} * 2};
    CUnitBase::setPlayerRadius(value);
}
