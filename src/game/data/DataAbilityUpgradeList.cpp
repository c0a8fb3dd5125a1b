/*
 * Reads the battle price column and feeds it to the checksum; nothing is derived from it on
 * installing.
 */
#include "game/data/DataAbilityUpgradeList.h"

#include "game/data/DataTableSupport.h"

DEFINE_PROPERTIES(DataAbilityUpgrade)
{
    PROPERTY(goldCost);
}

void DataAbilityUpgrade::setChecksum(std::ostringstream& text)
{
    DataTable::writeColumns(text, goldCost);
}

DEFINE_DATA_LIST(DataAbilityUpgradeList)

void DataAbilityUpgradeList::Install()
{
    installAsRead();
}
