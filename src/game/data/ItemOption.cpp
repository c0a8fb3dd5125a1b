/*
 * Works out an option's value and display kind from its record in the option table, and copies
 * options.
 */
#include "game/data/ItemOption.h"

#include "game/data/DataItemOptionList.h"
#include "game/data/ResourceManager.h"
#include "platform/engine/base/Diagnostics.h"

void ItemOption::setRealData(bool scaled, ItemRank rank)
{
    engine::verify(id != enOptionType::None);
    const auto record = ResourceManager::getInstance()->m_itemOptionList->getData(id);
    // Without a record, value and kind keep what they had.
    if (!record)
        return;

    kind = record->dataType;
    float base = record->minValue;
    float perLevel = record->deltaValue;
    if (scaled) {
        static const float basePerRank = ResourceManager::GetConstantFloat("DELTA_BASE_VALUE_PER_RANK");
        static const float upgradePerRank = ResourceManager::GetConstantFloat("DELTA_UPGRADE_VALUE_PER_RANK");
        const auto rankSteps = static_cast<float>(toInt(rank));
        // Normal is rank 0, so its factor is 1 and scaling changes nothing. With 0.5 per rank,
        // Rare (3) would multiply the base by 2.5.
        base *= basePerRank * rankSteps + 1;
        perLevel *= upgradePerRank * rankSteps + 1;
    }
    value = base + perLevel * static_cast<float>(level);
}

ItemOption& ItemOption::reset()
{
    value = 0;
    return *this;
}

void ItemOption::copy(const ItemOption* source, bool keepValue)
{
    id = source->id;
    level = source->level;
    if (!keepValue)
        value = source->value;
}
