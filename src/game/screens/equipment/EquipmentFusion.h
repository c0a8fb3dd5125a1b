#pragma once

#include "game/screens/equipment/ItemGrid.h"

#include <array>

// The rules of fusion: three pieces of one design and rank become one of the next rank.

inline constexpr int kFusionItemCount = 3;

// The base, which stays, and the two materials, which go.
using FusionItems = std::array<ItemDb*, kFusionItemCount>;

// What had been spent on upgrading the materials.
struct FusionRefund {
    int gold = 0;
    int scrolls = 0;
    bool isDue = false;
};

// Every piece that has two partners, the highest rank first.
SortedEquipments findFusableEquipments();

// Raises the base's rank, takes the materials away, pays their upgrades back and saves it all in one write.
FusionRefund fuseEquipments(const FusionItems& items);
