/*
 * Runs the frame update and the search for a match. startGameMatch picks the ranges and connects
 * if needed, and tryNextMatch then asks for a room of one range. The relay's callbacks move the
 * search on: a second player starts the countdown, a full room closes at once, and a wait that
 * runs out leaves the room and tries the next range. Requests are only queued as the wrapper's
 * pending command, which network.run takes up, so most steps finish in a later callback. That
 * callback reads m_state and m_cancelRequested to decide what the answer means.
 */
#include "game/pvp/PhotonManager.h"

#include "game/core/CEnv.h"
#include "game/core/CGameStatus.h"
#include "game/core/DebugLog.h"
#include "game/core/RandomNumberManager.h"
#include "game/data/DataGameMatchList.h"
#include "game/data/ResourceManager.h"
#include "game/pvp/NetworkLogic.h"
#include "game/pvp/PhotonListener.h"
#include "game/pvp/PhotonMatchLayerDelegate.h"
#include "game/record/InGameInfo.h"
#include "game/record/ManagerHooks.h"
#include "platform/engine/actions/Scheduler.h"
#include "platform/engine/app/Engine.h"
#include "platform/engine/base/Diagnostics.h"
#include "platform/protocol/RelayMessages.h"

#include <algorithm>
#include <random>

using ExitGames::LoadBalancing::ClientState;
using State = PhotonManagerState;
using NetState = PhotonNetworkState;

namespace {

// Ties the scheduled update to its removal in the destructor, so both have to use the same key.
constexpr const char* kUpdateKey = "photon_update";
// A range is tried for longer each time, up to a minute.
constexpr float kFirstMatchWait = 15;
constexpr float kMatchWaitStep = 5;
constexpr float kLongestMatchWait = 60;
// In seconds, like the other times here. It has to outlast kStartCountdown, or a match would be
// cancelled before its countdown could close the room.
constexpr float kStartGuard = 20;
constexpr float kStartCountdown = 10;
constexpr float kDetailTime = 5;
// A room that the table gives no range for is labelled with this.
constexpr int kNoRange = -1;

bool isSinglePlay()
{
    return gameStatus().singlePlay;
}

} // namespace

// Constructor and destructor are defined here because the unique_ptr member needs the complete
// NetworkLogic type to destroy it.
PhotonManager::PhotonManager() = default;

PhotonManager::~PhotonManager()
{
    // The scheduled lambda holds a bare this, so it must not be called after the manager is gone.
    engine::Engine::get().scheduler().unschedule(this, kUpdateKey);
}

void PhotonManager::init()
{
    engine::Engine::get().scheduler().schedule(this, kUpdateKey, engine::Engine::get().getFrameInterval(),
                                               [this](float dt) { autoUpdate(dt); });
}

NetworkLogic& PhotonManager::getNetworkLogic()
{
    // Made on first use, which is the first frame at the latest. The wrapper keeps a reference to
    // this manager, which owns it and so outlives it.
    if (!m_networkLogic)
        m_networkLogic = std::make_unique<NetworkLogic>(PhotonListener::get(), *this);
    return *m_networkLogic;
}

