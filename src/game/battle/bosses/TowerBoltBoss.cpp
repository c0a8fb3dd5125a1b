/*
 * Fires bolts that weaken random towers, and remembers those towers so that its death can free
 * them.
 */
#include "game/battle/bosses/TowerBoltBoss.h"

#include "game/battle/board/PlayerUnitVexloDefense.h"
#include "game/data/DataEnemy.h"

BoltBoss::Target TowerBoltBoss::pickTarget(PlayerUnitVexloDefense& board) const
{
    return {board.getRandomTower(true), {}};
}

void TowerBoltBoss::strike(const Target& target, PlayerUnitVexloDefense& board)
{
    // Only a tower that really took the debuff is remembered.
    if (board.debuffTower(target.tower, enemyData->skillKind, enemyData->skillValue1))
        debuffedTowers.insert(target.tower);
    playBoltSound();
}

void TowerBoltBoss::die(bool forced, std::shared_ptr<VexloTower> killer)
{
    BoltBoss::die(forced, std::move(killer));
    // Released by the same skillKind it was applied with.
    if (const auto board = playerUnit.lock())
        board->releaseDebuffedTowers(debuffedTowers, enemyData->skillKind);
    debuffedTowers.clear();
}
