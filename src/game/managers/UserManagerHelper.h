#pragma once

#include "game/data/ItemIndex.h"
#include "game/data/ItemType.h"

// The grants through which every reward and payment changes what the player owns. Each changes the record in memory
// and stages what it changed; the caller flushes, so that one action is saved as one batch.
class UserManagerHelper {
public:
    // Whether the record keeps an amount of the item, so that saveStackableItemData takes it.
    static bool isKeptByAmount(ItemIndex index);
    // Adds to the amount of a stackable good. A negative change spends; the caller checks that there is enough.
    static void saveStackableItemData(ItemIndex index, int change);

    // Puts equipment or a runestone into the first free slot. False, with nothing changed, when all are taken.
    static bool saveEquipmentItemData(ItemIndex index, ItemRank rank);

    // Gives master equipment of the lowest rank whose base option has the level. False when all slots are taken.
    static bool saveBaseMasterEquipmentItemData(ItemIndex index, int level);
};
