#pragma once

#include "framework/util/Array.h"
#include "game/data/DataBase.h"

// What decomposing a relic yields: a value per rarity, counted from 1.
class DataRelicDecomposition final : public Core::RefCount, public DataBase {
    DECLARE_CLASS_WITH_PROPERTIES(DataRelicDecomposition)

    void setChecksum(std::ostringstream& text) override;
    void Install();

    int _firstKey = 0; // the item index
    Util::Array<int> valuesByRarity;
    int itemIndex = 0;
};
