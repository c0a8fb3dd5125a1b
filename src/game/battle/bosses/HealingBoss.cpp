/*
 * Sends a healing bolt to a damaged enemy and limits how often the boss may heal itself.
 */
#include "game/battle/bosses/HealingBoss.h"

#include "game/battle/board/PlayerUnitVexloDefense.h"
#include "game/battle/enemies/EnemyDetail.h"
#include "game/data/InGameObjectInfo.h"

void HealingBoss::setUnit(std::shared_ptr<InGameObjectInfo> record)
{
    BoltBoss::setUnit(std::move(record));
    // The cast inside setUnit only arms the shot, so the count can safely follow it.
    selfHealsLeft = 1;
}

void HealingBoss::castSkill()
{
    if (!isSkillResisted())
        BoltBoss::castSkill();
}

BoltBoss::Target HealingBoss::pickTarget(PlayerUnitVexloDefense& board) const
{
    return {{}, board.getAnyDamagedEnemy()};
}

void HealingBoss::strike(const Target& target, PlayerUnitVexloDefense& /*board*/)
{
    const auto patient = target.enemy.lock();
    if (patient == objectInfo) {
        // A spent self-heal ends before the sound.
        if (selfHealsLeft < 1)
            return;
        --selfHealsLeft;
    }
    playBoltSound();
    EnemyDetail& life = *patient->enemyDetail;
    life.hp = life.maxHp;
    life.hpChanged = true;
}
