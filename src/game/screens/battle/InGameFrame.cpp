/*
 * Drives the battle from frame to frame. autoUpdate serves the real-time timers with the plain
 * frame time, then turns it into a game step and, unless the game is being set up or is paused,
 * moves the units, the running game, the zoom and the scroll in that order. The countdowns in
 * updateCountdowns push the dungeon state on, and updateSpawning reads that state to decide
 * whether enemies come. applyDifficulty has to run before the first frame, because it sets the cap
 * on the step.
 */
#include "game/screens/battle/LayerInGameVexloDefense.h"

#include "game/battle/board/MasterTower.h"
#include "game/battle/board/PlayerUnitVexloDefense.h"
#include "game/battle/field/Countdown.h"
#include "game/battle/field/StatusBar.h"
#include "game/battle/rules/GameRuleBase.h"
#include "game/core/CEnv.h"
#include "game/core/CGameStatus.h"
#include "game/core/LayerManager.h"
#include "game/managers/CharacterDetail.h"
#include "game/record/InGameInfo.h"
#include "game/screens/battle/TooltipMissionComplete.h"
#include "game/screens/battle/TooltipWaveInfo.h"
#include "game/screens/battle/UiCommonInGameMessage.h"
#include "platform/engine/app/Engine.h"

#include <algorithm>

namespace {

// A slow frame must not carry enemies past a corner of their path.
constexpr float kMaxStepInFrames = 1.5f;
constexpr float kScoreRefreshInterval = 0.05f;
constexpr float kSpawnInterval = 0.3f;
constexpr float kInfiniteLeagueSpawnFactor = 0.9f;
// Short enough to run out in the next usual step, so the first enemy comes as soon as spawning is
// allowed.
constexpr float kNextFrame = 0.001f;
constexpr float kInfiniteWaveWarningTime = 5;
constexpr int kStartGoldDrops = 5;
constexpr int kTutorialSpReserve = 240; // the first battle's guide names it (TUTO_HELP_DESC)
constexpr double kTutorialSummonShare = 0.8;
// A count to a wave names these seconds as it crosses them.
constexpr int kLastAnnouncedSecond = 1;
constexpr int kAnnouncedSeconds[] = {3, 2, kLastAnnouncedSecond};

bool crosses(float mark, float before, float now)
{
    // True for the one step that reaches or passes the mark: from 3.01 to 2.99, but not from 2.99
    // to 2.97. A count that starts at exactly 3 does not cross 3.
    return before > mark && now <= mark;
}

} // namespace

void LayerInGameVexloDefense::startGame()
{
    lockStartGameForLazyStart();
    lazyStartGame();
    if (isPvp())
        boardStateSendTimer = kBoardStateInterval;
    if (gameRule->startGold >= 1)
        gameRule->dropGold(enObjectType::Player, gameRule->startGold, kStartGoldDrops);
    if (masterTowerUnlocked)
        player->getMasterTower()->openGate();
    if (inGameInfo->eventRule == GameRule::EventSpeedRun)
        gameRule->acquiredSkill(SkillType::NuclearShockWave, SkillFrom::System);
}

void LayerInGameVexloDefense::lockStartGameForLazyStart()
{
    HidePopup("LayerLoading", false);
    gameStatus().runState = RunState::Running;
    // Forgets an interruption from the loading time, which would otherwise open the pause menu in
    // the first frame.
    gameStatus().interruptedByBackground = false;
}

void LayerInGameVexloDefense::lazyStartGame()
{
    gameRule->setDungeonState(DungeonState::WAVE_PREPARING);
}

void LayerInGameVexloDefense::applyDifficulty()
{
    inGameInfo->gameSpeed = 1;
    // At a frame interval of 1/60 second the cap is 0.025. It uses gameSpeed, so the speed has to
    // be set first.
    maxFrameStep = engine::Engine::get().getFrameInterval() * kMaxStepInFrames * inGameInfo->gameSpeed;
}

void LayerInGameVexloDefense::setTimeScale(float scale, float recovery)
{
    // The recovery is added once for each frame, not for each second: 0.25 with a recovery of 0.25
    // is back at 1 in three frames. With 0 the scale stays until the next call.
    timeScale = scale;
    timeScaleRecovery = recovery;
}

