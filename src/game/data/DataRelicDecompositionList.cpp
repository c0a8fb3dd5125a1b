/*
 * Indexes the decomposition records by item and looks up the value for an item and rarity. Install
 * builds the index that getReward reads.
 */
#include "game/data/DataRelicDecompositionList.h"

#include "game/data/DataTableSupport.h"

DEFINE_PROPERTIES(DataRelicDecomposition)
{
    PROPERTY(itemIndex);
    PROPERTY(valuesByRarity);
}

void DataRelicDecomposition::Install()
{
    _firstKey = itemIndex;
}

void DataRelicDecomposition::setChecksum(std::ostringstream& text)
{
    DataTable::writeColumns(text, itemIndex, valuesByRarity);
}

DEFINE_DATA_LIST(DataRelicDecompositionList)

void DataRelicDecompositionList::Install()
{
    installEach([this](int, const auto& record) {
        record->Install();
        _recordIndex[record->_firstKey] = record;
    });
}

int DataRelicDecompositionList::getReward(ItemIndex index, int rarity) const
{
    const auto record = DataTable::lookUp(_recordIndex, index);
    // Rarity counts from 1 but the array from 0: with three values, rarity 3 reads position 2, and
    // 0 or 4 is refused.
    if (!record || rarity < 1 || rarity > record->valuesByRarity.Size()) {
        engine::stopApplication("no decomposition value for relic " + std::to_string(index) + " at this rarity");
        return 0;
    }
    return record->valuesByRarity[rarity - 1];
}
