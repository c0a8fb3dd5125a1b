#pragma once

#include "framework/util/Array.h"
#include "game/data/DataBase.h"

// What decomposing an item of one index and rank yields: a value per hundred levels.
class DataItemDecomposition final : public Core::RefCount, public DataBase {
    DECLARE_CLASS_WITH_PROPERTIES(DataItemDecomposition)

    void setChecksum(std::ostringstream& text) override;
    void Install();

    int _firstKey = 0;  // the item index
    int _secondKey = 0; // the rank
    Util::Array<int> valuesByLevel;
    int itemIndex = 0;
    int itemRank = 0;
};
