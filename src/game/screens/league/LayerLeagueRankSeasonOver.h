/*
 * Gives the shared season-end popup the scene and traits of the rank leagues.
 */
#pragma once

#include "game/screens/league/LeagueSeasonOver.h"

class LayerLeagueRankSeasonOver final : public LeagueSeasonOver {
public:
    LayerLeagueRankSeasonOver() : LeagueSeasonOver("out_game/league_rank_season_end.csb", kRankLeagueScreens) {}
};
