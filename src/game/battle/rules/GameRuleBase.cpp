/*
 * Sets up a chapter, steps through its phases, names the enemies to summon and charges the wave
 * gauge. loadChapter checks the data, resets the progress, draws the enemies, derives their
 * figures and then enters the first state. From there switchToNextPhase picks each further phase
 * and sets the state that matches its type, while the summoning calls keep the counts of enemies.
 * phaseIndex is the shared cursor into the phases, their logs and the enemy keys, so it has to
 * change before the code that reads them.
 */
#include "game/battle/rules/GameRuleBase.h"

#include "game/battle/board/PlayerUnitVexloDefense.h"
#include "game/battle/enemies/EnemyDetail.h"
#include "game/battle/field/CUnitBase.h"
#include "game/battle/rules/LayerInGameInterface.h"
#include "game/core/CEnv.h"
#include "game/data/DataDungeonList.h"
#include "game/data/InGameObjectInfo.h"
#include "game/data/ResourceManager.h"
#include "game/managers/CharacterManager.h"
#include "game/managers/RankingManager.h"
#include "game/managers/UserInfoManager.h"
#include "game/pvp/PhotonManager.h"
#include "game/record/CUserManager.h"
#include "game/record/InGameInfo.h"
#include "platform/engine/base/Diagnostics.h"

#include <algorithm>

namespace {

constexpr int kPhasesPerStage = 3;
constexpr int kFirstBossSkillCastTiming = 3;

// The score of a normal kill in the first phase, and what each further phase adds.
struct KillScoreScale {
    float first;
    float step;
};
constexpr KillScoreScale kKillScore{2400, 60};
constexpr KillScoreScale kInfiniteLeagueKillScore{240, 6};

const KillScoreScale& killScoreScale(GameMode mode)
{
    return mode == GameMode::LeagueInfinite ? kInfiniteLeagueKillScore : kKillScore;
}

LayerInGameInterface* absentScreen()
{
    // Being static, the object outlives the call, and all rules without a screen share it.
    static LayerInGameInterface screen;
    return &screen;
}

// 0, after an assertion line, for an entry without candidates.
int pickKey(const DataDungeon::KeysByEntry& entries, int entry)
{
    const auto found = entries.find(entry);
    if (!engine::verify(found != entries.end() && !found->second.empty()))
        return 0;
    // The upper bound is the last valid index: three candidates give the range 0 to 2.
    return found->second[CEnv::getRandomNumber(0, static_cast<int>(found->second.size()) - 1)];
}

const EnemyDetail* livingDetail(const std::shared_ptr<InGameObjectInfo>& object)
{
    return object && object->enemyDetail && object->enemyDetail->alive ? object->enemyDetail.get() : nullptr;
}

// Stricter than livingDetail: the unit must also be ready to act and the maximum hit points must
// be positive. Otherwise the getters for the versus enemy give 0.
const EnemyDetail* fightingDetail(const std::shared_ptr<InGameObjectInfo>& object)
{
    const EnemyDetail* detail = livingDetail(object);
    return detail && detail->maxHp > 0 && object->unit && object->unit->isActionReady() ? detail : nullptr;
}

} // namespace

GameRuleBase::GameRuleBase() : inGameInfo(UserInfoManager::getInGameInfo()), layerInGame(absentScreen())
{
    if (inGameInfo->gameMode == GameMode::Pvp) {
        photonManager = UserInfoManager::getPhotonManager();
        roomPlayerCount = static_cast<int>(photonManager->getAllPlayerDatas().size());
    }
    // With a max_chapter of 4 the chapter reached is 5, so an unlock constant of 5 would already
    // be met.
    const int chapterReached = userStore().dungeon[GameMode::Normal].max_chapter + 1;
    masterTowerUnlocked = chapterReached >= ResourceManager::GetConstantInt("MASTER_TOWER_UNLOCK_CHAPTER");
}

GameRuleBase::~GameRuleBase() = default;

void GameRuleBase::setLayerInGame(LayerInGameInterface* layer)
{
    layerInGame = layer ? layer : absentScreen();
}

