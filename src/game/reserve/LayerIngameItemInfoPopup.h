#pragma once

#include "game/shell/LayerBase.h"

// Explains the paid goods that the adventure ready popup offers for one game. It is opened only from there.
class LayerIngameItemInfoPopup : public LayerBase {
public:
    LayerIngameItemInfoPopup() : LayerBase("stage_list/item_info_popup.csb") {}

    void SetupKanvoScene() override;
    void SetData(const ScreenData* /*data*/) override {}
    bool OnBtnClick(engine::Node* sender, const std::string& name, const engine::Value& value) override;
    void OnAniEnded(const std::string& name) override;
    void OnEnter() override;

    void onButtonClose();
    void closePopup();
};