void LayerInGameVexloDefense::autoUpdate(float dt)
{
    updateWaitingPanels(dt);
    updateRealTimeTimers(dt);
    // Worked out before the tests below, so a slowed time scale goes on recovering while the game
    // is paused.
    const float step = gameStep(dt);

    CGameStatus& status = gameStatus();
    if (status.runState == RunState::SetUp)
        return;
    // Reset before the units move, so that the drops of this frame are delayed from the first one
    // on.
    for (DropPool& pool : dropPools)
        pool.dropsThisFrame = 0;
    if (status.paused)
        return;

    procSchedulingObjects(step);
    if (status.runState == RunState::Running)
        playRunningGame(step);
    updateAutoZoom();
    updateTilemap();

    // Asked only while the game runs, so an interruption during another state is kept for later.
    // The exchange clears it even in the tutorial, which goes on without a pause.
    if (status.runState == RunState::Running && std::exchange(status.interruptedByBackground, false) &&
        !isTutorialRunning())
        onButtonPause();
}

// These run whatever the game's speed, and while it is paused.
void LayerInGameVexloDefense::updateRealTimeTimers(float dt)
{
    if (runsOut(scoreRefreshTimer, dt)) {
        scoreRefreshTimer = kScoreRefreshInterval;
        updateScore();
    }
    if (runsOut(missionTooltipHideTimer, dt))
        missionCompleteTooltip->hideTooltip();
    // A final state cancels the draw: the delay has run out by then and does not come back.
    if (runsOut(abilityDrawDelay, dt) && !isFinal(gameRule->getDungeonState())) {
        pauseGame();
        LayerManager::Show("LayerRandomAbilityDraw");
    }
}

float LayerInGameVexloDefense::gameStep(float dt)
{
    dt *= inGameInfo->gameSpeed;
    if (inGameInfo->fastSpeedOn && characterDetail)
        dt *= characterDetail->fastGameSpeed;
    if (timeScaleRecovery > 0) {
        timeScale += timeScaleRecovery;
        if (timeScale >= 1)
            setTimeScale(1, 0);
    }
    // The cap comes after all the factors. With a cap of 0.025, a frame of 1/30 second at a fast
    // factor of 1.2 would be 0.04 and is cut to 0.025.
    return std::min(dt * timeScale, maxFrameStep);
}

void LayerInGameVexloDefense::procSchedulingObjects(float dt)
{
    for (const UnitPtr& unit : scheduledUnits)
        unit->update(dt);
}

void LayerInGameVexloDefense::playRunningGame(float step)
{
    if (isTutorialRunning())
        autoPlayTutorial();
    payIncome(step);
    if (isPvp())
        updateMana(step);
    updateSkillDials();
    updateCriticalDamageFxs(step);
    updateCommandCooldowns(step);

    // A game that is won stays won while the message that says so is on its way.
    if (gameRule->isEnemyLimitReached() && !isFinal(gameRule->getDungeonState()))
        procGameOver();
    gameRule->substractTime(step);
    updateSpawning(step);
    player->update(step);
    statusBar->updateDungeonGage();
    updateCountdowns(step);
    if (isPvp())
        updatePvp(step);
}

// Spends what a beginner leaves lying, so that the tutorial cannot be lost by reading slowly.
void LayerInGameVexloDefense::autoPlayTutorial()
{
    // The reserve decides when to buy, not what is left: at 241 SP a draw for 60 still goes ahead
    // and leaves 181.
    if (player->getRemainedSp() <= kTutorialSpReserve)
        return;
    // About four purchases in five are draws, and the rest pick one of the damage upgrades at
    // random. onButtonCommand tests price and maximum as for a press.
    if (CEnv::getRandomRealNumber(0, 1) < kTutorialSummonShare)
        onButtonCommand(InGameCommandType::SummonTower);
    else
        onButtonCommand(InGameCommandType::UpgradeDamage0 +
                        static_cast<int>(CEnv::getRandomRealNumber(0, 1) * kCommandFamilySize));
}

void LayerInGameVexloDefense::payIncome(float step)
{
    const int secondsBefore = static_cast<int>(totalPlayTime);
    totalPlayTime += step;
    // Pays when the whole second changes, as from 4.98 to 5.01. This is game time, so fast speed
    // brings the income sooner and a pause stops it.
    if (static_cast<int>(totalPlayTime) != secondsBefore && characterDetail->skill1Value >= 1)
        player->gainSp(characterDetail->skill1Value);
}

