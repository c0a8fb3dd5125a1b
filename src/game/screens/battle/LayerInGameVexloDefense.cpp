#include "game/screens/battle/LayerInGameVexloDefense.h"

#include "game/battle/board/PlayerUnitVexloDefense.h"
#include "game/battle/enemies/EnemyDetail.h"
#include "game/battle/field/CUnitBase.h"
#include "game/battle/rules/GameRuleBase.h"
#include "game/battle/stage/CTilemapInfo.h"
#include "game/core/CEnv.h"
#include "game/core/LayerManager.h"
#include "game/data/EnemyType.h"
#include "game/data/InGameObjectInfo.h"
#include "game/managers/CharacterManager.h"
#include "game/managers/TutorialManager.h"
#include "game/managers/UserInfoManager.h"
#include "game/pvp/PhotonManager.h"
#include "game/record/InGameInfo.h"

REGISTER_SCENE_LAYER(LayerInGameVexloDefense);

LayerInGameVexloDefense::LayerInGameVexloDefense()
    : LayerBase("in_game/in_game.csb",
                {.tutorialInput = true, .touches = ScreenOptions::Touches::AllAtOnce, .keys = true}),
      inGameInfo(UserInfoManager::getInGameInfo()), maxEliteEnemyCount(kEliteEnemyCount)
{
    if (inGameInfo->gameMode != GameMode::Pvp)
        return;
    m_sceneFile = "in_game/in_game_pvp.csb";
    photonManager = UserInfoManager::getPhotonManager();
    // Every player may have all their elites on this board at once.
    maxEliteEnemyCount *= static_cast<int>(photonManager->getAllPlayerDatas().size());
}

LayerInGameVexloDefense::~LayerInGameVexloDefense()
{
    releaseGame();
}

LayerInGameVexloDefense* LayerInGameVexloDefense::current()
{
    return dynamic_cast<LayerInGameVexloDefense*>(GetMainLayer());
}

// Units and their records own each other, and the managers hold the rule and the board. All of them point into this
// screen's nodes, so they have to go before those do.
void LayerInGameVexloDefense::releaseGame()
{
    if (!gameRule)
        return;
    TutorialManager::getInstance()->setLayerInGame(nullptr);
    gameRule->setLayerInGame(nullptr);
    for (const auto& [kind, unit] : objects)
        unit->getObjectInfo()->unit.reset();
    if (player)
        player->getObjectInfo()->unit.reset();

    // The next battle may have begun to load before this screen went.
    CEnv* env = CEnv::getInstance();
    if (env->getGameRule() != gameRule)
        return;
    env->setGameRule(nullptr);
    env->tilemapInfo->unloadTmx();
    UserInfoManager::getCharacterManager()->setPlayerUnit(nullptr);
}

bool LayerInGameVexloDefense::isTutorialRunning()
{
    return TutorialManager::getInstance()->IsTutorialInProcessing();
}

bool LayerInGameVexloDefense::isOnField(const CUnitBase& enemy)
{
    return enemy.isActionReady() && enemy.getObjectInfo()->enemyDetail->alive;
}