void GameRuleBase::setPlayerUnit()
{
    playerUnit = UserInfoManager::getCharacterManager()->getPlayerUnit();
}

std::shared_ptr<PlayerUnitVexloDefense> GameRuleBase::board() const
{
    // The cast also gives an empty pointer when the player unit is of another class, so test the
    // result before use.
    return std::dynamic_pointer_cast<PlayerUnitVexloDefense>(playerUnit.lock());
}

void GameRuleBase::gainSp(int amount) const
{
    if (const auto player = getPlayerUnit())
        player->gainSp(amount);
}

bool GameRuleBase::isInfiniteLeague() const
{
    return inGameInfo->gameMode == GameMode::LeagueInfinite;
}

bool GameRuleBase::isPastFirstLeagueRound() const
{
    // waveCount is an index from 0, so waves 0 to 29 make up the first round and 30 is the first
    // one past it.
    return isInfiniteLeague() && waveCount >= kInfiniteLeagueRoundWaves;
}

bool GameRuleBase::isEventGame() const
{
    return inGameInfo->eventRule != GameRule::None;
}

bool GameRuleBase::isBattlePassRunning()
{
    return userStore().common.battle_pass.bp_active;
}

void GameRuleBase::initBattleLog()
{
    battleLog = std::make_shared<BattleLog>();
    phaseLogs.clear();
    // This points into phaseLogs, so it must not survive the clearing. resetProgress aims it at
    // the first log again.
    currentPhaseLog = nullptr;
}

void GameRuleBase::loadChapter(std::shared_ptr<DataDungeon> stage)
{
    initBattleLog();
    battleLog->stage = stageDungeon = std::move(stage);
    mainDungeon = inGameInfo->mainStageData;
    characterDetail = UserInfoManager::getCharacterManager()->getCharacterDetail();
    // resetProgress reads the first phase and the stage's wave points without further tests, so
    // both chapters and at least one phase must exist by then.
    if (!stageDungeon || !mainDungeon || mainDungeon->_phaseCount < 1)
        return engine::stopApplication("the game has no chapter to play");
    if (std::ssize(mainDungeon->_redHpPerPhase) < mainDungeon->_enemyEntryCount)
        return engine::stopApplication("the chapter's enemies have no strength yet");
    for (const auto& [mode, enabled] : inGameInfo->extraModeEnabled) {
        if (enabled)
            battleLog->extraModes.insert(mode);
    }

    // The order counts: resetProgress sizes the key lists that setRandomEnemyTypes fills, and the
    // first state is entered only after the enemy figures, the time and the skill stocks have been
    // set up.
    resetProgress();
    setRandomEnemyTypes();
    calculateDropRate();
    precalculateBaseEnemyStats();
    setBaseEnemyStat();
    setEliteEnemySpec();
    initTime();
    initSkillStocks();
    setDungeonState(DungeonState::FIRST_PHASE_PREPARING);

    // The tutorial counts as a game of its chapter.
    const GameMode mode = isChapterMode(inGameInfo->gameMode) ? GameMode::Normal : inGameInfo->gameMode;
    rankingType =
        RankingManager::getScoreRankingType(mode, inGameInfo->eventRule, inGameInfo->chapter, inGameInfo->leagueType);
    if (rankingType == RankingType::None)
        RankingManager::reportUnranked(mode, inGameInfo->eventRule);
}

void GameRuleBase::resetProgress()
{
    phaseIndex = 0;
    phaseType = mainDungeon->_phases.front();
    waveCount = -1;
    waveGaugeStep = 1;
    waveGaugeMax = stageDungeon->baseWavePointPerWave;
    aliveEnemyCount = 0;
    killCount = 0;
    bossKillCount = 0;
    bossSkillCastTiming = kFirstBossSkillCastTiming;

    // Using assign rather than resize also overwrites the keys and counts left by an earlier load.
    for (auto* byPhase : {&enemyKeys, &bossKeys, &aliveByPhase})
        byPhase->assign(mainDungeon->_enemyEntryCount, 0);
    stackableBooties.clear();
    equipmentBooties.clear();
    masterEquipmentBooties.clear();

    const float firstScore = killScoreScale(inGameInfo->gameMode).first;
    killScore = static_cast<int>(killScoreRatio * firstScore);
    phaseLogs.resize(mainDungeon->_phaseCount);
    // Taken after the resize, which may move the logs. Growing the list later would leave this
    // pointer dangling.
    currentPhaseLog = &phaseLogs.front();
    currentPhaseLog->killScore = killScore;
}

