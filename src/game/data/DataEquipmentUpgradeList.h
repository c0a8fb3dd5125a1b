#pragma once

#include "game/data/DataEquipmentUpgrade.h"
#include "game/data/DataListForms.h"

// Upgrade prices, by the level reached.
class DataEquipmentUpgradeList final : public KeyedDataList<int, DataEquipmentUpgrade> {
    DECLARE_CLASS_WITH_PROPERTIES(DataEquipmentUpgradeList)

    void Install();
};
