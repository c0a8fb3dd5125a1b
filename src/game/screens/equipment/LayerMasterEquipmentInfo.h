#pragma once

#include "game/data/EquipmentIndex.h"
#include "game/screens/equipment/DisassemblingPopup.h"
#include "game/screens/equipment/EnchantCostView.h"

#include <utility>
#include <vector>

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
    void bindComparison();
    void fitComparison(int lineCount) const;

    void onButtonEquip();
    void onButtonEnchant();
    void onButtonDisassemble();
    void disassembleEquipment();

    ItemDb* m_item = nullptr;
    MasterEquipmentIndex m_equippedIndex = -1;
    EnchantCostView m_cost;

    // The comparison is drawn for the most options a piece can have.
    engine::Node* m_tooltip = nullptr;
    engine::Node* m_tooltipLines = nullptr;
    engine::Size m_tooltipSize;
    engine::Size m_tooltipLinesSize;
    std::vector<std::pair<engine::Node*, float>> m_tooltipDesignY; // what lies above the lines' foot
    float m_lineStep = 0;
    int m_lineCount = 0;
};
