#pragma once

#include "game/data/DataBase.h"

// The price of one upgrade of equipment or a runestone, and of all upgrades up to it.
class DataEquipmentUpgrade final : public Core::RefCount, public DataBase {
    DECLARE_CLASS_WITH_PROPERTIES(DataEquipmentUpgrade)

    void setChecksum(std::ostringstream& text) override;
    void Install() {}

    int goldCost = 0;
    int scrollCost = 0;
    int cumulatedGold = 0;
    int cumulatedScroll = 0;
};
