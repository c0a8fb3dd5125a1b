/*
 * Gives a boss two lives. Casts in the first collect a share of hit points; die then leads to
 * fall, update counts down to revive, and the next death goes to perish.
 */
#include "game/battle/bosses/RebornBoss.h"

#include "game/battle/enemies/EnemyDetail.h"
#include "game/battle/enemies/EnemyKit.h"
#include "game/battle/field/Countdown.h"
#include "game/battle/rules/GameRuleBase.h"
#include "game/data/DataEnemy.h"
#include "game/widgets/CSpriteAnimation.h"
#include "game/widgets/ScreenHelpers.h"

namespace {

constexpr float kReviveDelay = 1.5f;
constexpr float kSecondLifeScale = 0.5f;

} // namespace

void RebornBoss::setUnit(std::shared_ptr<InGameObjectInfo> record)
{
    // Cleared before the base call, whose arrival cast and lap check both read it.
    revived = false;
    reviveRemaining = 0;
    BossUnitBase::setUnit(std::move(record));
    // The cast on arrival does not count.
    reviveHpRatio = 0;
    enemyKit->setScale(1);
    dieFx->getNode()->setScale(1);
}

void RebornBoss::castSkill()
{
    if (revived)
        return;
    playSkillFx();
    reviveHpRatio += enemyData->skillValue1;
    playSound("boss_self_skill.mp3");
}

void RebornBoss::checkLapCount()
{
    if (!revived)
        BossUnitBase::checkLapCount();
}

bool RebornBoss::update(float dt)
{
    if (!BossUnitBase::update(dt))
        return false;
    if (runsOut(reviveRemaining, dt))
        revive();
    return true;
}

void RebornBoss::die(bool /*forced*/, std::shared_ptr<VexloTower> /*killer*/)
{
    if (!markDead())
        return;
    if (revived)
        perish();
    else
        fall();
}

void RebornBoss::fall()
{
    // There is no leaveField in this death: its timer would make the base update return false and
    // the revival would never come.
    reportKill();
    reviveRemaining = kReviveDelay;
    speedWeight = 0;
    explode();
    bossAura->setVisible(false);
    payKillRewards();
}

void RebornBoss::revive()
{
    EnemyDetail& life = detail();
    // With a ratio of 0.3 and a maximum of 1000, both values become 300.
    life.hp = life.maxHp = reviveHpRatio * life.maxHp;
    life.hpChanged = true;
    life.alive = true;
    revived = true;
    speedWeight = baseSpeedWeight;
    aggroChance = 1;

    enemyKit->setScale(kSecondLifeScale);
    // appearEnemy moves the boss to the first path point, so the place is kept and restored.
    const engine::Vec2 whereItFell = position;
    appearEnemy();
    setPosition(whereItFell);
    bossAura->setVisible(true);
    playSound("boss_rush.mp3");
}

void RebornBoss::perish()
{
    dieFx->getNode()->setScale(kSecondLifeScale);
    explode();
    leaveField();
    // This death skips reportKill, so the rule is asked directly.
    gameRule->checkGameClear();
}
