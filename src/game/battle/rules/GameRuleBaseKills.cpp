/*
 * Keeps count of kills, score, living enemies and cleared waves, and sets off what follows a
 * boss's death. enemyIsKilled and bossIsKilled share countKill, which raises the killCount that
 * planned drops are looked up by. Path enemies also come off the counts of the living, which
 * decides whether a wave is cleared.
 */
#include "game/battle/rules/GameRuleBase.h"

#include "game/battle/board/PlayerUnitVexloDefense.h"
#include "game/battle/enemies/EnemyDetail.h"
#include "game/battle/rules/LayerInGameInterface.h"
#include "game/data/InGameObjectInfo.h"
#include "game/managers/CharacterDetail.h"
#include "game/record/InGameInfo.h"
#include "platform/engine/base/Diagnostics.h"

#include <algorithm>

namespace {

// How much faster the rest of a phase passes once its field is empty.
float emptyFieldSpeed(const InGameInfo& game)
{
    // An event rule wins over the game mode, so an event is at 4 in any mode.
    if (game.eventRule != GameRule::None)
        return 4;
    switch (game.gameMode) {
    case GameMode::LeagueInfinite: return 8;
    case GameMode::Pvp: return 6;
    default: return 2;
    }
}

} // namespace

void GameRuleBase::addScore(int amount)
{
    score = std::max(0, score + amount);
    layerInGame->updateScore();
}

void GameRuleBase::enemyIsKilled(const std::shared_ptr<InGameObjectInfo>& object)
{
    if (object->type == enObjectType::PathEnemy)
        countPathEnemyKill(object->key);

    EnemyDetail& detail = *object->enemyDetail;
    if (object->type == enObjectType::EliteEnemy) {
        ++currentPhaseLog->eliteKillCount;
        currentPhaseLog->lastEliteScore = detail.scoreValue;
        ++battleLog->eliteKills;
    } else if (detail.scoreValue == 0) {
        // Written back to the enemy, so that later readers of its score see the same value. An
        // elite keeps a score of 0.
        detail.scoreValue = killScore;
    }
    countKill(detail.scoreValue);
}

void GameRuleBase::countKill(int killedScore)
{
    ++killCount;
    ++currentPhaseLog->killCount;
    currentPhaseLog->scoreGained += killedScore;
    score += killedScore;
    layerInGame->updateKillCount();
}

void GameRuleBase::countPathEnemyKill(int key)
{
    const bool infinite = isInfiniteWave(dungeonState);
    if (const int phase = infinite ? summoningPhase() : oldestPhaseAliveWith(key); engine::verify(phase >= 0))
        --aliveByPhase[phase];
    --aliveEnemyCount;
    layerInGame->updateEnemyCount();

    if (infinite)
        ++infiniteKillCount;
    else if (summonedInWave < enemiesPerWave)
        reopenWaveInProgress();
    else if (aliveEnemyCount <= 0)
        markWaveCleared();
}

int GameRuleBase::oldestPhaseAliveWith(int key) const
{
    for (int phase = 0; phase <= waveCount && phase < std::ssize(enemyKeys); ++phase) {
        // Phases can share a key. If phases 3 and 7 both do, kills are taken from phase 3 until
        // none of its enemies are left.
        if (enemyKeys[phase] == key && aliveByPhase[phase] > 0)
            return phase;
    }
    return -1;
}

// A field that was emptied during this phase's countdown marked this phase, though it was the last wave that fell.
void GameRuleBase::reopenWaveInProgress()
{
    if (!currentPhaseLog->waveCleared)
        return;
    // The mark moves to the previous phase, and wavesCleared stays as it is because that wave was
    // already counted.
    currentPhaseLog->waveCleared = false;
    if (engine::verify(waveCount > 0))
        phaseLogs[waveCount - 1].waveCleared = true;
}

void GameRuleBase::markWaveCleared()
{
    // Set from baseTimeSpeed, so a field emptied twice does not stack the factor: 1.5 at factor 6
    // is 9 both times.
    timeSpeed = baseTimeSpeed * emptyFieldSpeed(*inGameInfo);
    if (currentPhaseLog->waveCleared)
        return;
    currentPhaseLog->waveCleared = true;
    ++battleLog->wavesCleared;
    layerInGame->updateMissionDeltaValue(IngameMissionType::ClearWaves, 1);
}

// Takes its own copy of the pointer, so the boss stays valid when bossObject is reset below, even
// if the caller passed bossObject itself.
void GameRuleBase::bossIsKilled(std::shared_ptr<InGameObjectInfo> boss)
{
    countKill(boss->enemyDetail->scoreValue);
    currentPhaseLog->bossKilled = true;
    currentPhaseLog->bossScore = boss->enemyDetail->scoreValue;
    ++bossKillCount;
    if (bossSkillCastTiming > 1)
        --bossSkillCastTiming;

    // Another boss may hold this place by now, and must keep it.
    if (bossObject == boss)
        bossObject.reset();
    layerInGame->reloadBossInfoTooltip();

    applyBossKillSkills();
    layerInGame->bossIsKilled();
    checkGameClear();
}

void GameRuleBase::applyBossKillSkills()
{
    CharacterDetail& sheet = *characterDetail;
    // The two SP incomes last until a boss falls.
    sheet.skill1Value = 0;
    sheet.skill2Value = 0;

    // The board is fetched only if a skill needs it. The flags stay set here, so the next boss
    // kill applies them again.
    const auto towers = sheet.skill25Flag || sheet.skill26Flag || sheet.skill27Flag ? board() : nullptr;
    if (!towers)
        return;
    if (sheet.skill25Flag)
        towers->convertRandomNormalTowerToElite();
    if (sheet.skill26Flag)
        towers->convertRandomNormalTowerToFusionTower();
    if (sheet.skill27Flag)
        towers->resetAllRuneSkillCooltime();
}
