/*
 * Gives the shared popup of past season scores the scene and traits of the rank leagues.
 */
#pragma once

#include "game/screens/league/LeagueOldSeasonRank.h"

class LayerLeagueRankOldSeasonRank final : public LeagueOldSeasonRank {
public:
    LayerLeagueRankOldSeasonRank() : LeagueOldSeasonRank("out_game/league_rank_old_season_rank.csb", kRankLeagueScreens)
    {
    }
};
