#pragma once

#include "game/data/DataIngameLevel.h"
#include "game/data/DataListForms.h"

// The in-game level table. The record under key n leads from level n - 1 to level n.
class DataIngameLevelList final : public KeyedDataList<int, DataIngameLevel> {
    DECLARE_CLASS_WITH_PROPERTIES(DataIngameLevelList)

    void Install();

    // The level that the experience reaches; at most getMaxLevel().
    int getLevel(float exp) const;
    int getMaxLevel() const { return maxLevel; }

private:
    int maxLevel = 0;
};
