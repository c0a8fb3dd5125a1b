// What the PvP classes do while no relay room exists: no other players, no events, nothing to draw.
#include "game/pvp/PhotonManager.h"
#include "game/pvp/PlayerUnitPvp.h"
#include "game/pvp/RealtimePlayerData.h"
#include "game/screens/battle/PlayerMiniView.h"
#include "game/screens/battle/WaitingInactivePlayer.h"
#include "game/screens/battle/WaitingRoom.h"

void PhotonManager::loadInGameForOffline() {}

std::shared_ptr<RealtimePlayerData> PhotonManager::getLocalPlayerData() const
{
    for (const auto& [number, data] : m_playerDatas)
        if (data && data->isLocal)
            return data;
    return nullptr;
}

int PhotonManager::getRandomOtherPlayerNo() const
{
    for (const auto& [number, data] : m_playerDatas)
        if (data && !data->isLocal && data->active)
            return number;
    return -1;
}

std::shared_ptr<RealtimePlayerData> PhotonManager::getPlayerData(int actorNo) const
{
    auto found = m_playerDatas.find(actorNo);
    return found == m_playerDatas.end() ? nullptr : found->second;
}

int PhotonManager::getMyRanking() const { return 1; }
void PhotonManager::loadedInGame(PhotonInGameLayerDelegate* /*screen*/) {}
void PhotonManager::checkInactivePlayers() {}
void PhotonManager::realGameIsStarted(float /*elapsedTime*/) {}

std::vector<RealtimePlayerEvent> RealtimePlayerData::takeEvents() { return {}; }

void PlayerUnitPvp::autoUpdate(float /*dt*/) {}
void PlayerUnitPvp::buildTower(int /*buildIndex*/, int /*kind*/, bool /*elite*/) {}
void PlayerUnitPvp::summonEnemy(int /*poolKey*/, int /*enemyKey*/, int /*hpType*/, float /*speedWeight*/) {}
void PlayerUnitPvp::updateEnemy(int /*poolKey*/, int /*enemyType*/, float /*hpPercent*/, bool /*alive*/) {}

bool WaitingRoom::init(engine::Node* /*root*/, LayerInGameVexloDefense* /*screen*/) { return true; }
void WaitingRoom::startCountDown(float /*time*/) {}
void WaitingRoom::autoUpdate(float /*dt*/) {}

void WaitingInactivePlayer::show() {}
void WaitingInactivePlayer::hide() {}
void WaitingInactivePlayer::autoUpdate(float /*dt*/) {}

bool PlayerMiniView::init(engine::Node* /*root*/, LayerInGameVexloDefense* /*screen*/) { return true; }
void PlayerMiniView::setPlayer(int /*actorNo*/) {}
void PlayerMiniView::setGuage(float /*time*/, float /*mana*/, float /*life*/) {}
void PlayerMiniView::showChat(int /*sender*/, int /*emoji*/) {}
void PlayerMiniView::autoUpdate(float /*dt*/) {}
std::shared_ptr<PlayerUnitPvp> PlayerMiniView::getPlayerUnit() const { return nullptr; }
