#pragma once

#include "game/data/DataAbility2Upgrade.h"
#include "game/data/DataListForms.h"

// Growth-attribute prices, by the total level bought.
class DataAbility2UpgradeList final : public KeyedDataList<int, DataAbility2Upgrade> {
    DECLARE_CLASS_WITH_PROPERTIES(DataAbility2UpgradeList)

    void Install();
};
