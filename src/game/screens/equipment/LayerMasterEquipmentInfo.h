#pragma once

#include "game/data/EquipmentIndex.h"
#include "game/screens/equipment/DisassemblingPopup.h"
#include "game/screens/equipment/EnchantCostView.h"

// Shows one piece of master equipment, and lets the player equip it, take it apart or go on to enchant it. A spare
// piece comes with the equipped one of its kind, whose options show while that is held.
class LayerMasterEquipmentInfo : public DisassemblingPopup {
public:
    LayerMasterEquipmentInfo() : DisassemblingPopup("out_game/master_equipment_info.csb") {}

    // Fills the name, picture, score, inner level and enchant mark, which the enchant popup shows as well.
    static void showHeading(const engine::Node* frame, ItemDb& item);

    void SetupKanvoScene() override;
    void SetData(const ScreenData* data) override;
    bool HandleMessage(const MessagePtr& message) override;

private:
    bool isEquipped() const { return m_equippedIndex >= 0; }
    MasterEquipmentIndex positionOfKind() const;

    void initUi() override;
    void showComparison();

    void onButtonEquip();
    void onButtonEnchant();
    void onButtonDisassemble();
    void disassembleEquipment();

    ItemDb* m_item = nullptr;
    MasterEquipmentIndex m_equippedIndex = -1;
    EnchantCostView m_cost;
};
