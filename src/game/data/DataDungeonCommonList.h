#pragma once

#include "game/data/DataDungeonCommon.h"
#include "game/data/DataListForms.h"
#include "game/data/GameMode.h"

// The dungeon-mode table: settings by GameMode.
class DataDungeonCommonList final : public KeyedDataList<int, DataDungeonCommon> {
    DECLARE_CLASS_WITH_PROPERTIES(DataDungeonCommonList)

    void Install();

    // Stops the application when the mode has no record.
    std::shared_ptr<DataDungeonCommon> GetData(GameMode mode) const;
};
