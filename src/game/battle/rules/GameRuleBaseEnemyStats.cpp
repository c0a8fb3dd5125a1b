/*
 * Works out the health and armor of normal and elite enemies from the dungeon's values per phase.
 * precalculateBaseEnemyStats fills two tables, from which setBaseEnemyStat takes the current phase
 * and the elite methods derive the specs in characterDetail. The tables must therefore be filled
 * before setEliteEnemySpec runs. beginLeagueRound models the elites anew on later phases.
 */
#include "game/battle/rules/GameRuleBase.h"

#include "game/battle/rules/LayerInGameInterface.h"
#include "game/data/DataDungeon.h"
#include "game/data/DataEnemyList.h"
#include "game/data/ResourceManager.h"
#include "game/managers/CharacterDetail.h"
#include "game/record/InGameInfo.h"
#include "platform/engine/base/Diagnostics.h"

#include <algorithm>

namespace {

float eliteRewardSp(int elite, const CharacterDetail& sheet)
{
    return ResourceManager::GetConstantIntArray("ELITE_ENEMY_REWARD_SP", elite) * (1 + sheet.eliteEnemyRewardBonus);
}

} // namespace

std::shared_ptr<DataEnemy> GameRuleBase::enemyOfPhase(int phase) const
{
    auto enemy = phase < std::ssize(enemyKeys) ? ResourceManager::getInstance()->m_enemyList->getData(enemyKeys[phase])
                                               : nullptr;
    engine::verify(enemy);
    return enemy;
}

float GameRuleBase::weightedHp(float weight, EnemyHpType type, int phase) const
{
    const auto& byPhase = type == EnemyHpType::Shield ? mainDungeon->_blueHpPerPhase : mainDungeon->_redHpPerPhase;
    return weight * inGameInfo->enemyHpFactor * (1 + characterDetail->enemyStatModifier) * byPhase[phase];
}

void GameRuleBase::precalculateBaseEnemyStats()
{
    for (int phase = 0; phase < std::ssize(enemyKeys); ++phase) {
        const auto enemy = enemyOfPhase(phase);
        if (!enemy)
            continue;
        const int armor = static_cast<int>(enemy->armorWeight * mainDungeon->_enemyArmorPerPhase[phase]);
        // Health never falls below 1, even if the weights bring it to a fraction. Only enemies of
        // the Hp kind keep armor; for the others it is 0.
        baseHpByPhase[phase] = std::max(1, static_cast<int>(weightedHp(enemy->hpWeight, enemy->hpKind, phase)));
        baseArmorByPhase[phase] = enemy->hpKind == EnemyHpType::Hp ? std::max(0, armor) : 0;
    }
}

void GameRuleBase::setBaseEnemyStat()
{
    baseEnemyHp = baseHpByPhase[phaseIndex];
    baseEnemyArmor = baseArmorByPhase[phaseIndex];
}

void GameRuleBase::setEliteEnemySpec()
{
    for (int elite = 0; elite < kEliteEnemyCount; ++elite) {
        // The spec needs its enemy first, since modelEliteOnPhase gives up without one.
        initEliteEnemySpec(elite);
        modelEliteOnPhase(elite, eliteBasePhase(elite));
    }
}

void GameRuleBase::initEliteEnemySpec(int elite)
{
    EliteEnemySpec& spec = characterDetail->eliteEnemySpecs[elite];
    spec.enemy = ResourceManager::getInstance()->m_enemyList->getData(kFirstEliteEnemyKey + elite);
    spec.rewardSp = eliteRewardSp(elite, *characterDetail);
    spec.scoreRatio = ResourceManager::GetConstantFloatArray("ELITE_ENEMY_SCORE_RATIO", elite);
    spec.summonCooltime = ResourceManager::GetConstantFloatArray("ELITE_ENEMY_SUMMON_COOL_TIME", elite);
}

void GameRuleBase::modelEliteOnPhase(int elite, int phase)
{
    EliteEnemySpec& spec = characterDetail->eliteEnemySpecs[elite];
    const auto model = enemyOfPhase(phase);
    if (!model || !engine::verify(spec.enemy))
        return;

    spec.enemy->hpKind = model->hpKind;
    // For any other kind the spec keeps its former health, while the armor below is still renewed.
    if (engine::verify(model->hpKind == EnemyHpType::Hp || model->hpKind == EnemyHpType::Shield))
        spec.hp = eliteHp(elite, model->hpKind, phase);
    const float armorRatio = ResourceManager::GetConstantFloatArray("ELITE_ENEMY_ARMOR_RATIO", elite);
    spec.armor = static_cast<int>(armorRatio * baseArmorByPhase[phase]);
}

int GameRuleBase::eliteHp(int elite, EnemyHpType type, int phase) const
{
    const float ratio = ResourceManager::GetConstantFloatArray(
        type == EnemyHpType::Shield ? "ELITE_ENEMY_SHIELD_RATIO" : "ELITE_ENEMY_HP_RATIO", elite);
    const auto base = baseHpByPhase.find(phase);
    // A phase without a precalculated value gives 0. The fraction is cut twice: a ratio of 2.5 on
    // 101 is 252, and a reduction of 0.25 leaves 189.
    const int unreduced = base == baseHpByPhase.end() ? 0 : static_cast<int>(ratio * base->second);
    return static_cast<int>((1 - characterDetail->eliteEnemyHpReduction) * unreduced);
}

// Overrides the kind taken from the model phase and recalculates health to match, but leaves armor
// alone. A later modelEliteOnPhase sets the kind back to that of its model.
void GameRuleBase::forceEliteHpType(EnemyHpType type)
{
    for (int elite = 0; elite < kEliteEnemyCount; ++elite) {
        EliteEnemySpec& spec = characterDetail->eliteEnemySpecs[elite];
        if (spec.enemy)
            spec.enemy->hpKind = type;
        spec.hp = eliteHp(elite, type, eliteBasePhase(elite));
    }
}

void GameRuleBase::beginLeagueRound()
{
    constexpr int kInnerLevelPerRound = 25;
    constexpr float kEliteRewardDivisor = 3;

    // Equipment already won grows with every round begun: after two more rounds it stands 50
    // levels higher.
    for (MasterEquipmentDropInfo& booty : masterEquipmentBooties)
        booty.innerLevel += kInnerLevelPerRound;

    for (int elite = 0; elite < kEliteEnemyCount; ++elite) {
        // The phase stops at the last one: with 40 keys, wave 38 and a base phase of 4, the model
        // is phase 39, not 42.
        modelEliteOnPhase(elite, std::min(waveCount + eliteBasePhase(elite), static_cast<int>(enemyKeys.size()) - 1));
        // Starts from the full reward each time, so it stays at a third instead of shrinking round
        // by round.
        characterDetail->eliteEnemySpecs[elite].rewardSp = eliteRewardSp(elite, *characterDetail) / kEliteRewardDivisor;
        layerInGame->updateSpUpgradeUi(InGameCommandType::SendElite0 + elite, true);
    }
}
