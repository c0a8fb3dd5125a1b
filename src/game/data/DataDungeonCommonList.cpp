/*
 * Loads the settings of the game modes and finds them by mode. On installing, each record turns
 * its name key into text and its three range columns into lists of numbers, and then gets its
 * table key.
 */
#include "game/data/DataDungeonCommonList.h"

#include "framework/util/UsefulFunction.h"
#include "game/data/DataTableSupport.h"

DEFINE_PROPERTIES(DataDungeonCommon)
{
    PROPERTY(modeName);
    PROPERTY(ticketCost);
    PROPERTY(timeLimit);
    PROPERTY(rewardAmount);
    PROPERTY(partyMemberCount);
    PROPERTY(enemyRange);
    PROPERTY(bossRange);
    PROPERTY(finalBossRange);
}

void DataDungeonCommon::Install()
{
    displayName = DataTable::optionalUiText(modeName);
    __UsefulFunction::extractNumbersFromString(enemyRange, enemies);
    __UsefulFunction::extractNumbersFromString(bossRange, bosses);
    __UsefulFunction::extractNumbersFromString(finalBossRange, finalBosses);
}

void DataDungeonCommon::setChecksum(std::ostringstream& text)
{
    // Covers the columns as read, not the lists parsed from them, so a change in parsing leaves
    // the checksum alone.
    DataTable::writeColumns(text, modeName, ticketCost, timeLimit, rewardAmount, partyMemberCount, enemyRange,
                            bossRange, finalBossRange);
}

DEFINE_DATA_LIST(DataDungeonCommonList)

void DataDungeonCommonList::Install()
{
    installEach([](int key, const auto& settings) {
        settings->Install();
        settings->key = key;
    });
}

std::shared_ptr<DataDungeonCommon> DataDungeonCommonList::GetData(GameMode mode) const
{
    auto settings = getData(toInt(mode));
    // A mode without settings counts as fatal here, so callers are not expected to handle a
    // missing record.
    if (!settings)
        engine::stopApplication("no settings for game mode " + std::to_string(toInt(mode)));
    return settings;
}
