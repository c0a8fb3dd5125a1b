/*
 * Steps the board by one frame and drives each built tower through finding, aiming at and firing
 * on an enemy. The gate at the top of update comes first, then the sound clocks, waves and rune
 * slots, and only then the towers and the projectiles. A tower keeps its target for as long as
 * canHit accepts it; otherwise findTarget searches attackableEnemies again.
 */
#include "game/battle/board/PlayerUnitVexloDefense.h"

#include "game/battle/board/BoardUtil.h"
#include "game/battle/board/DoubleShots.h"
#include "game/battle/board/MasterTower.h"
#include "game/battle/board/RuneShots.h"
#include "game/battle/board/ShockWave.h"
#include "game/battle/board/TimeStopField.h"
#include "game/battle/board/TowerView.h"
#include "game/core/CGameStatus.h"
#include "game/widgets/ScreenHelpers.h"

bool PlayerUnitVexloDefense::update(float dt)
{
    if (!actionReady || !towersLoaded || !PlayerBase::update(dt))
        return false;
    if (playerState == enPlayerState::Dead || playerState == enPlayerState::Gone)
        return false;

    for (SfxPlayInfo& sfx : shotSfxs)
        sfx.elapsed += dt;
    updateShockWaves(dt);
    runsOut(infiniteRangeTime, dt);
    for (int slot = 0; slot < kRuneSlotCount; ++slot)
        updateRuneSlot(slot, dt);

    updateAllTowers(dt);
    masterTower->update(dt);
    for (RuneShots* shots : allRuneShots()) {
        if (shots)
            shots->update(dt);
    }
    doubleShotBullets->update(dt);
    updateBossDebuffSkill(dt);
    if (runeFx76)
        runeFx76->update(dt);
    return true;
}

void PlayerUnitVexloDefense::setEffectsPaused(bool paused)
{
    for (ShockWave* wave : {runeFx69.get(), autoShockWaveFx.get(), nuclearShockWaveFx.get()}) {
        if (wave)
            wave->setPaused(paused);
    }
    if (runeFx76)
        runeFx76->setPaused(paused);
    for (RuneShots* shots : allRuneShots()) {
        if (shots)
            shots->setPaused(paused);
    }
}

void PlayerUnitVexloDefense::updateAllTowers(float dt)
{
    for (const TowerPtr& tower : towers) {
        if (tower->state != VexloTower::State::Built)
            continue;
        tower->view->update(dt);
        runsOut(tower->healerTime, dt);
        // A stunned tower keeps its attackTimer as it was and goes on from there afterwards. Its
        // view and healer time are stepped above, so a streak still fades during the stun.
        if (tower->stunTime > 0) {
            tower->stunTime -= dt;
            continue;
        }

        if (!tower->target || !canHit(*tower, *tower->target))
            tower->target = findTarget(*tower);
        if (!tower->target)
            continue;
        if (tower->rotatesToTarget)
            tower->view->aimAt(tower->target->unit->getPosition());
        // The timer only runs while there is a target, so a tower without one holds the rest of
        // its wait.
        tower->attackTimer -= dt;
        if (tower->attackTimer <= 0)
            attack(tower);
    }
}

bool PlayerUnitVexloDefense::canHit(const VexloTower& tower, const InGameObjectInfo& enemy) const
{
    return board::isAlive(enemy) && (infiniteRangeTime > 0 || tower.attackRect.contains(enemy.unit->getPosition())) &&
           enemy.unit->isHitableByEnemy();
}

// The order of the list alone decides. Bosses come first in it, so they have to win a draw, or they would take all
// fire.
PlayerUnitVexloDefense::EnemyPtr PlayerUnitVexloDefense::findTarget(const VexloTower& tower) const
{
    for (const EnemyPtr& enemy : attackableEnemies) {
        // A refused boss is not ruled out for long: a tower that ends up without a target draws
        // again on the next frame. Once chosen, the boss is kept without further draws.
        if (canHit(tower, *enemy) &&
            (board::typeOf(*enemy) != EnemyType::Boss || board::draw() <= enemy->unit->getAggroChance()))
            return enemy;
    }
    return nullptr;
}

void PlayerUnitVexloDefense::attack(const TowerPtr& tower)
{
    tower->attackTimer = tower->attackPeriod;
    shotSfxs[toInt(tower->type)].play();
    tower->view->fireAt(tower->target->unit->getPosition());
    // The lock holds back the damage alone; the timer, sound and streak go on as usual.
    if (!gameStatus().lockAttack)
        procTowerDamage(tower, tower->target, false);
}

void PlayerUnitVexloDefense::SfxPlayInfo::play()
{
    // A skipped sound leaves lastPlayed alone. With an interval of 0.1, a shot at 1.00 sounds, one
    // at 1.05 is silent and one at 1.12 sounds again.
    if (elapsed - lastPlayed < minInterval)
        return;
    playSound(fileName);
    lastPlayed = elapsed;
}