void PhotonManager::autoUpdate(float dt)
{
    NetworkLogic& network = getNetworkLogic();
    if (!m_enabled)
        return network.run();

    // The clock and all timers below advance only while the manager is switched on.
    m_matchClock += dt;
    switch (m_state) {
    case State::Matching:
    case State::Matched:
        // A running start countdown takes the place of the match wait, so a room that has found a
        // second player is not left for another range. Both stand still while the wrapper is not
        // in a room.
        if (m_startCountdown > 0) {
            if (network.getState() == NetState::InRoom) {
                m_startCountdown -= dt;
                // The fraction is cut off and only a change is reported: from 10 the first frame
                // leaves about 9.98, so the popup hears 9 first, and 0 during the last second.
                const int seconds = static_cast<int>(m_startCountdown);
                if (seconds != m_startCountdownTracker) {
                    m_startCountdownTracker = seconds;
                    if (m_matchDelegate)
                        m_matchDelegate->updateRemainedMatchWaitingTime(seconds);
                }
                if (m_startCountdown <= 0)
                    lockAndCloseRoom();
            }
        } else if (m_matchWait > 0 && network.getState() == NetState::InRoom) {
            m_matchWait -= dt;
            m_matchWaitTracker = static_cast<int>(m_matchWait);
            if (m_matchWait <= 0)
                leaveRoomForNextMatch();
        }
        // Unlike the countdown, the guard also runs outside a room. It ends a match that is still
        // not closed 20 seconds after the last matchFound.
        if (m_startGuard > 0) {
            m_startGuard -= dt;
            if (m_startGuard <= 0)
                cancelByTimer();
        }
        break;
    case State::RoomClosed:
        // The other players' details have to arrive within this time. checkWhetherToGoInGame stops
        // the timer when everyone is ready.
        if (m_detailTimer > 0) {
            m_detailTimer -= dt;
            if (m_detailTimer <= 0)
                cancelByTimer();
        }
        break;
    case State::Idle: break;
    case State::Unused: engine::assertionFailed("no match stands in this state"); break;
    default: break;
    }

    // The range test relies on the order of the enum values, Loading to Ended. The heartbeat waits
    // until more than a second has passed on the match clock since m_lastSendTime.
    if (m_state >= State::Loading && m_state <= State::Ended && m_localPlayerData && m_matchClock - m_lastSendTime > 1)
        sendEvent(PlayerEventType::Heartbeat, 0, 0, 0, 0);
    // Comes last so that a command queued by the timers above can be taken up in the same frame.
    network.run();
}

void PhotonManager::resetMatchRecords()
{
    m_playerDatas.clear();
    m_localPlayerData.reset();
}

// Clears what the previous match left behind, then either searches at once or connects first. In
// the second case connectReturn carries on with tryNextMatch, which it does only because the state
// is already Matching here.
void PhotonManager::startGameMatch(PhotonMatchLayerDelegate* delegate, int maxPlayers)
{
    m_enabled = true;
    m_matchDelegate = delegate;
    m_inGameDelegate = nullptr;
    m_cancelRequested = false;
    m_state = State::Matching;
    m_localActorNo = m_masterActorNo = -1;
    m_randomTableKey = 0;
    m_matchClock = 0;
    m_detailTimer = 0;
    // With room for one, the player's own arrival fills the room, and it closes without any
    // countdown.
    m_maxPlayers = isSinglePlay() ? 1 : maxPlayers;
    m_roomPlayerCount = 0;

    const std::shared_ptr<InGameInfo> game = managerHooks().inGameInfo();
    m_matchRanges = ResourceManager::getInstance()->m_gameMatchList->getMatchRange(game->gameMode, game->pvpScore);
    // The search needs at least one range to index, so an empty table result is reported and
    // replaced by the unlabelled room.
    if (!engine::verify(!m_matchRanges.empty()))
        m_matchRanges = {kNoRange};
    std::random_device device("/dev/urandom");
    std::mt19937 generator(device());
    // The shuffle sets the order for the whole search; tryNextMatch then goes round it.
    std::shuffle(m_matchRanges.begin(), m_matchRanges.end(), generator);

    m_nextRangeIndex = 0;
    m_tries = 0;
    m_matchWaitTracker = m_startCountdownTracker = -1;
    resetMatchRecords();

    NetworkLogic& network = getNetworkLogic();
    const ClientState clientState = network.getLoadBalancingClient().getState();
    debugLog(DebugLogType::Info, SubDebugLogType::PHOTON, "startGameMatch cur_state:%d", static_cast<int>(clientState));
    if (clientState == ClientState::Connected || clientState == ClientState::Joined) {
        tryNextMatch();
    } else {
        // The wrapper carries out a command only if it fits its state, so the state goes back to
        // the start before Connect is set.
        network.setState(NetState::Idle);
        network.setLastCommand(PhotonCommand::Connect);
    }
}

