#pragma once

#include "game/core/EnumValue.h"

// The rule that a stage is played by. The Event values double as a game's event rule, which is None outside the
// event games.
enum class GameRule : int {
    None = -1,
    LeagueRank = 0,
    Pvp = 1,
    Tutorial = 2,
    Normal = 3,
    EventShieldOnly = 4,
    EventHpOnly = 5,
    EventMasterTower = 6, // the master tower's hits earn SP
    LeagueInfinite = 7,
    EventSpeedRun = 8, // short phases
};

constexpr GameRule kEventRules[] = {GameRule::EventShieldOnly, GameRule::EventHpOnly, GameRule::EventMasterTower,
                                    GameRule::EventSpeedRun};

// The kind of one phase of a stage; written "w", "p" and "b" in a chapter flow.
enum class PhaseType : int { Wave = 0, Pattern = 1, Boss = 2 };
