#pragma once

#include "game/data/DataItemDecomposition.h"
#include "game/data/DataListForms.h"
#include "game/data/ItemIndex.h"
#include "game/data/ItemType.h"

#include <map>

// The item decomposition table.
class DataItemDecompositionList final : public KeyedDataList<int, DataItemDecomposition> {
    DECLARE_CLASS_WITH_PROPERTIES(DataItemDecompositionList)

    void Install();

    // Stops the application when no record has the index and rank.
    int getReward(ItemIndex index, ItemRank rank, int level) const;

private:
    std::map<std::pair<int, int>, std::shared_ptr<DataItemDecomposition>> _recordIndex;
};
