#pragma once

#include "framework/util/Array.h"
#include "game/data/DataBase.h"

// The material that enchanting an item of one index and rank takes: a value per hundred levels up to 1000, then one
// per thousand.
class DataItemEnchant final : public Core::RefCount, public DataBase {
    DECLARE_CLASS_WITH_PROPERTIES(DataItemEnchant)

    void setChecksum(std::ostringstream& text) override;
    void Install();

    int _firstKey = 0;  // the rank
    int _secondKey = 0; // the item index
    Util::Array<int> valuesByLevel;
    int itemRank = 0;
    int itemIndex = 0;
};
