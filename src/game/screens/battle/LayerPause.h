#pragma once

#include "game/shell/LayerBase.h"

// Covers a paused game with the volumes, the battle's switches and the rune skills carried. Resuming counts down
// first; quitting asks, and then posts "quit_ingame". Changed settings are written on either.
class LayerPause : public LayerBase {
public:
    LayerPause();

    void SetupKanvoScene() override;
    void SetupKanvoSceneAfterAutoLabel() override;
    void SetData(const ScreenData* data) override;
    void OnEnter() override { playBlocking("show"); }
    void OnCheckBoxClick(engine::Node* sender, bool selected, const std::string& name,
                         const engine::Value& value) override;
    void onKeyReleased(engine::Key key) override;

    void onSliderSfxVolume(int volume);
    void onSliderBgmVolume(int volume);
    void onButtonResume();
    void onButtonQuit();
    void onButtonMasterTower();
    void quitGame();
    // Stages the volumes that differ from the saved ones, and answers whether there were any.
    bool checkToSaveVolume();
    void reloadSkillListView();

private:
    void bindSlider(std::string_view name, int volume, void (LayerPause::*onChange)(int));
    void saveSettings();
    void countDown(int step);
    void go(const std::string& animation);

    int m_savedEffectVolume = -1;
    int m_savedBgmVolume = -1;
    bool m_switchesChanged = false;
};
