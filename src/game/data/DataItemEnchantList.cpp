/*
 * Fills each enchant record's key pair after loading and answers how much material an enchant
 * takes. Install files the records under (rank, item index), and getMaterialAmount searches with
 * the pair in that same order, so swapping either side would miss every record.
 */
#include "game/data/DataItemEnchantList.h"

#include "game/data/DataTableSupport.h"

DEFINE_PROPERTIES(DataItemEnchant)
{
    PROPERTY(itemRank);
    PROPERTY(itemIndex);
    PROPERTY(valuesByLevel);
}

void DataItemEnchant::Install()
{
    _firstKey = itemRank;
    _secondKey = itemIndex;
}

void DataItemEnchant::setChecksum(std::ostringstream& text)
{
    DataTable::writeColumns(text, itemIndex, itemRank, valuesByLevel);
}

DEFINE_DATA_LIST(DataItemEnchantList)

void DataItemEnchantList::Install()
{
    installEach([this](int, const auto& record) {
        record->Install();
        _recordIndex[{record->_firstKey, record->_secondKey}] = record;
    });
}

int DataItemEnchantList::getMaterialAmount(ItemIndex index, ItemRank rank, int level) const
{
    const auto record = DataTable::lookUp(_recordIndex, {toInt(rank), index});
    if (!record) {
        engine::stopApplication("no enchant record for item " + std::to_string(index) + " at this rank");
        return 0;
    }

    // Ten values for the hundreds below level 1000, then one per thousand.
    const int position = level < 1000 ? level / 100 : level / 1000 + 9;
    return DataTable::valueOrLast(record->valuesByLevel, position);
}
