/*
 * Links button keys to units in a multimap; the shared pointers keep the linked units alive until
 * reset().
 */
#include "game/battle/field/InGameManager.h"

#include "game/core/DebugLog.h"

void InGameManager::addButtonLinkedUnits(int buttonKey, std::shared_ptr<CUnitBase> unit)
{
    buttonLinkedUnits.emplace(buttonKey, std::move(unit));
}

std::vector<std::shared_ptr<CUnitBase>> InGameManager::getButtonLinkedUnits(int buttonKey) const
{
    std::vector<std::shared_ptr<CUnitBase>> units;
    // A negative key gives an empty list without the warning that an unlinked key causes.
    if (buttonKey < 0)
        return units;
    for (auto [link, end] = buttonLinkedUnits.equal_range(buttonKey); link != end; ++link)
        units.push_back(link->second);
    if (units.empty())
        debugLog(DebugLogType::Warning, SubDebugLogType::IN_GAME, "No linked units! buttonKey(%d)", buttonKey);
    return units;
}

void InGameManager::reset()
{
    buttonLinkedUnits.clear();
}
