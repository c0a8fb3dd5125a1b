#pragma once

#include "game/data/EquipmentIndex.h"
#include "game/screens/equipment/DisassemblingPopup.h"
#include "game/screens/equipment/EnchantCostView.h"
#include "game/screens/equipment/ItemSlotUi.h"

#include <optional>
#include <utility>
#include <vector>

namespace engine::ui {
class ImageView;
class Text;
enum class TouchPhase : int;
} // namespace engine::ui

// The name, picture, score, inner level and enchant mark of a piece, which the enchant popup shows as well.
struct MasterItemHeading {
    void bind(const engine::Node* frame);
    void show(ItemDb& item) const;

    engine::ui::Text* itemNameText = nullptr;
    engine::ui::Text* itemRankText = nullptr;
    engine::ui::ImageView* itemRankBg = nullptr;
    engine::ui::ImageView* itemIcon = nullptr;
    engine::ui::Text* scoreText = nullptr;
    engine::ui::Text* innerLevelText = nullptr;
    engine::Node* itemEnchantIcon = nullptr;
};

// Shows one piece of master equipment, and lets the player equip it, take it apart or go on to enchant it. A spare
// piece comes with the equipped one of its kind, whose options show while that is held.
class LayerMasterEquipmentInfo : public DisassemblingPopup {
public:
    LayerMasterEquipmentInfo() : DisassemblingPopup("out_game/master_equipment_info.csb") {}

    void SetupKanvoScene() override;
    void SetData(const ScreenData* data) override;
    bool HandleMessage(const MessagePtr& message) override;

private:
    bool isEquipped() const { return equippedIndex >= 0; }
    MasterEquipmentIndex positionOfKind() const;

    void initUi() override;
    void showComparison();
    void bindComparison();
    void fitComparison(int lineCount) const;

    void onButtonEquip();
    void onButtonInnerLevelInfo();
    // While the equipped piece is held, its options show.
    void onEquippedItemTooltipButtonTouchEvent(engine::ui::TouchPhase phase);
    void onButtonEnchant();
    void onButtonDisassemble();
    void disassembleEquipment();

    ItemDb* m_item = nullptr;
    MasterEquipmentIndex equippedIndex = -1;
    MasterItemHeading m_heading;
    engine::ui::Text* itemTypeText = nullptr;
    engine::Node* optionLines = nullptr;
    engine::Node* enchantedLineIcon = nullptr;
    EnchantCostView m_cost;
    engine::Node* equippedButtons = nullptr;
    engine::Node* unequippedButtons = nullptr;
    engine::Node* enchantCountPanel = nullptr;
    engine::ui::Text* enchantCountText = nullptr;

    // A spare piece is compared with the equipped one, whose options are drawn for the most a piece can have.
    engine::Node* comparePanel = nullptr;
    std::optional<ItemSlotUi> equippedSlot;
    engine::Node* m_tooltip = nullptr;
    engine::Node* tooltipLines = nullptr;
    engine::Node* tooltipEnchantIcon = nullptr;
    engine::Size m_tooltipSize;
    engine::Size m_tooltipLinesSize;
    std::vector<std::pair<engine::Node*, float>> m_tooltipDesignY; // what lies above the lines' foot
    float m_lineStep = 0;
    int m_lineCount = 0;
};
