#pragma once

#include "game/screens/equipment/EquipmentPopup.h"

// Describes one kind of upgrade scroll or enchanting material, and says how many the player owns.
class LayerMaterialInfo : public EquipmentPopup {
public:
    LayerMaterialInfo() : EquipmentPopup("out_game/material_info.csb") {}

    void SetData(const ScreenData* data) override;
};
