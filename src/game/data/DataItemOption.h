#pragma once

#include "game/data/DataBase.h"
#include "game/data/OptionType.h"
#include "platform/engine/scene/Color.h"

// One option type of items and attributes: how it reads, what it is worth per level and what upgrading it costs.
class DataItemOption final : public Core::RefCount, public DataBase {
    DECLARE_CLASS_WITH_PROPERTIES(DataItemOption)

    void setChecksum(std::ostringstream& text) override;
    void Install();

    enOptionType typedOptionType = enOptionType::None;
    ItemOptionGroup typedOptionGroup = ItemOptionGroup::None;
    engine::Rgba optionColor4B;
    int typedDataType = 0; // see OptionDataType
    int typedUpgradeCostType = 0;

    Util::String option_g; // "[v]" stands for the value
    Util::String optionColor;
    int dataType = 0;
    int maxRank = 0;
    float minValue = 0;
    float maxValue = 0;
    float deltaValue = 0;
    int firstUpgradeCost = 0;
    int deltaUpgradeCost = 0;

private:
    int optionType = 0;
    int optionGroup = 0;
    int upgadeCostType = 0;
};
