#pragma once

#include "game/screens/lobby/LobbyPopup.h"

namespace engine::ui {
class Slider;
class Text;
} // namespace engine::ui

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
    static void bindSlider(engine::ui::Slider* slider, int volume, void (*apply)(int volume));
    void showNickname();
    void setWaitingForCoupons(bool waiting);
    void onButtonCoupon();
    static void onButtonSetupNickname();
    static void onButtonCredit();
    void checkToSaveVolume();

    engine::ui::Text* textNickname = nullptr;
    engine::ui::Text* textUid = nullptr;
    engine::ui::Slider* sliderSfx = nullptr;
    engine::ui::Slider* sliderBgm = nullptr;
    int savedEffectVolume = 0;
    int savedBgmVolume = 0;
    bool m_waitingForCoupons = false;
};
