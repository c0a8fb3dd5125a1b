/*
 * Speeds the boss up at each cast and, for some bosses, raises the evasion of the enemies on the
 * board.
 */
#include "game/battle/bosses/ChargingBoss.h"

#include "game/battle/board/PlayerUnitVexloDefense.h"
#include "game/data/DataEnemy.h"
#include "game/widgets/ScreenHelpers.h"

void ChargingBoss::castSkill()
{
    playSkillFx();
    speedUp(enemyData->skillValue1);

    if (taught != Dodge::None) {
        const auto board = playerUnit.lock();
        // Resistance blocks only the lesson and the sound; the speed gained above stays.
        if (isSkillResisted() || !board)
            return;
        if (taught == Dodge::NormalAttacks)
            board->increaseAllEnemyNormalAttackEvasion(enemyData->skillValue2);
        else
            board->increaseAllEnemyProjectileEvasion(enemyData->skillValue2);
    }
    playSound("boss_self_skill.mp3");
}
