/*
 * Loads the battle in small ticks so that the loading screen keeps moving. SetupKanvoScene builds
 * a table of steps, OnEnter shows the loading layer and starts a repeating timer, and
 * updateLoading runs one tick per call, reports the progress and moves to the next step when the
 * current one is done. The steps must keep their order: the HUD step creates the game rule and map
 * nodes, the enemy and boss steps use them, and the stage step creates the objects that the
 * starting state needs. The last step stops the timer.
 */
#include "game/screens/battle/LayerInGameVexloDefense.h"

#include "game/screens/battle/CoveredSprite.h"

#include "framework/math/Vectors.h"
#include "game/battle/board/PlayerUnitVexloDefense.h"
#include "game/battle/field/StatusBar.h"
#include "game/battle/rules/GameRuleVexloDefense.h"
#include "game/core/CEnv.h"
#include "game/core/CGameStatus.h"
#include "game/core/DebugLog.h"
#include "game/core/LayerManager.h"
#include "game/data/DataDungeonList.h"
#include "game/data/DataEnemyList.h"
#include "game/data/InGameObjectInfo.h"
#include "game/data/ResourceManager.h"
#include "game/managers/CharacterManager.h"
#include "game/managers/TutorialManager.h"
#include "game/managers/UserInfoManager.h"
#include "game/online/FirebaseDbManager.h"
#include "game/pvp/PhotonManager.h"
#include "game/record/CUserManager.h"
#include "game/record/InGameInfo.h"
#include "game/screens/battle/TooltipBossInfo.h"
#include "game/screens/battle/TooltipWaveInfo.h"
#include "game/shell/SceneBase.h"
#include "game/shell/scenes/LayerLoading.h"
#include "platform/engine/actions/Scheduler.h"
#include "platform/engine/base/Diagnostics.h"
#include "platform/engine/scene/Sprite.h"

#include <cfloat>

namespace {

constexpr const char* kLoadingTimer = "ingame_loading";
constexpr float kLoadingDelay = 0.3f;
constexpr float kLoadingInterval = 0.017f;
// The way into the scene has filled this much of the gauge.
constexpr float kInitialPercent = 10;
constexpr float kPvpZoom = 0.76f;
constexpr float kPvpMapLift = 164;
constexpr int kPathEnemyTicks = 50;
constexpr float kScoreRefreshStart = 0.05f;

constexpr int kStartingSp = 240;
constexpr int kEventStartingSp = 300;
constexpr int kSpeedRunExtraSp = 120;

// Gives 240 in a normal game, 300 in an event and 300 + 120 = 420 in a speed run.
int startingSp(GameRule eventRule)
{
    if (eventRule == GameRule::None)
        return kStartingSp;
    return kEventStartingSp + (eventRule == GameRule::EventSpeedRun ? kSpeedRunExtraSp : 0);
}

} // namespace

void LayerInGameVexloDefense::SetupKanvoScene()
{
    using Self = LayerInGameVexloDefense;
    gameStatus().runState = RunState::SetUp;
    // Each entry holds the tick method, its number of ticks and the part of the gauge it fills.
    // The ranges adjoin so that the gauge never jumps, and a count must match what the method
    // handles. The boss count comes from inGameInfo, which must be filled in by now.
    loadingSteps = {
        {&Self::loadHud, 9, 0, 15},           {&Self::loadPathEnemies, kPathEnemyTicks, 15, 70},
        {&Self::loadEliteEnemies, 1, 70, 75}, {&Self::loadBoss, static_cast<int>(stageBossKeys().size()), 75, 80},
        {&Self::loadStage, 3, 80, 90},        {&Self::loadStartingState, 2, 90, 95},
        {&Self::finishLoading, 1, 95, 100},
    };
    // A stage without bosses has a step of zero ticks. Left in, it would call loadBoss with no key
    // to read, divide by zero in the percentage, and never end, since done would already be 1 when
    // compared with 0.
    std::erase_if(loadingSteps, [](const LoadingStepInfo& step) { return step.total == 0; });
}

