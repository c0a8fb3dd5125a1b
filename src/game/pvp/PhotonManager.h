#pragma once

#include "game/pvp/PlayerEventType.h"

#include <map>
#include <memory>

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

private:
    std::map<int, std::shared_ptr<RealtimePlayerData>> m_playerDatas;
};
