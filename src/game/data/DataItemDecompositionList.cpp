/*
 * Finds what decomposing an item yields from its index, rank and level. Install copies index and
 * rank into the pair of keys that getReward searches by, so it must run first.
 */
#include "game/data/DataItemDecompositionList.h"

#include "game/data/DataTableSupport.h"

DEFINE_PROPERTIES(DataItemDecomposition)
{
    PROPERTY(itemIndex);
    PROPERTY(itemRank);
    PROPERTY(valuesByLevel);
}

void DataItemDecomposition::Install()
{
    _firstKey = itemIndex;
    _secondKey = itemRank;
}

void DataItemDecomposition::setChecksum(std::ostringstream& text)
{
    DataTable::writeColumns(text, itemIndex, itemRank, valuesByLevel);
}

DEFINE_DATA_LIST(DataItemDecompositionList)

void DataItemDecompositionList::Install()
{
    installEach([this](int, const auto& record) {
        record->Install();
        // A later record with the same index and rank replaces the earlier one here.
        _recordIndex[{record->_firstKey, record->_secondKey}] = record;
    });
}

int DataItemDecompositionList::getReward(ItemIndex index, ItemRank rank, int level) const
{
    const auto record = DataTable::lookUp(_recordIndex, {index, toInt(rank)});
    if (!record) {
        engine::stopApplication("no decomposition record for item " + std::to_string(index) + " at this rank");
        return 0;
    }

    constexpr int kLevelsPerValue = 100;
    // Whole hundreds pick the value: levels 0 to 99 ask for position 0, level 250 for position 2.
    return DataTable::valueOrLast(record->valuesByLevel, level / kLevelsPerValue);
}
