/*
 * Takes the local player from a closed room through the battle by moving m_state on: Loading,
 * AllLoaded, Playing, Ended. The match popup is let go when loading starts, and the battle screen
 * takes its place in loadedInGame. The countdown begins when each player still playing has
 * reported that it has loaded. Bans are made here too; a banned player's record stays in the map
 * but no longer counts in the loading wait or the random choice.
 */
#include "game/pvp/PhotonManager.h"

#include "game/core/AppSeam.h"
#include "game/core/CEnv.h"
#include "game/core/CGameStatus.h"
#include "game/core/DebugLog.h"
#include "game/data/DataDungeonList.h"
#include "game/data/GameMode.h"
#include "game/data/ResourceManager.h"
#include "game/pvp/NetworkLogic.h"
#include "game/pvp/PhotonInGameLayerDelegate.h"
#include "game/pvp/PhotonMatchLayerDelegate.h"
#include "game/record/CUserManager.h"
#include "game/record/InGameInfo.h"
#include "game/record/ManagerHooks.h"
#include "platform/engine/base/Diagnostics.h"

#include <algorithm>

using State = PhotonManagerState;
using Type = PlayerEventType;

// Here, where scenes are known.
void PhotonManager::giveUpOnRefusal()
{
    debugLog(DebugLogType::Warning, SubDebugLogType::PHOTON, "the relay refused the search for one of its bounds");
    if (m_matchDelegate)
        m_matchDelegate->notifyConnectionFailed();
    appSeam().networkAlarm(true);
}

void PhotonManager::loadInGame()
{
    // A repeated call during loading is expected and does nothing; a call from any other state but
    // RoomClosed fails the check below.
    if (!m_enabled || m_state == State::Loading)
        return;
    if (!engine::verify(m_state == State::RoomClosed))
        return;
    if (!m_localPlayerData)
        return engine::stopApplication("the room has no record of the local player");
    if (gameStatus().singlePlay)
        m_localPlayerData->agreedChapter = userStore().dungeon[GameMode::Normal].max_chapter;
    // The chapter comes from what the players said, so it may be one that the game does not have.
    DataDungeonList& stages = *ResourceManager::getInstance()->m_dungeonList;
    // At least 1, because std::clamp needs a lower bound that is not above the upper one. With 25
    // chapters, an agreed 40 becomes 25 and a 0 becomes 1.
    const int lastChapter = std::max(stages.getMaxChapterNo(GameMode::Normal), 1);
    stages.updateMainDataDungeon(managerHooks().inGameInfo()->mainStageData,
                                 std::clamp(m_localPlayerData->agreedChapter, 1, lastChapter));

    m_state = State::Loading;
    m_startGuard = 0;
    // The member is cleared before the call, so the manager no longer points to the popup while
    // startGame runs.
    if (PhotonMatchLayerDelegate* popup = std::exchange(m_matchDelegate, nullptr))
        popup->startGame();
}

void PhotonManager::loadInGameForOffline()
{
    if (!m_enabled || !engine::verify(gameStatus().offlinePlay))
        return;
    m_state = State::Loading;
    CEnv::getInstance()->setGameRule(nullptr);
    appSeam().changeScene(ENUM_SCENE::InGame);
    // The popup gets no startGame here, since the scene has been changed directly.
    m_matchDelegate = nullptr;
}

void PhotonManager::loadedInGame(PhotonInGameLayerDelegate* screen)
{
    if (!m_enabled || !engine::verify(m_state == State::Loading))
        return;
    sendEvent(Type::LoadedInGame, 0, 0, 0, 0);
    // Must be set before the check at the end: if the local player is the last to load, that check
    // starts the countdown on this screen.
    m_inGameDelegate = screen;
    const auto self = m_playerDatas.find(m_localActorNo);
    if (self == m_playerDatas.end())
        return engine::stopApplication("the room has no record of the local player");
    self->second->loaded = true;
    checkAllPlayerLoadedInGame(false);
}