// Begins one attempt with fresh timers and records. It also runs after a refused join and after
// leaving a room, so it must not depend on anything the last room left.
void PhotonManager::tryNextMatch()
{
    NetworkLogic& network = getNetworkLogic();
    network.setState(NetState::Connected);
    m_matchWaitTracker = m_startCountdownTracker = -1;
    m_localActorNo = m_masterActorNo = -1;
    m_startCountdown = 0;
    m_randomTableKey = 0;
    m_matchClock = 0;
    m_detailTimer = 0;
    m_state = State::Matching;
    // The first try waits 15 seconds, the second 20, and the tenth 15 + 5 * 9 = 60, where it
    // stays.
    m_matchWait = std::min(kFirstMatchWait + kMatchWaitStep * static_cast<float>(m_tries), kLongestMatchWait);
    m_roomPlayerCount = 0;
    m_lastSendTime = 0;
    resetMatchRecords();

    if (m_matchRanges.empty())
        m_matchRanges = {kNoRange};
    // The index is -1 until a match has been started, and the list may just have been replaced, so
    // it is brought into range before use.
    m_nextRangeIndex = std::clamp(m_nextRangeIndex, 0, static_cast<int>(m_matchRanges.size()) - 1);
    network.setRoomOption(m_maxPlayers, m_matchRanges[m_nextRangeIndex]);
    network.setLastCommand(PhotonCommand::JoinRandomOrCreateRoom);
    // Wraps round: with three ranges the tries use 0, 1, 2 and then 0 again.
    m_nextRangeIndex = (m_nextRangeIndex + 1) % static_cast<int>(m_matchRanges.size());
    ++m_tries;
}

// Before a room is entered the request is only remembered, and joinRandomOrCreateRoomReturn acts
// on it. Alone in a room, the player leaves, then disconnects, and disconnectReturn finishes the
// cancel. From Leaving onwards it is finished at once, and a leave that returns later finds the
// state Idle and does nothing.
void PhotonManager::tryToCancelGameMatch()
{
    m_cancelRequested = true;
    NetworkLogic& network = getNetworkLogic();
    const NetState state = network.getState();
    if (state == NetState::InRoom) {
        if (network.getLoadBalancingClient().getCurrentlyJoinedRoom().getPlayerCount() < 2) {
            network.setLastCommand(PhotonCommand::LeaveRoom);
        } else {
            m_cancelRequested = false;
            if (m_matchDelegate)
                m_matchDelegate->setCancelButtonEnabled(false);
        }
    } else if (state >= NetState::Leaving) {
        finishCancel();
    }
}

// The match is given up: the popup hears of it, and the client is ready for a new start.
void PhotonManager::finishCancel()
{
    // Set before the popup is told, so that a new start made from within that call would not be
    // overwritten.
    m_state = State::Idle;
    getNetworkLogic().setState(NetState::Idle);
    if (m_matchDelegate)
        m_matchDelegate->gameMatchIsCanceled();
    m_cancelRequested = false;
}

// The client would stay in a room where nobody waits for it any more.
void PhotonManager::cancelByTimer()
{
    m_cancelRequested = true;
    // Called directly so that the popup hears at once. finishCancel clears the request and sets
    // Idle, so the client's own disconnectReturn later has nothing left to do.
    disconnectReturn();
    getNetworkLogic().disconnect();
}

void PhotonManager::leaveRoomForNextMatch()
{
    // Zero stops the timer, so the command is not queued again each frame while the room is being
    // left. leaveRoomReturn starts the next try with a new wait.
    m_matchWait = 0;
    getNetworkLogic().setLastCommand(PhotonCommand::LeaveRoom);
    m_startGuard = 0;
}

void PhotonManager::closeRoom()
{
    if (m_state <= State::Matched)
        runCloseRoomSteps();
}

// Runs for each arrival that makes two or more, and restarts the countdown every time: a third
// player who comes with 6 seconds left sets it back to 10.
void PhotonManager::matchFound(bool fromJoinReturn)
{
    m_state = State::Matched;
    if (m_matchDelegate) {
        m_matchDelegate->setCancelButtonEnabled(false);
        m_matchDelegate->matchSuccess();
    }
    if (fromJoinReturn)
        m_cancelRequested = false;
    m_startGuard = kStartGuard;
    m_matchWait = 0;
    m_startCountdown = kStartCountdown;
    m_matchWaitTracker = m_startCountdownTracker = -1;
}

