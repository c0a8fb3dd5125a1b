/*
 * Holds one tower kind's statistics, mostly as read from the table; Install adds the display text.
 */
#pragma once

#include "game/data/DataBase.h"

#include <string>

// The base statistics of one tower kind.
class DataCharacter final : public Core::RefCount, public DataBase {
    DECLARE_CLASS_WITH_PROPERTIES(DataCharacter)

    void setChecksum(std::ostringstream& text) override;
    void Install();

    // Not a column of its own: the list's Install copies it from the record's key in the table.
    int key = 0;
    std::string displayName;
    int upgradeCost = 0;
    int deltaCostPerUpgrade = 0;
    int doubleShotUpgradeCost = 0;
    int deltaCostPerDoubleShotUpgrade = 0;
    float attackPeriod = 0;
    float attackRange = 0;
    float criticalDamageRatio = 0;
    float doubleShotChance = 0;
    Util::String name; // a UI-text key
};
