#include "game/battle/bosses/VoidBoss.h"

#include "game/battle/board/PlayerUnitVexloDefense.h"
#include "game/battle/enemies/EnemyDetail.h"
#include "game/data/DataEnemy.h"
#include "game/data/InGameObjectInfo.h"

namespace {

// An evasion stops growing once it has reached this; the last step may carry it past.
constexpr float kEvasionCeiling = 0.9f;

} // namespace

void VoidBoss::castSkill()
{
    if (isSkillResisted())
        return;
    for (float* evasion : {&detail().evasion, &detail().projectileEvasion}) {
        if (*evasion < kEvasionCeiling)
            *evasion += enemyData->skillValue1;
    }
    BoltBoss::castSkill();
}

BoltBoss::Target VoidBoss::pickTarget(PlayerUnitVexloDefense& board) const
{
    return {{}, board.getRandomEnemyByAscendingOrder()};
}

void VoidBoss::strike(const Target& target, PlayerUnitVexloDefense& /*board*/)
{
    playBoltSound();
    const auto victim = target.enemy.lock();
    victim->enemyDetail->spRewardWeight = 0;
    victim->unit->setNoSpFxVisible(true);
}
