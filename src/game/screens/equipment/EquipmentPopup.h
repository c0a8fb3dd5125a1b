#pragma once

#include "game/shell/LayerBase.h"

// What the equipment popups share: each fills itself in initUi, opens with "show", and closes with "close" at a tap
// on its cross, its dimmer or its back button. The back key hides it at once, so what must always happen at the end
// belongs in OnHide.
class EquipmentPopup : public LayerBase {
public:
    explicit EquipmentPopup(std::string sceneFile) : LayerBase(std::move(sceneFile)) {}

    void SetupKanvoScene() override;
    void OnEnter() override;
    void OnHide() override;
    // Each has a way out of its own.
    bool GetVisibleBackBtn() const override { return false; }

protected:
    virtual void initUi() {}
    // "show" has ended.
    virtual void onShown() {}
    virtual void onButtonClose() { closeAnimated(); }

    // Gives the image "back" the picture that the home screen shows.
    void showStageBackground();
};