// Nobody else may come in once the room is full or its countdown has ended.
void PhotonManager::lockAndCloseRoom()
{
    getNetworkLogic().lockRoom();
    sendEvent(PlayerEventType::RoomClosed, 0, 0, 0, 0);
    if (isSinglePlay() && m_state <= State::Matched) {
        runCloseRoomSteps();
        checkWhetherToGoInGame();
    }
}

void PhotonManager::runCloseRoomSteps()
{
    // The steps run once per match; a later call finds the state past Matched.
    if (m_state > State::Matched)
        return;
    sendEvent(PlayerEventType::RoomClosed, 0, 0, 0, 0);
    m_state = State::RoomClosed;
    m_detailTimer = kDetailTime;
    if (m_localPlayerData)
        m_localPlayerData->roomClosed = true;
    sendLocalPlayerDetailInfo();
    if (isSinglePlay())
        checkWhetherToGoInGame();
}

void PhotonManager::checkWhetherToGoInGame()
{
    // Starts at 1 for the local player, whom the loop skips. With two others who are both ready it
    // reaches 3.
    int ready = 1;
    bool allReady = true;
    for (const auto& [number, data] : m_playerDatas) {
        if (data->isLocal || !data->isPlaying())
            continue;
        if (data->roomClosed && data->detailsReceived) {
            ++ready;
            continue;
        }
        allReady = false;
        if (m_detailTimer <= 0 && m_enabled)
            banPlayer(number);
    }
    if (ready <= 1 && !isSinglePlay()) {
        m_cancelRequested = true;
        disconnectReturn();
        getNetworkLogic().disconnect();
        return;
    }
    if (allReady && m_localPlayerData && m_localPlayerData->roomClosed && m_localPlayerData->detailsReceived) {
        // Stops the timer that would otherwise end in cancelByTimer.
        m_detailTimer = 0;
        loadInGame();
    }
}

void PhotonManager::connectReturn(int errorCode, const JString&, const JString&, const JString&)
{
    if (errorCode == 0) {
        if (m_state == State::Matching)
            tryNextMatch();
    } else if (m_matchDelegate) {
        m_matchDelegate->notifyConnectionFailed();
    }
}

// Without a link to the relay the search cannot go on, and the popup must let the player go.
void PhotonManager::connectionErrorReturn(int)
{
    if (!m_enabled || m_state != State::Matching)
        return;
    // A lost link does what a cancel was waiting for, so it counts as cancelled and not as a
    // failed connection.
    if (m_cancelRequested)
        finishCancel();
    else if (m_matchDelegate)
        m_matchDelegate->notifyConnectionFailed();
}

void PhotonManager::disconnectReturn()
{
    // A pending cancel is finished in any state, even with the manager switched off. A disconnect
    // nobody asked for is shown only during the search.
    if (m_cancelRequested) {
        finishCancel();
    } else if (m_enabled && m_state == State::Matching && m_matchDelegate) {
        m_matchDelegate->notifyConnectionFailed();
    }
}

void PhotonManager::joinRandomOrCreateRoomReturn(int localPlayerNr, const Hashtable&, const Hashtable&, int errorCode,
                                                 const JString&)
{
    NetworkLogic& network = getNetworkLogic();
    // A refused join has no room to leave.
    if (m_cancelRequested) {
        if (errorCode != 0) {
            network.setState(NetState::Connected);
            network.setLastCommand(PhotonCommand::Disconnect);
        } else {
            network.setLastCommand(PhotonCommand::LeaveRoom);
        }
        return;
    }
    // tryNextMatch has already counted this attempt, so the first answer arrives with m_tries at
    // 1.
    if (m_tries <= 1 && m_matchDelegate)
        m_matchDelegate->setCancelButtonVisible(true);
    // Asked again at once, a bound of the relay would refuse again, and the search would spin for as long as it lasts.
    if (errorCode == static_cast<int>(protocol::RelayError::LimitReached))
        return giveUpOnRefusal();
    if (errorCode != 0)
        return tryNextMatch();

    const auto& room = network.getLoadBalancingClient().getCurrentlyJoinedRoom();
    m_localActorNo = localPlayerNr;
    m_masterActorNo = room.getMasterClientID();
    // Only the master draws the key; joinRoomEventAction sends it to those who join later.
    if (m_localActorNo == m_masterActorNo)
        m_randomTableKey = RandomNumberManager::getRandomTableKey();

    const int count = room.getPlayerCount();
    m_roomPlayerCount = count;
    if (m_matchDelegate)
        m_matchDelegate->updatePlayerCount(count);
    // In a room for four, one player goes on waiting, two or three start the countdown, and the
    // fourth closes the room at once.
    if (count >= 2)
        matchFound(true);
    if (count >= m_maxPlayers) {
        // The close-room steps mark the local record, which the join event would make only afterwards.
        const ExitGames::LoadBalancing::Player* self = room.getPlayerForNumber(localPlayerNr);
        // The client may not know the player yet, so a bare one with just the number stands in.
        refreshRecords(localPlayerNr, room.getPlayerNumbers(), self ? *self : Player(localPlayerNr, {}, {}));
        lockAndCloseRoom();
    }
}

