#pragma once

#include "game/screens/equipment/EquipmentPopup.h"

class InventoryView;

// The master tower's inventory: its four weapons and four auras, the spare ones and the enchanting materials. It saves
// nothing; the screens that it opens change the record and tell it so.
class LayerMasterEquipment : public EquipmentPopup {
public:
    LayerMasterEquipment();
    ~LayerMasterEquipment() override;

    void SetupKanvoScene() override;
    void OnResume() override;
    bool HandleMessage(const MessagePtr& message) override;
    // "disassemble" and the clicks of its list (see InventoryView).
    bool OnBtnClick(engine::Node* sender, const std::string& name, const engine::Value& value) override;
    bool IsAddLayerCommon() const override { return true; }

private:
    void initUi() override;
    void onButtonDisassemble();

    std::unique_ptr<InventoryView> m_inventory;
};
