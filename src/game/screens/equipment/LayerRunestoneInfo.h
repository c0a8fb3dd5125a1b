#pragma once

#include "game/screens/equipment/ItemUpgradePopup.h"

// Shows one runestone with its skill and its two options. It goes into the first free of the four runestone positions.
class LayerRunestoneInfo : public ItemUpgradePopup {
public:
    LayerRunestoneInfo() : ItemUpgradePopup("out_game/equipment_rune_info.csb", "LayerEquipmentChoice2") {}

    bool HandleMessage(const MessagePtr& message) override;

private:
    void onShown() override;
    void showDetails(bool upgradable) override;
    EquipmentIndex positionToEquip() const override;
};
