/*
 * Runs a timed phase and pays for kills. Entering the charging state sets the phase timer, which
 * substractTime runs down until it asks for the next phase. Kills go through the base class first,
 * then give SP, PvP gauge and mission progress; the kill of an elite or path enemy ends by
 * checking whether the game is cleared. Several events and the infinite league differ only by
 * tests inside these methods.
 */
#include "game/battle/rules/GameRuleVexloDefense.h"

#include "game/battle/enemies/EnemyDetail.h"
#include "game/battle/rules/GameRuleVexloDefenseLeagueInfinite.h"
#include "game/battle/rules/GameRuleVexloDefenseLeagueRank.h"
#include "game/battle/rules/GameRuleVexloDefenseOnlyHp.h"
#include "game/battle/rules/GameRuleVexloDefenseOnlyShield.h"
#include "game/battle/rules/GameRuleVexloDefensePvp.h"
#include "game/battle/rules/GameRuleVexloDefenseTutorial.h"
#include "game/battle/rules/LayerInGameInterface.h"
#include "game/core/CEnv.h"
#include "game/core/SceneMessage.h"
#include "game/data/InGameObjectInfo.h"
#include "game/data/ResourceManager.h"
#include "game/managers/CharacterDetail.h"
#include "game/managers/TutorialManager.h"
#include "game/record/InGameInfo.h"
#include "platform/engine/base/Diagnostics.h"

namespace {

constexpr float kPhaseSeconds = 35;
constexpr float kSpeedRunPhaseSeconds = 19;
constexpr float kInfiniteLeaguePhaseShare = 0.9f;

// What kills add to the gauge of the PvP skills; an elite's share is multiplied by its number, from 1.
constexpr float kGaugePerPathEnemy = 1;
constexpr float kGaugePerElite = 10;

} // namespace

std::shared_ptr<GameRuleBase> GameRuleVexloDefense::create(GameRule stageRule, GameRule eventRule)
{
    switch (stageRule) {
    case GameRule::LeagueRank: return std::make_shared<GameRuleVexloDefenseLeagueRank>();
    case GameRule::LeagueInfinite: return std::make_shared<GameRuleVexloDefenseLeagueInfinite>();
    case GameRule::Pvp: return std::make_shared<GameRuleVexloDefensePvp>();
    case GameRule::Tutorial: return std::make_shared<GameRuleVexloDefenseTutorial>();
    case GameRule::Normal:
        // Only these two events have a class of their own here. Others, such as the speed run, get
        // the plain rule, which tests eventRule where it differs.
        if (eventRule == GameRule::EventHpOnly)
            return std::make_shared<GameRuleVexloDefenseOnlyHp>();
        if (eventRule == GameRule::EventShieldOnly)
            return std::make_shared<GameRuleVexloDefenseOnlyShield>();
        return std::make_shared<GameRuleVexloDefense>();
    default: engine::assertionFailed("no stage is played by this rule"); return nullptr;
    }
}

void GameRuleVexloDefense::loadChapter(std::shared_ptr<DataDungeon> stage)
{
    // Set ahead of the base load so that it already works with this rule's values.
    killScoreRatio = 1.15f;
    bossScoreRatio = 30;
    enemiesPerWave = 60;
    GameRuleBase::loadChapter(std::move(stage));
}

void GameRuleVexloDefense::setDungeonStateNext()
{
    if (getDungeonState() != DungeonState::WAVE_GAGE_CHARGING)
        return;

    const float seconds = inGameInfo->eventRule == GameRule::EventSpeedRun ? kSpeedRunPhaseSeconds : kPhaseSeconds;
    // With 35 seconds, an offset of 0.2 and bonuses of 1 and 2 this gives 31; the infinite league
    // then cuts the whole, bonuses included, to 27.9.
    phaseTimerMax =
        seconds * (1 - inGameInfo->difficultyOffset) + characterDetail->waveTimeBonus + characterDetail->phaseTimeBonus;
    if (isInfiniteLeague())
        phaseTimerMax *= kInfiniteLeaguePhaseShare;
    phaseTimer = phaseTimerMax;
    timeSpeed = baseTimeSpeed;
    // beginWave may just have marked the last phase; a count left from the wave before would let
    // checkGameClear end the game too early.
    summonedInWave = 0;
}