void LayerInGameVexloDefense::OnEnter()
{
    const engine::Vec2 offset = GetScene()->getBaseLayerPosOffset();
    LayerManager::Show("LayerLoading",
                       {{"initial_percent", kInitialPercent}, {"base_layer_offset", Math::float2(offset.x, offset.y)}});
    // Repeats until finishLoading, or a failure seen in updateLoading, removes it.
    schedule(kLoadingTimer, kLoadingInterval, engine::Scheduler::kForever, kLoadingDelay,
             [this](float) { updateLoading(); });
    UserInfoManager::getFirebaseDbManager()->queryServerCommonData();
}

std::vector<int> LayerInGameVexloDefense::stageBossKeys() const
{
    DataDungeonList& stages = *ResourceManager::getInstance()->m_dungeonList;
    const GameMode mode = inGameInfo->gameMode;
    // League modes choose their bosses by league type, the others by chapter. The list is fetched
    // again at each boss tick, so mode, league and chapter must not change during loading.
    return isLeagueMode(mode) ? stages.getAllBossKeys(mode, inGameInfo->leagueType)
                              : stages.getAllBossKeys(mode, inGameInfo->chapter);
}

std::string LayerInGameVexloDefense::mapPath() const
{
    return formatText("background/%s.csb", inGameInfo->stageData->mapFile);
}

void LayerInGameVexloDefense::updateLoading()
{
    // Nothing checks the index here. It passes the end of the table after the last step, which is
    // harmless because that step has already stopped the timer.
    LoadingStepInfo& step = loadingSteps[loadingProgress];
    (this->*step.tick)(step.done++);
    if (engine::stopState() == engine::StopState::Failed)
        unschedule(kLoadingTimer);

    // Path enemies go from 15 to 70 in 50 ticks, 1.1 each. After ten ticks that is 26, and 26 *
    // 0.9 + 10 shows as 33.4. The factor 0.9 makes room for the initial 10, so the end comes out
    // at exactly 100.
    const float perTick = (step.endPercent - step.startPercent) / static_cast<float>(step.total);
    const float percent = (step.startPercent + perTick * static_cast<float>(step.done)) * 0.9f + kInitialPercent;
    LayerLoading::setTargetLoadingGage(percent);
    UserInfoManager::getPhotonManager()->sendEvent(PlayerEventType::LoadingProgress, percent, 0, 0, 0);
    if (step.done == step.total)
        ++loadingProgress;
}

void LayerInGameVexloDefense::loadHud(int index)
{
    using Self = LayerInGameVexloDefense;
    // The order matters: the banners step puts effects on the tilemap node from bindMap, and the
    // command area reads characterDetail, also set there. The number of entries must equal the
    // tick count given for loadHud in SetupKanvoScene, since at throws beyond the end.
    static constexpr std::array kSteps = {&Self::setUpGame,  &Self::bindGameSpeed,   &Self::createGameRule,
                                          &Self::bindMap,    &Self::bindTopBar,      &Self::bindBannersAndEffects,
                                          &Self::preloadMap, &Self::bindCommandArea, &Self::bindMasterTowerPanel};
    (this->*kSteps.at(index))();
}

