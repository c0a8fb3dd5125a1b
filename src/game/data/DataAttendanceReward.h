#pragma once

#include "game/data/DataBase.h"
#include "game/data/ItemIndex.h"

// The reward of one day of the attendance cycle.
class DataAttendanceReward final : public Core::RefCount, public DataBase {
    DECLARE_CLASS_WITH_PROPERTIES(DataAttendanceReward)

    void setChecksum(std::ostringstream& text) override;
    void Install();

    ItemIndex itemIndex = 0;
    int itemCount = 0;
};
