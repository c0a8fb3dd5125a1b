#pragma once

#include "game/data/DataItemOption.h"
#include "game/data/DataListForms.h"

#include <map>
#include <set>

// The item-option table. getData(int) goes by the row's key, getData(enOptionType) by the option type.
class DataItemOptionList final : public KeyedDataList<int, DataItemOption> {
    DECLARE_CLASS_WITH_PROPERTIES(DataItemOptionList)

    void Install();

    using KeyedDataList::getData;
    // Stops the application when no record has the type.
    std::shared_ptr<DataItemOption> getData(enOptionType type) const;

    static const std::set<enOptionType>& getOptionTypeSet(ItemOptionGroup group);
    static ItemOptionGroup getOptionGroup(enOptionType type);

    // The range that the option levels of master equipment are drawn from.
    static int getMinOptionRank(int innerLevel);
    static int getMaxOptionRank(int innerLevel);

private:
    std::map<enOptionType, std::shared_ptr<DataItemOption>> _dataByOptionType;

    static std::map<enOptionType, ItemOptionGroup> _optionGroupsByOptionType;
    static std::map<ItemOptionGroup, std::set<enOptionType>> _optionTypesByOptionGroup;
};
