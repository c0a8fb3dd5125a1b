/*
 * Carries out the moves between battle states. A new state is stored first, then the work due on
 * entering it runs between two hooks, so a derived rule's closing hook finds the wave already
 * prepared. Preparing a wave sets the counter, gauge and boss place that later steps rely on.
 * Escapes, laps and PvP skills all lower one shared enemy limit, and an elite's escape also asks
 * whether the game is over.
 */
#include "game/battle/rules/GameRuleBase.h"

#include "game/battle/enemies/EnemyDetail.h"
#include "game/battle/rules/LayerInGameInterface.h"
#include "game/core/CEnv.h"
#include "game/core/SceneMessage.h"
#include "game/data/DataDungeon.h"
#include "game/data/DataEnemy.h"
#include "game/data/InGameObjectInfo.h"
#include "game/managers/BgmManager.h"
#include "game/managers/TutorialManager.h"
#include "game/managers/UserInfoManager.h"
#include "game/record/InGameInfo.h"
#include "game/widgets/ScreenHelpers.h"
#include "platform/engine/base/Diagnostics.h"

#include <algorithm>

namespace {

constexpr int kEscapePenalty = 5;
constexpr int kOwnEliteEscapePenaltyInPvp = 10;
constexpr int kLapPenalty = 1;

void triggerTutorial(const char* moment)
{
    if (TutorialManager::getInstance()->IsTutorialInProcessing())
        postMessage("TRIGGER", Util::String(moment));
}

} // namespace

void GameRuleBase::setDungeonState(DungeonState state)
{
    // Entering the same state twice would repeat its actions, for example count a wave twice. A
    // final state is never left, so a caller cannot assume that the state it passed was taken.
    if (state == dungeonState || isFinal(dungeonState))
        return;
    dungeonState = state;
    setDungeonStatePrev();
    runEntryActions();
    setDungeonStateNext();
}

void GameRuleBase::runEntryActions()
{
    using enum DungeonState;
    switch (dungeonState) {
    case WAVE_PREPARING: prepareWave(); break;
    case BOSS_SUMMONING:
        // The order matters: prepareWave raises waveCount, which picks the boss, and resets
        // bossSummonIndex, which prepareBoss then sets.
        prepareWave();
        prepareBoss();
        break;
    case WAVE_GAGE_CHARGING: beginWave(); break;
    case WAVE_GAGE_FULL:
        waveGaugeStep = 1;
        timeSpeed = baseTimeSpeed;
        postMessage("wave_gage_full");
        triggerTutorial("wave_end");
        break;
    case EXP_GAGE_CHARGE_BEGIN: announceNextPhase(); break;
    case EXP_GAGE_CHARGE_END: postMessage("switch_next_phase"); break;
    case PATTERN_PREPARING:
        postMessage("prepare_pattern");
        triggerTutorial("start_to_prepare_pattern");
        break;
    case PATTERN_END:
        timeSpeed = baseTimeSpeed;
        postMessage("pattern_time_end");
        break;
    case INFINITE_WAVE_PREPARING: prepareInfiniteWave(); break;
    case INFINITE_WAVE_BEGAN: postMessage("begin_infinite_wave"); break;
    case CLEAR:
        postMessage("game_clear");
        triggerTutorial("game_clear");
        endGame();
        break;
    case DEFEAT: endGame(); break;
    default: break;
    }
}

void GameRuleBase::prepareWave()
{
    ++waveCount;
    // The raised count is used, so with a base of 100 and 20 more per wave, wave 3 needs 160
    // points; wave 0 needs the base alone.
    waveGaugeMax = stageDungeon->baseWavePointPerWave + stageDungeon->addWavePointPerWave * waveCount;
    waveGauge = 0;
    waveGaugeStep = 1;
    // A boss whose wave ran out of time before its turn must not be looked for in this one.
    bossSummonIndex = -1;
    postMessage("prepare_wave");
}

void GameRuleBase::prepareBoss()
{
    // Zero stands for no boss: a wave beyond the end of the list gets it and fails the check
    // below.
    currentBossKey = waveCount < std::ssize(bossKeys) ? bossKeys[waveCount] : 0;
    engine::verify(currentBossKey > 0);
    bossSummonIndex = CEnv::getRandomNumber(0, enemiesPerWave - 1);
    postMessage("prepare_boss");
}

