#pragma once

#include "game/data/EnumValue.h"

// The places in which the character wears equipment.
enum class EquipmentIndex : int {
    None = -1,
    Weapon0 = 0,
    Weapon1,
    Weapon2,
    Weapon3,
    Accessory0,
    Accessory1,
    Runestone0,
    Runestone1,
    Runestone2,
    Runestone3,
};

// The places in which the master tower wears equipment.
enum class MasterEquipmentIndex : int { None = -1, Weapon0 = 0, Weapon1, Weapon2, Weapon3, Aura0, Aura1, Aura2, Aura3 };
