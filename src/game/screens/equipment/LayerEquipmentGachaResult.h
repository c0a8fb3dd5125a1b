/*
 * Declares the popup for one box, which fills a single cell and hooks into the reveal's start and
 * end.
 */
#pragma once

#include "game/screens/equipment/GachaResultPopup.h"

// Opens a single equipment box.
class LayerEquipmentGachaResult final : public GachaResultPopup {
public:
    LayerEquipmentGachaResult() : GachaResultPopup("out_game/equipment_get.csb", 1) {}

    void SetData(const ScreenData* data) override;

private:
    void onRevealBegan() override;
    void onRevealEnded() override;
};
