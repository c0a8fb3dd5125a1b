#pragma once

#include "game/screens/equipment/EquipmentFusion.h"

// What creating a runestone takes from the player's record and gives to it. The runestones passed here are previews.
namespace RunestoneCrafting {

inline constexpr int kMaterialCount = 3;

// Every runestone as it would be granted, by rank and then by item. Its options are not drawn, so this is exact.
std::vector<ItemDb> previews();
bool isOwned(const ItemDb& runestone);
int goldCost(const ItemDb& runestone);
// The equipment of the runestone's rank, but for the weapons in use.
SortedEquipments findMaterials(const ItemDb& runestone);
// Spends the gold and the materials, pays their upgrades back, grants the runestone and saves it all in one write.
// The caller has checked that the player can pay.
FusionRefund create(const ItemDb& runestone, const std::array<ItemDb*, kMaterialCount>& materials);

} // namespace RunestoneCrafting
