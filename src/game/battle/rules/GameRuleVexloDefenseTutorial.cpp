/*
 * Builds the elites from fixed phases and cancels the starting gold.
 */
#include "game/battle/rules/GameRuleVexloDefenseTutorial.h"

#include "game/data/DataEnemy.h"
#include "game/managers/CharacterDetail.h"

void GameRuleVexloDefenseTutorial::setEliteEnemySpec()
{
    constexpr int kBasePhases[kEliteEnemyCount] = {1, 2, 4, 5};
    constexpr int kHpFactor = 2;

    for (int elite = 0; elite < kEliteEnemyCount; ++elite) {
        initEliteEnemySpec(elite);
        EliteEnemySpec& spec = characterDetail->eliteEnemySpecs[elite];
        // Without a model or an enemy the kind stays as initEliteEnemySpec left it.
        if (const auto model = enemyOfPhase(kBasePhases[elite]); model && spec.enemy)
            spec.enemy->hpKind = model->hpKind;
        // The elite at index 3 takes twice the health worked out for phase 5.
        spec.hp = kHpFactor * eliteHp(elite, EnemyHpType::Hp, kBasePhases[elite]);
    }
}

void GameRuleVexloDefenseTutorial::calculateDropRate()
{
    GameRuleVexloDefense::calculateDropRate();
    // Has to follow the shared plan, which sets startGold.
    startGold = 0;
}
