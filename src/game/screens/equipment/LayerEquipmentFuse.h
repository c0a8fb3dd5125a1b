#pragma once

#include "game/screens/equipment/EquipmentFusion.h"
#include "game/screens/equipment/EquipmentPopup.h"

#include <optional>

// The fusion screen. The first piece that the player picks is the base and the next two are the materials; the
// result then takes the list's place, until the player goes back to fuse more or to leave.
class LayerEquipmentFuse : public EquipmentPopup {
public:
    LayerEquipmentFuse() : EquipmentPopup("out_game/equipment_fuse.csb") {}

    void SetupKanvoScene() override;
    void SetupKanvoSceneAfterAutoLabel() override;
    void SetData(const ScreenData* data) override;
    void OnHide() override;
    bool IsAddLayerCommon() const override { return true; }
    // "fuse", "material_slot" (0 the base, 1 and 2 the materials) and "equipment_slot" (the place in the list).
    bool OnBtnClick(engine::Node* sender, const std::string& name, const engine::Value& value) override;

private:
    enum class FuseState { Choosing, Fusing, ShowingResult };

    // The base's or a material's square; while it waits for a material it shows the base under a cover.
    struct MaterialSlotUi {
        explicit MaterialSlotUi(engine::Node* slot);

        ItemSlotUi ui;
        engine::Node* emptySlotCover;
    };

    void initUi() override;
    void showSelection();
    void updateMaterialSlot(int slot);
    void showRankChange();
    bool matchesBase(const ItemDb& item) const;
    bool isSelectionComplete() const;

    void onButtonEquipmentSlot(int position);
    void onButtonMaterialSlot(int materialSlot);
    void onButtonFuse();
    void onButtonClose() override;

    void showPreview(const ItemDb& base);
    void showRefund(const FusionRefund& refund);
    void revealResult();
    void FinishedFusion();

    FuseState fuseState = FuseState::Choosing;
    int fuseCount = 0;
    FusionItems m_chosen{};
    std::vector<MaterialSlotUi> materialSlots;
    std::optional<ItemGrid> m_grid;
    engine::Node* m_resultView = nullptr;
    engine::Vec2 resultPosition;
    engine::Timeline* m_successFx = nullptr;
};
