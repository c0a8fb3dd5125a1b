#pragma once

#include "game/data/ItemType.h"
#include "game/screens/equipment/EquipmentPopup.h"

class ItemDb;
struct RewardItemInfo;

// A popup from which master equipment is taken apart. Afterwards it shows the yield, and closes once that was seen.
class DisassemblingPopup : public EquipmentPopup {
public:
    using EquipmentPopup::EquipmentPopup;

    void OnEnter() override;
    void OnResume() override;
    bool IsAddLayerCommon() const override { return true; }

protected:
    // From this rank on the player is asked first.
    static constexpr ItemRank kFirstPreciousRank = ItemRank::Epic;

    // Removes the items and grants the rewards, in one write.
    void disassemble(const std::vector<ItemDb*>& items, const std::vector<RewardItemInfo>& rewards);

private:
    bool isDisassembled = false;
};
