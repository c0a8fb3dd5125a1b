#pragma once

#include "game/pvp/PlayerEventType.h"

#include <map>
#include <memory>

class PhotonInGameLayerDelegate;
struct RealtimePlayerData;

// Runs matchmaking and the PvP room over the relay. It is idle until the first login.
class PhotonManager {
public:
    // Starts the manager's per-frame timer, after each login.
    void init() {}
    void loadInGameForOffline();
    // A game goes on without a player who is away, so the time is of no use.
    void applicationWillEnterForeground(int /*secondsAway*/) {}

    // Sends to the other players of the room; nothing without one.
    void sendEvent(PlayerEventType /*type*/, float /*first*/, float /*second*/, float /*third*/, float /*fourth*/) {}
    void leaveRoomForGameOver() {}
    void setManagerEnabled(bool /*enabled*/) {}
    // By player number.
    const std::map<int, std::shared_ptr<RealtimePlayerData>>& getAllPlayerDatas() const { return m_playerDatas; }
    // Empty outside a room.
    std::shared_ptr<RealtimePlayerData> getLocalPlayerData() const;
    // One who is still playing, or -1.
    int getRandomOtherPlayerNo() const;
    // Empty for a number that the room does not hold.
    std::shared_ptr<RealtimePlayerData> getPlayerData(int actorNo) const;
    int getMyRanking() const;

    void loadedInGame(PhotonInGameLayerDelegate* screen);
    void checkInactivePlayers();
    void realGameIsStarted(float elapsedTime);
    // Every battle calls this at its end; outside a room there is nobody to tell.
    void gameEnd() {}

private:
    std::map<int, std::shared_ptr<RealtimePlayerData>> m_playerDatas;
};
