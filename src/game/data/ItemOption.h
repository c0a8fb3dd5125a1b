#pragma once

#include "game/data/ItemType.h"
#include "game/data/OptionType.h"

#include <map>

// One option of an item, or one attribute of the character. Only the level is saved; the value follows from the
// option table.
struct ItemOption {
    enOptionType id = enOptionType::None;
    int level = 0;
    float value = 0;
    int kind = OptionDataType::Integer; // how the value is shown

    // Sets value and kind from the option table. A scaled value also grows with the item's rank.
    void setRealData(bool scaled = false, ItemRank rank = ItemRank::Normal);
    // Zeroes the value only.
    ItemOption& reset();
    // Takes id and level, and the value unless it is to be kept. The kind stays.
    void copy(const ItemOption* source, bool keepValue);

    bool operator==(const ItemOption&) const = default;
};

using ItemOptionMap = std::map<enOptionType, ItemOption>;
