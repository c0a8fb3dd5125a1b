#pragma once

#include "game/data/EquipmentIndex.h"
#include "game/screens/equipment/EquipmentPopup.h"
#include "game/screens/equipment/ItemSlotUi.h"

// Asks which accessory a new one is to replace, when both positions are taken.
class LayerEquipmentChoice : public EquipmentPopup {
public:
    LayerEquipmentChoice();

    void SetupKanvoScene() override;
    void SetData(const ScreenData* data) override;

protected:
    struct Traits {
        const char* sceneFile;
        ItemType kind;
        EquipmentIndex firstPosition;
        EquipmentIndex endPosition;
    };

    explicit LayerEquipmentChoice(const Traits& traits) : EquipmentPopup(traits.sceneFile), m_traits(traits) {}

private:
    void initUi() override;
    void onButtonEquipment(EquipmentIndex position);

    Traits m_traits;
    const ItemDb* chosenItem = nullptr;
    std::map<EquipmentIndex, ItemSlotUi> m_slots;
};

// The same for the four runestones.
class LayerEquipmentChoice2 final : public LayerEquipmentChoice {
public:
    LayerEquipmentChoice2();
};
