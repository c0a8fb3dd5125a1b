/*
 * Indexes the option rows by option type and group, and sets the range for the option levels of
 * master equipment. Each row converts its raw columns before the list reads its type and group.
 * The group maps are static, so they are shared and can be asked without a list object, but hold
 * nothing until Install has run.
 */
#include "game/data/DataItemOptionList.h"

#include "game/data/DataTableSupport.h"
#include "game/data/UiUtil.h"

#include <algorithm>

namespace {

// The inner level raises the top of the range until that reaches the highest level; beyond, it slowly raises the
// bottom.
constexpr int kHighestOptionLevel = 1000;
constexpr int kHighestMinimumLevel = 500;
constexpr int kInnerLevelsPerMinimumLevel = 10;

} // namespace

DEFINE_PROPERTIES(DataItemOption)
{
    PROPERTY(optionType);
    PROPERTY(option_g);
    PROPERTY(optionGroup);
    PROPERTY(optionColor);
    PROPERTY(dataType);
    PROPERTY(maxRank);
    PROPERTY(minValue);
    PROPERTY(maxValue);
    PROPERTY(deltaValue);
    PROPERTY(upgadeCostType);
    PROPERTY(firstUpgradeCost);
    PROPERTY(deltaUpgradeCost);
}

void DataItemOption::Install()
{
    // The loaded columns stay as they are beside the typed copies, since the checksum is written
    // from the raw values.
    typedOptionType = static_cast<enOptionType>(optionType);
    typedOptionGroup = static_cast<ItemOptionGroup>(optionGroup);
    typedDataType = dataType;
    typedUpgradeCostType = upgadeCostType;
    optionColor4B = UiUtil::convertHexStringToColor4B(optionColor);
}

void DataItemOption::setChecksum(std::ostringstream& text)
{
    DataTable::writeColumns(text, optionType, optionGroup, optionColor, minValue, maxValue, upgadeCostType,
                            firstUpgradeCost, deltaUpgradeCost, deltaValue);
}

DEFINE_DATA_LIST(DataItemOptionList)

std::map<enOptionType, ItemOptionGroup> DataItemOptionList::_optionGroupsByOptionType;
std::map<ItemOptionGroup, std::set<enOptionType>> DataItemOptionList::_optionTypesByOptionGroup;

void DataItemOptionList::Install()
{
    installEach([this](int, const auto& option) {
        option->Install();
        const enOptionType type = option->typedOptionType;
        // emplace keeps the first row of a type and reports the second, which then returns before
        // it can touch the group maps.
        if (!_dataByOptionType.emplace(type, option).second) {
            engine::stopApplication("option type " + std::to_string(toInt(type)) + " is listed twice");
            return;
        }
        _optionGroupsByOptionType[type] = option->typedOptionGroup;
        _optionTypesByOptionGroup[option->typedOptionGroup].insert(type);
    });
}

std::shared_ptr<DataItemOption> DataItemOptionList::getData(enOptionType type) const
{
    auto option = DataTable::lookUp(_dataByOptionType, type);
    if (!option)
        engine::stopApplication("no option type " + std::to_string(toInt(type)));
    return option;
}

const std::set<enOptionType>& DataItemOptionList::getOptionTypeSet(ItemOptionGroup group)
{
    // An unknown group yields an empty set, which is added to the map by the lookup.
    return _optionTypesByOptionGroup[group];
}

ItemOptionGroup DataItemOptionList::getOptionGroup(enOptionType type)
{
    return _optionGroupsByOptionType[type];
}

int DataItemOptionList::getMinOptionRank(int innerLevel)
{
    if (innerLevel <= kHighestOptionLevel)
        return 0;
    // Integer division moves the bottom once per 10 inner levels: 1005 still gives 0, 1200 gives
    // 20, and from 6000 on it stays at 500. It can never pass the top, which is 1000 by then.
    return std::min((innerLevel - kHighestOptionLevel) / kInnerLevelsPerMinimumLevel, kHighestMinimumLevel);
}

int DataItemOptionList::getMaxOptionRank(int innerLevel)
{
    return std::min(innerLevel, kHighestOptionLevel);
}