void PhotonManager::leaveRoomReturn(int errorCode, const JString&)
{
    if (m_state != State::Matching)
        return;
    if (m_cancelRequested) {
        NetworkLogic& network = getNetworkLogic();
        // Disconnect is the second half of a cancel: its callback, disconnectReturn, tells the
        // popup.
        network.setState(NetState::Connected);
        network.setLastCommand(PhotonCommand::Disconnect);
    } else if (errorCode == 0) {
        tryNextMatch();
    }
}

void PhotonManager::onMasterClientChanged(int id, int)
{
    m_masterActorNo = id;
}

void PhotonManager::createRoomReturn(int, const Hashtable&, const Hashtable&, int, const JString&)
{
    engine::assertionFailed("the manager creates no room by itself");
}

void PhotonManager::joinOrCreateRoomReturn(int, const Hashtable&, const Hashtable&, int, const JString&)
{
    engine::assertionFailed("the manager joins no room by name");
}

void PhotonManager::joinRoomEventAction(int playerNr, const JVector<int>& playerNrs, const Player& player)
{
    if (!m_enabled)
        return;
    // The relay may let a player in just before it hears that the room is closed: the match goes on without them.
    if (m_state != State::Matching && m_state != State::Matched) {
        debugLog(DebugLogType::Warning, SubDebugLogType::PHOTON, "player %d joined a closed room", playerNr);
        return;
    }
    const int count = static_cast<int>(playerNrs.size());
    if (m_matchDelegate)
        m_matchDelegate->updatePlayerCount(count);
    // A mismatch is only reported; the count from the event is the one used.
    engine::verify(count == getNetworkLogic().getLoadBalancingClient().getCurrentlyJoinedRoom().getPlayerCount());
    m_roomPlayerCount = count;
    if (count >= 2)
        matchFound(false);
    // The local player's own arrival comes through here too and needs no key. Zero means that
    // there is none to pass on yet.
    if (playerNr != m_localActorNo && m_randomTableKey != 0)
        sendEvent(PlayerEventType::RandomTableKey, static_cast<float>(m_randomTableKey), 0, 0, 0);
    if (count >= m_maxPlayers)
        lockAndCloseRoom();
    refreshRecords(playerNr, playerNrs, player);
}

void PhotonManager::leaveRoomEventAction(int playerNr, bool)
{
    if (m_state == State::Idle)
        return;
    const auto found = m_playerDatas.find(playerNr);
    // During the search the leaver's record is dropped, since the place can be filled again. Once
    // matched, the record stays and is only marked inactive.
    if (m_state == State::Matching) {
        const int count = getNetworkLogic().getLoadBalancingClient().getCurrentlyJoinedRoom().getPlayerCount();
        if (m_matchDelegate)
            m_matchDelegate->updatePlayerCount(count);
        m_roomPlayerCount = count;
        if (engine::verify(found != m_playerDatas.end()))
            m_playerDatas.erase(found);
        // Alone again, the player may cancel, which tryToCancelGameMatch refuses while there are
        // two.
        if (count <= 1 && m_matchDelegate)
            m_matchDelegate->setCancelButtonEnabled(true);
        return;
    }
    // One who came in after the room closed has no record.
    if (found != m_playerDatas.end())
        found->second->active = false;
    if (m_state == State::Playing)
        checkInactivePlayers();
}
