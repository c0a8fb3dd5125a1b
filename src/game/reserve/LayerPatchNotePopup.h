#pragma once

#include "game/shell/LayerBase.h"

// Shows the notes of this version, as its scene file lays them out, and announces "patch_note_popup_closed" when it
// has closed by its close or OK button.
class LayerPatchNotePopup : public LayerBase {
public:
    LayerPatchNotePopup() : LayerBase("out_game/patch_note.csb") {}

    void SetupKanvoScene() override;
    void SetData(const ScreenData* /*data*/) override {}
    bool OnBtnClick(engine::Node* sender, const std::string& name, const engine::Value& value) override;
    void OnAniEnded(const std::string& name) override;
    bool HandleMessage(const MessagePtr& /*message*/) override { return false; }
    void OnEnter() override;
    bool IsAddLayerCommon() const override { return false; }

    void onButtonClose();
    void closePopup();
};
