/*
 * Binds the columns of a growth price record for reading and for the checksum; a new column
 * belongs in both lists.
 */
#include "game/data/DataAbility2UpgradeList.h"

#include "game/data/DataTableSupport.h"

DEFINE_PROPERTIES(DataAbility2Upgrade)
{
    PROPERTY(badgeCost);
    PROPERTY(cumulativeCost);
}

void DataAbility2Upgrade::setChecksum(std::ostringstream& text)
{
    DataTable::writeColumns(text, badgeCost, cumulativeCost);
}

DEFINE_DATA_LIST(DataAbility2UpgradeList)

void DataAbility2UpgradeList::Install()
{
    installAsRead();
}
