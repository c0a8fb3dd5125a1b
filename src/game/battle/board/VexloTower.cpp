/*
 * Derives a tower's square range and its attack period from its stats and speed-ups.
 */
#include "game/battle/board/VexloTower.h"

#include "game/managers/CharacterStat.h"

void VexloTower::resetAttackRect()
{
    const float range = stat->attackRange;
    attackRect = {position - engine::Vec2(range, range), {2 * range, 2 * range}};
}

void VexloTower::scaleAttackRate(bool apply, float ratio)
{
    const float rate = 1 / attackPeriod;
    // With a ratio of 1.25, a period of 0.5 becomes 0.4; taking it back with the same ratio
    // restores 0.5.
    attackPeriod = 1 / (apply ? rate * ratio : rate / ratio);
}
