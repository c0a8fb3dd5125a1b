#pragma once

#include "game/screens/equipment/GachaResultPopup.h"

// Opens ten equipment boxes, one after the other.
class LayerEquipmentGachaMultiResult final : public GachaResultPopup {
public:
    LayerEquipmentGachaMultiResult() : GachaResultPopup("out_game/equipment_get_multi.csb", kBoxCount) {}

    void SetData(const ScreenData* data) override;

private:
    static constexpr int kBoxCount = 10;

    void onRevealBegan() override;
};
