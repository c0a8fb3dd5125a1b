/*
 * Puts debuffs on towers and takes them off again, one at a time per tower. debuffTower changes
 * the tower and stores the kind and value, which the release needs to undo the change. Slowed
 * attacks, weakened criticals and changed kinds last until releaseDebuffedTowers; stuns and
 * healing also end by debuffTime, which updateBossDebuffSkill counts down. Both ways finish in
 * stopDebuffFx, which clears the record.
 */
#include "game/battle/board/PlayerUnitVexloDefense.h"

#include "game/battle/board/BoardUtil.h"
#include "game/battle/board/TowerView.h"
#include "game/managers/CharacterDetail.h"
#include "platform/engine/base/Diagnostics.h"

#include <algorithm>

using enum EnemySkillType;

namespace {

// Shortens a running timer instead of clearing it, so that the usual expiry still does the
// clean-up. A timer that has ended is not started again.
void endOnNextFrame(float& timer)
{
    if (timer > 0)
        timer = board::kNextFrame;
}

} // namespace

bool PlayerUnitVexloDefense::debuffTower(const TowerPtr& tower, EnemySkillType kind, float value)
{
    engine::verify(tower->debuffType == None);
    // Two separate chances to resist, both tested before anything on the tower changes.
    if (board::draw() < characterDetail->debuffResistChance || board::draw() < characterDetail->skill17Value)
        return false;

    switch (kind) {
    // A value of 0.5 turns a period of 1 into 1.5, and the release divides by the same 1.5.
    case SlowAttack: tower->attackPeriod *= 1 + value; break;
    case Stun:
        stunTower(tower, value);
        tower->debuffTime = value;
        break;
    case ChangeKind: break; // takes effect on release
    case WeakenCritical: tower->criticalDamageFactor -= value; break;
    case HealEnemies:
        makeTowerToEnemyHealer(tower, value);
        tower->debuffTime = value;
        break;
    default: engine::assertionFailed(); return false;
    }
    tower->debuffType = kind;
    tower->debuffValue = value;
    engine::verify(debuffedTowerSlots.insert(tower->buildOrder).second);
    playDebuffFx(tower);
    return true;
}

void PlayerUnitVexloDefense::releaseDebuffedTowers(const std::set<TowerPtr>& debuffed, EnemySkillType kind)
{
    // In build order, not in the set's order of addresses, so that one seed always draws the same new kinds.
    for (const TowerPtr& tower : towers) {
        // Skips towers whose debuff has ended or been replaced by another kind since the caller
        // noted them.
        if (tower->debuffType != kind || !debuffed.contains(tower))
            continue;
        switch (kind) {
        case SlowAttack:
            // Has to come before stopDebuffFx, which zeroes debuffValue; afterwards the division
            // would be by 1 and the tower would stay slow.
            tower->attackPeriod /= 1 + tower->debuffValue;
            stopDebuffFx(tower);
            break;
        case ChangeKind:
            changeTowerType(tower, CharacterType::All);
            stopDebuffFx(tower);
            break;
        case WeakenCritical:
            tower->criticalDamageFactor += tower->debuffValue;
            stopDebuffFx(tower);
            break;
        case Stun:
        case HealEnemies:
            // The icon and the record stay until updateBossDebuffSkill sees debuffTime run out.
            endOnNextFrame(kind == Stun ? tower->stunTime : tower->healerTime);
            endOnNextFrame(tower->debuffTime);
            break;
        default: break;
        }
    }
    // changeTowerType leaves the counts on display to its caller, so they are refreshed once for
    // the whole batch.
    if (kind == ChangeKind)
        showTowerCounts();
}

void PlayerUnitVexloDefense::updateBossDebuffSkill(float dt)
{
    for (const TowerPtr& tower : towers) {
        const bool timed = tower->debuffType == Stun || tower->debuffType == HealEnemies;
        if (timed && runsOut(tower->debuffTime, dt))
            stopDebuffFx(tower);
    }
}

void PlayerUnitVexloDefense::playDebuffFx(const TowerPtr& tower)
{
    engine::verify(!tower->view->isDebuffShown());
    if (engine::verify(tower->debuffType != None))
        tower->view->showDebuff(tower->debuffType);
}

void PlayerUnitVexloDefense::stopDebuffFx(const TowerPtr& tower)
{
    tower->view->hideDebuff();
    tower->debuffType = None;
    tower->debuffValue = 0;
    tower->debuffTime = 0;
    debuffedTowerSlots.erase(tower->buildOrder);
}

void PlayerUnitVexloDefense::stunTower(const TowerPtr& tower, float seconds)
{
    // The longer stun wins and times do not add up: 3 seconds left and a new 2 stay 3.
    tower->stunTime = std::max(tower->stunTime, seconds);
}

void PlayerUnitVexloDefense::makeTowerToEnemyHealer(const TowerPtr& tower, float seconds)
{
    tower->healerTime = std::max(tower->healerTime, seconds);
}
