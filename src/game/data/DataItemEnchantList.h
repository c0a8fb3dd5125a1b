#pragma once

#include "game/data/DataItemEnchant.h"
#include "game/data/DataListForms.h"
#include "game/data/ItemIndex.h"
#include "game/data/ItemType.h"

#include <map>

// The enchant table.
class DataItemEnchantList final : public KeyedDataList<int, DataItemEnchant> {
    DECLARE_CLASS_WITH_PROPERTIES(DataItemEnchantList)

    void Install();

    // Stops the application when no record has the index and rank.
    int getMaterialAmount(ItemIndex index, ItemRank rank, int level) const;

private:
    std::map<std::pair<int, int>, std::shared_ptr<DataItemEnchant>> _recordIndex;
};
