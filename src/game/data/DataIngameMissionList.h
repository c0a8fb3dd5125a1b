/*
 * Offers the missions by type beside their table keys, through a second map that stays empty until
 * Install has run.
 */
#pragma once

#include "game/data/DataIngameMission.h"
#include "game/data/DataListForms.h"

#include <map>

// The in-game mission table.
class DataIngameMissionList final : public KeyedDataList<int, DataIngameMission> {
    DECLARE_CLASS_WITH_PROPERTIES(DataIngameMissionList)

    void Install();

    // A type without a mission gives an empty pointer.
    std::shared_ptr<DataIngameMission> getData(IngameMissionType type) const;

private:
    std::map<IngameMissionType, std::shared_ptr<DataIngameMission>> missionsByType;
};
