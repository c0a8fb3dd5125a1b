/*
 * Sums the required experience into running totals and finds the level that an amount reaches;
 * both rely on visiting the records in ascending key order.
 */
#include "game/data/DataIngameLevelList.h"

#include "game/data/DataTableSupport.h"

DEFINE_PROPERTIES(DataIngameLevel)
{
    PROPERTY(requiredExp);
}

void DataIngameLevel::setChecksum(std::ostringstream& text)
{
    DataTable::writeColumns(text, requiredExp);
}

DEFINE_DATA_LIST(DataIngameLevelList)

void DataIngameLevelList::Install()
{
    int totalExp = 0;
    installEach([&](int key, const auto& level) {
        totalExp += level->requiredExp;
        level->totalExp = totalExp;
        maxLevel = key - 1;
    });
}

int DataIngameLevelList::getLevel(float exp) const
{
    for (const auto& [key, level] : List) {
        // With totals 10, 30 and 60 under keys 2, 3 and 4, experience 9 gives level 1 and 10 gives
        // level 2; 60 exceeds or equals every total and gives the maximum, 3.
        if (static_cast<float>(level->totalExp) > exp)
            return key - 1;
    }
    return maxLevel;
}
