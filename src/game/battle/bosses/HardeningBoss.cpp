/*
 * Arms a bolt unless the cast is resisted, and on impact strengthens the enemy it was aimed at
 * according to its type of life.
 */
#include "game/battle/bosses/HardeningBoss.h"

#include "game/battle/board/PlayerUnitVexloDefense.h"
#include "game/battle/enemies/EnemyDetail.h"
#include "game/data/InGameObjectInfo.h"
#include "platform/engine/base/Diagnostics.h"

namespace {

constexpr float kShieldGain = 0.5f;
constexpr float kShieldBarWidening = 0.3f;
constexpr float kArmorFactor = 1.25f;

} // namespace

void HardeningBoss::castSkill()
{
    if (!isSkillResisted())
        BoltBoss::castSkill();
}

BoltBoss::Target HardeningBoss::pickTarget(PlayerUnitVexloDefense& board) const
{
    return {{}, board.getRandomEnemyByAscendingOrder()};
}

void HardeningBoss::strike(const Target& target, PlayerUnitVexloDefense& /*board*/)
{
    playBoltSound();
    EnemyDetail& life = *target.enemy.lock()->enemyDetail;
    if (life.hpType == EnemyHpType::Shield) {
        life.hpBarWidening = kShieldBarWidening;
        // The gain is taken from the old maximum, so it comes before maxHp grows: 400 of 1000
        // becomes 900 of 1500.
        life.hp += life.maxHp * kShieldGain;
        life.maxHp *= 1 + kShieldGain;
    } else if (engine::verify(life.hpType == EnemyHpType::Hp)) {
        life.armor *= kArmorFactor;
    }
}
