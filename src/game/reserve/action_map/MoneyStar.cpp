/*
 * Kills a live star by clearing its life, playing a sound and resetting the unit; a dead one is
 * left alone.
 */
#include "game/reserve/action_map/MoneyStar.h"

#include "game/battle/enemies/EnemyDetail.h"
#include "game/data/InGameObjectInfo.h"
#include "game/widgets/ScreenHelpers.h"

void MoneyStar::die(bool /*forced*/, std::shared_ptr<VexloTower> /*killer*/)
{
    EnemyDetail& life = *objectInfo->enemyDetail;
    if (!life.alive)
        return;
    life.hp = 0;
    life.alive = false;
    playSound("enemy_die.mp3");
    resetUnit();
}
