/*
 * Works out each phase's base health and armour as plain hit points, and gives the elites the same
 * kind.
 */
#include "game/battle/rules/GameRuleVexloDefenseOnlyHp.h"

#include "game/data/DataDungeon.h"
#include "game/data/DataEnemy.h"

#include <algorithm>

namespace {

constexpr int kFirstSteepPhase = 11;
constexpr float kConvertedEnemyShare = 0.9f;

// A value under the event's late growth, and the discount of an enemy that would have had a shield.
int adjusted(int value, int phase, const DataEnemy& enemy)
{
    // Growth starts at 1.2 times in phase 11 and adds 0.1 a phase; there 1000 becomes 1200, or
    // about 1080 for a converted enemy.
    if (phase >= kFirstSteepPhase)
        value = static_cast<int>((1 + (phase - 9) * 0.1f) * value);
    return enemy.hpKind == EnemyHpType::Hp ? value : static_cast<int>(value * kConvertedEnemyShare);
}

} // namespace

void GameRuleVexloDefenseOnlyHp::precalculateBaseEnemyStats()
{
    for (int phase = 0; phase < std::ssize(enemyKeys); ++phase) {
        const auto enemy = enemyOfPhase(phase);
        if (!enemy)
            continue;
        const int hp = static_cast<int>(weightedHp(enemy->hpWeight, EnemyHpType::Hp, phase));
        int armor = mainDungeon->_enemyArmorPerPhase[phase];
        // A weight of zero or less leaves the phase's armour as it is rather than removing it.
        if (enemy->armorWeight > 0)
            armor = static_cast<int>(armor * enemy->armorWeight);
        baseHpByPhase[phase] = std::max(1, adjusted(hp, phase, *enemy));
        baseArmorByPhase[phase] = std::max(0, adjusted(armor, phase, *enemy));
    }
}

void GameRuleVexloDefenseOnlyHp::setEliteEnemySpec()
{
    // The shared call must come first, or it could undo the forced type.
    GameRuleVexloDefense::setEliteEnemySpec();
    forceEliteHpType(EnemyHpType::Hp);
}
