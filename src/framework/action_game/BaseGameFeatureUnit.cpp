/*
 * Sets up the world by having the game server announce a load, and does nothing when there is no
 * server.
 */
#include "framework/action_game/BaseGameFeatureUnit.h"

#include "framework/action_game/GameServer.h"

namespace BaseGameFeature {

DEFINE_CLASS(BaseGameFeatureUnit, "BaseGameFeatureUnit", ActionGame::FeatureUnit);

void BaseGameFeatureUnit::SetupWorldFromCurrentLevel()
{
    if (ActionGame::GameServer* server = ActionGame::GameServer::ms_pSingleton)
        server->NotifyGameLoad();
}

} // namespace BaseGameFeature
