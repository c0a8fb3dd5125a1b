#pragma once

#include "game/data/RewardItemInfo.h"
#include "game/screens/equipment/DisassemblingPopup.h"

#include <array>
#include <map>
#include <set>

namespace engine::ui {
class Text;
}

// Takes apart all master equipment of the ranks that the player ticks. What is equipped or enchanted is spared.
class LayerMasterEquipmentDisassembly : public DisassemblingPopup {
public:
    LayerMasterEquipmentDisassembly() : DisassemblingPopup("out_game/master_equipment_disassembly.csb") {}

    void SetupKanvoScene() override;
    void SetData(const ScreenData* data) override;

private:
    // The range of each of the two materials, summed over the ticked ranks.
    std::array<ExpectedRewardItemInfo, 2> expectedYield() const;
    void showSelection();

    void onButtonItemRank(ItemRank rank);
    void onButtonDisassemble();
    void disassembleEquipment();

    // The button of one rank, with how many of it can be taken apart and whether it is ticked.
    struct ItemRankUi {
        engine::Node* button;
        engine::ui::Text* countText;
        engine::Node* checkIcon;
    };

    std::map<ItemRank, ItemRankUi> itemRankUis;
    std::set<ItemRank> m_selectedRanks;
};