// Only a game that is loading can start: a late report must not take a running game back to its countdown.
void PhotonManager::checkAllPlayerLoadedInGame(bool banNotLoaded)
{
    if (!m_enabled || m_state != State::Loading || !m_localPlayerData || !m_localPlayerData->loaded)
        return;
    for (const auto& [number, data] : m_playerDatas) {
        if (!data->isPlaying() || data->loaded)
            continue;
        // One call bans at most one player and then returns without starting; the next call looks
        // at the rest.
        if (banNotLoaded)
            banPlayer(number);
        return;
    }
    // The state moves on first, so a later report of loading returns at the top and does not start
    // the countdown again.
    m_state = State::AllLoaded;
    if (m_inGameDelegate)
        m_inGameDelegate->startStageCountDown();
    sendEvent(Type::StartCountDown, 0, 0, 0, 0);
}

void PhotonManager::realGameIsStarted(float elapsedTime)
{
    if (!m_enabled)
        return;
    m_state = State::Playing;
    sendEvent(Type::GameStarted, elapsedTime, 0, 0, 0);
}

void PhotonManager::checkInactivePlayers()
{
    if (!m_enabled)
        return;
    int gone = 0;
    for (const auto& [number, data] : m_playerDatas)
        gone += data->isPlaying() ? 0 : 1;
    // In a room of 4, two gone gives 3 < 4 and the game goes on; three gone leaves a single
    // player, who wins.
    if (gone + 1 < m_roomPlayerCount)
        return;
    if (m_inGameDelegate)
        m_inGameDelegate->victoryByAllPlayerDisconnected();
    // The ban makes the absence final: refreshRecords can make a record active again but does not
    // lift a ban.
    for (const auto& [number, data] : m_playerDatas) {
        if (!data->isPlaying())
            banPlayer(number);
    }
}

void PhotonManager::gameEnd()
{
    if (m_enabled)
        m_state = State::Ended;
}

int PhotonManager::getRandomOtherPlayerNo() const
{
    std::vector<int> others;
    for (const auto& [number, data] : m_playerDatas) {
        if (data->isPlaying() && data->loaded && !data->isLocal)
            others.push_back(number);
    }
    // Without this, the range below would run from 0 to -1.
    if (others.empty())
        return -1;
    return others[CEnv::getInstance()->getRandomNumber(0, static_cast<int>(others.size()) - 1)];
}

// Counts down from the number of records as others drop out: with 4 records and one player out,
// the rank is 3. The local player is not counted as out, even when banned.
int PhotonManager::getMyRanking() const
{
    int out = 0;
    for (const auto& [number, data] : m_playerDatas) {
        if (number != m_localActorNo && (!data->isPlaying() || !data->loaded))
            ++out;
    }
    return static_cast<int>(m_playerDatas.size()) - out;
}

// Tells the others and marks the local copy at once, without waiting for the event to come back.
void PhotonManager::banPlayer(int actorNo)
{
    if (!m_enabled)
        return;
    sendEvent(Type::PlayerBanned, static_cast<float>(actorNo), 0, 0, 0);
    banRecord(actorNo);
}

// The record is marked and not erased, because getMyRanking needs the full number of players. An
// unknown number is ignored.
void PhotonManager::banRecord(int actorNo)
{
    if (const auto found = m_playerDatas.find(actorNo); found != m_playerDatas.end()) {
        found->second->banned = true;
        found->second->active = false;
    }
}

bool PhotonManager::isMasterPlayer() const
{
    // The first test keeps two numbers that are both still -1 from passing as a match.
    return m_masterActorNo != -1 && m_masterActorNo == m_localActorNo;
}

void PhotonManager::leaveRoomForGameOver()
{
    getNetworkLogic().setLastCommand(PhotonCommand::LeaveRoom);
    m_state = State::Idle;
}
