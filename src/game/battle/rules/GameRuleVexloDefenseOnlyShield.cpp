/*
 * Works out each phase's base health as a shield with no armour, and turns the elites to shields
 * as well.
 */
#include "game/battle/rules/GameRuleVexloDefenseOnlyShield.h"

#include "game/data/DataEnemy.h"

#include <algorithm>

void GameRuleVexloDefenseOnlyShield::precalculateBaseEnemyStats()
{
    constexpr float kHeaviestWeight = 2.5f;
    constexpr float kConvertedEnemyShare = 0.9f;

    for (int phase = 0; phase < std::ssize(enemyKeys); ++phase) {
        const auto enemy = enemyOfPhase(phase);
        if (!enemy)
            continue;
        // A weight of 4 counts as 2.5, so the heaviest enemies do not get a shield to match.
        const float weight = std::min(enemy->hpWeight, kHeaviestWeight);
        int shield = static_cast<int>(weightedHp(weight, EnemyHpType::Shield, phase));
        if (enemy->hpKind != EnemyHpType::Shield)
            shield = static_cast<int>(shield * kConvertedEnemyShare);
        // Truncation may reach zero, so at least 1 is kept.
        baseHpByPhase[phase] = std::max(1, shield);
        baseArmorByPhase[phase] = 0;
    }
}

void GameRuleVexloDefenseOnlyShield::setEliteEnemySpec()
{
    GameRuleVexloDefense::setEliteEnemySpec();
    forceEliteHpType(EnemyHpType::Shield);
}
