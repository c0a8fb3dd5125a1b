#pragma once

#include "game/data/DataBase.h"

// The price of one level of the growth attributes, in badge points.
class DataAbility2Upgrade final : public Core::RefCount, public DataBase {
    DECLARE_CLASS_WITH_PROPERTIES(DataAbility2Upgrade)

    void setChecksum(std::ostringstream& text) override;
    void Install() {}

    int badgeCost = 0;
    int cumulativeCost = 0;
};
