#pragma once

#include "game/screens/lobby/LobbyPopup.h"

// The settings: both volumes, the player's name and id, and the way to coupons, credits, the store's page, the
// community and the operators' tools. A volume takes effect at once and is saved by the close button.
class LayerSettingPopup : public LobbyPopup {
public:
    LayerSettingPopup() : LobbyPopup("out_game/setting.csb") {}

    void SetupKanvoScene() override;
    void SetupKanvoSceneAfterAutoLabel() override;
    void OnEnter() override;
    void OnHide() override;
    bool HandleMessage(const MessagePtr& message) override;
    void onButtonClose() override;

    // End the game, after the animation "exit_app" or at once.
    void exitApp();
    static void terminateApp();

private:
    void bindEntries();
    void bindSlider(std::string_view name, int volume, void (*apply)(int volume));
    void showNickname();
    void setWaitingForCoupons(bool waiting);
    void onButtonCoupon();
    void checkToSaveVolume();

    int m_savedEffectVolume = 0;
    int m_savedBgmVolume = 0;
    bool m_waitingForCoupons = false;
};
