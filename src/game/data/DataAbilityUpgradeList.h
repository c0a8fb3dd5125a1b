#pragma once

#include "game/data/DataAbilityUpgrade.h"
#include "game/data/DataListForms.h"

// Battle-attribute prices, by the total level bought.
class DataAbilityUpgradeList final : public KeyedDataList<int, DataAbilityUpgrade> {
    DECLARE_CLASS_WITH_PROPERTIES(DataAbilityUpgradeList)

    void Install();
};
