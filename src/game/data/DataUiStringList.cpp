#include "game/data/DataUiStringList.h"

#include "game/data/DataTableSupport.h"

DEFINE_PROPERTIES(DataUiString)
{
    PROPERTY(Explain_g);
}

std::string DataUiString::getExplain() const
{
    return Explain_g;
}

// The text depends on the language, so only the number of records counts.
void DataUiString::setChecksum(std::ostringstream& text)
{
    text << "no checksum hehe";
}

DEFINE_DATA_LIST(DataUiStringList)

void DataUiStringList::Install()
{
    installAsRead();
}
