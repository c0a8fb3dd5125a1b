#pragma once

#include "game/screens/equipment/ItemUpgradePopup.h"

// Shows one piece of equipment with the option of each rank that it has reached.
class LayerEquipmentInfo : public ItemUpgradePopup {
public:
    LayerEquipmentInfo() : ItemUpgradePopup("out_game/equipment_info.csb", "LayerEquipmentChoice") {}

    void SetupKanvoScene() override;

private:
    void showDetails(bool upgradable) override;
    EquipmentIndex positionToEquip() const override;
    bool canBeTakenOff() const override;
    void countUpgrade() override;
    void showOptions(bool withGain);

    std::map<int, engine::Node*> optionTexts;
    std::shared_ptr<UiTextMultiColor> firstOptionText;
};