void GameRuleBase::setRandomEnemyTypes()
{
    // Bosses are looked up by their own running number, not by phase: with bosses in phases 2 and
    // 5, the entries are 0 and 1.
    int bossEntry = 0;
    for (int phase = 0; phase < std::ssize(enemyKeys); ++phase) {
        enemyKeys[phase] = pickKey(mainDungeon->_enemies, phase);
        // There may be more enemy entries than phases, and the extra ones have no phase type to
        // look up.
        if (phase < mainDungeon->_phaseCount && mainDungeon->_phases[phase] == PhaseType::Boss) {
            bossKeys[phase] = pickKey(mainDungeon->_bosses, bossEntry++);
            bossKeySet.insert(bossKeys[phase]);
        }
    }
}

void GameRuleBase::switchToNextPhase()
{
    if (gameEnding)
        return;
    // Passing the last phase only marks the log. The state stays as it was, and the index is left
    // past the end.
    if (++phaseIndex >= mainDungeon->_phaseCount) {
        battleLog->allPhasesPassed = true;
        return;
    }

    const float step = killScoreScale(inGameInfo->gameMode).step;
    // Builds on the score of the phase before: with a ratio of 1 it runs 2400, 2460, 2520. The
    // cast drops the fraction in each phase, so such losses add up.
    killScore = static_cast<int>(killScoreRatio * step + killScore);
    // Indexes 3, 6, 9 and so on open a new stage. Index 0 never gets here, as the index was raised
    // above.
    if (phaseIndex % kPhasesPerStage == 0)
        loadNextStage();

    phaseType = mainDungeon->_phases[phaseIndex];
    currentPhaseLog = &phaseLogs[phaseIndex];
    currentPhaseLog->phaseType = phaseType;
    currentPhaseLog->killScore = killScore;
    // The phase type and its log are in place before the state is set, because the state's entry
    // actions run on that change.
    switch (phaseType) {
    case PhaseType::Wave: setDungeonState(DungeonState::WAVE_PREPARING); break;
    case PhaseType::Pattern: setDungeonState(DungeonState::PATTERN_PREPARING); break;
    case PhaseType::Boss: setDungeonState(DungeonState::BOSS_SUMMONING); break;
    default: engine::assertionFailed("unknown phase type");
    }

    // The base figures are renewed first, so that the screen's update of the living enemies finds
    // the new ones.
    setBaseEnemyStat();
    layerInGame->updateAllAliveEnemyStats();
}

void GameRuleBase::loadNextStage()
{
    ++stageNumber;
    const auto& stages = *ResourceManager::getInstance()->m_dungeonList;
    const GameMode mode = inGameInfo->gameMode;
    auto next = isLeagueMode(mode) ? stages.GetDataDungeon(mode, inGameInfo->leagueType, stageNumber)
                                   : stages.GetDataDungeon(mode, inGameInfo->chapter, stageNumber);
    // When no stage is found the former one stays in use, while the stage number and the
    // difficulty still rise.
    if (engine::verify(next))
        inGameInfo->stageData = stageDungeon = std::move(next);
    ++inGameInfo->difficultyLevel;
    layerInGame->applyDifficulty();
}

PhaseType GameRuleBase::getNextPhaseType() const
{
    return phaseIndex + 1 < mainDungeon->_phaseCount ? mainDungeon->_phases[phaseIndex + 1] : kNoPhase;
}

int GameRuleBase::getNextBossKey() const
{
    // Before the first wave waveCount is -1, so the search begins at phase 0. During wave 2 it
    // begins at 3, which leaves out a boss of the present wave.
    for (int phase = waveCount + 1; phase < std::ssize(bossKeys); ++phase) {
        if (bossKeys[phase] != 0)
            return bossKeys[phase];
    }
    return kNoEnemy;
}

