/*
 * Gives the shared popup of past season scores the scene and traits of the infinite leagues.
 */
#pragma once

#include "game/screens/league/LeagueOldSeasonRank.h"

class LayerLeagueInfiniteOldSeasonRank final : public LeagueOldSeasonRank {
public:
    LayerLeagueInfiniteOldSeasonRank()
        : LeagueOldSeasonRank("out_game/league_infinite_old_season_rank.csb", kInfiniteLeagueScreens)
    {
    }
};
