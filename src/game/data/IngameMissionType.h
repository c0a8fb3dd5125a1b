#pragma once

#include "game/core/EnumValue.h"

// The missions that run beside a game, by what they count.
enum class IngameMissionType : int {
    None = -1,
    KillEnemies = 0,
    KillElites = 1,
    ClearWaves = 2,
    BuildTowers = 3,
    GainEliteTowers = 4,
    UpgradeTowers = 5,
    LuckyBonuses = 6,
    UseSkills = 7,
};

constexpr int kIngameMissionCount = 8;