int GameRuleBase::getNextEnemyKeyToSummon()
{
    if (summonedInWave >= enemiesPerWave)
        return kNoEnemy;

    const int phase = summoningPhase();
    // The boss is named once and not counted, so summonedInWave stays put and the next call names
    // a path enemy for the same place. With a place of 5, the sixth call names the boss and the
    // seventh the sixth path enemy.
    if (summonedInWave == bossSummonIndex) {
        bossSummonIndex = -1;
        engine::verify(bossKeys[phase] > 0);
        return bossKeys[phase];
    }
    countSummonedEnemy();
    return enemyKeys[phase];
}

int GameRuleBase::getNextEnemyKeyToSummonForInfiniteWave()
{
    constexpr float kHpGrowth = 1.05f;
    constexpr float kShieldGrowth = 1.04f;
    constexpr float kArmorGrowth = 1.055f;

    countSummonedEnemy();
    // The first enemy keeps the starting figures and growth compounds from the second on: the
    // third has 1.05 * 1.05, about 1.1 times the first one's hit points.
    if (infiniteSummonCount > 0) {
        infiniteHp *= kHpGrowth;
        infiniteShield *= kShieldGrowth;
        infiniteArmor *= kArmorGrowth;
    }
    // The keys repeat in a cycle: with 20 of them, the twenty-first enemy has the first key again.
    // The list must not be empty, or the remainder would divide by zero.
    return enemyKeys[infiniteSummonCount++ % enemyKeys.size()];
}

// The phase index runs past the end when the last phase's timer expires, while its enemies may still be coming.
int GameRuleBase::summoningPhase() const
{
    return std::min(phaseIndex, static_cast<int>(enemyKeys.size()) - 1);
}

void GameRuleBase::countSummonedEnemy()
{
    ++aliveByPhase[summoningPhase()];
    ++aliveEnemyCount;
    ++summonedInWave;
    // The screen is told last, when all three counts include the new enemy.
    layerInGame->updateEnemyCount();
}

void GameRuleBase::substractTime(float dt)
{
    // The gauge moves when a whole second is crossed: from 3.9 to 4.1 it does, from 4.1 to 4.3 it
    // does not. A long frame that spans several seconds still gives one step.
    const int secondBefore = static_cast<int>(elapsedTime);
    elapsedTime += dt;
    if (dungeonState != DungeonState::WAVE_GAGE_CHARGING || static_cast<int>(elapsedTime) == secondBefore)
        return;

    if (waveGauge < waveGaugeMax)
        waveGauge += waveGaugeStep;
    // Tested apart from the step, so a gauge that was already full also moves on to the next
    // state.
    if (waveGauge >= waveGaugeMax)
        setDungeonState(DungeonState::WAVE_GAGE_FULL);
}

float GameRuleBase::getWaveGagePercent() const
{
    // A gauge of 3 out of 12 gives 25. The test avoids a division by zero before a chapter has set
    // the maximum.
    return waveGaugeMax > 0 ? static_cast<float>(waveGauge) / static_cast<float>(waveGaugeMax) * 100 : 0;
}

float GameRuleBase::getBossGagePercent() const
{
    // Being alive is enough here, whereas the values of the versus enemy also wait until its unit
    // is ready to act.
    const EnemyDetail* boss = livingDetail(bossObject);
    return boss ? boss->hpPercent() : 0;
}

int GameRuleBase::getVsEnemyHp() const
{
    const EnemyDetail* enemy = fightingDetail(vsEnemyObject);
    return enemy ? enemy->wholeHp() : 0;
}

float GameRuleBase::getVsEnemyHpPercent() const
{
    const EnemyDetail* enemy = fightingDetail(vsEnemyObject);
    return enemy ? enemy->hpPercent() : 0;
}

void GameRuleBase::setCenterObjectType(enObjectType type)
{
    engine::verify(type == enObjectType::Center || type == enObjectType::CenterCannon);
    centerObjectType = type;
}