void LayerInGameVexloDefense::setUpGame()
{
    TutorialManager::getInstance()->setLayerInGame(this);
    applyDifficulty();

    // The epsilon guards effects that are later cut to whole numbers, as createGameRule does with
    // the one for Second.
    for (int mode = 0; mode < kExtraGameModeCount; ++mode)
        inGameInfo->extraModeEffect[static_cast<ExtraGameMode>(mode)] =
            ResourceManager::GetConstantFloatArray("EXTRA_MODE_EFFECT_VEXLO", mode) + FLT_EPSILON;
    // Starts again from 1, so nothing carries over from an earlier battle. An effect of 0.5 makes
    // the factor 1.5. The effects must have been read first.
    inGameInfo->enemyHpFactor = 1;
    if (inGameInfo->extraModeEnabled[ExtraGameMode::ToughEnemies])
        inGameInfo->enemyHpFactor += inGameInfo->extraModeEffect[ExtraGameMode::ToughEnemies];

    CGameStatus& status = gameStatus();
    status.autoZoom = false;
    status.autoZoomTarget = status.autoZoomCurrent = 1;

    // It shows beside the map in a window of another shape.
    backgroundNode = find("node_bg");
    backgroundNode->setPosition(backgroundNode->getPosition() + CEnv::getInstance()->getLayerOriginOffsetForInGame());
    landscapeSprite = backgroundNode->add<CoveredSprite>(inGameInfo->stageData->_mapBgPath);
    landscapeSprite->setScale(windowCoverScale());
    coverWithBars(*landscapeSprite);
}

void LayerInGameVexloDefense::createGameRule()
{
    // A rule is created just when startFlag is set, and loadStage clears the flag once the objects
    // exist. With no rule the steps below cannot run, so the application is stopped.
    if (inGameInfo->startFlag)
        gameRule = GameRuleVexloDefense::create(inGameInfo->stageData->_gameRule, inGameInfo->eventRule);
    if (!gameRule) {
        engine::stopApplication("the battle has no rule");
        return;
    }
    CEnv::getInstance()->setGameRule(gameRule);
    gameRule->setLayerInGame(this);
    // The limit is lowered before loadChapter runs, so the chapter is loaded with the final value.
    if (inGameInfo->extraModeEnabled[ExtraGameMode::Second])
        gameRule->maxEnemyCount -= static_cast<int>(inGameInfo->extraModeEffect[ExtraGameMode::Second]);
    gameRule->loadChapter(inGameInfo->stageData);
}

void LayerInGameVexloDefense::bindMap()
{
    tilemapNode = find("node_tilemap");
    // Objects and camera share this one node, so whatever moves or scales the camera node carries
    // the objects along.
    objectRootNode = cameraNode = tilemapNode->add<engine::Node>();
    placeCamera();
    characterDetail = UserInfoManager::getCharacterManager()->getCharacterDetail();
}

void LayerInGameVexloDefense::preloadMap()
{
    debugLog(DebugLogType::Detail, SubDebugLogType::IN_GAME, "tile map : %s", mapPath().c_str());
    // Asked for early, well before loadStage calls loadKanvoMap after the enemy pools are filled.
    preloadKanvoMap(mapPath());
}

// The pool is spread evenly over the ticks, so that the gauge keeps moving.
void LayerInGameVexloDefense::loadPathEnemies(int index)
{
    // The sample leaves the tree on the first tick, before any enemy is added to the pool; the
    // member keeps pointing at it.
    if (index == 0) {
        enemySampleNode = find("csb_enemy_sample");
        enemySampleNode->removeFromParent();
    }
    // With 120 slots, tick 0 makes slots 0, 50 and 100, and tick 20 makes 20 and 70. Ticks 0 to 19
    // make three each and the other thirty make two, 120 in all. With fewer than 50 slots the last
    // ticks make none.
    for (int enemy = index; enemy < gameRule->mainDungeon->_pathEnemySlotCount; enemy += kPathEnemyTicks)
        addEnemyToPool(enObjectType::PathEnemy);
}

void LayerInGameVexloDefense::loadEliteEnemies(int)
{
    for (int elite = 0; elite < maxEliteEnemyCount; ++elite)
        addEnemyToPool(enObjectType::EliteEnemy);
}

void LayerInGameVexloDefense::loadBoss(int index)
{
    const int key = stageBossKeys().at(index);
    // A key of zero, or one the rule does not use, creates nothing, but the tick still counts
    // towards the step.
    if (!engine::verify(key != 0) || !gameRule->bossKeySet.contains(key))
        return;
    const RecordPtr record = newEnemyRecord(enObjectType::Boss, key);
    // Set before createObject, which receives the record; the unit is read from it afterwards.
    record->resType = ResourceManager::getInstance()->m_enemyList->getData(key)->resIndex;
    createObject(record);
    resourcePool.bosses[key] = record->unit;
}

