/*
 * Follows one enemy by the id its unit had when it was locked, and falls back to the last point
 * seen once that id no longer matches.
 */
#include "game/battle/field/TargetLock.h"

#include "game/battle/enemies/EnemyDetail.h"
#include "game/battle/field/CUnitBase.h"
#include "game/data/InGameObjectInfo.h"

namespace {

constexpr float kHitMargin = 2;

} // namespace

void TargetLock::lockOn(std::shared_ptr<InGameObjectInfo> enemy)
{
    target = std::move(enemy);
    targetUnitId = target->unit->getId();
    targetLost = false;
    targetPoint = target->unit->getPosition();
    hitRadius = target->unit->getRadius();
}

void TargetLock::checkLost()
{
    if (!target->enemyDetail->alive || !target->unit || target->unit->getId() != targetUnitId)
        targetLost = true;
}

engine::Vec2 TargetLock::track()
{
    // The flag is only as fresh as the last checkLost. Without that call first, the point would
    // jump to the unit's next life.
    if (!targetLost)
        targetPoint = target->unit->getPosition();
    return targetPoint;
}

bool TargetLock::isReachedAt(engine::Vec2 position) const
{
    return position.distance(targetPoint) <= hitRadius + kHitMargin;
}
