#pragma once

#include "game/shell/LayerBase.h"

// What the equipment popups share: each fills itself in initUi, opens with "show", and closes with "close" at a tap
// on its cross, its dimmer or its back button, which all send the click "close". The back key hides it at once, so
// what must always happen at the end belongs in OnHide.
class EquipmentPopup : public LayerBase {
public:
    explicit EquipmentPopup(std::string sceneFile) : LayerBase(std::move(sceneFile)) {}

    void SetupKanvoScene() override;
    void OnEnter() override;
    void OnHide() override;
    // Answers "close"; a popup with clicks of its own answers them after this.
    bool OnBtnClick(engine::Node* sender, const std::string& name, const engine::Value& value) override;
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
