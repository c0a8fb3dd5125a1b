#pragma once

#include "game/data/ItemOption.h"
#include "game/screens/equipment/EnchantCostView.h"
#include "game/screens/equipment/EquipmentPopup.h"
#include "game/screens/equipment/LayerMasterEquipmentInfo.h"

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

    // One option that the roll offered.
    struct EnchantResultData {
        bool selected = false;
        ItemOption option;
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
    static void onButtonInnerLevelInfo();
    static void onButtonOptionRangeInfo();
    void refuse(const char* animation);

    void doEnchant();
    void rollCandidates();
    void reveal(int candidate);

    ItemDb* m_item = nullptr;
    bool m_isEquipped = false;
    bool hasEnchanted = false;
    EnchantState enchantState = EnchantState::ChoosingLine;
    int m_selectedLine = -1; // of the item's options, and after the roll of the results
    enOptionType enchantingOptionId = enOptionType::None;
    std::set<enOptionType> candidateOptionIds;
    std::vector<EnchantResultData> enchantResults;

    MasterItemHeading m_heading;
    engine::ui::Text* nextStepText = nullptr;
    std::vector<OptionLineUi> optionLines;
    std::vector<engine::ui::Text*> rangeTexts;
    engine::Node* rangeHint = nullptr; // fills the box of ranges until a line is chosen
    EnchantCostView m_cost;
    engine::Node* materialPanel = nullptr;
    engine::Node* descPanel = nullptr; // in place of the cost, for a line that may not be enchanted
    engine::Node* enchantedLineIcon = nullptr;
    engine::Node* selectionFx = nullptr;
    engine::Timeline* selectionFxTimeline = nullptr;
    std::shared_ptr<CSpriteAnimation> enchantFx;
};
