#pragma once

#include "game/record/ItemOption.h"
#include "game/screens/equipment/EnchantCostView.h"
#include "game/screens/equipment/EquipmentPopup.h"

#include <set>

class CSpriteAnimation;

// Enchants master equipment. The player picks one option line and pays; every option that the line may hold is rolled
// afresh, and the player keeps one of them. From then on only that line can be enchanted. The roll is saved before it
// is shown, and the popup cannot be left between the roll and the choice.
class LayerMasterEquipmentEnchant : public EquipmentPopup {
public:
    LayerMasterEquipmentEnchant() : EquipmentPopup("out_game/master_equipment_enchant.csb") {}

    void SetupKanvoScene() override;
    void SetupKanvoSceneAfterAutoLabel() override;
    void SetData(const ScreenData* data) override;
    void OnHide() override;
    bool IsAddLayerCommon() const override { return true; }

private:
    enum class EnchantState { ChoosingLine, Rolling, ChoosingResult };

    struct OptionLineUi {
        engine::Node* button;
        engine::ui::Text* optionText;
        engine::ui::Text* rankText;

        void show(const ItemOption& option, engine::Rgba color) const;
    };

    void bindLines(const engine::Node* panel);
    bool isLocked(enOptionType id) const;

    void initUi() override;
    void showOptions();
    void showCandidates(int line);
    void showCostOrLock(bool locked);
    void select(int line);

    void onButtonSelectOption(int line);
    void chooseLine(int line);
    void onButtonEnchant();
    void onButtonComplete();
    void onButtonClose() override;
    void refuse(const char* animation);

    void doEnchant();
    void rollCandidates();
    void reveal(int candidate);

    ItemDb* m_item = nullptr;
    bool m_isEquipped = false;
    bool m_hasEnchanted = false;
    EnchantState m_enchantState = EnchantState::ChoosingLine;
    int m_selectedLine = -1; // of the item's options, and after the roll of the results
    enOptionType m_enchantingOptionId = enOptionType::None;
    std::set<enOptionType> m_candidateOptionIds;
    std::vector<ItemOption> m_enchantResults;

    std::vector<OptionLineUi> m_optionLines;
    std::vector<engine::ui::Text*> m_rangeTexts;
    EnchantCostView m_cost;
    engine::Node* m_enchantedLineIcon = nullptr;
    engine::Node* m_selectionFx = nullptr;
    std::shared_ptr<CSpriteAnimation> m_enchantFx;
};
