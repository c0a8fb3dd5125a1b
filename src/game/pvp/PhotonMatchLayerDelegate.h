#pragma once

// What the PvP manager tells the matchmaking popup while it looks for a room.
class PhotonMatchLayerDelegate {
public:
    virtual ~PhotonMatchLayerDelegate() = default;

    virtual void notifyConnectionFailed() = 0;
    virtual void setCancelButtonVisible(bool visible) = 0;
    virtual void setCancelButtonEnabled(bool enabled) = 0;
    virtual void gameMatchIsCanceled() = 0;
    virtual void matchSuccess() = 0;
    // The whole seconds before the room closes.
    virtual void updateRemainedMatchWaitingTime(int seconds) = 0;
    virtual void updatePlayerCount(int count) = 0;
    // The room is closed and everyone is ready: the battle is to load.
    virtual void startGame() = 0;
};