void GameRuleBase::beginWave()
{
    if (waveCount == 0)
        UserInfoManager::getBgmManager()->playBgm(true);
    if (phaseIndex >= mainDungeon->_phaseCount - 1)
        lastPhaseReached = true;
    // Zero is divisible by any round length, so the first wave has to be excluded by hand.
    if (isInfiniteLeague() && waveCount > 0 && waveCount % kInfiniteLeagueRoundWaves == 0)
        beginLeagueRound();
    triggerTutorial("start_wave");
}

void GameRuleBase::announceNextPhase()
{
    constexpr int kLastLevelWithChaserInPatterns = 2;
    const PhaseType next = getNextPhaseType();
    if (next == PhaseType::Boss ||
        (next == PhaseType::Pattern && inGameInfo->difficultyLevel <= kLastLevelWithChaserInPatterns))
        postMessage("kill_chaser");
}

void GameRuleBase::prepareInfiniteWave()
{
    infiniteHp = 1000;
    infiniteShield = 50;
    infiniteArmor = 20;
    infiniteScoreRatio = 7;
    // The infinite wave ends only in a loss, which no revival may put off.
    if (hasRemainedSkillStock(SkillType::Revival))
        decreaseSkillStock(SkillType::Revival);
    postMessage("prepare_infinite_wave");
}

void GameRuleBase::endGame()
{
    saveAllBooties();
    battleLog->finalScore = score;
}

bool GameRuleBase::checkGameClear()
{
    if (isInfiniteWave(dungeonState))
        return false;
    // Once set, gameEnding is not taken back here, so later calls only wait for the last enemies
    // to go.
    if (lastPhaseReached && summonedInWave >= enemiesPerWave)
        gameEnding = true;
    if (!gameEnding || aliveEnemyCount > 0 || layerInGame->existAnyAliveNotNormalEnemy())
        return false;

    // The state is read back because setDungeonState may refuse the change; an event game goes on
    // to the infinite wave and answers false.
    setDungeonState(isEventGame() ? DungeonState::INFINITE_WAVE_PREPARING : DungeonState::CLEAR);
    return dungeonState == DungeonState::CLEAR;
}

void GameRuleBase::lowerEnemyLimit(int amount)
{
    // The limit never drops below 1: from 8, a penalty of 10 leaves 1.
    maxEnemyCount = std::max(1, maxEnemyCount - amount);
    layerInGame->updateEnemyCount();
}

void GameRuleBase::penalizeForEscape(const std::shared_ptr<InGameObjectInfo>& object)
{
    const EnemyDetail& detail = *object->enemyDetail;
    if (detail.enemyData->kind != EnemyType::Elite)
        return;

    // In PvP a player's own elite costs 10 places, while one sent by another player costs 5, as
    // outside PvP.
    const bool ownInPvp = inGameInfo->gameMode == GameMode::Pvp && !detail.sentByOtherPlayer;
    lowerEnemyLimit(ownInPvp ? kOwnEliteEscapePenaltyInPvp : kEscapePenalty);
    layerInGame->setEliteEnemyState(object->key - kFirstEliteEnemyKey, SkillState::Cooltime);
    playSound("elite_enemy_escape.mp3");
    // If it was the last enemy of the chapter, no kill is left to end the game.
    checkGameClear();
}

void GameRuleBase::penalizeForEnemyLaps(const std::shared_ptr<InGameObjectInfo>& object)
{
    const EnemyType kind = object->enemyDetail->enemyData->kind;
    if (kind == EnemyType::Elite)
        return;
    engine::verify(kind == EnemyType::Boss || isEventGame());
    // Must be tested before the limit is lowered: at 2 this lap only brings it to 1, and the next
    // one sets the flag.
    if (maxEnemyCount <= 1)
        lapPastTheLimit = true;
    lowerEnemyLimit(kLapPenalty);
    playSound("player_hurt.mp3");
}

void GameRuleBase::penalizeByPvpSkill(int amount)
{
    lowerEnemyLimit(amount);
    playSound("player_hurt.mp3");
}
