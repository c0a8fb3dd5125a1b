/*
 * Counts the players of the match and then loads the chapter as usual.
 */
#include "game/battle/rules/GameRuleVexloDefensePvp.h"

#include "game/managers/UserInfoManager.h"
#include "game/pvp/PhotonManager.h"

void GameRuleVexloDefensePvp::loadChapter(std::shared_ptr<DataDungeon> stage)
{
    // Counted first so that the shared load already finds it.
    pvpPlayerCount = static_cast<int>(UserInfoManager::getPhotonManager()->getAllPlayerDatas().size());
    GameRuleVexloDefense::loadChapter(std::move(stage));
}
