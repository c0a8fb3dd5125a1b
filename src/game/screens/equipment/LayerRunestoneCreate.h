#pragma once

#include "game/data/ItemDb.h"
#include "game/screens/equipment/EquipmentPopup.h"
#include "game/screens/equipment/RunestoneCrafting.h"

#include <optional>

// Creates runestones. The player picks one from the list of all of them, then three pieces of equipment of its rank
// to spend on it. The scene file's animations switch between the list, the materials and the result.
class LayerRunestoneCreate : public EquipmentPopup {
public:
    LayerRunestoneCreate() : EquipmentPopup("out_game/equipment_rune_create.csb") {}

    void SetupKanvoScene() override;
    void SetupKanvoSceneAfterAutoLabel() override;
    void OnEnter() override;
    void OnHide() override;
    void OnResume() override {}
    bool HandleMessage(const MessagePtr& /*message*/) override { return false; }
    bool IsAddLayerCommon() const override { return true; }
    // "view_material", "create", "runestone_slot" (the place in the list of runestones), "equipment_slot" (the place
    // in the list of materials) and "material_slot" (0 to 2).
    bool OnBtnClick(engine::Node* sender, const std::string& name, const engine::Value& value) override;

    // Covers the materials of any other item or rank, which then cannot be chosen; and lifts all covers.
    void showDarkCoversOfEquipmentSlots(ItemIndex item, ItemRank rank);
    void hideDarkCoversOfEquipmentSlots();

private:
    enum class State { Runestones, Materials, Creating, Created };

    ItemDb& selected() { return m_runestones[m_selectedIndex]; }
    void initUi() override;
    void onShown() override;
    void onButtonClose() override;
    void reloadRunestones();
    void onButtonRunestoneSlot(int index);

    void onButtonCreate();
    bool showResult();
    void showRefund(const FusionRefund& refund);
    void revealRunestone();
    void FinishedCreation();

    // LayerRunestoneCreateMaterials.cpp
    void bindMaterials();
    // "equipment_slot" and "material_slot"; others are not the material view's.
    void onMaterialClick(const std::string& name, const engine::Value& value);
    void onButtonViewMaterial();
    void reloadInventory();
    void onButtonEquipmentSlot(int index);
    void onButtonMaterialSlot(int slot);
    // Null asks for the first empty slot.
    ItemSlotUi* slotHolding(const ItemDb* item);
    void markChosenMaterials();

    State m_state = State::Runestones;
    bool m_hasCreated = false;

    std::vector<ItemDb> m_runestones;
    std::optional<ItemGrid> m_runestoneGrid;
    int m_selectedIndex = 0;

    std::optional<ItemGrid> m_inventory;
    std::vector<ItemSlotUi> m_materials;

    engine::Vec2 m_resultPosition;
    engine::Timeline* m_successEffect = nullptr;
};
