/*
 * Sets up the battle layer when the ordered game has a stage that can be played, and otherwise
 * leaves for the home screen. The order itself is read from UserInfoManager, so it has to be in
 * place before InitBaseLayer runs.
 */
#include "game/shell/scenes/SceneInGame.h"

#include "game/battle/field/InGameManager.h"
#include "game/core/CEnv.h"
#include "game/core/CGameStatus.h"
#include "game/data/DataDungeon.h"
#include "game/data/ResourceManager.h"
#include "game/managers/CharacterManager.h"
#include "game/managers/UserInfoManager.h"
#include "game/record/InGameInfo.h"
#include "game/shell/LayerBase.h"
#include "game/shell/MyApplication.h"
#include "platform/engine/base/Diagnostics.h"

#include <algorithm>

namespace {

// The event rules are played on stages of the normal rule.
constexpr GameRule kStageRules[] = {GameRule::LeagueRank, GameRule::Pvp, GameRule::Tutorial, GameRule::Normal,
                                    GameRule::LeagueInfinite};

bool isPlayableStageOrdered()
{
    const auto game = UserInfoManager::getInGameInfo();
    return game && game->stageData && std::ranges::count(kStageRules, game->stageData->_gameRule) > 0;
}

} // namespace

SceneInGame::SceneInGame()
{
    ResourceManager::getInstance()->LoadScriptData(false);
    m_listensToKeyPresses = true;
    m_listensToKeyReleases = true;
    UserInfoManager::getCharacterManager()->loadBaseStat();
}

void SceneInGame::InitBaseLayer()
{
    if (engine::verify(isPlayableStageOrdered()))
        createBaseLayer("LayerInGameVexloDefense");

    // One test covers both failures, a refused order and a layer that could not be created. The
    // change of state is left to the scheduler because this scene is still being set up here.
    if (m_baseLayer)
        m_baseLayer->setVisible(true);
    else
        scheduleOnce("leave", 0, [] { MyApplication::ChangeState(ENUM_SCENE::OutGame); });
}

void SceneInGame::onExit()
{
    // The flag lives in the shared game status and outlasts the scene, so a game left while paused
    // would hand it on.
    gameStatus().paused = false;
    InGameManager::getInstance()->reset();
    SceneBase::onExit();
}
