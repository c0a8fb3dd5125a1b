/*
 * Declares the attendance table, whose getters read a map by day that Install fills.
 */
#pragma once

#include "game/data/DataAttendanceReward.h"
#include "game/data/DataListForms.h"

#include <map>

// The attendance rewards by day, counted from 0.
class DataAttendanceRewardList final : public KeyedDataList<int, DataAttendanceReward> {
    DECLARE_CLASS_WITH_PROPERTIES(DataAttendanceRewardList)

    void Install();

    std::shared_ptr<DataAttendanceReward> getData(int day) const;
    int getDayPeriod() const;

private:
    // Empty until Install has run, so getDayPeriod gives 0 before that.
    std::map<int, std::shared_ptr<DataAttendanceReward>> rewardsByDay;
};