void LayerInGameVexloDefense::loadStage(int index)
{
    if (index == 0) {
        ResourceManager::getInstance()->m_dungeonList->checkValidation(inGameInfo->stageData->_key);
        loadKanvoMap();
        if (!tmxInfo)
            return;
        registerNormalEnemyObjectsToTmxInfo();
        registerSpecialEnemyObjectsToTmxInfo();
        setZoom(1);
        if (isPvp()) {
            // The opponents' boards take a column beside the map, which is lifted clear of the command buttons. The
            // master tower's button stays over the castle, at the castle's size.
            engine::Node* tower = requireChild(uiRootNode, "btn_center_tower");
            // The castle's place is noted in map coordinates while the zoom is still 1. After the
            // zoom and the lift it is turned back into world coordinates, which gives the spot
            // where the castle now appears.
            const engine::Vec2 castle = tilemapNode->toLocal(tower->getWorldPosition());
            setZoom(kPvpZoom);
            tilemapNode->getParent()->setPositionY(tilemapNode->getParent()->getPositionY() + kPvpMapLift);
            tower->setPosition(tower->getParent()->toLocal(tilemapNode->toWorld(castle)));
            tower->setScale(kPvpZoom);
            bindPlayerMiniViews();
            // Needs the tower's new position, so it comes after the move.
            keepBannersOverOwnBoard(tower->getWorldPosition().x);
        }
    } else if (index == 1) {
        updateKillCount();
        statusBar->init(gameRule);
        scoreRefreshTimer = kScoreRefreshStart;
        if (inGameInfo->stageData->_gameMode == GameMode::Tutorial)
            setPauseButtonVisible(false);
    } else {
        createAllObjects();
        // Without a player the missions are not set up and startFlag stays set.
        if (!player)
            return;
        player->updateHp();
        for (int mission = 0; mission < kIngameMissionCount; ++mission)
            initMissionInfo(static_cast<IngameMissionType>(mission));
        inGameInfo->startFlag = false;
    }
}

void LayerInGameVexloDefense::loadStartingState(int index)
{
    if (index > 0) {
        giveStartingState();
        return;
    }
    // Needs the player and the objects from the last tick of loadStage.
    for (const auto& [kind, unit] : objects)
        unit->setPlayerRadius(player->getRadius());
    updateAutoZoom();
    setInstantZoomToTargetZoom(0.8f);
    updateTilemap();
}

void LayerInGameVexloDefense::giveStartingState()
{
    updateRemainedSp(0);
    for (const auto& [command, ui] : commandButtonUis)
        updateSpUpgradeUi(command, false);
    // Granted after the displays have been reset to zero and the upgrade buttons refreshed.
    player->gainSp(startingSp(inGameInfo->eventRule));

    statusBar->updateDungeonGage();
    statusBar->updateComboGage(false, 0);
    statusBar->updateComboCount(0);

    // A key of zero or less means there is no next boss, and the tooltip's common part is then
    // left alone.
    if (const int boss = gameRule->getNextBossKey(); boss > 0)
        bossInfoTooltip->loadBossCommonInfo(boss);
    bossInfoTooltip->loadBossStatInfo(nullptr);
    waveInfoTooltip->updateWaveInfo();

    // An unlocked master tower starts with the first weapon and the first aura chosen, by way of
    // the same handlers as the buttons.
    if (masterTowerUnlocked) {
        onButtonCenterWeapon(0);
        onButtonCenterAura(0);
    }
    setShown("node_event", userStore().getServerDb()->eventNames.contains("xp_gold_x2"));
}

void LayerInGameVexloDefense::finishLoading(int)
{
    // updateLoading still finishes the current tick after this, so the full 100 percent is
    // reported.
    unschedule(kLoadingTimer);
}
