#pragma once

#include "game/data/DataBase.h"

// The price of one level of the battle attributes.
class DataAbilityUpgrade final : public Core::RefCount, public DataBase {
    DECLARE_CLASS_WITH_PROPERTIES(DataAbilityUpgrade)

    void setChecksum(std::ostringstream& text) override;
    void Install() {}

    int goldCost = 0;
};
