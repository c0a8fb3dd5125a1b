/*
 * Reads the upgrade prices and installs them unchanged; the cumulated sums are columns too and are
 * not added up here, so they must agree with the single prices.
 */
#include "game/data/DataEquipmentUpgradeList.h"

#include "game/data/DataTableSupport.h"

DEFINE_PROPERTIES(DataEquipmentUpgrade)
{
    PROPERTY(goldCost);
    PROPERTY(scrollCost);
    PROPERTY(cumulatedGold);
    PROPERTY(cumulatedScroll);
}

void DataEquipmentUpgrade::setChecksum(std::ostringstream& text)
{
    DataTable::writeColumns(text, goldCost, scrollCost, cumulatedGold, cumulatedScroll);
}

DEFINE_DATA_LIST(DataEquipmentUpgradeList)

void DataEquipmentUpgradeList::Install()
{
    installAsRead();
}
