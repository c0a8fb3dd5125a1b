#pragma once

// What the PvP manager tells the battle screen.
class PhotonInGameLayerDelegate {
public:
    virtual ~PhotonInGameLayerDelegate() = default;

    virtual void layerLoadSuccess() = 0;
    // Every player who is left has loaded the stage.
    virtual void startStageCountDown() = 0;
    virtual void showDropPopup() = 0;
    virtual void hideDropPopup() = 0;
    virtual void victoryByAllPlayerDisconnected() = 0;
    virtual void defeatByBan() = 0;
};
