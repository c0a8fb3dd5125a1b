/*
 * Sums item option values by option id in one shared map. createOptionMap comes first and sets up
 * the entries with the kind of each option; after that a total is rebuilt by reset and one add for
 * each source, and read through operator[].
 */
#include "game/managers/SumOfItemOptions.h"

#include "game/data/DataItemOptionList.h"
#include "game/data/ResourceManager.h"

namespace {

using enum enOptionType;

// The options that items can carry. The option table needs a row for every id in these ranges.
constexpr std::pair<enOptionType, enOptionType> kItemOptionRanges[] = {
    {BaseDamage0, RuneLightning},
    {RuneCriticalDamageFirst, RuneCriticalDamageLast},
    {MasterWeaponDamage0, MasterWeaponDamage3},
    {MasterAttackSpeed, MasterDamageRatio},
    {MasterExtraDamage, MasterSlow},
    {MasterBulletCount, MasterCriticalVulnerability},
    {MasterAura0, MasterAura3},
    {AllMasterAttackSpeed, AllMasterDamageRatio},
    {EliteTowerSp, MoneyStarSp},
    {DebuffResistChance, ExtraBossPointChance},
};

} // namespace

void SumOfItemOptions::createOptionMap()
{
    const DataItemOptionList& table = *ResourceManager::getInstance()->m_itemOptionList;
    for (const auto& [first, last] : kItemOptionRanges) {
        // Both ends of a range belong to it, and the order of the enum decides what lies between.
        for (enOptionType id = first; id <= last; id = id + 1) {
            if (const auto record = table.getData(id))
                options.try_emplace(id, ItemOption{.id = id, .kind = record->dataType});
        }
    }
}

void SumOfItemOptions::reset()
{
    for (auto& [id, option] : options)
        option.reset();
}

void SumOfItemOptions::add(const ItemOptionMap& source)
{
    // An id without an entry gets one here, but without the kind that createOptionMap takes from
    // the table.
    for (const auto& [id, option] : source)
        add(id, option.value);
}

float SumOfItemOptions::operator[](enOptionType id) const
{
    // Uses find, so that reading an absent option does not insert it.
    const auto found = options.find(id);
    return found == options.end() ? 0 : found->second.value;
}