void LayerInGameVexloDefense::updateSpawning(float step)
{
    const DungeonState state = gameRule->getDungeonState();
    if (state == DungeonState::WAVE_PREPARING) {
        // Held here during the preparation, so that no wait is left over from the wave before.
        spawnTimer = kNextFrame;
        return;
    }
    const bool endless = state == DungeonState::INFINITE_WAVE_BEGAN;
    // Compares by the order of DungeonState, so a state added between these two will spawn enemies
    // as well.
    if (!endless && (state < DungeonState::WAVE_GAGE_CHARGING || state > DungeonState::PATTERN_PREPARING))
        return;
    const bool inPattern = gameRule->phaseType == PhaseType::Pattern && state != DungeonState::PATTERN_PREPARING;
    // runsOut comes last because it also counts the timer down: during a pattern or a stun the
    // timer stands still and resumes where it was.
    if (inPattern || gameRule->isFightTimeStuned() || !runsOut(spawnTimer, step))
        return;

    // An offset of 0.2 gives 0.8 between enemies in the endless wave, 0.8 * 0.3 = 0.24 in an
    // ordinary one, and 0.24 * 0.9 = 0.216 in the infinite league.
    spawnTimer = 1 - inGameInfo->difficultyOffset;
    if (endless) {
        summonEnemyForInfiniteWave();
        return;
    }
    spawnTimer *= kSpawnInterval;
    if (inGameInfo->gameMode == GameMode::LeagueInfinite)
        spawnTimer *= kInfiniteLeagueSpawnFactor;
    summonEnemy();
}

// Only the first timer that runs is counted down; the others wait for it.
void LayerInGameVexloDefense::updateCountdowns(float step)
{
    if (const float before = waveCountdown; before > 0) {
        waveCountdown -= step;
        if (!announceSecond("WAVE_ALARM", before, waveCountdown) && waveCountdown <= 0)
            beginWave();
    } else if (killChaserDelay > 0) {
        if (runsOut(killChaserDelay, step))
            gameRule->setDungeonState(DungeonState::EXP_GAGE_CHARGE_BEGIN);
    } else if (phaseSwitchDelay > 0) {
        if (runsOut(phaseSwitchDelay, step))
            gameRule->switchToNextPhase();
    } else if (infiniteWaveCountdown > 0) {
        updateInfiniteWaveCountdown(step);
    }
}

void LayerInGameVexloDefense::updateInfiniteWaveCountdown(float step)
{
    const float before = infiniteWaveCountdown;
    infiniteWaveCountdown -= step;
    // The warning at 5 comes before the named seconds at 3, 2 and 1, and the wave itself starts at
    // 0.
    if (crosses(kInfiniteWaveWarningTime, before, infiniteWaveCountdown)) {
        showCommonMessage(uiText("INFINITE_WAVE_ALARM_BEGIN"));
        playSound("boss_warning.mp3");
    } else if (!announceSecond("INFINITE_WAVE_ALARM", before, infiniteWaveCountdown) && infiniteWaveCountdown <= 0) {
        beginInfiniteWave();
    }
}

bool LayerInGameVexloDefense::announceSecond(const char* keyPrefix, float before, float now)
{
    for (const int second : kAnnouncedSeconds) {
        if (crosses(static_cast<float>(second), before, now)) {
            // The second completes the text key, so "WAVE_ALARM" at 3 looks up "WAVE_ALARM_3";
            // each prefix needs a text for 3, 2 and 1.
            showCommonMessage(uiText(formatText("%s_%d", keyPrefix, second)));
            playSound("count_down_321.mp3");
            return true;
        }
    }
    return false;
}

bool LayerInGameVexloDefense::takeOverResumeCount()
{
    // A count that is not running is at 0 or below, so the larger of the two is the one that runs.
    // At 2.4 there is still a second to name and the answer is true; at 0.6 the message on show is
    // hidden and the answer is false.
    const float count = std::max(waveCountdown, infiniteWaveCountdown);
    if (count > kLastAnnouncedSecond)
        return true;
    if (count > 0 && commonMessage)
        commonMessage->hide();
    return false;
}

void LayerInGameVexloDefense::beginWave()
{
    showCommonMessage(uiText("WAVE_ALARM_0"));
    gameRule->setDungeonState(DungeonState::WAVE_GAGE_CHARGING);
    playSound("count_down_go.mp3");
    waveInfoTooltip->updateWaveInfo();

    // This value is an amount of SP and counts from 1 up; the two below work as switches for
    // anything above 0.
    if (characterDetail->skill2Value >= 1)
        player->gainSp(characterDetail->skill2Value);
    if (characterDetail->skill15Value > 0)
        player->checkUseAutoShockWave();
    if (characterDetail->skill20Value > 0)
        player->useInfiniteAttackRangeAbility();
}

void LayerInGameVexloDefense::beginInfiniteWave()
{
    showCommonMessage(uiText("INFINITE_WAVE_ALARM_0"));
    gameRule->setDungeonState(DungeonState::INFINITE_WAVE_BEGAN);
    playSound("count_down_go.mp3");
    // Replaces what was left of the last interval, so the first enemy of the endless wave does not
    // wait.
    spawnTimer = kNextFrame;
    showBossWarning();
}
