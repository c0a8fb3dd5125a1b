#pragma once

#include "game/data/ItemIndex.h"
#include "game/screens/equipment/ItemGrid.h"

#include <array>

// The rules of fusion: three pieces of one design and rank become one of the next rank.

inline constexpr int kFusionItemCount = 3;

// The base, which stays, and the two materials, which go.
using FusionItems = std::array<ItemDb*, kFusionItemCount>;

// What had been spent on upgrading the materials.
struct FusionRefund {
    int gold = 0;
    int scrolls = 0;                     // of all kinds together
    ItemIndex scrollItem = ItemId::None; // the last of those kinds
    bool isDue = false;
};

// The rank that a fusion gives the base.
ItemRank fusedRank(const ItemDb& base);

// Every piece that has two partners, the highest rank first.
SortedEquipments findFusableEquipments();

// Frees the slot of a material that is not equipped, and pays its upgrades back. The caller flushes.
void discardMaterial(ItemDb& material, FusionRefund& refund);

// Raises the base's rank, takes the materials away, pays their upgrades back and saves it all in one write.
FusionRefund fuseEquipments(const FusionItems& items);
