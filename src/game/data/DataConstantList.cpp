/*
 * Reads the named constants and adds both text forms, single value and series, to the checksum
 * without interpreting them.
 */
#include "game/data/DataConstantList.h"

#include "game/data/DataTableSupport.h"

DEFINE_PROPERTIES(DataConstant)
{
    PROPERTY(Data);
    PROPERTY(DataArray);
}

void DataConstant::setChecksum(std::ostringstream& text)
{
    DataTable::writeColumns(text, Data, DataArray);
}

DEFINE_DATA_LIST(DataConstantList)

void DataConstantList::Setup()
{
    installAsRead();
}
