#pragma once

#include "game/data/DataListForms.h"
#include "game/data/DataRelicDecomposition.h"
#include "game/data/ItemIndex.h"

#include <map>

// The relic decomposition table.
class DataRelicDecompositionList final : public KeyedDataList<int, DataRelicDecomposition> {
    DECLARE_CLASS_WITH_PROPERTIES(DataRelicDecompositionList)

    void Install();

    // Stops the application when the table has no value for the index and rarity.
    int getReward(ItemIndex index, int rarity) const;

private:
    std::map<int, std::shared_ptr<DataRelicDecomposition>> _recordIndex;
};
