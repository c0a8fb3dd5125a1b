#pragma once

#include "game/core/EnumValue.h"

// The mode of a game and of a stage record.
enum class GameMode : int {
    Normal = 0,
    Tutorial = 1,
    Hard = 2,
    Extreme = 3,
    LeagueInfinite = 4,
    LeagueRank = 5,
    Pvp = 6,
};

constexpr int kGameModeCount = 7;

constexpr bool isChapterMode(GameMode mode)
{
    return mode >= GameMode::Normal && mode <= GameMode::Extreme;
}

constexpr bool isLeagueMode(GameMode mode)
{
    return mode == GameMode::LeagueInfinite || mode == GameMode::LeagueRank;
}

// One of the three leagues of a league mode.
enum class LeagueType : int { None = -1, First = 0, Second = 1, Third = 2 };

constexpr int kLeagueCount = 3;
