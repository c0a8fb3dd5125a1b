#pragma once

#include "game/screens/equipment/EquipmentPopup.h"
#include "game/screens/equipment/ItemSlotUi.h"

class UiTextMultiColor;

// Lets the player pick the design of the equipment that a package's bonus grants. The bonus fixes the rank, and each
// bonus code grants once.
class LayerSelectEquipment : public EquipmentPopup {
public:
    LayerSelectEquipment() : EquipmentPopup("out_game/select_equipment.csb") {}

    void SetupKanvoScene() override;
    void SetData(const ScreenData* data) override;
    void OnHide() override;

private:
    struct Offer {
        std::shared_ptr<DataItem> itemData;
        ItemSlotUi slot;
    };

    void initUi() override;
    void onButtonEquipment(int index);
    void onButtonSelect();

    std::string bonusCode;
    std::string bonusComment;
    ItemRank m_itemRank = ItemRank::None;
    std::vector<Offer> itemSlots;
    int m_selectedIndex = -1;

    std::shared_ptr<UiTextMultiColor> desc1Text;
    std::shared_ptr<UiTextMultiColor> desc2Text;
    engine::Node* m_selectionFx = nullptr;
};