void GameRuleVexloDefense::substractTime(float dt)
{
    GameRuleBase::substractTime(dt);
    // A stun runs down in unscaled time and holds the phase timer still; what is left of the step
    // when it ends is not taken off the phase.
    if (isFightTimeStuned()) {
        fightTimeStun -= dt;
        return;
    }
    // A spent timer stops here, so the message below is posted once for each phase.
    if (phaseTimer <= 0)
        return;

    phaseTimer -= dt * timeSpeed;
    if (phaseTimer <= 0) {
        timeSpeed = baseTimeSpeed;
        postMessage("switch_next_phase");
    }
}

float GameRuleVexloDefense::getTimerGagePercent() const
{
    return phaseTimer > 0 && phaseTimerMax > 0 ? phaseTimer / phaseTimerMax * 100 : 0;
}

void GameRuleVexloDefense::enemyIsKilled(const std::shared_ptr<InGameObjectInfo>& object)
{
    GameRuleBase::enemyIsKilled(object);
    if (object->type == enObjectType::EliteEnemy)
        rewardEliteKill(*object);
    else if (object->type == enObjectType::PathEnemy)
        rewardPathEnemyKill(*object);
    else
        return;
    // Comes last because clearing the game saves the loot and records the final score.
    checkGameClear();
}

void GameRuleVexloDefense::rewardEliteKill(const InGameObjectInfo& elite)
{
    const int slot = elite.key - kFirstEliteEnemyKey;
    if (!engine::verify(slot >= 0 && slot < kEliteEnemyCount))
        return;

    gainSp(static_cast<int>(characterDetail->eliteEnemySpecs[slot].rewardSp * elite.enemyDetail->spRewardWeight));
    characterDetail->pvpSkillGauge += (slot + 1) * kGaugePerElite;
    layerInGame->setEliteEnemyState(slot, SkillState::Cooltime);
    // An elite sent by another player still pays SP and gauge, but does not count for missions.
    if (!elite.enemyDetail->sentByOtherPlayer) {
        layerInGame->updateMissionDeltaValue(IngameMissionType::KillEnemies, 1);
        layerInGame->updateMissionDeltaValue(IngameMissionType::KillElites, 1);
    }
}

void GameRuleVexloDefense::rewardPathEnemyKill(const InGameObjectInfo& enemy)
{
    const int sp = spPerKill();
    const int tutorialGift = TutorialManager::getInstance()->IsTutorialInProcessing() ? sp : 0;
    // The weight is applied and truncated before the gift is added: at 3 SP and a weight of 0.5 a
    // tutorial kill pays 1 + 3 = 4.
    gainSp(static_cast<int>(enemy.enemyDetail->spRewardWeight * sp) + tutorialGift);
    layerInGame->updateMissionDeltaValue(IngameMissionType::KillEnemies, 1);
    characterDetail->pvpSkillGauge += kGaugePerPathEnemy;
}

int GameRuleVexloDefense::spPerKill() const
{
    switch (inGameInfo->eventRule) {
    case GameRule::EventMasterTower: return 1;
    case GameRule::EventSpeedRun: return 5;
    default: return isPastFirstLeagueRound() ? 1 : 3;
    }
}

void GameRuleVexloDefense::bossIsKilled(std::shared_ptr<InGameObjectInfo> boss)
{
    GameRuleBase::bossIsKilled(boss);

    const float reward = ResourceManager::GetConstantFloat("BOSS_ENEMY_REWARD_SP");
    gainSp(static_cast<int>(boss->enemyDetail->spRewardWeight * reward));
    // The gain grows with the number of bosses killed: at 5 per point, a count of 3 adds 15.
    characterDetail->pvpSkillGauge += characterDetail->pvpSkillGaugePerPoint * bossKillCount;
    layerInGame->updateMissionDeltaValue(IngameMissionType::KillEnemies, 1);
    layerInGame->updateKillCount();

    const bool extraPoint = CEnv::getRandomRealNumber(0, 1) <= characterDetail->extraBossPointChance;
    characterDetail->bossPoint.points += extraPoint ? 2 : 1;
    layerInGame->updateBossPoint();
}
